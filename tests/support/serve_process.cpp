/*
 * Runs quillbox-serve, or the command QUILLBOX_SERVE_COMMAND names, as a child whose standard
 * output comes back over a pipe. The constructor reads the first line to learn the port and
 * temporary folder and keeps any complete lines that came with it. It then hands the pipe to a
 * reader thread, which appends later lines to lines_ under mutex_ for LogLines. The destructor
 * asks the server to stop, waits up to 10 s, kills it if needed, then joins the reader, which ends
 * at end of file.
 */
#include "support/serve_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "host/executable_dir.h"
#include "host/system_error.h"
#include "host/unique_fd.h"

extern char** environ;

namespace quillbox::test {
namespace {

using Clock = std::chrono::steady_clock;

// The text before the line break at end, without the carriage return a Windows program's
// text-mode output puts before it.
std::string LineOf(const std::string& pending, size_t end) {
  // For example, pending "abc\r\nx" with end 4 gives "abc".
  if (end > 0 && pending[end - 1] == '\r') --end;
  return pending.substr(0, end);
}

// Reads fd up to the first line break, waiting at most until deadline; the rest read so far
// stays in pending.
std::string ReadLine(int fd, std::string& pending, Clock::time_point deadline) {
  for (;;) {
    // Lines already in pending are returned before anything more is read, so one read that brought
    // several lines serves later calls too.
    const size_t end = pending.find('\n');
    if (end != std::string::npos) {
      std::string line = LineOf(pending, end);
      pending.erase(0, end + 1);
      return line;
    }
    // The remaining time is recomputed on each pass, so the total wait stays within deadline; a
    // spent deadline, a poll timeout and a poll error all count as not reporting.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd wait{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&wait, 1, static_cast<int>(left)) <= 0)
      throw std::runtime_error("quillbox-serve did not report its port");
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // Zero bytes means the child closed its output, that is it ended, which is reported apart from
    // a timeout.
    if (got <= 0) throw std::runtime_error("quillbox-serve ended before listening");
    pending.append(buffer, static_cast<size_t>(got));
  }
}

// The command to run: QUILLBOX_SERVE_COMMAND split at spaces, or quillbox-serve beside us.
std::vector<std::string> ServeCommand() {
  const char* external = std::getenv("QUILLBOX_SERVE_COMMAND");
  if (external == nullptr || *external == '\0') return {ExecutableDir() + "quillbox-serve"};
  std::vector<std::string> command;
  std::istringstream words(external);
  // Words are split on whitespace by stream extraction, so a path containing spaces cannot be
  // given through this variable.
  for (std::string word; words >> word;) command.push_back(word);
  return command;
}

}  // namespace

bool ServeProcess::External() {
  const char* external = std::getenv("QUILLBOX_SERVE_COMMAND");
  return external != nullptr && *external != '\0';
}

std::string ServeProcess::ServedPath(const std::string& path) {
  if (!External()) return path;
  // For example, "/tmp/a/b" becomes "Z:\tmp\a\b".
  std::string windows = "Z:" + path;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

ServeProcess::ServeProcess(const std::string& sendFolder, const std::string& receiveFolder,
                           uint16_t port) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw SystemError("pipe");
  UniqueFd readEnd(ends[0]);
  UniqueFd writeEnd(ends[1]);

  std::vector<std::string> command = ServeCommand();
  const std::string executable = command.front();
  // Appended after the command's own words, so the folders and port are the server's last three
  // arguments.
  command.push_back(ServedPath(sendFolder));
  command.push_back(ServedPath(receiveFolder));
  command.push_back(std::to_string(port));
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), 1);
  UniqueFd inputRead;
  UniqueFd inputWrite;
  if (External()) {
    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) throw SystemError("pipe");
    inputRead.Reset(input[0]);
    inputWrite.Reset(input[1]);
    // Only the external command gets a pipe as standard input; closing its write end is the stop
    // request, so input_ keeps it open until then.
    posix_spawn_file_actions_adddup2(&actions, inputRead.Get(), 0);
  }
  const int error = posix_spawn(&pid_, executable.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw SystemError("start " + executable, error);
  // Closing the parent's copy of the output write end lets the reader see end of file when the
  // child exits; the input read end belongs to the child alone.
  writeEnd.Reset();
  inputRead.Reset();
  input_ = inputWrite.Release();

  std::string pending;
  // Wine may take a while to start a program in a fresh prefix.
  const auto startLimit = External() ? std::chrono::seconds(60) : std::chrono::seconds(10);
  const std::string first = ReadLine(readEnd.Get(), pending, Clock::now() + startLimit);
  constexpr std::string_view kPort = "listening on port ";
  constexpr std::string_view kTemp = ", temporary folder ";
  const size_t portAt = first.find(kPort);
  const size_t tempAt = first.find(kTemp);
  if (portAt == std::string::npos || tempAt == std::string::npos) {
    // Killing and reaping here matters because a throwing constructor never runs the destructor,
    // which would otherwise stop the server.
    Signal(SIGKILL);
    throw std::runtime_error("unexpected first line: " + first);
  }
  // stoul stops at the comma before kTemp; for example, "listening on port 8080, temporary folder
  // /tmp/x/" gives 8080 and "/tmp/x/".
  port_ = static_cast<uint16_t>(std::stoul(first.substr(portAt + kPort.size())));
  tempDir_ = first.substr(tempAt + kTemp.size());
  {
    const std::lock_guard lock(mutex_);
    // Lines that arrived together with the first one go to lines_ before the reader thread starts,
    // which keeps its own pending.
    for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      lines_.push_back(LineOf(pending, end));
      pending.erase(0, end + 1);
    }
  }
  // The reader thread takes over the read end and closes it when the stream ends.
  reader_ = std::thread([this, fd = readEnd.Release()] { ReadOutput(fd); });
}

ServeProcess::~ServeProcess() {
  if (!ended_) {
    if (input_ >= 0) {
      ::close(std::exchange(input_, -1));  // the external server's stop request
    } else {
      ::kill(pid_, SIGTERM);
    }
    // Bounded: a server that ignores its stop request for 10 s is killed.
    for (int i = 0; i < 1000 && !ended_; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) ended_ = true;
      if (!ended_) ::usleep(10000);
    }
    if (!ended_) Signal(SIGKILL);
  }
  // input_ is still open here only when the process had already ended, for example through Signal.
  if (input_ >= 0) ::close(input_);
  // The join returns once the child's output pipe reaches end of file.
  if (reader_.joinable()) reader_.join();
}

int ServeProcess::Signal(int signal) {
  ::kill(pid_, signal);
  int status = 0;
  // The blocking wait is retried on EINTR, so the child is reaped before ended_ is set.
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  ended_ = true;
  return status;
}

void ServeProcess::ReadOutput(int fd) {
  UniqueFd input(fd);
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;  // the process has ended
    pending.append(buffer, static_cast<size_t>(got));
    // The lock is held only while complete lines are moved, so LogLines on the test thread always
    // sees whole lines in arrival order.
    const std::lock_guard lock(mutex_);
    for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      lines_.push_back(LineOf(pending, end));
      pending.erase(0, end + 1);
    }
  }
}

std::vector<std::string> ServeProcess::LogLines() const {
  const std::lock_guard lock(mutex_);
  return lines_;
}

size_t ServeProcess::OpenDescriptors() const {
  const std::string path = "/proc/" + std::to_string(pid_) + "/fd";
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) throw SystemError("open " + path);
  size_t count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    // Skips "." and ".."; every other entry is one descriptor the child holds open.
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count;
}

namespace {

size_t StatusKiB(pid_t pid, std::string_view field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // For example, "VmRSS:    12345 kB" gives 12345: stoul skips the spaces and stops at " kB".
    if (line.starts_with(field)) return std::stoul(line.substr(field.size()));
  }
  throw std::runtime_error("no " + std::string(field) + " for the server process");
}

}  // namespace

size_t ServeProcess::ResidentKiB() const {
  return StatusKiB(pid_, "VmRSS:");
}

size_t ServeProcess::PeakResidentKiB() const {
  return StatusKiB(pid_, "VmHWM:");
}

}  // namespace quillbox::test
