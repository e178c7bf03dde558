#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillbox::test {

// The headless server, quillbox-serve, as a child process on a loopback port: for what an
// in-process server cannot show (its own descriptors and memory, being killed outright).
//
// With QUILLBOX_SERVE_COMMAND set (for example "/usr/lib/wine/wine64 .../quillbox-serve.exe"),
// that command runs instead: the Windows server under Wine, driven from here. Its folders are
// then given as Windows paths (Z:\...), and it is asked to stop by closing its standard input.
class ServeProcess {
 public:
  // Starts quillbox-serve from the test's own folder and waits until it listens. port 0 picks a
  // free one.
  ServeProcess(const std::string& sendFolder, const std::string& receiveFolder, uint16_t port = 0);
  // Stops it with SIGTERM, or by closing its standard input when it is the external command
  // (SIGKILL if it does not end within a few seconds).
  ~ServeProcess();

  // Whether QUILLBOX_SERVE_COMMAND names an external server command.
  static bool External();
  // A local path as the server sees it: unchanged, or "Z:" + the path with "\" delimiters for
  // the external (Windows) server.
  static std::string ServedPath(const std::string& path);
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  pid_t Pid() const { return pid_; }
  uint16_t Port() const { return port_; }
  const std::string& TempDir() const { return tempDir_; }  // ends in "/"

  // Sends signal and waits for the process to end; returns its wait status.
  int Signal(int signal);
  // Activity log lines printed so far.
  std::vector<std::string> LogLines() const;

  // What the kernel says about the running process.
  size_t OpenDescriptors() const;
  size_t ResidentKiB() const;
  size_t PeakResidentKiB() const;

 private:
  void ReadOutput(int fd);

  pid_t pid_ = -1;
  bool ended_ = false;
  int input_ = -1;  // the write end of the external server's standard input
  uint16_t port_ = 0;
  std::string tempDir_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::thread reader_;
};

}  // namespace quillbox::test
