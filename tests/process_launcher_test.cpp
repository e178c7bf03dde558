#include "host/process_launcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/unique_fd.h"
#include "support/temp_folder.h"

namespace quillbox {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The server thread blocks SIGINT and SIGTERM and the process ignores SIGPIPE; a descriptor
// without O_CLOEXEC may be open. None of it may reach the archiver or the encoder.
TEST(RunProcess, ChildStartsWithDefaultSignalsAndOnlyStandardStreams) {
  const test::TempFolder folder;
  const std::string report = (folder.Path() / "report").string();
  const UniqueFd stray(::open("/dev/null", O_RDONLY));  // deliberately inheritable
  ASSERT_TRUE(stray);
  const auto oldPipeAction = std::signal(SIGPIPE, SIG_IGN);

  std::thread launcher([&] {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    const std::string strayPath = "/proc/$$/fd/" + std::to_string(stray.Get());
    // The shell notes whether the stray descriptor came along, then becomes grep, which
    // reads its own signal state (a waiting shell blocks signals of its own accord).
    RunProcess("/bin/sh", {"-c",
                           "if [ -e " + strayPath +
                               " ]; then echo stray > \"$0\"; fi; "
                               "exec grep -E '^Sig(Blk|Ign):' /proc/self/status >> \"$0\"",
                           report});
  });
  launcher.join();
  std::signal(SIGPIPE, oldPipeAction);

  std::istringstream lines(ReadAll(report));
  std::string blocked;
  std::string ignored;
  std::string label;
  lines >> label >> blocked >> label >> ignored;
  EXPECT_EQ(label, "SigIgn:") << "the inheritable descriptor reached the child";
  EXPECT_EQ(std::stoull(blocked, nullptr, 16), 0u);
  // Signals 1 to 31 only: glibc's spawn helper leaves its own two thread signals (32 and 33)
  // ignored, which nothing outside glibc uses.
  EXPECT_EQ(std::stoull(ignored, nullptr, 16) & 0x7FFFFFFFu, 0u) << ignored;
}

}  // namespace
}  // namespace quillbox
