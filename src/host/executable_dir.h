#pragma once

#include <string>

namespace quillbox {

// The folder of the running executable, ending in "/": where config.ini, qrcode.png and the
// external programs live.
std::string ExecutableDir();

}  // namespace quillbox
