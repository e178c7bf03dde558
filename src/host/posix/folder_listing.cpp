/*
 * Lists a folder with opendir and readdir, stats each entry by its name relative to the open
 * folder, and keeps the folder's device and inode as its identity. An entry whose stat fails is
 * kept as an empty file when it is a dangling link and dropped when it has vanished.
 */
#include "host/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <string_view>

namespace quillbox {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::optional<FolderListing> ListFolder(const std::string& path) {
  // An empty path is refused without calling opendir; DirCloser closes the stream on every return.
  const std::unique_ptr<DIR, DirCloser> dir(path.empty() ? nullptr : opendir(path.c_str()));
  if (!dir) return std::nullopt;
  FolderListing listing;
  const int dirFd = dirfd(dir.get());
  struct stat info;
  if (fstat(dirFd, &info) == 0) {
    listing.id =
        FolderId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  }
  while (const dirent* found = readdir(dir.get())) {
    const std::string_view name = found->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry entry;
    entry.name = name;
    // Links count as what they point to; a dangling link is listed as a file of no size.
    if (fstatat(dirFd, found->d_name, &info, 0) == 0) {
      if (S_ISDIR(info.st_mode)) {
        entry.kind =
            name.front() == '.' ? FolderEntry::Kind::kHiddenFolder : FolderEntry::Kind::kFolder;
      } else {
        entry.size = static_cast<std::int64_t>(info.st_size);
      }
    } else if (fstatat(dirFd, found->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;  // vanished while being listed
    }
    listing.entries.push_back(std::move(entry));
  }
  return listing;
}

}  // namespace quillbox
