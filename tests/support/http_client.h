#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/unique_fd.h"

namespace quillbox::test {

// What came back on one connection (the server closes every connection after its reply).
struct HttpReply {
  bool answered = false;  // false: the connection closed without a status line
  std::string statusLine;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The value of the only header of that name (case-insensitive); nothing when absent.
  std::optional<std::string> Header(std::string_view name) const;
  size_t HeaderCount(std::string_view name) const;
};

// A raw client connection to 127.0.0.1, for requests sent in pieces or not at all. It comes from
// the loopback address from (e.g. "127.0.0.2"), so that tests can play several client machines.
class ClientConnection {
 public:
  explicit ClientConnection(uint16_t port, const char* from = "127.0.0.1");
  void Send(std::string_view bytes);
  // Reads until the server closes the connection (bounded by timeout) and parses the reply.
  HttpReply ReadReply(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Reads at most n bytes of the raw reply (status line and headers included).
  std::string ReadSome(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Waits until the server has closed the connection; false on timeout.
  bool WaitForClose(std::chrono::milliseconds timeout);
  void Close() { fd_.Reset(); }
  int Fd() const { return fd_.Get(); }

 private:
  UniqueFd fd_;
};

HttpReply ParseReply(const std::string& raw);

// The loopback address for the n-th of many clients (127.0.1.x), a few per address, so that
// crowds of clients stay within the server's limit of connections per address.
std::string CrowdAddress(size_t n);

// A TCP port nothing listens on right now, on every IPv4 address.
uint16_t FreePort();

// One request with "Connection: close", e.g. Request(port, "GET", "/download/a%20b.txt").
HttpReply Request(uint16_t port, std::string_view method, std::string_view target,
                  std::string_view extraHeaders = {}, std::string_view body = {});

}  // namespace quillbox::test
