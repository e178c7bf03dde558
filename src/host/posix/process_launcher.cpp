#include "host/process_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "host/running_processes.h"
#include "host/system_error.h"

extern char** environ;

namespace quillbox {
namespace {

class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* Get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

class SpawnFileActions {
 public:
  SpawnFileActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

int RunProcess(const std::string& executable, const std::vector<std::string>& arguments,
               RunningProcesses* running) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  SpawnFileActions actions;
  posix_spawn_file_actions_addopen(actions.Get(), 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(actions.Get(), 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(actions.Get(), 2, "/dev/null", O_WRONLY, 0);
  // Descriptors some caller left without O_CLOEXEC (a launching shell's, a library's) are not
  // the child's business.
  posix_spawn_file_actions_addclosefrom_np(actions.Get(), 3);

  // The server thread blocks SIGINT and SIGTERM and ignores SIGPIPE; a child inheriting that
  // could not be stopped or would write on into a closed pipe. It starts as from a fresh shell.
  SpawnAttributes attributes;
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(attributes.Get(), &signals);
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(attributes.Get(), &signals);
  posix_spawnattr_setflags(attributes.Get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t child = 0;
  // glibc's posix_spawn reports a failed exec (ENOENT, EACCES) as its result.
  const int error = posix_spawn(&child, executable.c_str(), actions.Get(), attributes.Get(),
                                argv.data(), environ);
  if (error != 0) throw SystemError("start " + executable, error);

  if (running != nullptr) {
    // Waits for the end without reaping: the pid stays taken until it has left the registry.
    const RunningProcesses::Registration registered(*running, child);
    siginfo_t ended{};
    while (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) < 0) {
      if (errno != EINTR) throw SystemError("wait for " + executable);
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw SystemError("wait for " + executable);
  }
  return status;
}

bool ProcessWasKilled(int status) {
  return WIFSIGNALED(status);
}

void KillProcess(ProcessRef process) {
  ::kill(static_cast<pid_t>(process), SIGKILL);
}

}  // namespace quillbox
