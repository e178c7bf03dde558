#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quillbox {

// The receive folder, opened for UploadFile. Throws std::system_error when it is not set (empty
// text), not an absolute path (the server never writes relative to its working directory),
// missing or no folder.
class ReceiveFolder {
 public:
  explicit ReceiveFolder(std::string_view baseDir);
  ~ReceiveFolder();
  ReceiveFolder(const ReceiveFolder&) = delete;
  ReceiveFolder& operator=(const ReceiveFolder&) = delete;

  struct Handle;  // the platform's hold on the folder
  const Handle& Get() const { return *handle_; }

 private:
  std::unique_ptr<Handle> handle_;
};

// The content of one uploaded file part on its way to the disk: a new hidden file
// ".quillbox-upload-XXXXXX" inside the receive folder (same file system as the target, so the
// content is written once and never copied), created exclusively under a unique name (on
// Windows without sharing, with the hidden attribute). Until CommitAs() has moved it over the
// target, the target is untouched; a file not committed is removed when the object goes,
// whatever ended the request.
//
// Writes are gathered into a fixed buffer and written in large pieces. On Linux every
// kWriteBehind bytes the written range is handed to the disk (sync_file_range) and the range
// before it is waited for and dropped from the page cache, so the dirty data never grows with
// the upload and the final fsync has little left to do.
class UploadFile {
 public:
  // folder must outlive this object.
  explicit UploadFile(const ReceiveFolder& folder);
  ~UploadFile();
  UploadFile(const UploadFile&) = delete;
  UploadFile& operator=(const UploadFile&) = delete;

  // Appends bytes; throws std::system_error when the disk refuses them (full, failing).
  void Write(std::string_view bytes);
  // Writes out what is buffered, flushes the file to the disk (fsync, FlushFileBuffers), moves
  // it over name in the folder (an existing file of that name is replaced in one step: renameat,
  // MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) and, on POSIX, fsyncs
  // the folder. Throws when any step fails; the target is then unchanged unless the move itself
  // succeeded.
  void CommitAs(const std::string& name);

  static constexpr size_t kBufferSize = 1024 * 1024;

  struct Target;  // the platform's temporary file

 private:
  void Flush();

  std::unique_ptr<char[]> buffer_;
  size_t buffered_ = 0;
  std::unique_ptr<Target> target_;
};

// The prefix of every hidden upload file's name.
inline constexpr std::string_view kUploadTempPrefix = ".quillbox-upload-";

}  // namespace quillbox
