#pragma once

#include <optional>
#include <string>

#include "shared/folder_settings.h"

namespace quillbox::desktop {

// What a failed start-up check tells the user and which folder fields it marks.
struct StartupCheckFailure {
  std::string message;  // UTF-8, exactly as shown
  bool markSendFolder = false;
  bool markReceiveFolder = false;
  bool operator==(const StartupCheckFailure&) const = default;
};

// The first check that fails, in order: both empty, send empty, receive empty, send missing,
// receive missing. A folder exists when it names a directory (links followed).
std::optional<StartupCheckFailure> CheckFolders(const FolderSettings& folders);

}  // namespace quillbox::desktop
