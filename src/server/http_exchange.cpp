/*
 * Holds what a handler sets for one reply; the text body and the file body exclude each other,
 * each setter clearing the other.
 */
#include "server/http_exchange.h"

#include <microhttpd.h>

namespace quillbox::http {

HttpExchange::HttpExchange(MHD_Connection* connection, std::string url)
    : connection_(connection), url_(std::move(url)) {}

std::optional<std::string> HttpExchange::RequestHeader(const char* name) const {
  const char* value = MHD_lookup_connection_value(connection_, MHD_HEADER_KIND, name);
  // A header missing from the request gives nullopt, unlike one sent with an empty value.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void HttpExchange::AddHeader(std::string name, std::string value) {
  // Headers keep their order, and a repeated name is added again, not replaced.
  headers_.emplace_back(std::move(name), std::move(value));
}

void HttpExchange::SetTextBody(std::string body) {
  textBody_ = std::move(body);
  fileBody_.Reset();
}

void HttpExchange::SetFileBody(UniqueFd file, uint64_t size) {
  fileBody_ = std::move(file);
  fileSize_ = size;
  textBody_.clear();
}

void HttpExchange::OnFinished(std::function<void(bool sentInFull)> onFinished) {
  // A later call replaces the earlier callback.
  onFinished_ = std::move(onFinished);
}

}  // namespace quillbox::http
