/*
 * Checks how the address this machine publishes is chosen. ChooseLocalIP is run over a table of
 * resolver results and interface lists. GetLocalIP is run on the real machine, and its answer is
 * checked for canonical form, for being bindable here, and for being loopback only when nothing
 * else is up. The table fixes the rule: the resolver's first address wins unless it lies in 127/8.
 * In that case the first up interface with an address outside 127/8 wins, and the resolver's
 * address stays only when there is none.
 */
#include "host/local_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "host/address_choice.h"
#include "host/unique_fd.h"

namespace quillbox {
namespace {

constexpr Ipv4Address kLan{192, 168, 1, 10};
constexpr Ipv4Address kWifi{10, 0, 0, 7};
constexpr Ipv4Address kDebianHostName{127, 0, 1, 1};
constexpr Ipv4Address kLocalhost{127, 0, 0, 1};

constexpr InterfaceAddress kLo{kLocalhost, true, true};
// The second field marks the interface as up; kEth0Down differs from kEth0 only there, and the
// "down interfaces are skipped" case relies on that.
constexpr InterfaceAddress kEth0{kLan, true, false};
constexpr InterfaceAddress kWlan0{kWifi, true, false};
constexpr InterfaceAddress kEth0Down{kLan, false, false};
constexpr InterfaceAddress kLoopbackAddressOnEth{{127, 0, 0, 2}, true, false};

struct ChoiceCase {
  const char* name;
  std::vector<Ipv4Address> resolved;
  std::vector<InterfaceAddress> interfaces;
  std::string expected;
};

TEST(LocalAddressChoice, TakesTheResolversFirstUnlessItIsLoopback) {
  const ChoiceCase cases[] = {
      {"one adapter", {kLan}, {kLo, kEth0}, "192.168.1.10"},
      {"resolver order wins over interface order", {kWifi, kLan}, {kLo, kEth0, kWlan0}, "10.0.0.7"},
      {"not resolved", {}, {kLo, kEth0}, ""},
      {"Debian 127.0.1.1 gives way to the first up interface",
       {kDebianHostName, kLan},
       {kLo, kWlan0, kEth0},
       "10.0.0.7"},
      {"any 127/8 gives way", {kLocalhost}, {kLo, kEth0}, "192.168.1.10"},
      {"down interfaces are skipped", {kDebianHostName}, {kLo, kEth0Down, kWlan0}, "10.0.0.7"},
      {"a 127/8 address is skipped on any interface",
       {kDebianHostName},
       {kLoopbackAddressOnEth, kEth0},
       "192.168.1.10"},
      {"no usable interface keeps the resolver's",
       {kDebianHostName},
       {kLo, kEth0Down},
       "127.0.1.1"},
      {"no interfaces listed keeps the resolver's", {kDebianHostName}, {}, "127.0.1.1"},
      {"formatting of extremes", {{0, 255, 9, 100}}, {}, "0.255.9.100"},
  };
  for (const auto& [name, resolved, interfaces, expected] : cases) {
    EXPECT_EQ(ChooseLocalIP(resolved, interfaces), expected) << name;
  }
}

TEST(LocalAddress, ThisMachinesAddressIsWellFormedAndLocal) {
  const std::string address = GetLocalIP();
  ASSERT_FALSE(address.empty()) << "this machine's host name should resolve";

  in_addr parsed{};
  // Whitespace or other text around the address makes inet_pton fail, and any form that parses but
  // differs from what inet_ntop prints fails the comparison below.
  ASSERT_EQ(inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
  char formatted[INET_ADDRSTRLEN] = {};
  ASSERT_NE(inet_ntop(AF_INET, &parsed, formatted, sizeof formatted), nullptr);
  EXPECT_EQ(address, formatted);  // canonical dotted decimal, nothing around it

  // Only an address of this machine can be bound; binding sends nothing.
  const UniqueFd socketFd(socket(AF_INET, SOCK_STREAM, 0));
  ASSERT_TRUE(socketFd);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr = parsed;
  // Port 0 lets the kernel pick a free port, so only the address decides whether bind succeeds.
  local.sin_port = 0;
  EXPECT_EQ(bind(socketFd.Get(), reinterpret_cast<sockaddr*>(&local), sizeof local), 0) << address;

  // A loopback address is published only when no other device could reach this machine anyway.
  if ((ntohl(parsed.s_addr) >> 24) == 127) {
    ifaddrs* list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
      const bool usable = entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET &&
                          (entry->ifa_flags & IFF_UP) != 0 &&
                          (entry->ifa_flags & IFF_LOOPBACK) == 0;
      EXPECT_FALSE(usable) << address << " published although " << entry->ifa_name << " is up";
    }
    freeifaddrs(list);
  }
}

}  // namespace
}  // namespace quillbox
