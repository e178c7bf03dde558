#include "host/local_address.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <array>
#include <cstring>
#include <memory>

#include "host/address_choice.h"
#include "host/windows/sockets_library.h"

namespace quillbox {

std::string GetLocalIP() {
  const SocketsLibrary library;
  if (!library.Started()) return {};
  std::array<char, 256> hostName{};
  if (gethostname(hostName.data(), static_cast<int>(hostName.size())) != 0) return {};
  hostName.back() = '\0';

  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
  addrinfo* found = nullptr;
  if (getaddrinfo(hostName.data(), nullptr, &hints, &found) != 0) return {};
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, &freeaddrinfo);
  // The first address exactly as the resolver orders it, loopback or not.
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET && entry->ai_addr != nullptr) {
      sockaddr_in address;
      std::memcpy(&address, entry->ai_addr, sizeof address);
      Ipv4Address bytes{};
      std::memcpy(bytes.data(), &address.sin_addr.s_addr, bytes.size());
      return FormatIpv4(bytes);
    }
  }
  return {};
}

}  // namespace quillbox
