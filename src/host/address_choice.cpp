/*
 * Picks the IPv4 address to publish from the resolver's answers and the interface list, turning to
 * an interface only when the resolver's first answer is a loopback address.
 */
#include "host/address_choice.h"

namespace quillbox {

std::string FormatIpv4(const Ipv4Address& address) {
  std::string text;
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (i > 0) text += '.';
    // std::to_string takes the byte as an int, so a byte of 10 is written as "10", not as a
    // character.
    text += std::to_string(address[i]);
  }
  return text;
}

bool IsLoopback(const Ipv4Address& address) {
  return address[0] == 127;
}

std::string ChooseLocalIP(const std::vector<Ipv4Address>& resolved,
                          const std::vector<InterfaceAddress>& interfaces) {
  if (resolved.empty()) return {};
  if (!IsLoopback(resolved.front())) return FormatIpv4(resolved.front());
  for (const InterfaceAddress& candidate : interfaces) {
    if (candidate.up && !candidate.loopback && !IsLoopback(candidate.address)) {
      return FormatIpv4(candidate.address);
    }
  }
  return FormatIpv4(resolved.front());
}

}  // namespace quillbox
