#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "host/sockets.h"
#include "host/unique_fd.h"

namespace quillbox::http {

// Watches open connections from one thread of its own and cuts (shuts down) the socket of one
// that can never finish properly:
// - its request head is not complete by a deadline, however slowly it trickles in;
// - the file its reply is being sent from has become shorter than the length announced, so the
//   reply could never be completed (libmicrohttpd would go on calling sendfile() at the end of
//   the file for ever, each call "sending" 0 bytes).
// Shutting the socket down makes libmicrohttpd's own thread for the connection see it as hung up
// and close it. The watch holds its own duplicates of the descriptors, so a connection closed in
// the meantime can never make it touch another connection's socket or file.
class ConnectionWatch {
 public:
  using Clock = std::chrono::steady_clock;
  using Key = const void*;  // one per connection, e.g. its libmicrohttpd handle

  // filePollPeriod: how often the size of a file being sent is checked.
  explicit ConnectionWatch(std::chrono::milliseconds filePollPeriod);
  ~ConnectionWatch();
  ConnectionWatch(const ConnectionWatch&) = delete;
  ConnectionWatch& operator=(const ConnectionWatch&) = delete;

  // Cuts the connection on socket at deadline unless HeadArrived(key) comes first.
  void ExpectHeadBy(Key key, SocketHandle socket, Clock::time_point deadline);
  void HeadArrived(Key key);
  // Cuts the connection on socket as soon as file is shorter than size.
  void WatchFileReply(Key key, SocketHandle socket, int file, uint64_t size);
  // The connection is ending: nothing of it is watched any more. Called before its owner closes
  // the socket, so that the peer is not kept waiting for the close by the watch's duplicate.
  void Forget(Key key);

 private:
  struct HeadWatch {
    SocketDuplicate socket;
    Clock::time_point deadline;
  };
  struct FileWatch {
    SocketDuplicate socket;
    UniqueFd file;
    uint64_t size = 0;
  };

  void Run();
  void CutOverdueHeads(Clock::time_point now);
  void CutShrunkFileReplies();

  const std::chrono::milliseconds filePollPeriod_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<Key, HeadWatch> heads_;
  std::map<Key, FileWatch> files_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once everything it uses exists
};

}  // namespace quillbox::http
