#pragma once

#include <winsock2.h>

namespace quillbox {

// One use of Windows' sockets library (WSAStartup), cleaned up when it goes, only when it
// started.
class SocketsLibrary {
 public:
  SocketsLibrary() { started_ = WSAStartup(MAKEWORD(2, 2), &data_) == 0; }
  ~SocketsLibrary() {
    if (started_) WSACleanup();
  }
  SocketsLibrary(const SocketsLibrary&) = delete;
  SocketsLibrary& operator=(const SocketsLibrary&) = delete;
  bool Started() const { return started_; }

 private:
  WSADATA data_{};
  bool started_ = false;
};

}  // namespace quillbox
