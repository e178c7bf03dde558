/*
 * Wraps libmicrohttpd's post processor so that a multipart body is parsed piece by piece as it
 * arrives. Open creates the processor with Iterate as its callback and the reader as its context.
 * Feed passes bytes through, and Iterate turns each callback into a MultipartPiece for the
 * handler. An exception from the handler is stored in handlerError_ and rethrown by Feed or Finish
 * once the C call has returned. Finish destroys the processor, whose result tells whether the body
 * ended cleanly.
 */
#include "server/multipart_reader.h"

#include <microhttpd.h>

#include <utility>

namespace quillbox::http {
namespace {

// A null pointer becomes nullopt, so an absent name stays distinct from an empty one.
std::optional<std::string_view> OptionalText(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string_view(text);
}

}  // namespace

struct MultipartReaderCallbacks {
  // Called by libmicrohttpd; no exception may cross back into C: it is kept and rethrown by
  // Feed(), and MHD_NO stops the post processor.
  static MHD_Result Iterate(void* cls, MHD_ValueKind kind, const char* key, const char* filename,
                            const char* contentType, const char* transferEncoding, const char* data,
                            uint64_t offset, size_t size) {
    (void)kind;
    (void)contentType;
    (void)transferEncoding;
    auto& reader = *static_cast<MultipartReader*>(cls);
    try {
      MultipartPiece piece;
      piece.fieldName = OptionalText(key);
      piece.fileName = OptionalText(filename);
      // An empty piece keeps data as the default empty view instead of building one from the
      // pointer.
      if (size != 0) piece.data = std::string_view(data, size);
      piece.offset = offset;
      reader.onPiece_(piece);
      return MHD_YES;
    } catch (...) {
      reader.handlerError_ = std::current_exception();
      return MHD_NO;
    }
  }
};

std::unique_ptr<MultipartReader> MultipartReader::Open(MHD_Connection* connection,
                                                       PieceHandler onPiece, size_t bufferSize) {
  std::unique_ptr<MultipartReader> reader(new MultipartReader(std::move(onPiece)));
  reader->processor_ = MHD_create_post_processor(connection, bufferSize,
                                                 &MultipartReaderCallbacks::Iterate, reader.get());
  // The reader is dropped here, and its destructor skips the null processor.
  if (reader->processor_ == nullptr) return nullptr;
  return reader;
}

MultipartReader::~MultipartReader() {
  if (processor_ != nullptr) MHD_destroy_post_processor(processor_);
}

bool MultipartReader::Feed(std::string_view bytes) {
  if (malformed_ || processor_ == nullptr) return false;
  // Once this flag is set, later calls return false at the top without touching the processor.
  if (MHD_post_process(processor_, bytes.data(), bytes.size()) != MHD_YES) malformed_ = true;
  if (handlerError_) std::rethrow_exception(std::exchange(handlerError_, nullptr));
  return !malformed_;
}

bool MultipartReader::Finish() {
  if (processor_ == nullptr) return false;
  // processor_ is nulled first, so the destructor never destroys it a second time and a repeated
  // Finish returns false.
  const bool complete = MHD_destroy_post_processor(std::exchange(processor_, nullptr)) == MHD_YES;
  if (handlerError_) std::rethrow_exception(std::exchange(handlerError_, nullptr));
  return complete && !malformed_;
}

}  // namespace quillbox::http
