#include "host/private_temp_dir.h"

#include <fcntl.h>
#include <windows.h>

#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/windows/unique_handle.h"
#include "host/windows/utf16.h"
#include "host/windows/windows_error.h"

namespace quillbox {
namespace {

constexpr std::wstring_view kPrefix = L"quillbox-";
constexpr std::wstring_view kLockEnding = L".lock";
constexpr size_t kRandomPart = 6;
constexpr int kCreateAttempts = 100;

// "quillbox-XXXXXX.lock", and nothing else named like us (test folders, benchmarks).
bool IsLockName(std::wstring_view name) {
  return name.size() == kPrefix.size() + kRandomPart + kLockEnding.size() &&
         name.starts_with(kPrefix) && name.ends_with(kLockEnding) &&
         name.substr(kPrefix.size(), kRandomPart).find_first_of(L"\\/.") == std::wstring_view::npos;
}

std::wstring RandomPart() {
  static constexpr wchar_t kAlphabet[] =
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<size_t> pick(0, std::size(kAlphabet) - 2);
  std::wstring part;
  for (size_t i = 0; i < kRandomPart; ++i) part += kAlphabet[pick(random)];
  return part;
}

// The lock is a file held open without sharing for the folder's life: nobody else can open it
// while its process lives, and the system closes it when the process ends, however it ends.
UniqueHandle OpenLock(const std::wstring& path, DWORD disposition) {
  return UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

std::string SystemTempFolder() {
  wchar_t buffer[MAX_PATH + 2] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
  if (length == 0 || length > MAX_PATH + 1) throw WindowsError("find the temporary folder");
  std::string folder = ToUtf8(std::wstring_view(buffer, length));
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

size_t RemoveAbandonedTempDirs(const std::string& tempFolder) {
  const std::wstring folder = ToUtf16OrThrow(tempFolder);
  std::vector<std::wstring> locks;
  WIN32_FIND_DATAW found{};
  {
    const UniqueFindHandle search(
        FindFirstFileW((folder + std::wstring(kPrefix) + L"*").c_str(), &found));
    if (search) {
      do {
        if (IsLockName(found.cFileName) &&
            (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
          locks.emplace_back(found.cFileName);
        }
      } while (FindNextFileW(search.Get(), &found));
    }
  }
  size_t removed = 0;
  for (const std::wstring& lockName : locks) {
    const std::wstring lockPath = folder + lockName;
    UniqueHandle lock = OpenLock(lockPath, OPEN_EXISTING);
    if (!lock) continue;  // held: its process is alive
    std::error_code ignored;
    std::filesystem::remove_all(
        std::filesystem::path(lockPath.substr(0, lockPath.size() - kLockEnding.size())), ignored);
    lock.Reset();
    DeleteFileW(lockPath.c_str());
    ++removed;
  }
  return removed;
}

PrivateTempDir::PrivateTempDir() {
  const std::string tempFolder = SystemTempFolder();
  RemoveAbandonedTempDirs(tempFolder);
  const std::wstring base = ToUtf16OrThrow(tempFolder) + std::wstring(kPrefix);

  // The lock is made first, under a name that is ours alone (CREATE_NEW), and held from that
  // moment on, so no other process can take the folder being made for abandoned.
  std::wstring folder;
  UniqueHandle lock;
  for (int attempt = 0; attempt < kCreateAttempts && !lock; ++attempt) {
    folder = base + RandomPart();
    lock = OpenLock(folder + std::wstring(kLockEnding), CREATE_NEW);
    if (!lock && GetLastError() != ERROR_FILE_EXISTS) {
      throw WindowsError("create a lock file in " + tempFolder);
    }
  }
  if (!lock) throw WindowsError("create a lock file in " + tempFolder, ERROR_FILE_EXISTS);
  if (!CreateDirectoryW(folder.c_str(), nullptr)) {
    const DWORD error = GetLastError();
    lock.Reset();
    DeleteFileW((folder + std::wstring(kLockEnding)).c_str());
    throw WindowsError("create a folder in " + tempFolder, error);
  }
  lock_ = DescriptorOf(std::move(lock), _O_RDWR | _O_BINARY);
  path_ = ToUtf8(folder) + "\\";
}

PrivateTempDir::~PrivateTempDir() {
  std::error_code ignored;
  const std::wstring folder = ToUtf16(path_).value_or(std::wstring());
  if (folder.empty()) return;
  std::filesystem::remove_all(std::filesystem::path(folder), ignored);
  lock_.Reset();  // a file held without sharing cannot be deleted
  DeleteFileW((folder.substr(0, folder.size() - 1) + std::wstring(kLockEnding)).c_str());
}

}  // namespace quillbox
