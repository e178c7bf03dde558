/*
 * Runs external programs as children, without a shell, and collects what they write. ProgramOutput
 * reads a pipe and requires a zero exit. RunProgram writes to files in a temporary folder and
 * stops at a deadline. ZipEntries runs the system unzip through ProgramOutput. Both spawners build
 * a null-terminated argv from the executable and its arguments, and redirect descriptors with
 * posix_spawn file actions.
 */
#include "support/program_output.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "host/system_error.h"
#include "host/unique_fd.h"
#include "support/temp_folder.h"

extern char** environ;

namespace quillbox::test {

std::string ProgramOutput(const std::string& executable,
                          const std::vector<std::string>& arguments) {
  int ends[2];
  // O_CLOEXEC keeps both pipe ends out of the child; only the dup2 copy on descriptor 1 survives
  // the exec.
  if (::pipe2(ends, O_CLOEXEC) != 0) throw SystemError("pipe");
  UniqueFd readEnd(ends[0]);
  UniqueFd writeEnd(ends[1]);

  std::vector<char*> argv{const_cast<char*>(executable.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int error =
      posix_spawn(&child, executable.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw SystemError("start " + executable, error);
  // The parent's write end must close here, otherwise read never sees end of file after the child
  // exits and the loop below waits forever.
  writeEnd.Reset();

  std::string output;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(readEnd.Get(), buffer, sizeof buffer);
    if (n > 0) {
      output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The wait comes only after the pipe is drained, so the child is never blocked on a full pipe
  // while it is waited for; death by a signal counts as failure, like a non-zero exit.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(executable + " failed");
  }
  return output;
}

ProgramRun RunProgram(const std::string& executable, const std::vector<std::string>& arguments,
                      std::chrono::milliseconds timeout) {
  // Files rather than pipes: nothing can fill up and stall the program while it is waited for.
  TempFolder folder;
  const std::string outputPath = folder / "stdout";
  const std::string errorsPath = folder / "stderr";

  std::vector<char*> argv{const_cast<char*>(executable.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT, 0600);
  pid_t child = 0;
  const int error =
      posix_spawn(&child, executable.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw SystemError("start " + executable, error);

  int status = 0;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Polls every 10 ms with WNOHANG; for example, a 500 ms timeout allows about 50 checks before
  // the kill.
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    ended = ::waitpid(child, &status, WNOHANG) == child;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    ::kill(child, SIGKILL);
    // A blocking wait after SIGKILL reaps the child so it leaves no zombie; ended stays false, so
    // exitCode becomes -1 whatever this status says.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ProgramRun run;
  run.exitCode = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = ReadFile(outputPath);
  run.errors = ReadFile(errorsPath);
  return run;
}

std::vector<std::string> ZipEntries(const std::string& archiveBytes) {
  TempFolder folder;
  const std::string path = folder / "archive.zip";
  WriteFile(path, archiveBytes);
  std::istringstream listing(ProgramOutput("/usr/bin/unzip", {"-Z1", path}));
  std::vector<std::string> entries;
  for (std::string line; std::getline(listing, line);) entries.push_back(line);
  // Sorted so callers can compare against a fixed list whatever order the archive stores its
  // entries in.
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace quillbox::test
