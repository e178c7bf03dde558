#pragma once

#include <cstdint>
#include <mutex>
#include <set>

namespace quillbox {

// What identifies a started process to the platform's launcher: its process id on POSIX, the
// job object that holds it on Windows.
using ProcessRef = std::intptr_t;

// The external programs one owner has started and not yet seen end, so that they can be stopped
// together: the share server stops its archivers this way when it closes, instead of waiting
// for an archive of any size (or a 7z blocked on a named pipe) to finish.
class RunningProcesses {
 public:
  RunningProcesses() = default;
  RunningProcesses(const RunningProcesses&) = delete;
  RunningProcesses& operator=(const RunningProcesses&) = delete;

  // Kills (SIGKILL, or terminates its job on Windows) every process running now and any that
  // is registered from now on.
  void StopAll();

  // Holds one process in the registry for its own lifetime. RunProcess keeps it from right after
  // the start until the end has been seen but not yet reaped, so the process cannot have been
  // replaced by another under the same reference while it is registered.
  class Registration {
   public:
    Registration(RunningProcesses& registry, ProcessRef process);
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

   private:
    RunningProcesses& registry_;
    ProcessRef process_;
  };

 private:
  std::mutex mutex_;
  std::set<ProcessRef> processes_;
  bool stopping_ = false;
};

}  // namespace quillbox
