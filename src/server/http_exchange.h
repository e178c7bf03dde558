#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/unique_fd.h"

struct MHD_Connection;

namespace quillbox::http {

class HttpExchange;

// Receives a request body as it arrives. Either call may throw: the request then ends without a
// reply and the connection is closed.
class BodySink {
 public:
  virtual ~BodySink() = default;
  virtual void Consume(std::string_view data) = 0;
  virtual void Finish(HttpExchange& exchange) = 0;
};

// One request and the reply being prepared for it. A reply left untouched goes out as the
// default reply: status 200, "text/html", empty body.
class HttpExchange {
 public:
  HttpExchange(MHD_Connection* connection, std::string url);

  const std::string& Method() const { return method_; }
  const std::string& Url() const { return url_; }  // exactly as sent, query included
  const std::string& ClientIP() const { return clientIP_; }
  std::optional<std::string> RequestHeader(const char* name) const;
  MHD_Connection* Connection() const { return connection_; }

  void SetContentType(std::string contentType) { contentType_ = std::move(contentType); }
  void AddHeader(std::string name, std::string value);
  void SetTextBody(std::string body);
  // Sends size bytes of the file from its start, zero-copy where the kernel allows.
  void SetFileBody(UniqueFd file, uint64_t size);
  // Runs once the reply has been handed to the kernel in full (true) or the request ended
  // without that (false), and always before the exchange goes away.
  void OnFinished(std::function<void(bool sentInFull)> onFinished);
  // Streams the request body to sink instead of discarding it.
  void ReadBody(std::unique_ptr<BodySink> sink) { bodySink_ = std::move(sink); }

 private:
  friend struct HttpServerCallbacks;

  MHD_Connection* connection_;
  std::string url_;
  std::string method_;
  std::string clientIP_;
  std::string contentType_ = "text/html";
  std::vector<std::pair<std::string, std::string>> headers_;
  std::string textBody_;
  UniqueFd fileBody_;
  uint64_t fileSize_ = 0;
  std::function<void(bool)> onFinished_;
  std::unique_ptr<BodySink> bodySink_;
  bool handled_ = false;  // the handler has run
  bool failed_ = false;   // the handler or the body sink threw
};

}  // namespace quillbox::http
