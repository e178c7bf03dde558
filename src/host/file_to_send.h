#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/unique_fd.h"

namespace quillbox {

// A regular file opened for reading, to be sent from its first byte, and its size then.
struct FileToSend {
  UniqueFd file;
  std::uint64_t size = 0;
};

// Opens the regular file at path for sending: nothing when there is none there (missing, a
// folder, a device, a pipe; a link counts as what it points to). On Windows the file is opened
// without sharing, so no other program can change or truncate it while it is sent. Throws
// std::system_error when a file is there but cannot be opened (no access; on Windows, another
// program holds it open).
std::optional<FileToSend> OpenFileForSending(const std::string& path);

}  // namespace quillbox
