/*
 * Stamps one activity line per call for this client and posts it, or drops it when no log is set.
 */
#include "server/server_context.h"

#include <chrono>

#include "shared/activity_log_line.h"

namespace quillbox {

void ActivityLogger::Log(std::string_view actionWord, std::string_view name) const {
  if (!log_) return;
  log_->Post(MakeActivityLogLine(std::chrono::system_clock::now(), clientIP_, actionWord, name));
}

}  // namespace quillbox
