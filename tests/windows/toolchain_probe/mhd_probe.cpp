// Serves one reply on 127.0.0.1 with the cross-built libmicrohttpd, then exits.
// usage: mhd_probe PORT_FILE — writes the bound port there; gives up after 60 s without a request.
#include <microhttpd.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

std::atomic<bool> answered{false};

MHD_Result Answer(void*, MHD_Connection* connection, const char*, const char*, const char*,
                  const char*, size_t*, void**) {
  static const char body[] = "served by libmicrohttpd under Windows\n";
  MHD_Response* response = MHD_create_response_from_buffer(
      std::strlen(body), const_cast<char*>(body), MHD_RESPMEM_PERSISTENT);
  const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_OK, response);
  MHD_destroy_response(response);
  answered = true;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mhd_probe PORT_FILE\n");
    return 2;
  }
  sockaddr_in loopback{};
  loopback.sin_family = AF_INET;
  loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  loopback.sin_port = 0;  // any free port
  MHD_Daemon* daemon =
      MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION, 0, nullptr,
                       nullptr, &Answer, nullptr, MHD_OPTION_SOCK_ADDR, &loopback, MHD_OPTION_END);
  if (daemon == nullptr) {
    std::fprintf(stderr, "MHD_start_daemon failed\n");
    return 1;
  }
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
  std::ofstream(argv[1]) << info->port << "\n";
  for (int tick = 0; tick < 600 && !answered; ++tick)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let the reply go out
  MHD_stop_daemon(daemon);
  return answered ? 0 : 1;
}
