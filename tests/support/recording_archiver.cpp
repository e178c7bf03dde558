/*
 * Writes a bash script named 7z into a temporary folder. The script appends its argument count and
 * then each argument, every one ended by a NUL, to a calls file, and then runs the given shell
 * text. Calls parses that file back into one vector per run.
 */
#include "support/recording_archiver.h"

#include <filesystem>
#include <fstream>

#include "host/executable_dir.h"

namespace quillbox::test {

namespace fs = std::filesystem;

RecordingArchiver::RecordingArchiver()
    : RecordingArchiver("exec '" + fs::canonical(ExecutableDir() + "7z").string() + "' \"$@\"") {}

RecordingArchiver::RecordingArchiver(const std::string& instead) {
  std::ofstream script(folder_ / "7z");
  script << "#!/bin/bash\nprintf '%s\\0' \"$#\" \"$@\" >> '" << CallsPath() << "'\n"
         << instead << "\n";
  script.close();
  fs::permissions(folder_ / "7z", fs::perms::owner_all);
}

std::vector<std::vector<std::string>> RecordingArchiver::Calls() const {
  std::ifstream in(CallsPath(), std::ios::binary);
  std::vector<std::string> fields;
  for (std::string field; std::getline(in, field, '\0');) fields.push_back(field);
  std::vector<std::vector<std::string>> calls;
  for (size_t i = 0; i < fields.size();) {
    // Each record starts with its count, so arguments holding spaces or newlines still split
    // correctly; for example, fields "2","a","x" give the single call {a, x}.
    const size_t count = std::stoul(fields[i++]);
    calls.emplace_back(fields.begin() + static_cast<ptrdiff_t>(i),
                       fields.begin() + static_cast<ptrdiff_t>(i + count));
    i += count;
  }
  return calls;
}

}  // namespace quillbox::test
