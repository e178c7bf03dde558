#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace quillbox {

// Unbounded first-in, first-out queue of activity log lines from the server thread to the UI
// thread. Posting never waits for the UI; once the UI stops draining (Close), lines are dropped.
class ActivityLogHandOff {
 public:
  // Called after each post, on the posting thread, e.g. to wake the UI's event loop. It must not
  // block; it is never called after Close() has returned.
  void SetWakeUp(std::function<void()> wakeUp);

  void Post(std::string line);
  // Takes every line posted so far, oldest first; empty when there is none.
  std::vector<std::string> Drain();
  // Blocks until a line is there or the hand-off is closed; empty only once closed and drained.
  std::vector<std::string> WaitAndDrain();
  // Stops taking lines: later posts are dropped.
  void Close();

 private:
  std::vector<std::string> TakeLines();  // caller holds mutex_

  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::string> lines_;
  std::function<void()> wakeUp_;
  bool closed_ = false;
};

}  // namespace quillbox
