#pragma once

#include <string>

namespace quillbox {

// programDir + "qrcode.png".
std::string QRFilePath(const std::string& programDir);

// Removes a QRFile left from an earlier start, then runs programDir + "qrencode" with exactly
// "-o", QRFile, AText and waits for it to end.
// Returns true when QRFile exists afterwards (the caller then loads it), false when the encoder
// wrote nothing (an old QRFile that could not be removed and was not rewritten counts as none).
// Throws when the encoder cannot be started or QRFile is not a readable PNG.
bool MakeQRCodeFile(const std::string& programDir, const std::string& AText);

}  // namespace quillbox
