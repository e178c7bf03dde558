#include "host/local_address.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>

#include "host/address_choice.h"

namespace quillbox {
namespace {

Ipv4Address ToIpv4(const sockaddr* address) {
  const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
  Ipv4Address bytes{};
  std::memcpy(bytes.data(), &ipv4->sin_addr.s_addr, bytes.size());
  return bytes;
}

// The host name's IPv4 addresses in the resolver's order; empty when it cannot be resolved.
std::vector<Ipv4Address> ResolveHostName() {
  std::array<char, 256> hostName{};
  if (gethostname(hostName.data(), hostName.size() - 1) != 0) return {};

  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
  addrinfo* found = nullptr;
  if (getaddrinfo(hostName.data(), nullptr, &hints, &found) != 0) return {};
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, &freeaddrinfo);

  std::vector<Ipv4Address> addresses;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET && entry->ai_addr != nullptr) {
      addresses.push_back(ToIpv4(entry->ai_addr));
    }
  }
  return addresses;
}

// Every IPv4 interface address in the system's order; empty when they cannot be listed.
std::vector<InterfaceAddress> ListInterfaceAddresses() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);

  std::vector<InterfaceAddress> addresses;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    addresses.push_back({ToIpv4(entry->ifa_addr), (entry->ifa_flags & IFF_UP) != 0,
                         (entry->ifa_flags & IFF_LOOPBACK) != 0});
  }
  return addresses;
}

}  // namespace

std::string GetLocalIP() {
  const std::vector<Ipv4Address> resolved = ResolveHostName();
  if (resolved.empty()) return {};
  return ChooseLocalIP(resolved, ListInterfaceAddresses());
}

}  // namespace quillbox
