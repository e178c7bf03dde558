#pragma once

#include <cstdint>
#include <string>

namespace quillbox::test {

// A plain HTTP/1.0 GET to 127.0.0.1, read to the end (the server closes every connection).
struct LoopbackReply {
  bool answered = false;
  int status = 0;
  std::string head;  // the status line and the header lines, each ending in CRLF
  std::string body;
};
LoopbackReply LoopbackGet(uint16_t port, const std::string& path);

// Whether a listener could be opened on port (any address) right now; the probe is closed again.
bool PortCanBeOpened(uint16_t port);

}  // namespace quillbox::test
