// Files on Windows: a file being sent is held without sharing, uploads are created without
// sharing and moved over their target, the private temporary folder and its lock.
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <optional>
#include <string>
#include <system_error>

#include "host/file_to_send.h"
#include "host/private_temp_dir.h"
#include "host/upload_file.h"
#include "host/whole_file.h"
#include "windows_folder.h"

namespace quillbox {
namespace {

// Whether another program could open the file for reading now, and why not.
DWORD OpenError(const std::string& path) {
  // Asking for every share mode means the open fails only when some other handle refuses sharing,
  // which shows as ERROR_SHARING_VIOLATION. The probe closes its handle at once, so it holds
  // nothing itself.
  HANDLE file = CreateFileW(test::Wide(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(file);
  return ERROR_SUCCESS;
}

TEST(WindowsFileToSend, IsHeldWithoutSharingWhileOpen) {
  const test::WindowsFolder folder;
  const std::string path = folder / "写真.jpg";
  test::WriteTestFile(path, "jpeg bytes");
  {
    std::optional<FileToSend> file = OpenFileForSending(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size, 10u);
    // The hold lasts exactly as long as the FileToSend object; once it leaves scope the same probe
    // succeeds.
    EXPECT_EQ(OpenError(path), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    char buffer[16] = {};
    // The 16-byte read returns only the 10 bytes the file holds.
    EXPECT_EQ(_read(file->file.Get(), buffer, sizeof buffer), 10);
    EXPECT_EQ(std::string(buffer, 10), "jpeg bytes");
  }
  EXPECT_EQ(OpenError(path), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST(WindowsFileToSend, OnlyRegularFiles) {
  const test::WindowsFolder folder;
  ASSERT_TRUE(CreateDirectoryW(test::Wide(folder / "sub").c_str(), nullptr));
  // A folder, a missing file and a name that is not UTF-8 each give an empty result, whereas a
  // file held by another program throws.
  EXPECT_FALSE(OpenFileForSending(folder / "sub"));
  EXPECT_FALSE(OpenFileForSending(folder / "missing.txt"));
  EXPECT_FALSE(OpenFileForSending(folder / "a\xff.txt"));
}

TEST(WindowsFileToSend, AFileAnotherProgramHoldsIsAnError) {
  const test::WindowsFolder folder;
  const std::string path = folder / "held.txt";
  test::WriteTestFile(path, "x");
  HANDLE held = CreateFileW(test::Wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_THROW(OpenFileForSending(path), std::system_error);
  CloseHandle(held);
}

size_t CountEntries(const std::string& folder) {
  WIN32_FIND_DATAW found{};
  // The folder string must end in "\" for the "*" pattern to match its contents. A folder that
  // cannot be searched counts as 0 entries.
  HANDLE search = FindFirstFileW(test::Wide(folder + "*").c_str(), &found);
  size_t count = 0;
  if (search == INVALID_HANDLE_VALUE) return count;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") ++count;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return count;
}

TEST(WindowsUploadFile, ReplacesTheTargetOnlyWhenCommitted) {
  const test::WindowsFolder folder;
  test::WriteTestFile(folder / "写真.jpg", "old");
  const ReceiveFolder receive(folder.Base());
  {
    UploadFile upload(receive);
    // Writing 5 bytes past one buffer forces at least one flush before the commit.
    upload.Write(std::string(UploadFile::kBufferSize + 5, 'n'));  // one full buffer and more
    // Two entries: the old target plus the upload's temporary file, which lives in the same
    // folder.
    EXPECT_EQ(CountEntries(folder.Base()), 2u);
    EXPECT_EQ(test::ReadTestFile(folder / "写真.jpg"), "old");
    upload.CommitAs("写真.jpg");
  }
  EXPECT_EQ(test::ReadTestFile(folder / "写真.jpg"), std::string(UploadFile::kBufferSize + 5, 'n'));
  EXPECT_EQ(CountEntries(folder.Base()), 1u);  // no temporary file left
  {
    UploadFile upload(receive);
    upload.Write("unfinished");
  }  // never committed: gone
  // Dropping an uncommitted upload removes its temporary file and leaves the target as it was.
  EXPECT_EQ(CountEntries(folder.Base()), 1u);
  EXPECT_EQ(test::ReadTestFile(folder / "写真.jpg"), std::string(UploadFile::kBufferSize + 5, 'n'));
}

TEST(WindowsUploadFile, TheReceiveFolderMustBeAnAbsoluteExistingFolder) {
  const test::WindowsFolder folder;
  // Refused in turn: an empty path, a relative one, a folder that does not exist, and a path
  // naming a file.
  EXPECT_THROW(ReceiveFolder(""), std::system_error);
  EXPECT_THROW(ReceiveFolder("relative\\"), std::system_error);
  EXPECT_THROW(ReceiveFolder(folder / "missing\\"), std::system_error);
  test::WriteTestFile(folder / "file", "x");
  EXPECT_THROW(ReceiveFolder(folder / "file\\"), std::system_error);
}

TEST(WindowsPrivateTempDir, LivesUnderTheSystemTempFolderAndGoesAfterwards) {
  std::string path;
  {
    const PrivateTempDir temp;
    path = temp.Path();
    // rfind with position 0 is a prefix test: the path must start with the system temporary
    // folder.
    EXPECT_EQ(path.rfind(SystemTempFolder(), 0), 0u) << path;
    EXPECT_EQ(path.back(), '\\');
    test::WriteTestFile(path + "all.zip", "zip");
    // Its lock is held: another start leaves the folder alone.
    EXPECT_EQ(RemoveAbandonedTempDirs(SystemTempFolder()), 0u);
    EXPECT_EQ(test::ReadTestFile(path + "all.zip"), "zip");
  }
  // Once the object is destroyed, the folder no longer exists.
  EXPECT_EQ(GetFileAttributesW(test::Wide(path).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(WindowsPrivateTempDir, AFolderWhoseLockNobodyHoldsIsRemoved) {
  const test::WindowsFolder temp;
  ASSERT_TRUE(CreateDirectoryW(test::Wide(temp / "quillbox-AbCdEf").c_str(), nullptr));
  test::WriteTestFile(temp / "quillbox-AbCdEf\\left.zip", "zip");
  test::WriteTestFile(temp / "quillbox-AbCdEf.lock", "");
  test::WriteTestFile(temp / "quillbox-test-keep.lock", "");  // not one of ours
  // Three entries before (folder, its lock, the other lock) and one after: the folder and its
  // unheld lock both go, while the name outside the prefix is left.
  EXPECT_EQ(RemoveAbandonedTempDirs(temp.Base()), 1u);
  EXPECT_EQ(CountEntries(temp.Base()), 1u);
}

TEST(WindowsWholeFile, ReplacesThroughATemporaryFile) {
  const test::WindowsFolder folder;
  const std::string path = folder / "config.ini";
  // A missing file reads as nullopt, not as an empty string.
  EXPECT_EQ(ReadWholeFile(path), std::nullopt);
  ReplaceWholeFile(path, "[FOLDER]\r\nSEND=C:\\写真\r\n");
  ReplaceWholeFile(path, "[FOLDER]\r\nSEND=C:\\送る\r\n");
  EXPECT_EQ(ReadWholeFile(path), "[FOLDER]\r\nSEND=C:\\送る\r\n");
  EXPECT_EQ(ReadFilePrefix(path, 8), "[FOLDER]");
  // After two replacements only the target remains, so no temporary file is left beside it.
  EXPECT_EQ(CountEntries(folder.Base()), 1u);
}

}  // namespace
}  // namespace quillbox
