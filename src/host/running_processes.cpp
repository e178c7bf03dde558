#include "host/running_processes.h"

#include <signal.h>

namespace quillbox {

void RunningProcesses::StopAll() {
  const std::lock_guard lock(mutex_);
  stopping_ = true;
  for (const pid_t process : processes_) ::kill(process, SIGKILL);
}

void RunningProcesses::Add(pid_t process) {
  const std::lock_guard lock(mutex_);
  processes_.insert(process);
  if (stopping_) ::kill(process, SIGKILL);
}

void RunningProcesses::Remove(pid_t process) {
  const std::lock_guard lock(mutex_);
  processes_.erase(process);
}

}  // namespace quillbox
