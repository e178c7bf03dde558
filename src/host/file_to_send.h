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

// Who else may use a file while it is sent (Windows only; POSIX has no sharing modes).
enum class SendSharing {
  kNone,        // nobody: the file cannot be changed, truncated or deleted under us
  kDeleteOnly,  // it may be deleted (our own temporary archive, removed when its request ends
                // while the reply may still hold it); it goes once the reply lets it go
};

// Opens the regular file at path for sending: nothing when there is none there (missing, a
// folder, a device, a pipe; a link counts as what it points to). On Windows the file is opened
// without sharing (unless sharing says otherwise), so no other program can change or truncate
// it while it is sent. Throws std::system_error when a file is there but cannot be opened (no
// access; on Windows, another program holds it open).
std::optional<FileToSend> OpenFileForSending(const std::string& path,
                                             SendSharing sharing = SendSharing::kNone);

}  // namespace quillbox
