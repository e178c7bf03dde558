#include "host/qr_image.h"

#include <optional>
#include <stdexcept>

#include "host/file_system.h"
#include "host/local_path.h"
#include "host/png_header.h"
#include "host/process_launcher.h"
#include "host/whole_file.h"

namespace quillbox {
namespace {

// A picture left from an earlier start must not be shown for a run that writes nothing. It is
// removed; when that is not allowed (a program folder the user may not write to), the encoder
// may still overwrite it, and its version, returned here, tells a new picture from the old one.
std::optional<FileVersion> RemoveOldImage(const std::string& qrFile) {
  if (RemoveFile(qrFile)) return std::nullopt;
  return FileVersionOf(qrFile);
}

}  // namespace

std::string QRFilePath(const std::string& programDir) {
  return programDir + "qrcode.png";
}

bool MakeQRCodeFile(const std::string& programDir, const std::string& AText) {
  const std::string qrFile = QRFilePath(programDir);
  const std::optional<FileVersion> oldImage = RemoveOldImage(qrFile);
  // The exit code says nothing we need.
  RunProcess(programDir + ExecutableFileName("qrencode"), {"-o", qrFile, AText});
  if (!PathExists(qrFile)) return false;
  if (oldImage && FileVersionOf(qrFile) == oldImage) return false;  // the encoder wrote nothing
  if (!IsPngHeader(ReadFilePrefix(qrFile, kPngHeaderSize))) {
    throw std::runtime_error(qrFile + " is not a readable PNG image");
  }
  return true;
}

}  // namespace quillbox
