/*
 * Answers with an HTML listing built fresh from the send folder in the request's copied settings.
 */
#include "server/share_page_route.h"

#include "page/share_page.h"
#include "server/url_path.h"

namespace quillbox {

void SharePageRoute(const RequestScope& request) {
  request.exchange.SetContentType("text/html; charset=utf-8");
  request.exchange.SetTextBody(GenerateFileListHTML(MakeBaseDir(request.folders.sendFolder)));
}

}  // namespace quillbox
