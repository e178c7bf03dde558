#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillbox {

// One entry of a folder, as the platform's enumeration gives it ("." and ".." left out).
struct FolderEntry {
  enum class Kind {
    kFile,          // anything that is not a folder (a dangling link: a file of no size)
    kFolder,        // a folder to list and walk
    kHiddenFolder,  // a folder the share page neither lists nor walks: a name beginning with
                    // "." on POSIX, the hidden, system or volume-label attribute on Windows
  };
  std::string name;       // UTF-8
  std::int64_t size = 0;  // bytes, exact beyond 4 GiB; 0 for folders
  Kind kind = Kind::kFile;
};

// Which folder a path leads to, whatever way it is reached (links, junctions).
struct FolderId {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const FolderId&) const = default;
};

struct FolderListing {
  std::optional<FolderId> id;        // nothing when the platform cannot tell
  std::vector<FolderEntry> entries;  // in the order the enumeration returned them
};

// Reads the folder at path (ending in the path delimiter) once. Nothing when it cannot be read
// (missing, not a folder, no access); an enumeration that fails part-way gives the entries seen.
std::optional<FolderListing> ListFolder(const std::string& path);

}  // namespace quillbox
