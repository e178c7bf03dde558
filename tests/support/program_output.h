#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace quillbox::test {

// Runs executable with exactly these arguments (no shell) and returns what it wrote to standard
// output once it has ended. Throws when it cannot be started or exits with a non-zero status.
std::string ProgramOutput(const std::string& executable, const std::vector<std::string>& arguments);

// How a program run by RunProgram ended.
struct ProgramRun {
  int exitCode = -1;  // -1: killed by a signal, or killed because it outlasted the time limit
  std::string output;
  std::string errors;  // what it wrote to standard error
};

// Runs executable with exactly these arguments (no shell) and waits for its end, killing it
// after timeout. Throws only when it cannot be started.
ProgramRun RunProgram(const std::string& executable, const std::vector<std::string>& arguments,
                      std::chrono::milliseconds timeout);

// The entry names of a zip archive given as bytes, sorted, as the system's unzip lists them.
std::vector<std::string> ZipEntries(const std::string& archiveBytes);

}  // namespace quillbox::test
