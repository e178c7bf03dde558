#pragma once

#include <windows.h>

#include <string>
#include <system_error>

namespace quillbox {

// An error from a failed Windows call, carrying its error code and what was being done.
inline std::system_error WindowsError(const std::string& what, DWORD error = GetLastError()) {
  return std::system_error(static_cast<int>(error), std::system_category(), what);
}

// Whether a Windows error code means that nothing is at the path.
inline bool IsNotFoundError(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME ||
         error == ERROR_DIRECTORY;
}

}  // namespace quillbox
