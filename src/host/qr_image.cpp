#include "host/qr_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <stdexcept>

#include "host/png_header.h"
#include "host/process_launcher.h"
#include "host/system_error.h"
#include "host/unique_fd.h"

namespace quillbox {
namespace {

// What tells one version of a file from another: any write changes the change time.
struct FileStamp {
  dev_t device;
  ino_t inode;
  timespec changed;

  bool operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileStamp{status.st_dev, status.st_ino, status.st_ctim};
}

// A picture left from an earlier start must not be shown for a run that writes nothing. It is
// removed; when that is not allowed (a program folder the user may not write to), the encoder
// may still overwrite it, and its stamp, returned here, tells a new picture from the old one.
std::optional<FileStamp> RemoveOldImage(const std::string& qrFile) {
  if (unlink(qrFile.c_str()) == 0 || errno == ENOENT) return std::nullopt;
  return StampOf(qrFile);
}

bool Exists(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  throw SystemError("look for " + path);
}

std::string ReadPrefix(const std::string& path, std::size_t size) {
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) throw SystemError("open " + path);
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

}  // namespace

std::string QRFilePath(const std::string& programDir) {
  return programDir + "qrcode.png";
}

bool MakeQRCodeFile(const std::string& programDir, const std::string& AText) {
  const std::string qrFile = QRFilePath(programDir);
  const std::optional<FileStamp> oldImage = RemoveOldImage(qrFile);
  RunProcess(programDir + "qrencode", {"-o", qrFile, AText});  // exit code says nothing we need
  if (!Exists(qrFile)) return false;
  if (oldImage && StampOf(qrFile) == oldImage) return false;  // the encoder wrote nothing
  if (!IsPngHeader(ReadPrefix(qrFile, kPngHeaderSize))) {
    throw std::runtime_error(qrFile + " is not a readable PNG image");
  }
  return true;
}

}  // namespace quillbox
