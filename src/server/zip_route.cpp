#include "server/zip_route.h"

namespace quillbox {

// Not served yet: both answer with the default reply.
void WholeFolderZipRoute(const RequestScope& request) {
  (void)request;
}
void FolderZipRoute(const RequestScope& request) {
  (void)request;
}

}  // namespace quillbox
