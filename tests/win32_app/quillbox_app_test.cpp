// quillbox.exe as a user meets it: a folder holding the program, its tools and a config.ini,
// started, its message boxes answered, its splash and main window looked at, its exit button
// pressed. Windows are found by process id and read through messages, so what is checked is
// what the running program shows.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "desktop/controls_table.h"
#include "host/executable_dir.h"
#include "server/server_thread.h"
#include "win32/window_ids.h"
#include "win32_app/app_under_test.h"
#include "win32_app/window_probe.h"
#include "windows/loopback_http.h"

namespace quillbox::test {
namespace {

using desktop::ControlId;

// config.ini as a user might have written it: LF line ends, a comment inside the section.
std::string ConfigIni(const std::string& send, const std::string& receive) {
  // Yields "[FOLDER]\n; the two shared folders\nSEND=<send>\nREC=<receive>\n"; the first test
  // expects the saved file to be this text with every LF turned into CRLF and the comment kept.
  return "[FOLDER]\n; the two shared folders\nSEND=" + send + "\nREC=" + receive + "\n";
}

HWND Control(HWND mainWindow, ControlId id) {
  // Ids come from win32::ControlWindowId, the same mapping the program uses, and the search goes
  // to any depth below the main window.
  return DescendantWithId(mainWindow, win32::ControlWindowId(id));
}

std::string ControlText(HWND mainWindow, ControlId id) {
  return Utf8(TextOf(Control(mainWindow, id)));
}

// The message box the program shows now (owned by its hidden main window); nullptr when none
// appears within the wait.
HWND WaitForMessageBox(const AppUnderTest& app) {
  // "#32770" is the dialog class that message boxes use, and only a visible one is taken.
  return WaitForVisibleWindow(app.ProcessId(), L"#32770");
}

// The splash shows first, borderless, on top and 292 x 252 (at the monitor's dpi), with the main
// window still hidden; then the main window shows and the splash goes. Returns the main window.
HWND SplashThenMainWindow(const AppUnderTest& app) {
  HWND splash = WaitForVisibleWindow(app.ProcessId(), win32::kSplashWindowClass);
  EXPECT_NE(splash, nullptr) << "no splash";
  if (splash == nullptr) return nullptr;
  // FindWindowOfClass neither waits nor needs visibility, so this sees the main window while it is
  // still hidden behind the splash.
  HWND mainWindow = FindWindowOfClass(app.ProcessId(), win32::kMainWindowClass);
  EXPECT_NE(mainWindow, nullptr) << "the main window is created before the splash";
  if (mainWindow != nullptr) {
    EXPECT_FALSE(IsWindowVisible(mainWindow)) << "shown with the splash";
  }
  // The design size is scaled to the splash's own dpi, so the check holds at any monitor scaling.
  const int dpi = static_cast<int>(GetDpiForWindow(splash));
  const RECT client = ClientRectOf(splash);
  EXPECT_EQ(client.right, desktop::ScaleToDpi(desktop::kSplashWidth, dpi));
  EXPECT_EQ(client.bottom, desktop::ScaleToDpi(desktop::kSplashHeight, dpi));
  EXPECT_EQ(GetWindowLongW(splash, GWL_STYLE) & WS_CAPTION, 0) << "the splash has a frame";
  EXPECT_NE(GetWindowLongW(splash, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "not on top";

  mainWindow = WaitForVisibleWindow(app.ProcessId(), win32::kMainWindowClass);
  EXPECT_NE(mainWindow, nullptr) << "the main window never showed";
  // The splash may be destroyed or only hidden; either passes.
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(splash) || !IsWindowVisible(splash); }))
      << "the splash stays after the main window showed";
  return mainWindow;
}

// Button2 (終了) ends the program with exit code 0.
void ExitWithButton2(AppUnderTest& app, HWND mainWindow) {
  HWND button2 = Control(mainWindow, ControlId::Button2);
  ASSERT_NE(button2, nullptr);
  EXPECT_EQ(Utf8(TextOf(button2)), "終了");
  // Click posts BM_CLICK and returns at once, so the end of the program is seen through its
  // process handle instead.
  Click(button2);
  const auto exitCode = app.WaitForExit(kWindowWait);
  ASSERT_TRUE(exitCode.has_value()) << "still running after 終了";
  EXPECT_EQ(*exitCode, 0u);
}

TEST(QuillboxApp, MissingSendFolderIsToldThenTheWindowOpensStoppedAndExitSavesConfigWithCrlf) {
  // Not created: the start-up check's fourth message.
  AppUnderTest app({});
  // These folders are named inside the program's folder but never created, so the start-up check
  // finds the send folder missing.
  const std::string send = app.Folder() / "送信なし";
  const std::string receive = app.Folder() / "受信なし";
  // Replaces the empty config.ini that the constructor wrote from the default content.
  WriteTestFile(app.ConfigIniPath(), ConfigIni(send, receive));
  app.Start();

  HWND box = WaitForMessageBox(app);
  ASSERT_NE(box, nullptr) << "no message box";
  EXPECT_EQ(Utf8(MessageBoxText(box)),
            "送信フォルダが存在しません。\r\n再設定し、再起動してください。");
  EXPECT_EQ(Utf8(TextOf(box)), "Quillbox");
  // No splash may exist yet, since the start-up check's box comes before it.
  EXPECT_EQ(FindWindowOfClass(app.ProcessId(), win32::kSplashWindowClass), nullptr)
      << "the splash comes after the start-up check's message";
  PressOk(box);

  HWND mainWindow = SplashThenMainWindow(app);
  ASSERT_NE(mainWindow, nullptr);
  EXPECT_EQ(Utf8(TextOf(mainWindow)), "Quillbox");
  EXPECT_EQ(ControlText(mainWindow, ControlId::Panel3), "停止中");
  EXPECT_EQ(ControlText(mainWindow, ControlId::Edit1), send);
  EXPECT_EQ(ControlText(mainWindow, ControlId::Edit3), receive);
  EXPECT_EQ(ControlText(mainWindow, ControlId::Edit2), "") << "no address without folders";

  ExitWithButton2(app, mainWindow);
  // Closing through 終了 saved config.ini: the same lines as written, comment included, now ending
  // in CRLF.
  EXPECT_EQ(ReadTestFile(app.ConfigIniPath()),
            "[FOLDER]\r\n; the two shared folders\r\nSEND=" + send + "\r\nREC=" + receive + "\r\n");
}

TEST(QuillboxApp, TheWindowAndEveryControlHaveTheTableRectanglesAtTheMonitorDpi) {
  // With both folders empty, the start-up check only asks for them to be set.
  AppUnderTest app({ConfigIni("", "")});
  app.Start();
  HWND box = WaitForMessageBox(app);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Utf8(MessageBoxText(box)), "送受信フォルダを設定し、再起動してください。");
  PressOk(box);
  HWND mainWindow = SplashThenMainWindow(app);
  ASSERT_NE(mainWindow, nullptr);

  const int dpi = static_cast<int>(GetDpiForWindow(mainWindow));
  const RECT client = ClientRectOf(mainWindow);
  EXPECT_EQ(client.right, desktop::ScaleToDpi(desktop::kMainWindowWidth, dpi));
  EXPECT_EQ(client.bottom, desktop::ScaleToDpi(desktop::kMainWindowHeight, dpi));
  const LONG style = GetWindowLongW(mainWindow, GWL_STYLE);
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0) << "a maximise box";
  EXPECT_NE(style & WS_MINIMIZEBOX, 0) << "no minimise box";
  EXPECT_EQ(style & WS_THICKFRAME, 0) << "resizable";
  EXPECT_NE(GetWindowLongW(mainWindow, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "not on top";

  // The expected rectangles are computed from the real client size and dpi and indexed by the
  // ControlId value.
  const auto expected = desktop::LayOutMainWindow(client.right, client.bottom, dpi);
  for (const desktop::ControlSpec& spec : desktop::kMainWindowControls) {
    SCOPED_TRACE(std::string(spec.name));
    HWND control = Control(mainWindow, spec.id);
    ASSERT_NE(control, nullptr);
    const desktop::Rect& want = expected[static_cast<size_t>(spec.id)];
    const RECT got = RectInParent(control);
    // Edges become x, y, width, height: left 10, right 110 gives width 100.
    EXPECT_EQ((desktop::Rect{got.left, got.top, got.right - got.left, got.bottom - got.top}), want);
  }
  ExitWithButton2(app, mainWindow);
}

TEST(QuillboxApp, MissingQrencodeGivesAnErrorBoxAndTheWindowShowsTheAddressStopped) {
  // The empty config.ini is replaced below, once the folders exist; qrencode.exe is not copied, so
  // starting the encoder fails.
  AppUnderTest app({"", /*withQrencode=*/false});
  const std::string send = app.Folder() / "Send";
  const std::string receive = app.Folder() / "Receive";
  ASSERT_TRUE(CreateDirectoryW(Wide(send).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(Wide(receive).c_str(), nullptr));
  WriteTestFile(app.ConfigIniPath(), ConfigIni(send, receive));
  app.Start();

  HWND box = WaitForMessageBox(app);
  ASSERT_NE(box, nullptr) << "no error box";
  // Whatever the failed start of the encoder reports, naming it.
  EXPECT_NE(Utf8(MessageBoxText(box)).find("qrencode"), std::string::npos)
      << Utf8(MessageBoxText(box));
  PressOk(box);

  HWND mainWindow = SplashThenMainWindow(app);
  ASSERT_NE(mainWindow, nullptr);
  // The address is still filled in with the port 8080 even though the encoder failed, and the
  // server stays stopped.
  EXPECT_TRUE(std::regex_match(ControlText(mainWindow, ControlId::Edit2),
                               std::regex(R"(http://\d+\.\d+\.\d+\.\d+:8080)")))
      << ControlText(mainWindow, ControlId::Edit2);
  EXPECT_EQ(ControlText(mainWindow, ControlId::Panel3), "停止中");
  EXPECT_EQ(ControlText(mainWindow, ControlId::Edit1), send);
  ExitWithButton2(app, mainWindow);
}

TEST(QuillboxApp, AFullStartServesTheSharePageAndLogsADownloadInTheList) {
  // The program serves on the fixed PORT; when something else holds that port, the test is skipped
  // instead of failing on the clash.
  if (!PortCanBeOpened(PORT)) GTEST_SKIP() << "port 8080 is in use right now";
  AppUnderTest app({});
  const std::string send = app.Folder() / "Send";
  const std::string receive = app.Folder() / "Receive";
  ASSERT_TRUE(CreateDirectoryW(Wide(send).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(Wide(receive).c_str(), nullptr));
  WriteTestFile(send + "\\会議メモ.txt", "minutes\n");
  WriteTestFile(app.ConfigIniPath(), ConfigIni(send, receive));
  app.Start();

  HWND mainWindow = SplashThenMainWindow(app);
  ASSERT_NE(mainWindow, nullptr);
  // With both folders present and qrencode.exe copied, start-up shows no box.
  EXPECT_EQ(FindWindowOfClass(app.ProcessId(), L"#32770"), nullptr) << "a message box";
  EXPECT_EQ(ControlText(mainWindow, ControlId::Panel3), "動作中");
  EXPECT_NE(ControlText(mainWindow, ControlId::Edit2), "");

  // The page is the one the server code gives for these folders (as quillbox-serve.exe does).
  const LoopbackReply page = LoopbackGet(PORT, "/");
  ASSERT_TRUE(page.answered);
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("会議メモ.txt"), std::string::npos);
  {
    // A reference server is built in this process from the same folders, on a free port (0), so
    // the two pages can be compared byte for byte; the braces end it before the download.
    auto folders = std::make_shared<FolderSettingsSnapshot>();
    folders->Replace({send, receive});
    ServerSetup setup{folders, std::make_shared<ActivityLogHandOff>(), ExecutableDir(), {}};
    setup.http.port = 0;
    THttpServerThread reference(setup);
    EXPECT_EQ(page.body, LoopbackGet(reference.Port(), "/").body);
  }

  HWND listBox = Control(mainWindow, ControlId::ListBox1);
  ASSERT_NE(listBox, nullptr);
  EXPECT_TRUE(ListBoxLines(listBox).empty()) << "a line before any request";
  const LoopbackReply download =
      LoopbackGet(PORT, "/download/%E4%BC%9A%E8%AD%B0%E3%83%A1%E3%83%A2.txt");
  EXPECT_EQ(download.status, 200);
  EXPECT_EQ(download.body, "minutes\n");
  // The log line reaches the list after the reply, so the list is polled.
  ASSERT_TRUE(WaitUntil([&] { return !ListBoxLines(listBox).empty(); })) << "no log line";
  const auto lines = ListBoxLines(listBox);
  ASSERT_EQ(lines.size(), 1u);
  // Date and time, two spaces, the client address, then "DownLoad: " and a text ending in the file
  // name.
  EXPECT_TRUE(std::regex_match(Utf8(lines[0]),
                               std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d  127\.0\.0\.1 DownLoad: )"
                                          R"(.*会議メモ\.txt)")))
      << Utf8(lines[0]);

  ExitWithButton2(app, mainWindow);
  // After the exit the port can be bound again, so the server stopped with the process.
  EXPECT_TRUE(PortCanBeOpened(PORT)) << "the server outlived the program";
}

}  // namespace
}  // namespace quillbox::test
