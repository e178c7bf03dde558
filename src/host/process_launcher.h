#pragma once

#include <string>
#include <vector>

namespace quillbox {

class RunningProcesses;

// Runs executable with exactly these arguments (no shell, so no argument can split, join or add
// a switch), standard streams on /dev/null, and waits for it to end, without a time limit.
// Returns the exit status as waitpid() gives it. Throws std::system_error when the program
// cannot be started (missing, not executable). With running, the process is registered there
// while it runs, so that RunningProcesses::StopAll can end it.
int RunProcess(const std::string& executable, const std::vector<std::string>& arguments,
               RunningProcesses* running = nullptr);

}  // namespace quillbox
