#pragma once

#include <string>
#include <vector>

namespace quillbox::test {

// Runs executable with exactly these arguments (no shell) and returns what it wrote to standard
// output once it has ended. Throws when it cannot be started or exits with a non-zero status.
std::string ProgramOutput(const std::string& executable, const std::vector<std::string>& arguments);

// The entry names of a zip archive given as bytes, sorted, as the system's unzip lists them.
std::vector<std::string> ZipEntries(const std::string& archiveBytes);

}  // namespace quillbox::test
