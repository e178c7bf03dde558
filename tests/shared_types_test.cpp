/*
 * Tests the shared types: the activity log line text, the hand-off of log lines between threads,
 * and the folder-settings snapshot. The log tests compare whole lines, so they pin the spacing
 * between the time, the client address, the action and the name. The name must reach the line with
 * every C0 control character and DEL turned into "_". The hand-off test posts from one thread and
 * drains on another, then checks order, wake-up calls and behaviour after Close. The snapshot test
 * races a writer against a reader and fails on any torn pair.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <thread>

#include "shared/activity_log_handoff.h"
#include "shared/activity_log_line.h"
#include "shared/folder_settings.h"

namespace quillbox {
namespace {

TEST(ActivityLogLine, JoinsTimeAddressActionAndName) {
  // The fields are filled as std::tm expects them: years since 1900, months from zero. A tm_isdst
  // of -1 lets mktime decide daylight saving, so the clock fields come back unchanged in any local
  // zone.
  std::tm local{};
  local.tm_year = 2025 - 1900;
  local.tm_mon = 5;
  local.tm_mday = 1;
  local.tm_hour = 14;
  local.tm_min = 5;
  local.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
  EXPECT_EQ(MakeActivityLogLine(when, "192.168.1.23", kActionDownload, "photos/img001.jpg"),
            "2025/06/01 14:05  192.168.1.23 DownLoad: photos/img001.jpg");
  EXPECT_EQ(MakeActivityLogLine(when, "10.0.0.1", kActionUploadFailed, ""),
            "2025/06/01 14:05  10.0.0.1 UPLoad失敗: ");
}

// Names come from clients: a line break or an escape sequence in one must not start a forged
// line or reach a terminal. Every C0 control and DEL becomes "_"; everything else stays.
TEST(ActivityLogLine, ReplacesControlCharactersInTheName) {
  // The prefix is built with FormatLogTime itself, so only the sanitised name is under test,
  // whatever the local time zone makes of the epoch.
  const auto when = std::chrono::system_clock::from_time_t(0);
  const std::string prefix = FormatLogTime(when) + "  10.0.0.1 DownLoad: ";
  const struct {
    std::string name;
    std::string written;
  } cases[] = {
      {"x\n2026/12/16 03:24  192.168.1.66 UPLoad: m.exe\ny",
       "x_2026/12/16 03:24  192.168.1.66 UPLoad: m.exe_y"},
      {"a\r\nb", "a__b"},
      {"\x1b[31mred\x1b[0m", "_[31mred_[0m"},
      {std::string("nul\0byte", 8), "nul_byte"},
      {"tab\tdel\x7f", "tab_del_"},
      {"\x01\x1f", "__"},
      {"写真 & 'ü' \x80\xff ~", "写真 & 'ü' \x80\xff ~"},  // UTF-8 and high bytes kept
  };
  for (const auto& [name, written] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(MakeActivityLogLine(when, "10.0.0.1", kActionDownload, name), prefix + written);
  }
}

// Posting keeps on while the main thread drains, so lines arrive in several batches. The test
// still expects one wake-up per Post and no lost or reordered line.
TEST(ActivityLogHandOff, DeliversInOrderAcrossThreadsAndDropsAfterClose) {
  ActivityLogHandOff handOff;
  int wakeUps = 0;
  handOff.SetWakeUp([&] { ++wakeUps; });
  std::thread poster([&] {
    for (int i = 0; i < 1000; ++i) handOff.Post(std::to_string(i));
  });
  std::vector<std::string> received;
  while (received.size() < 1000) {
    for (auto& line : handOff.WaitAndDrain()) received.push_back(std::move(line));
  }
  poster.join();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(received[static_cast<size_t>(i)], std::to_string(i));
  EXPECT_EQ(wakeUps, 1000);

  // After Close, a Post is dropped without calling the wake-up, so the count stays at 1000.
  handOff.Close();
  handOff.Post("late");
  EXPECT_TRUE(handOff.Drain().empty());
  EXPECT_TRUE(handOff.WaitAndDrain().empty());  // does not block once closed
  EXPECT_EQ(wakeUps, 1000);
}

// Each pair carries the same number after a fixed prefix: substr(5) of "/send42" and substr(8) of
// "/receive42" are both "42". A read that mixed the send folder of one Replace with the receive
// folder of another would fail the assertion.
TEST(FolderSettingsSnapshot, ReadersSeeWholePairsOnly) {
  FolderSettingsSnapshot snapshot;
  snapshot.Replace({"/send-", "/receive-"});
  std::atomic<bool> done = false;
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) {
      const std::string n = std::to_string(i);
      snapshot.Replace({"/send" + n, "/receive" + n});
    }
    done = true;
  });
  while (!done) {
    const FolderSettings pair = snapshot.Read();
    ASSERT_EQ(pair.sendFolder.substr(5), pair.receiveFolder.substr(8));
  }
  writer.join();
}

}  // namespace
}  // namespace quillbox
