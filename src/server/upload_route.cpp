#include "server/upload_route.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/local_path.h"
#include "host/system_error.h"
#include "host/upload_file.h"
#include "server/multipart_reader.h"
#include "server/upload_entry.h"
#include "server/url_path.h"
#include "shared/activity_log_line.h"

namespace quillbox {
namespace {

// Receives the body of one upload request as it arrives: parts named as files go straight to
// hidden files in the receive folder; when the body has ended, the first entry (the last file
// part) is renamed over its target, or the request gets "No file". Every hidden file not
// committed is removed when the sink goes: after Finish, or with the exchange when the request
// breaks off or fails.
class UploadSink : public http::BodySink {
 public:
  UploadSink(const RequestScope& request, bool multipart)
      : baseDir_(MakeBaseDir(request.folders.receiveFolder)), logger_(request.Logger()) {
    if (multipart) {
      reader_ = http::MultipartReader::Open(
          request.exchange.Connection(),
          [this](const http::MultipartPiece& piece) { OnPiece(piece); });
    }
    // No reader: not multipart/form-data, or a boundary libmicrohttpd cannot use. The body is
    // read and dropped, and the request carried no file.
  }

  void Consume(std::string_view data) override {
    if (reader_) reader_->Feed(data);  // once malformed, the rest is read and dropped
  }

  void Finish(http::HttpExchange& exchange) override {
    bool complete = false;
    if (reader_) {
      complete = reader_->Finish();
      reader_.reset();
    }
    EndPart();
    const std::optional<std::string> name = complete ? chooser_.StoredName() : std::nullopt;
    if (name && entry_) {
      entry_->CommitAs(*name);
      entry_.reset();
      logger_.Log(kActionUpload, *name);  // stamped now, after the file has been written
      exchange.SetTextBody("OK");
    } else {
      entry_.reset();  // a refused name, or a body that broke off short of its final boundary
      logger_.Log(kActionUploadFailed, "");
      exchange.SetTextBody("No file");
    }
  }

 private:
  void OnPiece(const http::MultipartPiece& piece) {
    if (piece.offset == 0) {
      EndPart();
      kind_ = chooser_.BeginPart(piece.fileName);
      nameTooLong_ = piece.fileName && IsFileNameTooLong(*piece.fileName);
    }
    chooser_.AddContent(piece.data.size());
    if (kind_ != UploadEntryChooser::PartKind::kStored || piece.data.empty()) return;
    if (!current_) {
      // Created with the first byte of content, so an empty part never touches the folder.
      // A target that cannot be created ends the request now, not after the whole body.
      if (nameTooLong_) throw SystemError("upload name too long", ENAMETOOLONG);
      if (!folder_) folder_ = std::make_unique<ReceiveFolder>(baseDir_);
      current_ = std::make_unique<UploadFile>(*folder_);
    }
    current_->Write(piece.data);
  }

  // The part being read has ended: its file becomes the entry (the one before is removed) or
  // goes.
  void EndPart() {
    if (chooser_.EndPart()) {
      entry_ = std::move(current_);
    } else {
      current_.reset();
    }
  }

  std::string baseDir_;
  ActivityLogger logger_;
  std::unique_ptr<ReceiveFolder> folder_;  // opened for the first stored part; outlives the files
  UploadEntryChooser chooser_;
  UploadEntryChooser::PartKind kind_ = UploadEntryChooser::PartKind::kField;
  bool nameTooLong_ = false;                       // for a file name of the file system
  std::unique_ptr<UploadFile> current_;            // the part being read, when it is stored
  std::unique_ptr<UploadFile> entry_;              // the last stored file part so far
  std::unique_ptr<http::MultipartReader> reader_;  // last: goes first, before the files
};

}  // namespace

void UploadRoute(const RequestScope& request) {
  const std::optional<std::string> contentType = request.exchange.RequestHeader("Content-Type");
  const bool multipart = contentType && IsMultipartFormData(*contentType);
  request.exchange.ReadBody(std::make_unique<UploadSink>(request, multipart));
}

}  // namespace quillbox
