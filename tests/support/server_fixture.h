#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "server/server_thread.h"
#include "support/http_client.h"
#include "support/temp_folder.h"

namespace quillbox::test {

// A real share server on a free loopback port, serving fresh send and receive folders.
class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts (or restarts) the server; programDir is where it looks for 7z.
  void StartServer(http::HttpServerOptions options = {}, std::string programDir = {});
  void StopServer() { server_.reset(); }

  HttpReply Get(std::string_view target, std::string_view method = "GET") {
    return Request(port_, method, target);
  }
  std::string SendPath(std::string_view relative) const {
    return root_ / ("send/" + std::string(relative));
  }
  std::string ReceivePath(std::string_view relative) const {
    return root_ / ("receive/" + std::string(relative));
  }
  // The send folder text as the settings hold it (no trailing "/").
  std::string SendFolder() const { return root_ / "send"; }
  std::string ReceiveFolder() const { return root_ / "receive"; }

  // Every log line posted so far, waiting up to timeout for at least count of them.
  std::vector<std::string> LogLines(size_t count = 0,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(5));

  TempFolder root_;
  std::shared_ptr<FolderSettingsSnapshot> folders_ = std::make_shared<FolderSettingsSnapshot>();
  std::shared_ptr<ActivityLogHandOff> log_ = std::make_shared<ActivityLogHandOff>();
  std::unique_ptr<THttpServerThread> server_;
  uint16_t port_ = 0;
  std::vector<std::string> lines_;
};

}  // namespace quillbox::test
