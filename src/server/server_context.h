#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/running_processes.h"
#include "server/http_exchange.h"
#include "shared/activity_log_handoff.h"
#include "shared/folder_settings.h"

namespace quillbox {

// What every request may use besides itself: the two things shared with the window, the
// folder of the external programs, the server's private temporary folder and the archivers
// running for requests (stopped when the server closes).
struct ServerContext {
  std::shared_ptr<FolderSettingsSnapshot> folders;
  std::shared_ptr<ActivityLogHandOff> log;
  std::string programDir;  // ends in "/"
  std::string tempDir;     // ends in "/"
  std::shared_ptr<RunningProcesses> archivers;
};

// Makes activity log lines for one client; cheap to copy into completion callbacks.
class ActivityLogger {
 public:
  ActivityLogger(std::shared_ptr<ActivityLogHandOff> log, std::string clientIP)
      : log_(std::move(log)), clientIP_(std::move(clientIP)) {}
  // Stamps the line with the time of this call and posts it without waiting.
  void Log(std::string_view actionWord, std::string_view name) const;

 private:
  std::shared_ptr<ActivityLogHandOff> log_;
  std::string clientIP_;
};

// One request as the routes see it: the folder settings copied once at its start.
struct RequestScope {
  const ServerContext& server;
  FolderSettings folders;
  http::HttpExchange& exchange;

  ActivityLogger Logger() const { return ActivityLogger(server.log, exchange.ClientIP()); }
};

}  // namespace quillbox
