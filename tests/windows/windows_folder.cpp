/*
 * Creates a uniquely named folder under the system temporary directory and deletes it with
 * everything inside when the object goes away. Paths come back as UTF-8 with a trailing "\", so
 * tests can join names with operator/. The file helpers route through the program's own whole-file
 * and UTF-16 code, so tests write and read exactly as the program does.
 */
#include "windows_folder.h"

#include <windows.h>

#include <random>
#include <stdexcept>

#include "host/whole_file.h"
#include "host/windows/utf16.h"

namespace quillbox::test {

WindowsFolder::WindowsFolder() {
  std::random_device random;
  // Up to 100 random names are tried; CreateDirectoryW fails on a name that already exists, so a
  // collision simply moves on to the next number.
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / (L"quillbox-test-" + std::to_wstring(random()));
    if (CreateDirectoryW(candidate.c_str(), nullptr)) path_ = candidate;
  }
  if (path_.empty()) throw std::runtime_error("cannot create a test folder");
}

WindowsFolder::~WindowsFolder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ignored);
}

std::string WindowsFolder::Base() const {
  return ToUtf8(path_.wstring()) + "\\";
}

std::string WindowsFolder::operator/(std::string_view relative) const {
  return Base() + std::string(relative);
}

std::wstring Wide(std::string_view utf8) {
  return ToUtf16OrThrow(utf8);
}

void WriteTestFile(const std::string& path, std::string_view content) {
  ReplaceWholeFile(path, content);
}

std::string ReadTestFile(const std::string& path) {
  return ReadWholeFile(path).value_or("<missing>");
}

}  // namespace quillbox::test
