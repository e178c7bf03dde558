#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillbox {

// Whether a folder is at path (a link counts as what it points to).
bool IsFolder(const std::string& path);

// Whether anything is at path. Throws std::system_error when that cannot be told (no access).
bool PathExists(const std::string& path);

// Removes the file at path. True when it is gone (or was not there), false when it stays.
bool RemoveFile(const std::string& path);

// What tells one version of a file from another: which file it is and when it last changed
// (any write changes it).
struct FileVersion {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  std::int64_t changedSeconds = 0;
  std::int64_t changedFraction = 0;
  bool operator==(const FileVersion&) const = default;
};

// The version of the file at path; nothing when there is none.
std::optional<FileVersion> FileVersionOf(const std::string& path);

}  // namespace quillbox
