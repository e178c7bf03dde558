#pragma once

#include <string>
#include <string_view>

#include "server/server_context.h"

namespace quillbox {

// "/download/" + relative path: the file as an attachment with its exact length, logged once
// it has gone out in full.
void FileRoute(const RequestScope& request);

// The not-found reply: default status and type, "File not found: " + the path, escaped.
void SetNotFoundReply(http::HttpExchange& exchange, std::string_view fullPath);

// attachment; filename="NAME", kept one well-formed header line whatever NAME holds.
std::string ContentDispositionValue(std::string_view downloadName);

}  // namespace quillbox
