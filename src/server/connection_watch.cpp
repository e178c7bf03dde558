#include "server/connection_watch.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <optional>

namespace quillbox::http {
namespace {

// A descriptor of our own for the same socket or file; invalid when the process has none left,
// and the connection then simply goes unwatched (its inactivity timeout still applies).
UniqueFd Duplicate(int fd) {
  return UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

// Both directions: the connection's thread sees a hang-up at once, and sendfile() fails.
void Cut(const UniqueFd& socket) {
  ::shutdown(socket.Get(), SHUT_RDWR);
}

}  // namespace

ConnectionWatch::ConnectionWatch(std::chrono::milliseconds filePollPeriod)
    : filePollPeriod_(filePollPeriod), thread_([this] { Run(); }) {}

ConnectionWatch::~ConnectionWatch() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ConnectionWatch::ExpectHeadBy(Key key, int socket, Clock::time_point deadline) {
  UniqueFd own = Duplicate(socket);
  if (!own) return;
  {
    std::lock_guard lock(mutex_);
    heads_[key] = HeadWatch{std::move(own), deadline};
  }
  changed_.notify_all();
}

void ConnectionWatch::HeadArrived(Key key) {
  std::lock_guard lock(mutex_);
  heads_.erase(key);
}

void ConnectionWatch::WatchFileReply(Key key, int socket, int file, uint64_t size) {
  UniqueFd ownSocket = Duplicate(socket);
  UniqueFd ownFile = Duplicate(file);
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
    if (!files_.empty()) wakeBy(now + filePollPeriod_);
    if (wakeAt) {
      changed_.wait_until(lock, *wakeAt);
    } else {
      changed_.wait(lock);
    }
  }
}

void ConnectionWatch::CutOverdueHeads(Clock::time_point now) {
  std::erase_if(heads_, [now](const auto& entry) {
    if (entry.second.deadline > now) return false;
    Cut(entry.second.socket);
    return true;
  });
}

void ConnectionWatch::CutShrunkFileReplies() {
  std::erase_if(files_, [](const auto& entry) {
    struct stat info;
    if (::fstat(entry.second.file.Get(), &info) != 0) return false;
    if (static_cast<uint64_t>(info.st_size) >= entry.second.size) return false;
    Cut(entry.second.socket);
    return true;
  });
}

}  // namespace quillbox::http
