#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "host/windows/unique_handle.h"
#include "windows/windows_folder.h"

namespace quillbox::test {

// What the folder of quillbox.exe holds besides the program.
struct AppFolderContent {
  std::string configIni;  // bytes of config.ini; written as given
  bool withQrencode = true;
};

// quillbox.exe copied with 7z.exe and (unless left out) qrencode.exe from the test's own bin/
// into a fresh folder, with config.ini beside it, and started there. A program still running
// when this goes is terminated, so no failed test leaves a window behind.
class AppUnderTest {
 public:
  explicit AppUnderTest(const AppFolderContent& content);
  ~AppUnderTest();
  AppUnderTest(const AppUnderTest&) = delete;
  AppUnderTest& operator=(const AppUnderTest&) = delete;

  // The program's folder, ending in "\" (folders for config.ini may be made inside it).
  const WindowsFolder& Folder() const { return folder_; }
  std::string ConfigIniPath() const { return folder_ / "config.ini"; }

  void Start();
  DWORD ProcessId() const { return processId_; }
  // The exit code once the program has ended within limit; nothing while it still runs.
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds limit);

 private:
  WindowsFolder folder_;
  UniqueHandle process_;  // after folder_: the program ends before its folder goes
  DWORD processId_ = 0;
};

}  // namespace quillbox::test
