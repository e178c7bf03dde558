/*
 * Runs the watch's one thread, which keeps two maps under one mutex: sockets waiting for their
 * request head, each with a deadline, and file replies, each with the size it announced. The
 * public calls take their own duplicates of the descriptors, store them under the connection's key
 * and wake the thread through the condition variable. Run then cuts whatever is overdue or shrunk
 * and sleeps until the earliest deadline or the next file poll.
 */
#include "server/connection_watch.h"

#include <optional>

namespace quillbox::http {

// thread_ is the last member, so it starts only after the period, mutex and maps Run uses have
// been built.
ConnectionWatch::ConnectionWatch(std::chrono::milliseconds filePollPeriod)
    : filePollPeriod_(filePollPeriod), thread_([this] { Run(); }) {}

ConnectionWatch::~ConnectionWatch() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Run sees stopping_ when it wakes and leaves its loop; join waits for that before any member is
  // destroyed.
  changed_.notify_all();
  thread_.join();
}

// The watch holds duplicates of its own; when the process has none left to give, the connection
// simply goes unwatched (its inactivity timeout still applies).
void ConnectionWatch::ExpectHeadBy(Key key, SocketHandle socket, Clock::time_point deadline) {
  SocketDuplicate own(socket);
  if (!own) return;
  {
    std::lock_guard lock(mutex_);
    // A second call for the same key replaces the earlier watch and its deadline.
    heads_[key] = HeadWatch{std::move(own), deadline};
  }
  changed_.notify_all();
}

void ConnectionWatch::HeadArrived(Key key) {
  std::lock_guard lock(mutex_);
  heads_.erase(key);
}

void ConnectionWatch::WatchFileReply(Key key, SocketHandle socket, int file, uint64_t size) {
  SocketDuplicate ownSocket(socket);
  UniqueFd ownFile = DuplicateDescriptor(file);
  // If either duplicate fails, the connection is not watched at all.
  if (!ownSocket || !ownFile) return;
  {
    std::lock_guard lock(mutex_);
    files_[key] = FileWatch{std::move(ownSocket), std::move(ownFile), size};
  }
  changed_.notify_all();
}

void ConnectionWatch::Forget(Key key) {
  std::lock_guard lock(mutex_);
  heads_.erase(key);
  files_.erase(key);
}

void ConnectionWatch::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const Clock::time_point now = Clock::now();
    CutOverdueHeads(now);
    CutShrunkFileReplies();
    // Asleep while nothing is watched: an idle server does not wake up for nothing.
    std::optional<Clock::time_point> wakeAt;
    const auto wakeBy = [&wakeAt](Clock::time_point time) {
      if (!wakeAt || time < *wakeAt) wakeAt = time;
    };
    for (const auto& entry : heads_) wakeBy(entry.second.deadline);
    // File replies are polled every filePollPeriod_ from now, e.g. with 500 ms and a head due in
    // 200 ms, the thread wakes in 200 ms.
    if (!files_.empty()) wakeBy(now + filePollPeriod_);
    if (wakeAt) {
      // A notify from any public call wakes the thread early, so a new, earlier deadline is taken
      // into account.
      changed_.wait_until(lock, *wakeAt);
    } else {
      changed_.wait(lock);
    }
  }
}

void ConnectionWatch::CutOverdueHeads(Clock::time_point now) {
  std::erase_if(heads_, [now](const auto& entry) {
    // A deadline equal to now already counts as overdue.
    if (entry.second.deadline > now) return false;
    entry.second.socket.Cut();
    return true;
  });
}

void ConnectionWatch::CutShrunkFileReplies() {
  std::erase_if(files_, [](const auto& entry) {
    const std::optional<uint64_t> size = DescriptorFileSize(entry.second.file.Get());
    // A file whose size cannot be read stays watched, as does one at or above the announced size.
    if (!size || *size >= entry.second.size) return false;
    entry.second.socket.Cut();
    return true;
  });
}

}  // namespace quillbox::http
