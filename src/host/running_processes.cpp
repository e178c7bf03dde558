/*
 * Keeps a mutex-guarded set of running processes and a stopping flag. StopAll sets the flag and
 * kills every process in the set. A Registration made after that kills its process immediately, so
 * a process that starts during shutdown is not missed.
 */
#include "host/running_processes.h"

#include "host/process_launcher.h"

namespace quillbox {

void RunningProcesses::StopAll() {
  const std::lock_guard lock(mutex_);
  stopping_ = true;
  for (const ProcessRef process : processes_) KillProcess(process);
}

RunningProcesses::Registration::Registration(RunningProcesses& registry, ProcessRef process)
    : registry_(registry), process_(process) {
  const std::lock_guard lock(registry_.mutex_);
  registry_.processes_.insert(process_);
  if (registry_.stopping_) KillProcess(process_);
}

RunningProcesses::Registration::~Registration() {
  const std::lock_guard lock(registry_.mutex_);
  registry_.processes_.erase(process_);
}

}  // namespace quillbox
