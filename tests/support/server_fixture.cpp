/*
 * SetUp creates the send and receive folders, publishes them through the shared settings snapshot
 * and starts an in-process server thread. StartServer can restart it with other options or another
 * program folder. LogLines drains the shared log hand-off into lines_, so each call returns every
 * line seen since the fixture began.
 */
#include "support/server_fixture.h"

#include <filesystem>
#include <thread>

#include "host/executable_dir.h"

namespace quillbox::test {

void ServerFixture::SetUp() {
  std::filesystem::create_directories(SendFolder());
  std::filesystem::create_directories(ReceiveFolder());
  folders_->Replace({SendFolder(), ReceiveFolder()});
  StartServer();
}

void ServerFixture::TearDown() {
  server_.reset();
}

void ServerFixture::StartServer(http::HttpServerOptions options, std::string programDir) {
  // The old server is destroyed before the new one is built, so the two never serve at once.
  server_.reset();
  // The port is always left for the thread to pick, whatever the options say; it is read back
  // below.
  options.port = 0;
  ServerSetup setup{folders_, log_, programDir.empty() ? ExecutableDir() : programDir, options};
  server_ = std::make_unique<THttpServerThread>(setup);
  port_ = server_->Port();
  ASSERT_NE(port_, 0) << "the test server did not start";
}

std::vector<std::string> ServerFixture::LogLines(size_t count, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    for (std::string& line : log_->Drain()) lines_.push_back(std::move(line));
    if (lines_.size() >= count || std::chrono::steady_clock::now() >= deadline) return lines_;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace quillbox::test
