#include "host/folder_listing.h"

#include <windows.h>

#include "host/windows/unique_handle.h"
#include "host/windows/utf16.h"

namespace quillbox {
namespace {

// The attributes that keep a folder off the page: with the attribute mask 16 (directory only)
// the enumeration leaves out every entry marked hidden, system or volume label.
constexpr DWORD kUnlistedFolder = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | 0x8;

std::optional<FolderId> IdOf(const std::wstring& folder) {
  const UniqueHandle handle(
      CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle || !GetFileInformationByHandle(handle.Get(), &info)) return std::nullopt;
  return FolderId{info.dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

std::optional<FolderListing> ListFolder(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const std::optional<std::wstring> folder = ToUtf16(path);
  if (!folder) return std::nullopt;
  WIN32_FIND_DATAW found{};
  const UniqueFindHandle search(FindFirstFileW((*folder + L"*").c_str(), &found));
  if (!search) {
    // A drive's root has no "." entry, so an empty one finds nothing at all.
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return std::nullopt;
    return FolderListing{IdOf(*folder), {}};
  }
  FolderListing listing{IdOf(*folder), {}};
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    FolderEntry entry;
    entry.name = ToUtf8(name);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      entry.kind = (found.dwFileAttributes & kUnlistedFolder) != 0
                       ? FolderEntry::Kind::kHiddenFolder
                       : FolderEntry::Kind::kFolder;
    } else {
      entry.size = static_cast<std::int64_t>(
          (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
    }
    listing.entries.push_back(std::move(entry));
  } while (FindNextFileW(search.Get(), &found));
  return listing;
}

}  // namespace quillbox
