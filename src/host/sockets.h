#pragma once

// The platform's socket headers (sockaddr_in, inet_ntop, INET_ADDRSTRLEN) for the server layer,
// and what a server process must set up before it sends on sockets.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#endif

#include <cstdint>
#include <optional>

#include "host/unique_fd.h"

namespace quillbox {

// A connection's socket as libmicrohttpd hands it out (an int on POSIX, a SOCKET on Windows).
using SocketHandle = std::uintptr_t;
inline constexpr SocketHandle kNoSocket = ~SocketHandle{0};  // -1 and INVALID_SOCKET alike

// Whether the peer has reset the connection on socket, or it has failed otherwise (POLLERR or
// POLLHUP now). A peer that has only shut its sending side (FIN) is not counted.
bool HasSocketFailed(SocketHandle socket);

// A duplicate of a connection's socket of our own, so that another thread can cut the
// connection without ever touching a socket number that has been closed and reused.
class SocketDuplicate {
 public:
  // Nothing (false) when the system has no handle left to give.
  SocketDuplicate() = default;  // none
  explicit SocketDuplicate(SocketHandle socket);
  SocketDuplicate(SocketDuplicate&& other) noexcept;
  SocketDuplicate& operator=(SocketDuplicate&& other) noexcept;
  SocketDuplicate(const SocketDuplicate&) = delete;
  SocketDuplicate& operator=(const SocketDuplicate&) = delete;
  ~SocketDuplicate();

  explicit operator bool() const { return socket_ != kNoSocket; }
  // Shuts the connection down in both directions: its own thread sees a hang-up at once.
  void Cut() const;

 private:
  SocketHandle socket_ = kNoSocket;
};

// A duplicate of a file descriptor of our own; empty when the process has none left.
UniqueFd DuplicateDescriptor(int fd);
// The current size of the file open as fd; nothing when it cannot be told.
std::optional<std::uint64_t> DescriptorFileSize(int fd);

// Makes a write to a socket whose peer has gone fail with an error instead of ending the
// process (SIGPIPE on POSIX; Windows has no such signal).
void IgnoreBrokenPipeSignal();

}  // namespace quillbox
