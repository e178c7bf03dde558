/*
 * Passes log lines between threads under one mutex. Post appends a line and signals posted_, Drain
 * and WaitAndDrain take the whole queue at once, and Close sets closed_ to stop later posts and
 * release any waiters.
 */
#include "shared/activity_log_handoff.h"

#include <utility>

namespace quillbox {

void ActivityLogHandOff::SetWakeUp(std::function<void()> wakeUp) {
  std::lock_guard lock(mutex_);
  wakeUp_ = std::move(wakeUp);
}

void ActivityLogHandOff::Post(std::string line) {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  lines_.push_back(std::move(line));
  posted_.notify_one();
  // Called under the lock so that Close() cannot return while a wake-up is under way.
  if (wakeUp_) wakeUp_();
}

std::vector<std::string> ActivityLogHandOff::Drain() {
  std::lock_guard lock(mutex_);
  return TakeLines();
}

std::vector<std::string> ActivityLogHandOff::WaitAndDrain() {
  std::unique_lock lock(mutex_);
  posted_.wait(lock, [this] { return closed_ || !lines_.empty(); });
  return TakeLines();
}

std::vector<std::string> ActivityLogHandOff::TakeLines() {
  std::vector<std::string> taken(std::make_move_iterator(lines_.begin()),
                                 std::make_move_iterator(lines_.end()));
  lines_.clear();
  return taken;
}

void ActivityLogHandOff::Close() {
  std::lock_guard lock(mutex_);
  // Queued lines are not cleared, so a drain after Close still returns them.
  closed_ = true;
  wakeUp_ = nullptr;
  posted_.notify_all();
}

}  // namespace quillbox
