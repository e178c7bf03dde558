#pragma once

#include <cerrno>
#include <string>
#include <system_error>

namespace quillbox {

// An error from a failed system call, carrying errno and what was being done.
inline std::system_error SystemError(const std::string& what, int error = errno) {
  return std::system_error(error, std::generic_category(), what);
}

}  // namespace quillbox
