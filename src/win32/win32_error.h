#pragma once

#include <windows.h>

#include <string>
#include <system_error>

namespace quillbox::win32 {

// A failed Windows call (GetLastError) or COM call (HRESULT), with what was being done.
inline std::system_error Win32Error(const std::string& what, DWORD error = GetLastError()) {
  return std::system_error(static_cast<int>(error), std::system_category(), what);
}
inline void ThrowIfFailed(HRESULT result, const std::string& what) {
  if (FAILED(result)) throw std::system_error(result, std::system_category(), what);
}

}  // namespace quillbox::win32
