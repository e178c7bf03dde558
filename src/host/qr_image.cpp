#include "host/qr_image.h"

namespace quillbox {

std::string QRFilePath(const std::string& programDir) {
  return programDir + "qrcode.png";
}

bool MakeQRCodeFile(const std::string& programDir, const std::string& AText) {  // not written yet
  (void)programDir;
  (void)AText;
  return false;
}

}  // namespace quillbox
