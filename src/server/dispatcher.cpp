/*
 * Builds one RequestScope per request, with the folder settings read once at its start, and hands
 * it to the route the URL matches.
 */
#include "server/dispatcher.h"

#include "server/file_route.h"
#include "server/share_page_route.h"
#include "server/upload_route.h"
#include "server/zip_route.h"

namespace quillbox {

void HandleRequest(const ServerContext& server, http::HttpExchange& exchange) {
  const RequestScope request{server, server.folders->Read(), exchange};
  const std::string& url = exchange.Url();
  if (url == "/") {
    SharePageRoute(request);
  } else if (url.starts_with("/download/")) {
    FileRoute(request);
  } else if (url.starts_with("/downloadzip/")) {
    WholeFolderZipRoute(request);
  } else if (url.starts_with("/downloadzipfolder/")) {
    FolderZipRoute(request);
  } else if (url == "/upload" && exchange.Method() == "POST") {
    UploadRoute(request);
  }
}

}  // namespace quillbox
