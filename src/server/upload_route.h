#pragma once

#include "server/server_context.h"

namespace quillbox {

// POST "/upload": one file from a multipart/form-data body into the receive folder.
void UploadRoute(const RequestScope& request);

}  // namespace quillbox
