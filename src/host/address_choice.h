#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillbox {

// An IPv4 address, bytes in network order (192.168.1.10 is {192, 168, 1, 10}).
using Ipv4Address = std::array<std::uint8_t, 4>;

// One IPv4 address of a network interface, as getifaddrs lists it.
struct InterfaceAddress {
  Ipv4Address address;
  bool up = false;
  bool loopback = false;
};

// Dotted decimal, e.g. "192.168.1.10".
std::string FormatIpv4(const Ipv4Address& address);

// True for 127.0.0.0/8.
bool IsLoopback(const Ipv4Address& address);

// The address to publish: the resolver's first address, unless it is a loopback address (Debian
// maps the host name to 127.0.1.1), in which case the first up, non-loopback interface address
// wins; with none, the resolver's choice stands. Empty when the resolver gave nothing.
std::string ChooseLocalIP(const std::vector<Ipv4Address>& resolved,
                          const std::vector<InterfaceAddress>& interfaces);

}  // namespace quillbox
