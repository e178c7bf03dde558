/*
 * Socket helpers: SIGPIPE ignored so that a write to a closed peer fails with EPIPE, a probe for a
 * failed socket that never blocks, an owning close-on-exec duplicate of a socket, and descriptor
 * duplication and size.
 */
#include "host/sockets.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace quillbox {

void IgnoreBrokenPipeSignal() {
  ::signal(SIGPIPE, SIG_IGN);
}

bool HasSocketFailed(SocketHandle socket) {
  pollfd state{static_cast<int>(socket), 0, 0};  // POLLERR and POLLHUP are always reported
  // A zero timeout makes poll answer at once; it returns 1 only when an event is pending.
  return ::poll(&state, 1, 0) == 1 && (state.revents & (POLLERR | POLLHUP)) != 0;
}

SocketDuplicate::SocketDuplicate(SocketHandle socket) {
  const int own = ::fcntl(static_cast<int>(socket), F_DUPFD_CLOEXEC, 0);
  if (own >= 0) socket_ = static_cast<SocketHandle>(own);
}

SocketDuplicate::SocketDuplicate(SocketDuplicate&& other) noexcept
    : socket_(std::exchange(other.socket_, kNoSocket)) {}

SocketDuplicate& SocketDuplicate::operator=(SocketDuplicate&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is closed before the other's is taken over, and the other is left
    // without one.
    if (*this) ::close(static_cast<int>(socket_));
    socket_ = std::exchange(other.socket_, kNoSocket);
  }
  return *this;
}

SocketDuplicate::~SocketDuplicate() {
  if (*this) ::close(static_cast<int>(socket_));
}

// shutdown acts on the connection that every duplicate shares, so it also ends reads and writes
// blocked on the original; closing this copy would not.
void SocketDuplicate::Cut() const {
  ::shutdown(static_cast<int>(socket_), SHUT_RDWR);
}

UniqueFd DuplicateDescriptor(int fd) {
  return UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

std::optional<std::uint64_t> DescriptorFileSize(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace quillbox
