#include "server/upload_route.h"

namespace quillbox {

// Not served yet: the default reply.
void UploadRoute(const RequestScope& request) {
  (void)request;
}

}  // namespace quillbox
