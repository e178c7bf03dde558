#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

struct MHD_Connection;
struct MHD_PostProcessor;

namespace quillbox::http {

// One piece of one part of a multipart/form-data body, as libmicrohttpd's post processor hands
// it over. A part's pieces come in order; a new part is signalled only by offset 0 (a part may
// also begin with an empty piece), so callers count the bytes of each part themselves.
struct MultipartPiece {
  std::optional<std::string_view> fieldName;  // the part's "name" parameter
  std::optional<std::string_view> fileName;   // "filename" without its quotes, bytes as sent
  std::string_view data;
  uint64_t offset = 0;  // of data within its part
};

// Owns one MHD post processor (MHD_create_post_processor ... MHD_destroy_post_processor) and
// parses a request body with it as the body arrives. Holds only a fixed buffer, whatever the
// size of the body.
//
// Known libmicrohttpd 0.9 limits: the media type must start the Content-Type value and the
// parameter must be spelled "boundary=" (lower case), else Open() gives nothing; an unquoted
// filename (filename=a.txt) or filename*= yields a part without a file name; a quoted name
// holding \" ends at the backslash. Browsers and curl always quote and never escape this way.
class MultipartReader {
 public:
  using PieceHandler = std::function<void(const MultipartPiece&)>;

  // A reader for the request's body, or nothing when libmicrohttpd cannot parse it as
  // multipart/form-data (no such Content-Type, no usable boundary).
  static std::unique_ptr<MultipartReader> Open(MHD_Connection* connection, PieceHandler onPiece,
                                               size_t bufferSize = kDefaultBufferSize);
  ~MultipartReader();
  MultipartReader(const MultipartReader&) = delete;
  MultipartReader& operator=(const MultipartReader&) = delete;

  // Parses the next bytes of the body, calling the handler for every piece they complete.
  // Whatever the handler throws is rethrown here. Returns false once the body has been found
  // malformed; later calls then ignore their bytes and return false.
  bool Feed(std::string_view bytes);
  // The body has ended: true only when it was well-formed and complete, up to and including
  // its final boundary. A truncated body still delivered its pieces before this says false.
  bool Finish();

  static constexpr size_t kDefaultBufferSize = 64 * 1024;

 private:
  friend struct MultipartReaderCallbacks;
  explicit MultipartReader(PieceHandler onPiece) : onPiece_(std::move(onPiece)) {}

  PieceHandler onPiece_;
  MHD_PostProcessor* processor_ = nullptr;
  std::exception_ptr handlerError_;
  bool malformed_ = false;
};

}  // namespace quillbox::http
