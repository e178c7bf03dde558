#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/unique_fd.h"

namespace quillbox {

// The content of one uploaded file part on its way to the disk: a new hidden file
// ".quillbox-upload-XXXXXX" inside the receive folder (same file system as the target, so the
// content is written once and never copied), created exclusively under a unique name. Until
// CommitAs() has renamed it over the target, the target is untouched; a file not committed is
// removed when the object goes, whatever ended the request.
//
// Writes are gathered into a fixed buffer and written in large pieces; every kWriteBehind bytes
// the written range is handed to the disk (sync_file_range) and the range before it is waited
// for and dropped from the page cache, so the dirty data never grows with the upload and the
// final fsync has little left to do.
class UploadFile {
 public:
  // folder: the receive folder, open as a directory; must outlive this object.
  explicit UploadFile(int folder);
  ~UploadFile();
  UploadFile(const UploadFile&) = delete;
  UploadFile& operator=(const UploadFile&) = delete;

  // Appends bytes; throws std::system_error when the disk refuses them (full, failing).
  void Write(std::string_view bytes);
  // Writes out what is buffered, fsyncs the file, renames it over name in the folder (an
  // existing file of that name is replaced in one step) and fsyncs the folder. Throws when any
  // step fails; the target is then unchanged unless the rename itself succeeded.
  void CommitAs(const std::string& name);

  static constexpr size_t kBufferSize = 1024 * 1024;
  static constexpr uint64_t kWriteBehind = 8 * 1024 * 1024;

 private:
  void Flush();
  void WriteBehind();

  int folder_;
  std::string tempName_;
  UniqueFd file_;
  std::unique_ptr<char[]> buffer_;
  size_t buffered_ = 0;
  uint64_t written_ = 0;    // bytes handed to write()
  uint64_t submitted_ = 0;  // bytes handed to the disk by sync_file_range
  bool writeBehind_ = true;
  bool committed_ = false;
};

// The receive folder opened for UploadFile. Throws when it is not set (empty text), not an
// absolute path (the server never writes relative to its working directory), missing or no folder.
UniqueFd OpenReceiveFolder(std::string_view baseDir);

}  // namespace quillbox
