// Faults around the server: folders that vanish, an archiver that is missing or fails, the
// process killed outright and started again.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "host/executable_dir.h"
#include "host/private_temp_dir.h"
#include "support/recording_archiver.h"
#include "support/serve_process.h"
#include "support/server_fixture.h"

namespace quillbox::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FaultTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    WriteFile(SendPath("a.txt"), "alpha");
    WriteFile(SendPath("sub/b.txt"), "bravo");
  }
};

TEST_F(FaultTest, SendFolderVanishingAndComingBack) {
  fs::rename(SendFolder(), root_ / "away");
  const struct {
    const char* target;
    std::string body;
  } gone[] = {
      {"/download/a.txt", "File not found: " + SendPath("a.txt")},
      {"/downloadzip/all.zip", ""},
      {"/downloadzipfolder/sub.zip", "ZIP生成失敗: " + server_->TempDir() + "sub.zip"},
  };
  for (const auto& [target, body] : gone) {
    SCOPED_TRACE(target);
    const HttpReply reply = Get(target);
    ASSERT_TRUE(reply.answered);
    EXPECT_EQ(reply.body, body);
  }
  // The page still comes, with an empty listing.
  EXPECT_TRUE(Get("/").body.ends_with("<div style=\"margin-top:150px;\"><ul></ul></div></body></html>"));

  fs::rename(root_ / "away", SendFolder());
  EXPECT_EQ(Get("/download/a.txt").body, "alpha");
  EXPECT_TRUE(Get("/downloadzip/all.zip").body.starts_with("PK"));
  EXPECT_TRUE(fs::is_empty(server_->TempDir()));
}

TEST_F(FaultTest, ArchiverThatFailsOrCannotRun) {
  const std::string real = fs::canonical(ExecutableDir() + "7z").string();
  const struct {
    const char* what;
    std::string script;  // empty: no 7z at all
    bool executable;
    bool answered;  // false: the request ends without a reply, the connection is closed
    bool archive;   // the reply carries an archive
  } cases[] = {
      {"missing", "", true, false, false},
      {"not executable", "exit 0", false, false, false},
      {"exits with an error, writes nothing", "exit 2", true, true, false},
      {"killed by a signal", "kill -9 $$", true, true, false},
      // Only the archive's existence counts: what 7z left is sent.
      {"writes part of an archive, then fails", "printf 'PK\\003\\004' > \"$3\"; exit 2", true,
       true, true},
  };
  for (const auto& [what, script, executable, answered, archive] : cases) {
    SCOPED_TRACE(what);
    TempFolder empty;
    std::unique_ptr<RecordingArchiver> archiver;
    if (!script.empty()) archiver = std::make_unique<RecordingArchiver>(script);
    if (!executable) fs::permissions(archiver->Dir() + "7z", fs::perms::owner_read);
    StartServer({}, archiver ? archiver->Dir() : empty.Path().string() + "/");
    for (const char* target : {"/downloadzipfolder/sub.zip", "/downloadzip/all.zip"}) {
      SCOPED_TRACE(target);
      const HttpReply reply = Get(target);
      EXPECT_EQ(reply.answered, answered);
      EXPECT_EQ(reply.body.starts_with("PK"), archive);
      EXPECT_TRUE(fs::is_empty(server_->TempDir()));
      EXPECT_EQ(Get("/download/a.txt").body, "alpha");
    }
  }
}

// A port that nothing listens on right now.
uint16_t FreePort() {
  UniqueFd probe(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(probe.Get(), reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(probe.Get(), reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

TEST_F(FaultTest, KilledMidTransferAndStartedAgainAtOnce) {
  StopServer();
  std::ofstream(SendPath("big.bin"), std::ios::binary).seekp((256 << 20) - 1).put('!');
  const uint16_t port = FreePort();
  std::string staleTemp;
  for (const char* target : {"/download/big.bin", "/downloadzip/all.zip"}) {
    SCOPED_TRACE(target);
    auto server = std::make_unique<ServeProcess>(SendFolder(), ReceiveFolder(), port);
    ASSERT_EQ(server->Port(), port);
    ClientConnection client(port);
    client.Send(std::string("GET ") + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
    if (std::string_view(target).starts_with("/download/")) {
      ASSERT_FALSE(client.ReadSome(1 << 16).empty());  // mid-transfer
    } else {
      std::this_thread::sleep_for(300ms);  // mid-archiving
    }
    EXPECT_EQ(WTERMSIG(server->Signal(SIGKILL)), SIGKILL);
    staleTemp = server->TempDir();
    // The port binds again at once, with connections of the killed process still closing.
    server = std::make_unique<ServeProcess>(SendFolder(), ReceiveFolder(), port);
    EXPECT_EQ(Request(port, "GET", "/download/a.txt").body, "alpha");
    // The new server cleared what the killed one left in its temporary folder.
    EXPECT_FALSE(fs::exists(staleTemp)) << staleTemp;
  }
}


TEST(AbandonedTempDirs, OnlyFoldersWhoseLockNoOneHoldsAreRemoved) {
  TempFolder temp;
  const std::string folder = temp.Path().string() + "/";
  const auto make = [&](const std::string& name) {
    WriteFile(folder + name + "/partial.zip", "PK");
    WriteFile(folder + name + ".lock", "");
  };
  make("quillbox-AbAnDn");  // abandoned
  make("quillbox-LiVe01");  // held below
  make("quillbox-test-Xy12ab");  // not ours: test folders are named alike
  WriteFile(folder + "quillbox-NoLock/partial.zip", "PK");  // being made: no lock yet
  UniqueFd held(::open((folder + "quillbox-LiVe01.lock").c_str(), O_RDWR | O_CLOEXEC));
  ASSERT_EQ(::flock(held.Get(), LOCK_EX), 0);

  EXPECT_EQ(RemoveAbandonedTempDirs(folder), 1u);
  EXPECT_FALSE(fs::exists(folder + "quillbox-AbAnDn"));
  EXPECT_FALSE(fs::exists(folder + "quillbox-AbAnDn.lock"));
  for (const char* kept : {"quillbox-LiVe01/partial.zip", "quillbox-test-Xy12ab/partial.zip",
                           "quillbox-NoLock/partial.zip"}) {
    EXPECT_TRUE(fs::exists(folder + kept)) << kept;
  }
}

}  // namespace
}  // namespace quillbox::test
