#pragma once

#include <string>

namespace quillbox {

// This computer's IPv4 address to publish, in dotted decimal; empty text when none is found.
// Never throws, shows nothing.
std::string GetLocalIP();

}  // namespace quillbox
