#pragma once

#include <string>
#include <vector>

#include "host/running_processes.h"

namespace quillbox {

// Runs executable with exactly these arguments and waits for it to end, without a time limit.
// No argument can split, join or add a switch: POSIX passes the vector as it is (no shell);
// Windows quotes each argument by the rules CommandLineToArgvW reads back. Standard streams go
// to the null device; no window or console is shown; the program inherits no other handle.
// Returns the exit status (POSIX: as waitpid() gives it; Windows: the exit code). Throws
// std::system_error when the program cannot be started (missing, not executable). With
// running, the process is registered there while it runs, so that RunningProcesses::StopAll can
// end it.
int RunProcess(const std::string& executable, const std::vector<std::string>& arguments,
               RunningProcesses* running = nullptr);

// Whether a status from RunProcess means the process was killed (by a signal, or by
// RunningProcesses::StopAll on Windows) rather than ending on its own.
bool ProcessWasKilled(int status);

// Kills a process that RunProcess has registered; used by RunningProcesses.
void KillProcess(ProcessRef process);

}  // namespace quillbox
