/*
 * Builds multipart/form-data upload bodies and whole raw POST /upload requests around the shared
 * kBoundary, and asks a running server whether it has an upload route. UploadRequest wraps the
 * output of MultipartBody, so its Content-Length is that body's byte count. UploadRouteServed
 * sends only the closing delimiter, a body with no parts, and looks for the "No file" reply.
 */
#include "support/multipart.h"

#include "support/http_client.h"

namespace quillbox::test {

std::string MultipartBody(std::string_view fileName, std::string_view content,
                          std::string_view fieldName) {
  std::string body = "--" + std::string(kBoundary) + "\r\n";
  body += "Content-Disposition: form-data; name=\"" + std::string(fieldName) + "\"; filename=\"" +
          std::string(fileName) + "\"\r\n";
  body += "Content-Type: application/octet-stream\r\n\r\n";
  body += content;
  // The CRLF before "--" belongs to the delimiter, not to content, so a parser gets content back
  // byte for byte.
  body += "\r\n--" + std::string(kBoundary) + "--\r\n";
  return body;
}

std::string UploadRequest(std::string_view fileName, std::string_view content) {
  const std::string body = MultipartBody(fileName, content);
  std::string request = "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  request += "Content-Type: multipart/form-data; boundary=" + std::string(kBoundary) + "\r\n";
  request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  return request + body;
}

bool UploadRouteServed(uint16_t port) {
  const std::string body = "--" + std::string(kBoundary) + "--\r\n";
  const HttpReply reply =
      Request(port, "POST", "/upload",
              "Content-Type: multipart/form-data; boundary=" + std::string(kBoundary) + "\r\n", body);
  return reply.body == "No file";
}

}  // namespace quillbox::test
