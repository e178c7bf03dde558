#include "host/sockets.h"

#include <signal.h>

namespace quillbox {

void IgnoreBrokenPipeSignal() {
  ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace quillbox
