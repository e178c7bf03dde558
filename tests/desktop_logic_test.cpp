// The main window's behaviour without any window toolkit: a recording view stands in for the
// controls; the settings file, the QR encoder and the server are the real ones. Runs on Linux and,
// in the Windows test executable, under Wine.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "desktop/main_window_logic.h"
#include "host/executable_dir.h"
#include "host/local_path.h"

namespace quillbox::desktop {
namespace {

namespace fs = std::filesystem;

// Copies the path's UTF-8 code units byte for byte, so Japanese folder names compare as UTF-8 on
// Linux and Windows alike, whatever the narrow encoding.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The inverse of Utf8: builds a path from UTF-8 bytes.
fs::path Path(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// Binary mode keeps \r\n exactly as written, which the config comparisons depend on.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder standing in for the executable's: config.ini and qrcode.png go here, and a copy of the
// real QR encoder (and 7z) unless a test wants the encoder missing.
class ProgramFolder {
 public:
  explicit ProgramFolder(bool withQrencode = true) {
    std::random_device random;
    // A random suffix gives each ProgramFolder its own directory under the temp folder, so cases
    // in one test never see another's config or qrcode.png.
    path_ = fs::temp_directory_path() / ("quillbox-desktop-" + std::to_string(random()));
    fs::create_directories(path_);
    const fs::path bin = Path(ExecutableDir());
    // Copied from ExecutableDir(); copy_file throws if a program is absent there, so the test
    // fails early.
    std::vector<std::string> programs{ExecutableFileName("7z")};
    if (withQrencode) programs.push_back(ExecutableFileName("qrencode"));
    for (const std::string& program : programs) fs::copy_file(bin / program, path_ / program);
  }
  ~ProgramFolder() {
    // Errors are swallowed so the destructor never throws while a failed test unwinds.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  // Ends in the platform separator, so appending a file name such as qrcode.png gives a path
  // inside the folder.
  std::string Dir() const { return Utf8(path_) + Utf8(fs::path("/").make_preferred()); }
  fs::path ConfigPath() const { return path_ / "config.ini"; }
  std::string Folder(const std::string& name) const { return Utf8(path_ / name); }
  std::string MakeFolder(const std::string& name) const {
    fs::create_directories(path_ / name);
    return Folder(name);
  }
  // Writes a comment line, a blank line and a [FOLDER] section with SEND and REC, each line ending
  // in \r\n; an empty argument leaves its key with no value.
  void WriteConfig(const std::string& send, const std::string& receive) const {
    WriteBytes(ConfigPath(),
               "; Quillbox\r\n\r\n[FOLDER]\r\nSEND=" + send + "\r\nREC=" + receive + "\r\n");
  }

 private:
  fs::path path_;
};

// Records what the logic does to the window, in order.
class RecordingView : public MainWindowView {
 public:
  // Set by Window once both are built; SetFolderText then calls FoldersEdited, as an edit's change
  // event would.
  MainWindowLogic* logic = nullptr;  // for the edits' change events
  std::vector<std::string> journal;
  std::string folders[2];
  std::optional<Rgb> colours[2];
  std::optional<Indicator> indicator;
  std::string shareAddress;
  std::string qrImage;
  std::vector<std::string> lines;
  std::optional<int> extent;
  // Taken from the front, one per ChooseFolder call; an empty queue also answers "" and so
  // cancels.
  std::vector<std::string> chooserAnswers;  // in turn; "" cancels
  std::vector<std::string> chooserTitles;
  // Atomic because PostActivityLogDrain is called from the posting thread, not only the test's.
  std::atomic<int> drainRequests{0};
  bool quit = false;

  void RemoveMaximiseBox() override { journal.push_back("no maximise box"); }
  void ShowIndicator(const Indicator& shown) override {
    indicator = shown;
    journal.push_back("indicator " + std::string(shown.text));
  }
  std::string FolderText(FolderField field) const override { return folders[Index(field)]; }
  void SetFolderText(FolderField field, const std::string& text) override {
    folders[Index(field)] = text;
    if (logic != nullptr) logic->FoldersEdited();
  }
  void SetFolderColour(FolderField field, Rgb colour) override { colours[Index(field)] = colour; }
  std::string ShareAddress() const override { return shareAddress; }
  void SetShareAddress(const std::string& text) override {
    shareAddress = text;
    journal.push_back("address " + text);
  }
  void ShowQRImage(const std::string& pngPath) override {
    qrImage = pngPath;
    journal.push_back("qr image");
  }
  void ShowMessage(MessageIcon icon, const std::string& text) override {
    journal.push_back((icon == MessageIcon::Error ? "error: " : "information: ") + text);
  }
  std::string ChooseFolder(const std::string& title) override {
    chooserTitles.push_back(title);
    const std::string answer = chooserAnswers.empty() ? "" : chooserAnswers.front();
    if (!chooserAnswers.empty()) chooserAnswers.erase(chooserAnswers.begin());
    return answer;
  }
  void AppendLogLine(const std::string& line) override { lines.push_back(line); }
  // A stand-in font: 7 pixels a byte.
  int LogLineWidth(const std::string& line) override { return static_cast<int>(line.size()) * 7; }
  void SetLogExtent(int width) override { extent = width; }
  void ShowLastLogLineAtTop() override { journal.push_back("last line at top"); }
  void ClearLog() override { lines.clear(); }
  void PostActivityLogDrain() override { ++drainRequests; }
  void QuitEventLoop() override { quit = true; }

 private:
  // Send maps to 0 and anything else to 1, indexing folders and colours.
  static int Index(FolderField field) { return field == FolderField::Send ? 0 : 1; }
};

// A window's logic over a recording view, serving on any free port.
struct Window {
  // The address callback returns ip as given; an empty ip is how the tests make the address lookup
  // fail.
  explicit Window(const ProgramFolder& program, std::string ip = "127.0.0.1", uint16_t port = 0)
      : logic(view, MainWindowSetup{program.Dir(), port, [ip] { return ip; }}) {
    view.logic = &logic;
  }
  // Declared before logic, which is built with a reference to view, so view is constructed first
  // and outlives it.
  RecordingView view;
  MainWindowLogic logic;
};

const std::string kSendMissing = "送信フォルダが存在しません。\r\n再設定し、再起動してください。";
const std::string kReceiveMissing =
    "受信フォルダが存在しません。\r\n再設定し、再起動してください。";

enum class Folder { Empty, Existing, Missing, File };

// Builds the config value for one folder kind: Empty writes no value, Missing names a path never
// created, and File creates a plain file there so the path exists but is not a folder.
std::string Prepare(const ProgramFolder& program, Folder kind, const std::string& name) {
  switch (kind) {
    case Folder::Empty:
      return {};
    case Folder::Existing:
      return program.MakeFolder(name);
    case Folder::Missing:
      return program.Folder(name);
    case Folder::File:
      WriteBytes(Path(program.Folder(name)), "not a folder");
      return program.Folder(name);
  }
  return {};
}

struct StartupCase {
  const char* name;
  Folder send;
  Folder receive;
  std::string message;  // "" when none
  // The colour the field shows after the check; kWhite marks the field or fields that the failed
  // check points at.
  Rgb sendColour;
  Rgb receiveColour;
};

TEST(DesktopStartup, TheFirstFailedCheckIsShownAndMarksItsFieldsAndNothingStarts) {
  // The cases show the order of the checks: both fields are tested for emptiness before either is
  // tested for existence, send comes before receive at each stage, and a path that is a file
  // counts as missing.
  const StartupCase cases[] = {
      {"both empty", Folder::Empty, Folder::Empty,
       "information: 送受信フォルダを設定し、再起動してください。", kWhite, kWhite},
      {"send empty", Folder::Empty, Folder::Missing,
       "information: 送信フォルダを設定し、再起動してください。", kWhite, kSilver},
      {"receive empty", Folder::Existing, Folder::Empty,
       "information: 受信フォルダを設定し、再起動してください。", kSilver, kWhite},
      {"emptiness before existence", Folder::Missing, Folder::Empty,
       "information: 受信フォルダを設定し、再起動してください。", kSilver, kWhite},
      {"both missing: send first", Folder::Missing, Folder::Missing, "information: " + kSendMissing,
       kWhite, kSilver},
      {"send is a file", Folder::File, Folder::Existing, "information: " + kSendMissing, kWhite,
       kSilver},
      {"receive missing", Folder::Existing, Folder::Missing, "information: " + kReceiveMissing,
       kSilver, kWhite},
  };
  // Each case gets a fresh folder and window, so no state carries over between cases.
  for (const StartupCase& test : cases) {
    SCOPED_TRACE(test.name);
    ProgramFolder program;
    program.WriteConfig(Prepare(program, test.send, "send"),
                        Prepare(program, test.receive, "receive"));
    Window window(program);
    window.logic.FormCreate();
    // The check's message comes right after the stopped indicator and nothing follows it: no
    // address, no QR image and no running indicator.
    const std::vector<std::string> expected{"no maximise box", "indicator 停止中", test.message};
    EXPECT_EQ(window.view.journal, expected);
    // Fields untouched by the check keep the toolkit's (silver) look: nothing was set.
    const Rgb shown[] = {window.view.colours[0].value_or(kSilver),
                         window.view.colours[1].value_or(kSilver)};
    EXPECT_EQ(shown[0], test.sendColour);
    EXPECT_EQ(shown[1], test.receiveColour);
    EXPECT_EQ(window.view.indicator, kStopped);
    EXPECT_EQ(window.view.shareAddress, "");
    EXPECT_EQ(window.logic.ServerThread(), nullptr);
    // No QR image file is written when a check fails.
    EXPECT_FALSE(fs::exists(Path(program.Dir() + "qrcode.png")));
  }
}

TEST(DesktopStartup, PassingChecksShowTheAddressAndQRImageThenStartTheServer) {
  ProgramFolder program;
  program.WriteConfig(program.MakeFolder("送信"), program.MakeFolder("受信"));
  Window window(program, "192.0.2.7");
  window.logic.FormCreate();
  // The running indicator comes last, after the address and the QR image are shown.
  const std::vector<std::string> expected{"no maximise box", "indicator 停止中",
                                          "address http://192.0.2.7:8080", "qr image",
                                          "indicator 動作中"};
  EXPECT_EQ(window.view.journal, expected);
  EXPECT_EQ(window.view.colours[0], kSilver);
  EXPECT_EQ(window.view.colours[1], kSilver);
  EXPECT_EQ(window.view.qrImage, program.Dir() + "qrcode.png");
  EXPECT_EQ(window.view.indicator, kRunning);
  ASSERT_NE(window.logic.ServerThread(), nullptr);
  EXPECT_NE(window.logic.ServerThread()->Port(), 0);
  // The server reads the folders the window loaded.
  const FolderSettings served = window.logic.Folders()->Read();
  EXPECT_EQ(served.sendFolder, program.Folder("送信"));
  EXPECT_EQ(served.receiveFolder, program.Folder("受信"));
}

TEST(DesktopStartup, LaterFailuresStopTheSequenceWhereTheyHappen) {
  struct Case {
    const char* name;
    std::string ip;
    bool withQrencode;
    bool portTaken;
    std::string messageStart;
    bool addressShown;
  };
  const Case cases[] = {
      {"no local address", "", true, false, "error: 共有アドレをス取得出来ませんでした。", false},
      {"no QR encoder", "127.0.0.1", false, false, "error: ", true},
      {"port taken", "127.0.0.1", true, true, "error: ポート ", true},
  };
  // A first window is started on a free port and kept running through the loop, so the port-taken
  // case can reuse its port and find it busy.
  ProgramFolder busyProgram;
  busyProgram.WriteConfig(busyProgram.MakeFolder("s"), busyProgram.MakeFolder("r"));
  Window busy(busyProgram);
  busy.logic.FormCreate();
  ASSERT_NE(busy.logic.ServerThread(), nullptr);
  const uint16_t busyPort = busy.logic.ServerThread()->Port();

  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ProgramFolder program(test.withQrencode);
    program.WriteConfig(program.MakeFolder("s"), program.MakeFolder("r"));
    // Only the port-taken case reuses busyPort; the others pass 0.
    Window window(program, test.ip, test.portTaken ? busyPort : 0);
    window.logic.FormCreate();
    ASSERT_FALSE(window.view.journal.empty());
    // rfind at position 0 tests that the last journal line starts with messageStart.
    EXPECT_EQ(window.view.journal.back().rfind(test.messageStart, 0), 0u)
        << window.view.journal.back();
    // The folder checks passed, so both fields are silver in every case.
    EXPECT_EQ(window.view.colours[0], kSilver);
    EXPECT_EQ(window.view.colours[1], kSilver);
    // The address is shown before the QR encoder and the port are tried, so only the
    // missing-address case leaves it empty; the text ends in :8080 whatever port the window was
    // given.
    EXPECT_EQ(window.view.shareAddress, test.addressShown ? "http://127.0.0.1:8080" : "");
    EXPECT_EQ(window.view.indicator, kStopped);
    EXPECT_EQ(window.logic.ServerThread(), nullptr);
  }
}

TEST(DesktopShow, OnlyTheFirstShowIsSwallowed) {
  ProgramFolder program;
  Window window(program);
  window.logic.FormCreate();
  // No config.ini is written here, yet Started() turns true with the first FormShow, which returns
  // true only that once.
  EXPECT_FALSE(window.logic.Started());
  EXPECT_TRUE(window.logic.FormShow());
  EXPECT_TRUE(window.logic.Started());
  EXPECT_FALSE(window.logic.FormShow());
  EXPECT_FALSE(window.logic.FormShow());
}

TEST(DesktopFolders, ChoosingAFolderChangesOnlyItsFieldAndWhatTheServerReads) {
  ProgramFolder program;
  Window window(program);
  window.logic.FormCreate();  // no settings: both fields white, no server
  // The answers are given in the order asked: the send chooser, then the receive chooser twice,
  // with the middle answer "" cancelling.
  window.view.chooserAnswers = {"C:\\新しい送信", "", "/srv/受信"};
  window.logic.Button3Click();
  window.logic.Button4Click();  // cancelled
  window.logic.Button4Click();
  const std::vector<std::string> titles{"送信用フォルダを選択してください",
                                        "受信用フォルダを選択してください",
                                        "受信用フォルダを選択してください"};
  // A cancelled chooser still asks with its title, so three titles are recorded.
  EXPECT_EQ(window.view.chooserTitles, titles);
  EXPECT_EQ(window.view.folders[0], "C:\\新しい送信");
  EXPECT_EQ(window.view.folders[1], "/srv/受信");
  EXPECT_EQ(window.view.colours[0], kWhite);  // no check, no change of colour
  EXPECT_EQ(window.view.colours[1], kWhite);
  // The edits reach what the server would read through FoldersEdited, even though no server is
  // running.
  const FolderSettings served = window.logic.Folders()->Read();
  EXPECT_EQ(served.sendFolder, "C:\\新しい送信");
  EXPECT_EQ(served.receiveFolder, "/srv/受信");
}

TEST(DesktopActivityLog, ExtentFitsTheWidestLinePlus20AndNeverShrinks) {
  ProgramFolder program;
  Window window(program);
  const std::string shortLine(10, 's');
  const std::string longLine(40, 'l');
  // The extent is the widest line's measured width plus 20: 10 bytes × 7 + 20 = 90.
  window.logic.AddToListBox(shortLine);
  EXPECT_EQ(window.view.extent, 10 * 7 + 20);
  window.logic.AddToListBox(longLine);
  EXPECT_EQ(window.view.extent, 40 * 7 + 20);
  // Cleared so the next checks show whether SetLogExtent is called at all.
  window.view.extent.reset();
  window.logic.AddToListBox(shortLine);
  // Button1Click clears the lines but the extent stays at 300, so a later 90-wide line does not
  // shrink it.
  window.logic.Button1Click();
  window.logic.AddToListBox(shortLine);
  EXPECT_FALSE(window.view.extent.has_value());  // never set smaller
  EXPECT_EQ(window.logic.LogExtent(), 40 * 7 + 20);
  EXPECT_EQ(window.view.lines, std::vector<std::string>{shortLine});
  EXPECT_EQ(window.view.journal.back(), "last line at top");

  // A move to a denser screen scales the extent with the list's font; it goes on only growing.
  window.logic.RescaleLogExtent(96, 144);
  // Rescaling from 96 to 144 dpi multiplies by 1.5, so 300 becomes 450, and a 300-wide line then
  // changes nothing.
  EXPECT_EQ(window.view.extent, (40 * 7 + 20) * 3 / 2);
  window.logic.AddToListBox(longLine);
  EXPECT_EQ(window.logic.LogExtent(), (40 * 7 + 20) * 3 / 2);
}

TEST(DesktopActivityLog, PostedLinesAskForOneDrainAndArriveInOrder) {
  ProgramFolder program;
  Window window(program);
  const auto log = window.logic.ActivityLog();
  // The posts come from another thread, while the drain itself runs on the test's thread.
  std::thread server([&] {
    for (int i = 0; i < 100; ++i) log->Post("line " + std::to_string(i));
  });
  server.join();
  EXPECT_EQ(window.view.drainRequests, 1);  // at most one wake-up queued
  window.logic.DrainActivityLog();
  ASSERT_EQ(window.view.lines.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(window.view.lines[i], "line " + std::to_string(i));
  // Once the log is drained, the next post asks for a new wake-up, making two in all.
  log->Post("after the drain");
  EXPECT_EQ(window.view.drainRequests, 2);
  window.logic.DrainActivityLog();
  EXPECT_EQ(window.view.lines.back(), "after the drain");
}

TEST(DesktopExit, SavesTheFieldsKeepingCommentsThenDropsLateLinesAndStopsTheServer) {
  ProgramFolder program;
  const std::string send = program.MakeFolder("s");
  const std::string receive = program.MakeFolder("r");
  program.WriteConfig(send, receive);
  Window window(program);
  window.logic.FormCreate();
  ASSERT_NE(window.logic.ServerThread(), nullptr);
  // Changed through the view, so the save must write this new receive folder.
  window.view.SetFolderText(FolderField::Receive, program.MakeFolder("新しい受信"));
  // Button2Click asks the event loop to quit; the saved file is checked only after FormDestroy.
  window.logic.Button2Click();
  EXPECT_TRUE(window.view.quit);

  window.logic.FormDestroy();
  // Byte-exact: the comment and blank line survive, SEND keeps its value and REC holds the new
  // folder.
  EXPECT_EQ(ReadBytes(program.ConfigPath()), "; Quillbox\r\n\r\n[FOLDER]\r\nSEND=" + send +
                                                 "\r\nREC=" + program.Folder("新しい受信") +
                                                 "\r\n");
  EXPECT_EQ(window.logic.ServerThread(), nullptr);
  const int requests = window.view.drainRequests;
  // After FormDestroy a post no longer asks for a drain.
  window.logic.ActivityLog()->Post("too late");
  EXPECT_EQ(window.view.drainRequests, requests);
  const std::size_t shown = window.view.journal.size();
  window.logic.FormDestroy();  // runs once
  EXPECT_EQ(window.view.journal.size(), shown);
}

TEST(DesktopExit, ASaveThatFailsIsShownAndExitGoesOn) {
  ProgramFolder program;
  fs::create_directories(program.ConfigPath());  // config.ini cannot be written as a file
  Window window(program);
  window.logic.FormCreate();
  // FormCreate's own messages are cleared so only what FormDestroy shows is counted.
  window.view.journal.clear();
  window.logic.FormDestroy();
  // Exactly one message, an error, and the log is still shut afterwards: a failed save does not
  // stop the rest of the exit.
  ASSERT_EQ(window.view.journal.size(), 1u);
  EXPECT_EQ(window.view.journal[0].rfind("error: ", 0), 0u);
  const int requests = window.view.drainRequests;
  window.logic.ActivityLog()->Post("too late");
  EXPECT_EQ(window.view.drainRequests, requests);
}

}  // namespace
}  // namespace quillbox::desktop
