#include "windows/loopback_http.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>

#include "host/windows/sockets_library.h"

namespace quillbox::test {

namespace {

class Socket {
 public:
  Socket() : socket_(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {}
  ~Socket() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  SOCKET Get() const { return socket_; }

 private:
  SOCKET socket_;
};

sockaddr_in Address(uint32_t host, uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(host);
  return address;
}

}  // namespace

LoopbackReply LoopbackGet(uint16_t port, const std::string& path) {
  const SocketsLibrary sockets;
  Socket connection;
  // Any failure gives the default reply, with answered false and status 0.
  if (!sockets.Started() || connection.Get() == INVALID_SOCKET) return {};
  const DWORD timeoutMs = 30000;  // a reply stalled this long fails the test, not hangs it
  setsockopt(connection.Get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs),
             sizeof timeoutMs);
  const sockaddr_in address = Address(INADDR_LOOPBACK, port);
  if (connect(connection.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return {};
  }
  const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
  if (send(connection.Get(), request.data(), static_cast<int>(request.size()), 0) !=
      static_cast<int>(request.size())) {
    return {};
  }
  std::string raw;
  char buffer[16384];
  for (;;) {
    const int got = recv(connection.Get(), buffer, sizeof buffer, 0);
    // 0 means the server closed, a negative value an error or the receive timeout; either ends the
    // reply.
    if (got <= 0) break;
    raw.append(buffer, static_cast<size_t>(got));
  }
  LoopbackReply reply;
  const size_t headEnd = raw.find("\r\n\r\n");
  // The reply counts as answered only when it starts with a status line and has a blank line
  // ending the head.
  if (raw.rfind("HTTP/1.", 0) != 0 || headEnd == std::string::npos) return reply;
  reply.answered = true;
  // The status follows the first space: "HTTP/1.0 200 OK" gives 200.
  reply.status = std::atoi(raw.c_str() + raw.find(' ') + 1);
  // +2 keeps the last header's CRLF in head; +4 skips the blank line before the body.
  reply.head = raw.substr(0, headEnd + 2);
  reply.body = raw.substr(headEnd + 4);
  return reply;
}

bool PortCanBeOpened(uint16_t port) {
  const SocketsLibrary sockets;
  Socket probe;
  if (!sockets.Started() || probe.Get() == INVALID_SOCKET) return false;
  const sockaddr_in address = Address(INADDR_ANY, port);
  // listen must succeed too; the probe socket closes on return, which frees the port again.
  return bind(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
         listen(probe.Get(), 1) == 0;
}

}  // namespace quillbox::test
