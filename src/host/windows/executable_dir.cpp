/*
 * Returns the folder of the running executable as UTF-8, keeping its trailing separator.
 */
#include "host/executable_dir.h"

#include <windows.h>

#include "host/windows/utf16.h"
#include "host/windows/windows_error.h"

namespace quillbox {

std::string ExecutableDir() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) throw WindowsError("find the program's own file");
    // A length equal to the buffer size means the name was cut short, so the buffer grows 260,
    // 520, 1040 and so on until the name fits.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // cut short: try a larger buffer
  }
  // The +1 keeps the separator. With no separator, npos+1 is 0 and the result is empty.
  return ToUtf8(path.substr(0, path.find_last_of(L"\\/") + 1));
}

}  // namespace quillbox
