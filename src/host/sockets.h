#pragma once

// The platform's socket headers (sockaddr_in, inet_ntop, INET_ADDRSTRLEN) for the server layer,
// and what a server process must set up before it sends on sockets.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#endif

namespace quillbox {

// Makes a write to a socket whose peer has gone fail with an error instead of ending the
// process (SIGPIPE on POSIX; Windows has no such signal).
void IgnoreBrokenPipeSignal();

}  // namespace quillbox
