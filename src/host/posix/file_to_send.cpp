#include "host/file_to_send.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "host/system_error.h"

namespace quillbox {

std::optional<FileToSend> OpenFileForSending(const std::string& path, SendSharing) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // O_NONBLOCK: should the file have been swapped for a pipe since stat(), opening must not
  // block the one server thread.
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file) throw SystemError("open " + path);
  if (::fstat(file.Get(), &info) != 0) throw SystemError("stat " + path);
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  return FileToSend{std::move(file), static_cast<std::uint64_t>(info.st_size)};
}

}  // namespace quillbox
