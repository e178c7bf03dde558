#include "host/sockets.h"

#include <io.h>
#include <sys/stat.h>

#include <utility>

namespace quillbox {

void IgnoreBrokenPipeSignal() {
  // Windows has no SIGPIPE: a send to a closed connection fails with an error.
}

bool HasSocketFailed(SocketHandle socket) {
  WSAPOLLFD state{static_cast<SOCKET>(socket), 0, 0};  // POLLERR and POLLHUP always reported
  return WSAPoll(&state, 1, 0) == 1 && (state.revents & (POLLERR | POLLHUP)) != 0;
}

SocketDuplicate::SocketDuplicate(SocketHandle socket) {
  // A second socket of our own for the same connection, not inheritable.
  WSAPROTOCOL_INFOW info{};
  if (WSADuplicateSocketW(static_cast<SOCKET>(socket), GetCurrentProcessId(), &info) != 0) return;
  const SOCKET own = WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info,
                                0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (own != INVALID_SOCKET) socket_ = static_cast<SocketHandle>(own);
}

SocketDuplicate::SocketDuplicate(SocketDuplicate&& other) noexcept
    : socket_(std::exchange(other.socket_, kNoSocket)) {}

SocketDuplicate& SocketDuplicate::operator=(SocketDuplicate&& other) noexcept {
  if (this != &other) {
    if (*this) closesocket(static_cast<SOCKET>(socket_));
    socket_ = std::exchange(other.socket_, kNoSocket);
  }
  return *this;
}

SocketDuplicate::~SocketDuplicate() {
  if (*this) closesocket(static_cast<SOCKET>(socket_));
}

void SocketDuplicate::Cut() const {
  shutdown(static_cast<SOCKET>(socket_), SD_BOTH);
}

UniqueFd DuplicateDescriptor(int fd) {
  return UniqueFd(_dup(fd));
}

std::optional<std::uint64_t> DescriptorFileSize(int fd) {
  struct _stat64 info;
  if (_fstat64(fd, &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace quillbox
