/*
 * Gathers written bytes into a fixed buffer and flushes the buffer each time it fills.
 */
#include "host/upload_file.h"

#include <algorithm>
#include <cstring>

namespace quillbox {

void UploadFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    // If 100 bytes are free and 300 arrive, 100 are copied, the buffer is flushed, and then the
    // other 200 are copied.
    const size_t take = std::min(bytes.size(), kBufferSize - buffered_);
    std::memcpy(buffer_.get() + buffered_, bytes.data(), take);
    buffered_ += take;
    bytes.remove_prefix(take);
    if (buffered_ == kBufferSize) Flush();
  }
}

}  // namespace quillbox
