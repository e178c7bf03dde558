// Multipart bodies through the real upload route: one server runs in this process for the whole
// run, and each input is posted to /upload over loopback. Input: the boundary on the first line,
// the body after it. Whatever the body, the server keeps answering, nothing is written outside
// the receive folder, only plain files are stored in it, and no temporary file is left in it or
// in the server's own temp folder.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/server_thread.h"

namespace {

namespace fs = std::filesystem;

struct Share {
  std::string root;  // holds send/ and receive/ and nothing else
  std::shared_ptr<quillbox::FolderSettingsSnapshot> folders;
  std::shared_ptr<quillbox::ActivityLogHandOff> log;
  std::unique_ptr<quillbox::THttpServerThread> server;
  uint16_t port = 0;
};

[[noreturn]] void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "upload_multipart_fuzz: %s %s\n", what, detail.c_str());
  std::abort();
}

Share& TheShare() {
  static Share* share = [] {
    auto* made = new Share;
    std::string pattern = quillbox::SystemTempFolder() + "quillbox-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
    made->root = pattern;
    fs::create_directories(made->root + "/send");
    fs::create_directories(made->root + "/receive");
    FILE* probe = std::fopen((made->root + "/send/probe.txt").c_str(), "w");
    std::fputs("probe", probe);
    std::fclose(probe);
    made->folders = std::make_shared<quillbox::FolderSettingsSnapshot>();
    made->folders->Replace({made->root + "/send", made->root + "/receive"});
    made->log = std::make_shared<quillbox::ActivityLogHandOff>();
    quillbox::ServerSetup setup{made->folders, made->log, "/nonexistent/", {}};
    setup.http.port = 0;
    made->server = std::make_unique<quillbox::THttpServerThread>(setup);
    made->port = made->server->Port();
    if (made->port == 0) Fail("the server did not start");
    std::atexit([] { fs::remove_all(TheShare().root); });
    return made;
  }();
  return *share;
}

// Sends request on a new loopback connection and reads until the server closes it (bounded).
std::string Exchange(uint16_t port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    Fail("connect", std::strerror(errno));
  std::string_view rest = request;
  while (!rest.empty()) {
    const ssize_t sent = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (sent <= 0) break;  // the server may close early on a malformed body
    rest.remove_prefix(static_cast<size_t>(sent));
  }
  ::shutdown(fd, SHUT_WR);
  std::string reply;
  char buffer[16384];
  // Generous: every stored upload is fsync'ed, and on a machine busy with other work one reply
  // has taken over 20 s. A server that has stopped answering still fails well within the run.
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::seconds(150);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd wait{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
      Fail("no end of reply within 150 s");
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    reply.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  const auto took = std::chrono::steady_clock::now() - start;
  if (took > std::chrono::seconds(5)) {
    std::fprintf(stderr, "upload_multipart_fuzz: a reply took %lld ms\n",
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  }
  return reply;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) Fail("cannot list", folder);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Share& share = TheShare();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = input.find('\n');
  std::string_view boundary = lineEnd == std::string_view::npos ? "b" : input.substr(0, lineEnd);
  if (boundary.size() > 70 || boundary.find_first_of("\r\n\0", 0, 3) != std::string_view::npos)
    boundary = "b";
  const std::string_view body = lineEnd == std::string_view::npos ? input : input.substr(lineEnd + 1);

  std::string request = "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  request += "Content-Type: multipart/form-data; boundary=" + std::string(boundary) + "\r\n";
  request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  request += body;
  Exchange(share.port, request);

  // Still serving.
  const std::string probe =
      Exchange(share.port, "GET /download/probe.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  if (!probe.ends_with("\r\n\r\nprobe")) Fail("the server stopped answering", probe.substr(0, 200));

  // Nothing beside the two folders, nothing new in the send folder, only plain visible files
  // in the receive folder, and an empty private temp folder.
  if (Names(share.root).size() != 2) Fail("something was written beside the folders");
  if (Names(share.root + "/send").size() != 1) Fail("something was written into the send folder");
  for (const std::string& name : Names(share.root + "/receive")) {
    struct stat info;
    const std::string path = share.root + "/receive/" + name;
    // A stored name may begin with "." (".bashrc"); the route's own temporary files may not stay.
    if (name.starts_with(".quillbox-upload-")) Fail("a temporary upload file was left:", name);
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) Fail("not a plain file:", name);
    ::unlink(path.c_str());
  }
  if (!Names(share.server->TempDir()).empty()) Fail("a file was left in the private temp folder");
  share.log->Drain();
  return 0;
}
