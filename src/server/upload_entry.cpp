/*
 * Classifies multipart parts by file name, tracks which part ends up as the stored upload entry,
 * and checks content types without regard to case.
 */
#include "server/upload_entry.h"

#include <strings.h>

#include "server/plain_name.h"

namespace quillbox {

bool IsMultipartFormData(std::string_view contentType) {
  constexpr std::string_view kType = "multipart/form-data";
  // Every start position is tried, so the type may stand anywhere in the value; a value shorter
  // than 19 characters never enters the loop.
  for (size_t i = 0; i + kType.size() <= contentType.size(); ++i) {
    if (strncasecmp(contentType.data() + i, kType.data(), kType.size()) == 0) return true;
  }
  return false;
}

UploadEntryChooser::PartKind UploadEntryChooser::BeginPart(
    std::optional<std::string_view> filename) {
  Part part;
  // Both a missing filename and an empty one make the part a form field.
  if (!filename || filename->empty()) {
    part.kind = PartKind::kField;
  } else {
    part.kind = IsPlainName(*filename) ? PartKind::kStored : PartKind::kRefused;
    part.fileName = std::string(*filename);
  }
  current_ = std::move(part);
  currentSize_ = 0;
  return current_->kind;
}

bool UploadEntryChooser::EndPart() {
  if (!current_) return false;
  // A zero-byte file part leaves the earlier entry in place.
  const bool isEntry = current_->kind != PartKind::kField && currentSize_ > 0;
  if (isEntry) entry_ = std::move(current_);
  current_.reset();
  currentSize_ = 0;
  return isEntry;
}

std::optional<std::string> UploadEntryChooser::StoredName() const {
  // A refused entry yields nothing even after an earlier stored part, because it replaced that
  // entry.
  if (!entry_ || entry_->kind != PartKind::kStored) return std::nullopt;
  return entry_->fileName;
}

}  // namespace quillbox
