#include "desktop/startup_check.h"

#include "host/file_system.h"

namespace quillbox::desktop {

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
  if (!IsFolder(folders.sendFolder)) {
    return StartupCheckFailure{"送信フォルダが存在しません。\r\n再設定し、再起動してください。",
                               true, false};
  }
  if (!IsFolder(folders.receiveFolder)) {
    return StartupCheckFailure{"受信フォルダが存在しません。\r\n再設定し、再起動してください。",
                               false, true};
  }
  return std::nullopt;
}

}  // namespace quillbox::desktop
