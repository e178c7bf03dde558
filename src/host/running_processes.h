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

  // Kills (SIGKILL) every process running now and any that is added from now on.
  void StopAll();

  // Called by RunProcess around the wait: a process is added right after it started and removed
  // after it has ended but before it is reaped, so its pid cannot have been reused meanwhile.
  void Add(pid_t process);
  void Remove(pid_t process);

 private:
  std::mutex mutex_;
  std::set<pid_t> processes_;
  bool stopping_ = false;
};

}  // namespace quillbox
