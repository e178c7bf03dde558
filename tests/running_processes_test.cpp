/*
 * Tests RunningProcesses through RunProcess, which blocks until the child is reaped and returns
 * its wait status. StopAll kills a registered running child, a child started after StopAll is
 * killed at once, and one that ends by itself keeps its own status.
 */
#include "host/running_processes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <thread>

#include "host/process_launcher.h"
#include "support/temp_folder.h"

namespace quillbox {
namespace {

namespace fs = std::filesystem;

bool KilledBySigkill(int status) {
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(RunningProcesses, StopAllKillsAProcessThatIsRunning) {
  const test::TempFolder folder;
  const fs::path started = folder.Path() / "started";
  RunningProcesses running;
  auto status = std::async(std::launch::async, [&] {
    // exec makes sleep the process being waited on, and its 60 seconds far exceed the 20 second
    // wait, so a ready result shows the kill.
    return RunProcess("/bin/sh", {"-c", "touch \"$0\"; exec sleep 60", started.string()}, &running);
  });
  // Polls for the marker file for at most 1000 × 10 ms, that is 10 seconds.
  for (int i = 0; i < 1000 && !fs::exists(started); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(started));
  running.StopAll();
  ASSERT_EQ(status.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_TRUE(KilledBySigkill(status.get()));
}

TEST(RunningProcesses, AProcessStartedAfterStopAllIsKilledAtOnce) {
  RunningProcesses running;
  running.StopAll();
  EXPECT_TRUE(KilledBySigkill(RunProcess("/bin/sleep", {"60"}, &running)));
}

TEST(RunningProcesses, AProcessThatEndsOnItsOwnKeepsItsExitStatus) {
  RunningProcesses running;
  const int status = RunProcess("/bin/sh", {"-c", "exit 3"}, &running);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  // Ended processes leave the registry: stopping now kills nothing that was reaped.
  running.StopAll();
}

}  // namespace
}  // namespace quillbox
