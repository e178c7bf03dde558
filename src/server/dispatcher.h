#pragma once

#include "server/http_exchange.h"
#include "server/server_context.h"

namespace quillbox {

// Routes one request by its target as sent (exact, case-sensitive, first match wins):
// "/" share page, "/download/" one file, "/downloadzip/" the whole send folder as a zip,
// "/downloadzipfolder/" one folder as a zip, POST "/upload" one file into the receive folder.
// Anything else is left untouched and gets the default reply. Throws when a request fails:
// it then ends without a reply.
void HandleRequest(const ServerContext& server, http::HttpExchange& exchange);

}  // namespace quillbox
