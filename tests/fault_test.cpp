// Faults around the server: folders that vanish, an archiver that is missing or fails, the
// process killed outright and started again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/executable_dir.h"
#include "host/private_temp_dir.h"
#include "support/multipart.h"
#include "support/recording_archiver.h"
#include "support/serve_process.h"
#include "support/server_fixture.h"

namespace quillbox::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Posts one file; the reply as far as it came (the server may end the request unanswered).
HttpReply Upload(uint16_t port, std::string_view name, std::string_view content) {
  ClientConnection connection(port);
  try {
    connection.Send(UploadRequest(name, content));
  } catch (const std::exception&) {
    // The server stopped reading: the body cannot be stored.
  }
  return ParseReply(connection.ReadSome(1 << 20, 30s));
}

// Names in folder that begin with "." (temporary files of ours would).
std::vector<std::string> HiddenNames(const std::string& folder) {
  std::vector<std::string> hidden;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.front() == '.') hidden.push_back(name);
  }
  return hidden;
}

class FaultTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    WriteFile(SendPath("a.txt"), "alpha");
    WriteFile(SendPath("sub/b.txt"), "bravo");
  }
};

TEST_F(FaultTest, DiskFullDuringAnUpload) {
  if (!UploadRouteServed(port_)) GTEST_SKIP() << "no upload route";
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  if (::mount("tmpfs", ReceiveFolder().c_str(), "tmpfs", 0, "size=1m,mode=0700") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{ReceiveFolder()};

  const std::string earlier(300 << 10, 'e');
  ASSERT_EQ(Upload(port_, "earlier.bin", earlier).body, "OK");
  // A new name, then the earlier file's own name: neither leaves anything partial, and the
  // earlier file survives both.
  for (const char* name : {"big.bin", "earlier.bin"}) {
    SCOPED_TRACE(name);
    const HttpReply reply = Upload(port_, name, std::string(2 << 20, 'b'));
    EXPECT_NE(reply.body, "OK");
    EXPECT_EQ(ReadFile(ReceivePath("earlier.bin")), earlier);
    EXPECT_FALSE(fs::exists(ReceivePath("big.bin")));
    EXPECT_EQ(HiddenNames(ReceiveFolder()), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_empty(server_->TempDir()));
    EXPECT_EQ(Get("/download/a.txt").body, "alpha");
  }
  // The space is free again for what fits.
  EXPECT_EQ(Upload(port_, "after.txt", "fits").body, "OK");
  EXPECT_EQ(ReadFile(ReceivePath("after.txt")), "fits");
}

TEST_F(FaultTest, ReceiveFolderVanishingAndComingBack) {
  if (!UploadRouteServed(port_)) GTEST_SKIP() << "no upload route";
  fs::rename(ReceiveFolder(), root_ / "away");
  const HttpReply reply = Upload(port_, "x.txt", "content");
  EXPECT_NE(reply.body, "OK");
  EXPECT_FALSE(fs::exists(ReceiveFolder()));  // not made, not written as a file
  EXPECT_EQ(Get("/download/a.txt").body, "alpha");
  fs::rename(root_ / "away", ReceiveFolder());
  EXPECT_EQ(Upload(port_, "x.txt", "content").body, "OK");
  EXPECT_EQ(ReadFile(ReceivePath("x.txt")), "content");
}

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
  EXPECT_TRUE(
      Get("/").body.ends_with("<div style=\"margin-top:150px;\"><ul></ul></div></body></html>"));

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
      {"writes part of an archive, then is killed", "printf 'PK\\003\\004' > \"$3\"; kill -9 $$",
       true, true, false},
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

TEST_F(FaultTest, KilledMidUploadAndStartedAgain) {
  if (!UploadRouteServed(port_)) GTEST_SKIP() << "no upload route";
  StopServer();
  const std::string earlier = "the earlier up.bin";
  WriteFile(ReceivePath("up.bin"), earlier);
  const uint16_t port = FreePort();
  auto server = std::make_unique<ServeProcess>(SendFolder(), ReceiveFolder(), port);
  const std::string request = UploadRequest("up.bin", std::string(64 << 20, 'u'));
  {
    ClientConnection client(port);
    client.Send(std::string_view(request).substr(0, 16 << 20));  // a quarter of the body
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(WTERMSIG(server->Signal(SIGKILL)), SIGKILL);
  }
  // No partial target: the earlier file is as it was.
  EXPECT_EQ(ReadFile(ReceivePath("up.bin")), earlier);
  // What the killed server was writing stays as one hidden file, named as ours: nothing else
  // in the receive folder is touched, and the user can tell it apart (docs/security.md).
  const std::vector<std::string> left = HiddenNames(ReceiveFolder());
  ASSERT_LE(left.size(), 1u);
  for (const std::string& name : left) EXPECT_TRUE(name.starts_with(".quillbox-upload-")) << name;

  // The port binds again at once, and uploads go on beside the leftover.
  server = std::make_unique<ServeProcess>(SendFolder(), ReceiveFolder(), port);
  EXPECT_EQ(Upload(port, "up.bin", "new").body, "OK");
  EXPECT_EQ(ReadFile(ReceivePath("up.bin")), "new");
  EXPECT_EQ(HiddenNames(ReceiveFolder()), left);
}

TEST(AbandonedTempDirs, OnlyFoldersWhoseLockNoOneHoldsAreRemoved) {
  TempFolder temp;
  const std::string folder = temp.Path().string() + "/";
  const auto make = [&](const std::string& name) {
    WriteFile(folder + name + "/partial.zip", "PK");
    WriteFile(folder + name + ".lock", "");
  };
  make("quillbox-AbAnDn");       // abandoned
  make("quillbox-LiVe01");       // held below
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
