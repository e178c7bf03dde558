#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillbox::test {

inline constexpr std::string_view kBoundary = "----QuillboxTestBoundary7MA4YWxk";

// A multipart/form-data body with one file part, as a browser's FormData sends it.
std::string MultipartBody(std::string_view fileName, std::string_view content,
                          std::string_view fieldName = "file");

// The whole POST /upload request for that body ("Connection: close").
std::string UploadRequest(std::string_view fileName, std::string_view content);

// Whether the server has an upload route: a POST without a file gets "No file" from it and the
// empty default reply otherwise.
bool UploadRouteServed(uint16_t port);

}  // namespace quillbox::test
