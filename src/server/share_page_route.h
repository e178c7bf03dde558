#pragma once

#include "server/server_context.h"

namespace quillbox {

// "/": the share page of the send folder, built anew for every request. No log line.
void SharePageRoute(const RequestScope& request);

}  // namespace quillbox
