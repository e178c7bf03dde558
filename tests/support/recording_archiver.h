#pragma once

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace quillbox::test {

// A 7z that writes down every argument vector it is given, then runs the real 7z with it, or
// the given shell text instead (for an archiver that fails in some way).
class RecordingArchiver {
 public:
  RecordingArchiver();
  explicit RecordingArchiver(const std::string& instead);
  // The folder to use as the server's program folder; ends in "/".
  std::string Dir() const { return folder_.Path().string() + "/"; }
  // One argument vector per run, in order.
  std::vector<std::vector<std::string>> Calls() const;

 private:
  std::string CallsPath() const { return folder_ / "calls"; }
  TempFolder folder_;
};

}  // namespace quillbox::test
