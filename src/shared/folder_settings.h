#pragma once

#include <mutex>
#include <string>

namespace quillbox {

// The send and receive folders, as texts exactly as loaded, chosen or typed.
struct FolderSettings {
  std::string sendFolder;
  std::string receiveFolder;
  bool operator==(const FolderSettings&) const = default;
};

// The one store both threads share: the window replaces the whole pair, a request copies it out
// once, so a reader always sees both folders as they stood after one and the same change.
class FolderSettingsSnapshot {
 public:
  void Replace(FolderSettings settings);
  FolderSettings Read() const;

 private:
  mutable std::mutex mutex_;
  FolderSettings settings_;
};

}  // namespace quillbox
