/*
 * Tests the share server's two zip download routes and the CreateZip call beneath them.
 * ZipRouteTest fills a small send folder, then starts the server with a RecordingArchiver's folder
 * as the place to look for the archiver, so every archiver run is logged with its arguments. Each
 * route test checks reply headers, the archive's entry list, the activity log line and that the
 * server's temporary folder is empty again. Later tests cover refusals, a missing archiver and a
 * shutdown while the archiver runs. The last two call CreateZip directly.
 */
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "host/executable_dir.h"
#include "server/create_zip.h"
#include "support/program_output.h"
#include "support/recording_archiver.h"
#include "support/server_fixture.h"

namespace quillbox::test {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::string>;

// Each test gets a fresh send folder holding a top-level file, a dot file and two nested folders,
// one of which is empty apart from its subfolder.
class ZipRouteTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    WriteFile(SendPath("a.txt"), "alpha");
    WriteFile(SendPath("docs/old/c.txt"), "charlie");
    WriteFile(SendPath("docs/old/inner/d.txt"), "delta");
    WriteFile(SendPath(".hidden"), "dot file");
    // The second argument is the folder searched for the archiver; the test at the end of the
    // fixture tests passes an empty folder to make it absent.
    StartServer({}, archiver_.Dir());
  }

  // Every route must delete its archive after sending or refusing, so this holds after each
  // request.
  bool TempDirIsEmpty() const { return fs::is_empty(server_->TempDir()); }
  // Exactly one Content-Length header, equal to the body size, shows the archive was sent whole
  // and not streamed with a second length.
  void ExpectZip(const HttpReply& reply, const std::string& downloadName) {
    ASSERT_TRUE(reply.answered);
    EXPECT_EQ(reply.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(reply.Header("Content-Type"), "application/zip");
    EXPECT_EQ(reply.Header("Content-Disposition"), "attachment; filename=\"" + downloadName + "\"");
    EXPECT_EQ(reply.HeaderCount("Content-Length"), 1u);
    EXPECT_EQ(reply.Header("Content-Length"), std::to_string(reply.body.size()));
  }

  // Folders appear as entries ending in "/", and the dot file is included. MakesEachArchiveAfresh
  // relies on ".hidden" being the first element.
  const Entries wholeFolder_ = {".hidden",
                                "a.txt",
                                "docs/",
                                "docs/old/",
                                "docs/old/c.txt",
                                "docs/old/inner/",
                                "docs/old/inner/d.txt"};
  RecordingArchiver archiver_;
};

struct ZipCase {
  const char* target;
  const char* downloadName;
  Entries entries;  // empty: the whole send folder
};

TEST_F(ZipRouteTest, SendsTheArchiveAndLeavesNothingBehind) {
  // The whole-folder route takes its download name from the last segment only, even after a
  // backslash, and adds no ".zip". The folder route appends ".zip" when missing, and maps an empty
  // folder name to "send.zip". "%2F" is decoded into a real separator, so both docs/old targets
  // name one folder.
  const ZipCase cases[] = {
      {"/downloadzip/all.zip", "all.zip", {}},
      {"/downloadzip/a/b/other.zip", "other.zip", {}},
      {"/downloadzip/x:y\\other.zip", "other.zip", {}},
      {"/downloadzip/all", "all", {}},  // 7z would have written all.zip
      {"/downloadzipfolder/.zip", "send.zip", {}},
      {"/downloadzipfolder/docs/old.zip", "old.zip", {"c.txt", "inner/", "inner/d.txt"}},
      {"/downloadzipfolder/docs%2Fold.zip", "old.zip", {"c.txt", "inner/", "inner/d.txt"}},
      {"/downloadzipfolder/docs/old/inner", "inner.zip", {"d.txt"}},
  };
  // Each successful request adds one log line, so after the n-th case exactly n lines must exist,
  // the last one naming the download.
  size_t logged = 0;
  for (const auto& [target, downloadName, entries] : cases) {
    SCOPED_TRACE(target);
    const HttpReply reply = Get(target);
    ExpectZip(reply, downloadName);
    EXPECT_EQ(ZipEntries(reply.body), entries.empty() ? wholeFolder_ : entries);
    const auto lines = LogLines(++logged);
    ASSERT_EQ(lines.size(), logged);
    EXPECT_TRUE(lines.back().ends_with(std::string(" DownLoad: ") + downloadName)) << lines.back();
    EXPECT_TRUE(TempDirIsEmpty());
  }
}

TEST_F(ZipRouteTest, FindsFoldersWhoseNamesLookLikeArchivesOrSwitches) {
  // These folder names look like archive suffixes, non-ASCII text, quoted words, a 7z switch
  // ("-x"), a list-file reference ("@list") and a backslash. Each must still reach the archiver as
  // a plain path.
  const std::string awkward[] = {"backup.zip.d", "写真 2024", "my \"quoted\" folder",
                                 "-x",           "@list",     "back\\slash"};
  for (const std::string& name : awkward) WriteFile(SendPath(name + "/inside.txt"), name);
  const struct {
    const char* target;
    std::string folder;
  } cases[] = {
      {"/downloadzipfolder/backup.zip.d.zip", "backup.zip.d"},
      {"/downloadzipfolder/%E5%86%99%E7%9C%9F%202024.zip", "写真 2024"},
      {"/downloadzipfolder/my%20%22quoted%22%20folder.zip", "my \"quoted\" folder"},
      {"/downloadzipfolder/-x.zip", "-x"},
      {"/downloadzipfolder/@list.zip", "@list"},
      {"/downloadzipfolder/back%5Cslash.zip", "back\\slash"},
  };
  for (const auto& [target, folder] : cases) {
    SCOPED_TRACE(target);
    const HttpReply reply = Get(target);
    ASSERT_TRUE(reply.answered);
    EXPECT_EQ(reply.Header("Content-Type"), "application/zip");
    EXPECT_EQ(ZipEntries(reply.body), Entries{"inside.txt"});
    // Each name reached 7z inside one argument, and only as a path.
    const std::vector<std::string> expected = {"a", "-tzip", server_->TempDir() + folder + ".zip",
                                               SendPath(folder) + "/*"};
    EXPECT_EQ(archiver_.Calls().back(), expected);
    EXPECT_TRUE(TempDirIsEmpty());
  }
  // The quotation marks are kept inside one well-formed header value.
  EXPECT_EQ(Get("/downloadzipfolder/my%20%22quoted%22%20folder.zip").Header("Content-Disposition"),
            "attachment; filename=\"my \\\"quoted\\\" folder.zip\"");
}

TEST_F(ZipRouteTest, MakesEachArchiveAfresh) {
  WriteFile(SendPath("gone.txt"), "soon deleted");
  const Entries first = ZipEntries(Get("/downloadzip/all.zip").body);
  EXPECT_NE(std::find(first.begin(), first.end(), "gone.txt"), first.end());
  fs::remove(SendPath("gone.txt"));
  EXPECT_EQ(ZipEntries(Get("/downloadzip/all.zip").body), wholeFolder_);

  // A leftover archive of the same name is not added to.
  WriteFile(server_->TempDir() + "all.zip", Get("/downloadzip/all.zip").body);
  WriteFile(SendPath("a.txt"), "alpha, rewritten");
  fs::remove(SendPath(".hidden"));
  const HttpReply reply = Get("/downloadzip/all.zip");
  Entries expected = wholeFolder_;
  // This drops ".hidden", which was deleted from disk just above.
  expected.erase(expected.begin());
  EXPECT_EQ(ZipEntries(reply.body), expected);
  EXPECT_TRUE(TempDirIsEmpty());
}

TEST_F(ZipRouteTest, RefusesWithoutRunningTheArchiver) {
  // "a*b" exists as a real folder, next to "axb", which a wildcard would match. The request for
  // "a*b" must still be refused.
  WriteFile(SendPath("a*b/star.txt"), "wildcard");
  WriteFile(SendPath("axb/x.txt"), "look-alike");
  const std::string temp = server_->TempDir();
  const struct {
    const char* target;
    std::string body;  // of the folder zip route's failure reply
    const char* logName;
  } cases[] = {
      {"/downloadzipfolder/..%2F..%2Fetc.zip", "ZIP生成失敗: " + temp + "etc.zip", "etc.zip"},
      {"/downloadzipfolder/docs/../../x.zip", "ZIP生成失敗: " + temp + "x.zip", "x.zip"},
      {"/downloadzipfolder/missing.zip", "ZIP生成失敗: " + temp + "missing.zip", "missing.zip"},
      {"/downloadzipfolder/a.txt.zip", "ZIP生成失敗: " + temp + "a.txt.zip", "a.txt.zip"},
      {"/downloadzipfolder/a%2Ab.zip", "ZIP生成失敗: " + temp + "a*b.zip", "a*b.zip"},
      {"/downloadzipfolder/%3Cb%3E.zip", "ZIP生成失敗: " + temp + "&lt;b&gt;.zip", "<b>.zip"},
      {"/downloadzip/", "", ""},
      {"/downloadzip/a/.", "", "."},
      {"/downloadzip/..", "", ".."},
  };
  size_t logged = 0;
  for (const auto& [target, body, logName] : cases) {
    SCOPED_TRACE(target);
    const HttpReply reply = Get(target);
    ASSERT_TRUE(reply.answered);
    EXPECT_EQ(reply.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(reply.Header("Content-Type"), "text/html");
    EXPECT_EQ(reply.body, body);
    const auto lines = LogLines(++logged);
    ASSERT_EQ(lines.size(), logged);
    EXPECT_TRUE(lines.back().ends_with(std::string(" ZIP生成失敗: ") + logName)) << lines.back();
  }
  // No case, not even traversal or the wildcard name, may reach the archiver.
  EXPECT_TRUE(archiver_.Calls().empty());
  EXPECT_TRUE(TempDirIsEmpty());
}

TEST_F(ZipRouteTest, RefusesAWholeFolderArchiveWithoutASendFolder) {
  size_t logged = 0;
  // The first pass uses an empty send-folder setting and the second a folder that does not exist.
  // Both must be refused before the archiver runs.
  for (const std::string& sendFolder : {std::string(), root_ / "not-there"}) {
    folders_->Replace({sendFolder, ReceiveFolder()});
    const HttpReply reply = Get("/downloadzip/all.zip");
    ASSERT_TRUE(reply.answered);
    EXPECT_EQ(reply.Header("Content-Type"), "text/html");
    EXPECT_EQ(reply.body, "");
    const auto lines = LogLines(++logged);
    ASSERT_EQ(lines.size(), logged);
    EXPECT_TRUE(lines.back().ends_with(" ZIP生成失敗: all.zip")) << lines.back();
  }
  EXPECT_TRUE(archiver_.Calls().empty());
}

TEST_F(ZipRouteTest, WithoutTheArchiverTheRequestEndsUnansweredAndTheNextIsServed) {
  TempFolder noPrograms;
  // The trailing "/" matches the form archiver_.Dir() is given in.
  StartServer({}, noPrograms.Path().string() + "/");
  for (const char* target : {"/downloadzip/all.zip", "/downloadzipfolder/docs.zip"}) {
    SCOPED_TRACE(target);
    // With no archiver the connection closes unanswered. The next lines show the server keeps
    // serving and writes no log line for the failed zip.
    EXPECT_FALSE(Get(target).answered);
    EXPECT_TRUE(TempDirIsEmpty());
    const HttpReply next = Get("/download/a.txt");
    ASSERT_TRUE(next.answered);
    EXPECT_EQ(next.body, "alpha");
  }
  const auto lines = LogLines(2);
  ASSERT_EQ(lines.size(), 2u);  // the two file downloads only
  for (const std::string& line : lines) EXPECT_TRUE(line.ends_with(" DownLoad: a.txt")) << line;
}

TEST_F(ZipRouteTest, ClosingTheServerStopsAnArchiverAtWorkAndSendsNoPartOfItsArchive) {
  // Writes the start of an archive, then would work for a minute.
  const RecordingArchiver slow("printf 'PK partial' > \"$3\"; exec sleep 60");
  StartServer({}, slow.Dir());
  const std::string tempDir = server_->TempDir();
  auto reply = std::async(std::launch::async, [this] { return Get("/downloadzip/all.zip"); });
  // Polls for up to 10 seconds (1000 × 10 ms) until the archiver has started.
  for (int i = 0; i < 1000 && slow.Calls().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(slow.Calls().size(), 1u);

  const auto closing = std::chrono::steady_clock::now();
  StopServer();
  // 30 seconds is well under the script's 60-second sleep, so stopping must end the archiver
  // rather than wait for it.
  EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(30));
  ASSERT_EQ(reply.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  // Cut off, or told the archive failed; never the part that was written.
  EXPECT_FALSE(reply.get().body.starts_with("PK"));
  // Stopping removes the temporary folder itself, not just its contents.
  EXPECT_FALSE(fs::exists(tempDir));
  for (const std::string& line : LogLines()) EXPECT_FALSE(line.ends_with(" DownLoad: all.zip"));
}

TEST(CreateZip, AnArchiverKilledMidwayLeavesNoArchive) {
  const TempFolder folder;
  // "$$" is the shell running the script, so the archiver dies after writing a partial archive,
  // which CreateZip must then delete.
  const RecordingArchiver killed("printf 'PK partial' > \"$3\"; kill -KILL $$");
  const std::string zipPath = folder.Path() / "all.zip";
  CreateZip(zipPath, folder.Path().string(), killed.Dir());
  EXPECT_FALSE(fs::exists(zipPath));
}

TEST(CreateZip, HandsSevenZipExactlyFourArgumentsThatAreNeverSwitches) {
  const RecordingArchiver archiver(":");  // records, runs nothing
  const struct {
    std::string zipPath;
    std::string targetDir;
    std::vector<std::string> expected;
  } cases[] = {
      {"/t/all.zip", "/s/", {"a", "-tzip", "/t/all.zip", "/s/*"}},
      {"/t/all.zip", "/s", {"a", "-tzip", "/t/all.zip", "/s/*"}},
      {"/t/a b.zip", "/s/x y//", {"a", "-tzip", "/t/a b.zip", "/s/x y//*"}},
      {"/t/-r.zip", "/s/-x", {"a", "-tzip", "/t/-r.zip", "/s/-x/*"}},
      {"-t.zip", "-x/", {"a", "-tzip", "./-t.zip", "./-x/*"}},
      {"@t.zip", "@x", {"a", "-tzip", "./@t.zip", "./@x/*"}},
      {"/t/all.zip", "/", {"a", "-tzip", "/t/all.zip", "/*"}},
  };
  for (const auto& [zipPath, targetDir, expected] : cases) {
    CreateZip(zipPath, targetDir, archiver.Dir());
    EXPECT_EQ(archiver.Calls().back(), expected) << targetDir;
  }
  const size_t runs = archiver.Calls().size();
  // An empty folder throws before the archiver runs, so the call count stays the same. A program
  // folder that does not exist throws std::system_error.
  EXPECT_THROW(CreateZip("/t/all.zip", "", archiver.Dir()), std::exception);
  EXPECT_EQ(archiver.Calls().size(), runs);
  EXPECT_THROW(CreateZip("/t/all.zip", "/s/", "/no/such/folder/"), std::system_error);
}

}  // namespace
}  // namespace quillbox::test
