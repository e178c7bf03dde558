#include "host/sockets.h"

namespace quillbox {

void IgnoreBrokenPipeSignal() {
  // Windows has no SIGPIPE: a send to a closed connection fails with an error.
}

}  // namespace quillbox
