#pragma once

#include <sys/types.h>

#include <mutex>
#include <set>

namespace quillbox {

// The external programs one owner has started and not yet seen end, so that they can be stopped
// together: the share server stops its archivers this way when it closes, instead of waiting
// for an archive of any size (or a 7z blocked on a named pipe) to finish.
class RunningProcesses {
 public:
  RunningProcesses() = default;
  RunningProcesses(const RunningProcesses&) = delete;
  RunningProcesses& operator=(const RunningProcesses&) = delete;

  // Kills (SIGKILL) every process running now and any that is registered from now on.
  void StopAll();

  // Holds one process in the registry for its own lifetime. RunProcess keeps it from right after
  // the start until the end has been seen but not yet reaped, so the pid cannot have been
  // reused while it is registered.
  class Registration {
   public:
    Registration(RunningProcesses& registry, pid_t process);
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

   private:
    RunningProcesses& registry_;
    pid_t process_;
  };

 private:
  std::mutex mutex_;
  std::set<pid_t> processes_;
  bool stopping_ = false;
};

}  // namespace quillbox
