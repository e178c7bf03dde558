#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillbox {

// The test for a body the upload route parses: the request's content type contains
// "multipart/form-data" in any mix of letter case.
bool IsMultipartFormData(std::string_view contentType);

// Decides, as the parts of a multipart body go by, which one is the request's first uploaded
// file entry: the LAST part with a non-empty filename and non-empty content. Only
// counts; the caller keeps the bytes of the parts it is told to store.
class UploadEntryChooser {
 public:
  enum class PartKind {
    kField,    // no filename or an empty one: a form field, ignored
    kRefused,  // a file part whose name fails the plain-name test: counted, never stored
    kStored,   // a file part whose content is to be kept until a later entry replaces it
  };

  // A part begins (the part before it, if any, must have been ended).
  PartKind BeginPart(std::optional<std::string_view> filename);
  void AddContent(uint64_t size) { currentSize_ += size; }
  // Ends the current part, if any. True when that part has become the first entry, replacing
  // any entry before it.
  bool EndPart();

  // Once the body has ended: the name to store the first entry under, or nothing when the
  // request carried no usable file (no entry, or the first entry's name is refused).
  std::optional<std::string> StoredName() const;

 private:
  struct Part {
    PartKind kind = PartKind::kField;
    std::string fileName;
  };
  std::optional<Part> current_;
  uint64_t currentSize_ = 0;
  std::optional<Part> entry_;
};

}  // namespace quillbox
