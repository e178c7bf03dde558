#include "desktop/startup_check.h"

#include "host/file_system.h"

namespace quillbox::desktop {

namespace {

// Through the host layer: on Windows a std::filesystem::path made from a narrow string reads it
// in the ANSI code page, so a UTF-8 folder name with Japanese in it would be missing. Unreadable
// counts as missing: the user is asked to set it again.
bool IsExistingFolder(const std::string& path) {
  return IsFolder(path);
}

}  // namespace

std::optional<StartupCheckFailure> CheckFolders(const FolderSettings& folders) {
  const bool sendEmpty = folders.sendFolder.empty();
  const bool receiveEmpty = folders.receiveFolder.empty();
  if (sendEmpty && receiveEmpty) {
    return StartupCheckFailure{"送受信フォルダを設定し、再起動してください。", true, true};
  }
  if (sendEmpty)
    return StartupCheckFailure{"送信フォルダを設定し、再起動してください。", true, false};
  if (receiveEmpty) {
    return StartupCheckFailure{"受信フォルダを設定し、再起動してください。", false, true};
  }
  if (!IsExistingFolder(folders.sendFolder)) {
    return StartupCheckFailure{"送信フォルダが存在しません。\r\n再設定し、再起動してください。",
                               true, false};
  }
  if (!IsExistingFolder(folders.receiveFolder)) {
    return StartupCheckFailure{"受信フォルダが存在しません。\r\n再設定し、再起動してください。",
                               false, true};
  }
  return std::nullopt;
}

}  // namespace quillbox::desktop
