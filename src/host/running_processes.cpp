#include "host/running_processes.h"

#include <signal.h>

namespace quillbox {

void RunningProcesses::StopAll() {
  const std::lock_guard lock(mutex_);
  stopping_ = true;
  for (const pid_t process : processes_) ::kill(process, SIGKILL);
}

RunningProcesses::Registration::Registration(RunningProcesses& registry, pid_t process)
    : registry_(registry), process_(process) {
  const std::lock_guard lock(registry_.mutex_);
  registry_.processes_.insert(process_);
  if (registry_.stopping_) ::kill(process_, SIGKILL);
}

RunningProcesses::Registration::~Registration() {
  const std::lock_guard lock(registry_.mutex_);
  registry_.processes_.erase(process_);
}

}  // namespace quillbox
