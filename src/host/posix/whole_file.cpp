/*
 * Reads a file whole or by a prefix, and replaces a file all at once through a temporary file
 * beside it. ReplaceWholeFile creates a TemporaryFile, copies the old file's mode onto it, writes
 * the contents with WriteAll, runs fsync, closes it and renames it over the target, then fsyncs
 * the folder that FolderOf finds. TemporaryFile's destructor unlinks the file unless CloseAndKeep
 * succeeded, so an exception at any earlier step leaves nothing behind. Every read and write loop
 * retries on EINTR.
 */
#include "host/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "host/system_error.h"
#include "host/unique_fd.h"

namespace quillbox {
namespace {

// Removes the temporary file unless it has been renamed into place.
class TemporaryFile {
 public:
  // Created like any new file (0666 less the umask); the name is ours alone thanks to O_EXCL.
  explicit TemporaryFile(const std::string& besidePath) {
    // The atomic counter keeps concurrent constructors in one process from drawing the same
    // suffix, and the pid keeps processes apart.
    static std::atomic<unsigned> counter{0};
    constexpr int kAttempts = 100;
    // Only EEXIST, meaning a leftover name is taken, moves on to the next name, for at most 100
    // names; any other failure ends the loop at once.
    for (int attempt = 0; attempt < kAttempts && !fd_; ++attempt) {
      path_ = besidePath + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
      fd_.Reset(open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (!fd_ && errno != EEXIST) break;
    }
    if (!fd_) throw SystemError("create a temporary file beside " + besidePath);
  }
  ~TemporaryFile() {
    // Runs when a write, fsync or close in ReplaceWholeFile throws, because kept_ is still false
    // then.
    if (!kept_) unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int Fd() const { return fd_.Get(); }
  const std::string& Path() const { return path_; }
  void CloseAndKeep() {
    // Release comes first so that UniqueFd never closes the descriptor a second time. If close
    // fails, kept_ stays false and the destructor removes the file.
    const int fd = fd_.Release();
    if (close(fd) != 0) throw SystemError("close " + path_);
    kept_ = true;
  }

 private:
  UniqueFd fd_;
  std::string path_;
  bool kept_ = false;
};

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw SystemError("write " + path);
    // Partial writes are resumed: if 10 bytes are asked for and 4 are written, the next call
    // writes the other 6.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// "a/b.txt" gives "a", "b.txt" gives ".", and "/b.txt" gives "/".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) {
    // A missing file is an answer, not an error; every other open failure throws.
    if (errno == ENOENT) return std::nullopt;
    throw SystemError("open " + path);
  }
  std::string contents;
  char buffer[8192];
  for (;;) {
    const ssize_t got = read(file.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw SystemError("read " + path);
    if (got == 0) return contents;
    contents.append(buffer, static_cast<std::size_t>(got));
  }
}

std::string ReadFilePrefix(const std::string& path, std::size_t size) {
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) throw SystemError("open " + path);
  // The string is sized first and then trimmed: asking for 10 bytes from a 4-byte file ends at
  // resize(4).
  std::string bytes(size, '\0');
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got = read(file.Get(), bytes.data() + filled, size - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw SystemError("read " + path);
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

void ReplaceWholeFile(const std::string& path, std::string_view contents) {
  TemporaryFile temporary(path);
  struct stat old {};
  // The mode is copied only when the old file exists. The 07777 mask keeps the permission, setuid,
  // setgid and sticky bits and drops the file-type bits.
  if (stat(path.c_str(), &old) == 0 && fchmod(temporary.Fd(), old.st_mode & 07777) != 0) {
    throw SystemError("chmod " + temporary.Path());
  }
  WriteAll(temporary.Fd(), contents, temporary.Path());
  if (fsync(temporary.Fd()) != 0) throw SystemError("flush " + temporary.Path());
  // Closing before the rename means a failed close throws while the target is still untouched.
  temporary.CloseAndKeep();
  if (rename(temporary.Path().c_str(), path.c_str()) != 0) {
    // errno is saved before unlink can overwrite it. The explicit unlink is needed because
    // CloseAndKeep has already stopped the destructor from removing the file.
    const int error = errno;
    unlink(temporary.Path().c_str());
    throw SystemError("replace " + path, error);
  }
  // The rename itself is durable only once the folder is flushed; the file is whole either way.
  const UniqueFd folder(open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A failure to open or fsync the folder is ignored, because the file is already whole.
  if (folder) fsync(folder.Get());
}

}  // namespace quillbox
