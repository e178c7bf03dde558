#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillbox::test {

// A fresh folder under the Windows temporary folder, removed with its contents afterwards.
// Paths are handed out as UTF-8 with "\" delimiters, as the program's code sees them.
class WindowsFolder {
 public:
  WindowsFolder();
  ~WindowsFolder();
  WindowsFolder(const WindowsFolder&) = delete;
  WindowsFolder& operator=(const WindowsFolder&) = delete;

  // The folder, ending in "\".
  std::string Base() const;
  // Base() + relative (UTF-8, "\" delimiters).
  std::string operator/(std::string_view relative) const;

 private:
  std::filesystem::path path_;
};

std::wstring Wide(std::string_view utf8);
// Writes content to a new file (its folder must exist).
void WriteTestFile(const std::string& path, std::string_view content);
std::string ReadTestFile(const std::string& path);

}  // namespace quillbox::test
