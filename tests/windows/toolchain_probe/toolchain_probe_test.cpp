// Runs under Wine: the C++ runtime, threads and the wide Windows API work in a static build.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// The four threads add 1+2+3+4, so 10 appears only if every thread ran and finished before the
// check; std::jthread joins in its destructor, which is why clearing the vector is the wait.
TEST(ToolchainProbe, PosixThreadModelRunsThreads) {
  std::atomic<int> sum{0};
  std::vector<std::jthread> workers;
  for (int i = 1; i <= 4; ++i) workers.emplace_back([&sum, i] { sum += i; });
  workers.clear();  // joins
  EXPECT_EQ(sum.load(), 10);
}

TEST(ToolchainProbe, Utf8RoundTripsThroughWideApi) {
  const std::string utf8 = "写真/会議メモ.txt";
  // With a null buffer and size 0 the call returns the UTF-16 length it would need, and
  // MB_ERR_INVALID_CHARS makes bad UTF-8 fail with 0 instead of being replaced.
  const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                             static_cast<int>(utf8.size()), nullptr, 0);
  // The 23 UTF-8 bytes hold 11 characters, each a single UTF-16 unit.
  ASSERT_EQ(wideLength, 11);
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                      wideLength);
  // Same sizing call in reverse, then a second call fills the sized string.
  const int back =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  std::string again(static_cast<size_t>(back), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, again.data(), back, nullptr, nullptr);
  EXPECT_EQ(again, utf8);
}

TEST(ToolchainProbe, ExceptionsCrossStaticRuntime) {
  EXPECT_THROW(throw std::runtime_error("unwinds"), std::runtime_error);
}

}  // namespace
