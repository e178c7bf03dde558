/*
 * Provides the raw TCP client the server tests use, plus a small parser for the replies it reads.
 * A connection can come from any loopback source address, so the server sees distinct client
 * machines. Reads are bounded by poll against a deadline. Reads that want a whole reply run until
 * the server closes the connection, because a reply is taken to end with the connection and not at
 * a Content-Length. Request sends one whole request with ClientConnection, and ParseReply splits
 * what comes back into status line, headers and body.
 */
#include "support/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quillbox::test {
namespace {

using Clock = std::chrono::steady_clock;

// The result is clamped at zero because poll treats a negative timeout as "wait forever". With
// zero, poll returns at once after the deadline and the read loops stop.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<int64_t>(0, left.count()));
}

}  // namespace

// Returns the value of the first header whose name matches case-insensitively; HeaderCount lets a
// test check that the name is not repeated.
std::optional<std::string> HttpReply::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
      return value;
  }
  return std::nullopt;
}

size_t HttpReply::HeaderCount(std::string_view name) const {
  return static_cast<size_t>(std::count_if(headers.begin(), headers.end(), [&](const auto& h) {
    return h.first.size() == name.size() &&
           strncasecmp(h.first.data(), name.data(), name.size()) == 0;
  }));
}

// The socket is bound to the source address before connecting. Text that inet_pton cannot read as
// IPv4 throws, as does an address the host cannot bind.
ClientConnection::ClientConnection(uint16_t port, const char* from)
    : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
  if (!fd_) throw std::runtime_error("socket failed");
  sockaddr_in source{};
  source.sin_family = AF_INET;
  if (::inet_pton(AF_INET, from, &source.sin_addr) != 1 ||
      ::bind(fd_.Get(), reinterpret_cast<sockaddr*>(&source), sizeof source) != 0)
    throw std::runtime_error("cannot connect from " + std::string(from));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("connect failed: " + std::string(std::strerror(errno)));
}

// send may take only part of the buffer, so the loop resends the rest. MSG_NOSIGNAL turns a write
// to a closed peer into an exception instead of a SIGPIPE that would end the test process.
void ClientConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) throw std::runtime_error("send failed: " + std::string(std::strerror(errno)));
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
}

// Never throws; it returns what it has on reaching n bytes, on timeout or when the peer closes.
// Each recv asks for no more than is still wanted, so n = 15 yields exactly "HTTP/1.1 200 OK".
std::string ClientConnection::ReadSome(size_t n, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::string data;
  char buffer[65536];
  while (data.size() < n) {
    pollfd fd{fd_.Get(), POLLIN, 0};
    if (::poll(&fd, 1, RemainingMs(deadline)) <= 0) break;
    const ssize_t got = ::recv(fd_.Get(), buffer, std::min(sizeof buffer, n - data.size()), 0);
    if (got <= 0) break;
    data.append(buffer, static_cast<size_t>(got));
  }
  return data;
}

// Unlike ReadSome, a poll timeout throws. Reading otherwise ends only when recv reports a close or
// an error.
HttpReply ClientConnection::ReadReply(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::string raw;
  char buffer[65536];
  for (;;) {
    pollfd fd{fd_.Get(), POLLIN, 0};
    if (::poll(&fd, 1, RemainingMs(deadline)) <= 0) throw std::runtime_error("reply timed out");
    const ssize_t got = ::recv(fd_.Get(), buffer, sizeof buffer, 0);
    if (got <= 0) break;
    raw.append(buffer, static_cast<size_t>(got));
  }
  return ParseReply(raw);
}

// Any data still arriving is read and discarded. Returns true on end of stream or a receive error,
// and false once poll times out.
bool ClientConnection::WaitForClose(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  char buffer[4096];
  for (;;) {
    pollfd fd{fd_.Get(), POLLIN, 0};
    if (::poll(&fd, 1, RemainingMs(deadline)) <= 0) return false;
    if (::recv(fd_.Get(), buffer, sizeof buffer, 0) <= 0) return true;
  }
}

// Without a blank line the reply stays unanswered, with all fields empty. A header line without a
// colon keeps the whole line as its name and an empty value. Only leading spaces are stripped from
// values.
HttpReply ParseReply(const std::string& raw) {
  HttpReply reply;
  const size_t headEnd = raw.find("\r\n\r\n");
  if (headEnd == std::string::npos) return reply;
  reply.answered = true;
  size_t lineStart = 0;
  size_t lineEnd = raw.find("\r\n");
  reply.statusLine = raw.substr(0, lineEnd);
  while (lineEnd < headEnd) {
    lineStart = lineEnd + 2;
    lineEnd = raw.find("\r\n", lineStart);
    const std::string line = raw.substr(lineStart, lineEnd - lineStart);
    const size_t colon = line.find(':');
    std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    reply.headers.emplace_back(line.substr(0, colon), value);
  }
  // The body is everything after the head, not cut at any Content-Length.
  reply.body = raw.substr(headEnd + 4);
  return reply;
}

// Eight consecutive clients share an address: n = 50 gives 50 / 8 = 6, so the last octet is 7. The
// octet stays within 1 to 254.
std::string CrowdAddress(size_t n) {
  return "127.0.1." + std::to_string(1 + n / 8 % 254);
}

HttpReply Request(uint16_t port, std::string_view method, std::string_view target,
                  std::string_view extraHeaders, std::string_view body) {
  ClientConnection connection(port);
  std::string request = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
  request += "Host: 127.0.0.1\r\nConnection: close\r\n";
  request += extraHeaders;
  // A POST always gets a Content-Length, even 0 for an empty body.
  if (!body.empty() || method == "POST")
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  request += "\r\n";
  request += body;
  connection.Send(request);
  return connection.ReadReply();
}

// Binding to port 0 lets the kernel choose a port, which getsockname then reads back. The socket
// is closed on return, so nothing listens on the port afterwards.
uint16_t FreePort() {
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t length = sizeof address;
  if (!socket || ::bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("no free port");
  }
  return ntohs(address.sin_port);
}

}  // namespace quillbox::test
