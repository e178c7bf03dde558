/*
 * One mutex guards the folder pair. Replace swaps both folders in one locked step, and Read
 * returns a copy taken under the same lock.
 */
#include "shared/folder_settings.h"

#include <utility>

namespace quillbox {

void FolderSettingsSnapshot::Replace(FolderSettings settings) {
  std::lock_guard lock(mutex_);
  settings_ = std::move(settings);
}

FolderSettings FolderSettingsSnapshot::Read() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

}  // namespace quillbox
