// Starts that go wrong, as a table: the real message box (its text, icon and owner, read by a
// watcher thread that presses OK), the fields marked, the indicator, the address and the server.
#include <gtest/gtest.h>
#include <windows.h>
#include <winsock2.h>

#include <optional>
#include <string>

#include "desktop/look.h"
#include "win32/panel_window.h"
#include "win32/picture_window.h"
#include "win32/window_ids.h"
#include "window_test_support.h"

namespace quillbox {
namespace {

using desktop::ControlId;
using Icon = test::SeenMessageBox::Icon;

// A listening socket on every IPv4 address, so that the server cannot open its port.
class TakenPort {
 public:
  // Binds with sin_port left at zero, so the system picks a free port, which getsockname reads
  // back afterwards. Binding INADDR_ANY with SO_EXCLUSIVEADDRUSE means a later bind to that port
  // on any local IPv4 address fails, and that is how the server's start is made to fail.
  TakenPort() {
    WSADATA data;
    // Paired with the WSACleanup in the destructor. Winsock counts its startups, so this pair
    // nests with any other user of the library in the process.
    WSAStartup(MAKEWORD(2, 2), &data);
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    BOOL exclusive = TRUE;  // no one may share it, whatever options they set
    setsockopt(socket_, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof exclusive);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(socket_, 5);
    int length = sizeof address;
    // The bound address now carries the port the system chose. ntohs turns it from network order
    // into the number the test compares with the box text.
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  // Closes the socket before the cleanup, which frees the port for whatever test runs next.
  ~TakenPort() {
    closesocket(socket_);
    WSACleanup();
  }
  uint16_t Port() const { return port_; }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  uint16_t port_ = 0;
};

// Which config.ini a case writes. None writes no file at all.
enum class Config { None, ReceiveMissing, SendEmptyReceiveMissing, Both };

// One row of the failure table: the setup it needs and everything the window must show afterwards.
struct FailedStart {
  const char* name;
  Config config;
  // Whether qrencode.exe is copied into the program folder next to 7z.exe.
  bool withQrencode;
  bool portTaken;
  // The box: its exact text, or (textPrefix) how it starts.
  std::optional<std::string> text;
  std::string textPrefix;
  Icon icon;
  desktop::Rgb sendColour;
  desktop::Rgb receiveColour;
  // Whether Edit2 holds the share address. Only the Config::Both rows get that far.
  bool addressShown;
  bool pictureShown;
};

TEST(Win32FailedStart, ShowsItsBoxAndRunsOnWithoutAServer) {
  const desktop::Rgb silver = desktop::kSilver;
  const desktop::Rgb white = desktop::kWhite;
  // The qrencode row has neither exact text nor prefix, so its only text check is that the box
  // says something. The "port taken" row fills its PORT placeholder in the loop.
  const FailedStart cases[] = {
      {"no config.ini", Config::None, true, false, "送受信フォルダを設定し、再起動してください。",
       "", Icon::Information, white, white, false, false},
      {"receive folder missing", Config::ReceiveMissing, true, false,
       "受信フォルダが存在しません。\r\n再設定し、再起動してください。", "", Icon::Information,
       silver, white, false, false},
      {"send folder empty, receive missing", Config::SendEmptyReceiveMissing, true, false,
       "送信フォルダを設定し、再起動してください。", "", Icon::Information, white, silver, false,
       false},
      {"qrencode.exe missing", Config::Both, false, false, std::nullopt, "", Icon::Error, silver,
       silver, true, false},
      {"port taken", Config::Both, true, true, std::nullopt,
       "ポート PORT を開けません: ", Icon::Error, silver, silver, true, true},
  };
  // Each case gets its own folder, port, watcher and window. They are destroyed in reverse order
  // at the end of the iteration, the window before the watcher.
  for (const FailedStart& start : cases) {
    SCOPED_TRACE(start.name);
    test::ProgramFolder program(start.withQrencode);
    const std::string send = program.MakeFolder("send");
    const std::string receive = program.MakeFolder("receive");
    switch (start.config) {
      case Config::None:
        break;
      case Config::ReceiveMissing:
        // The receive path names a subfolder that is never made, so the folder check fails on it.
        program.WriteConfig(send, receive + "\\gone");
        break;
      case Config::SendEmptyReceiveMissing:
        program.WriteConfig("", receive + "\\gone");
        break;
      case Config::Both:
        program.WriteConfig(send, receive);
        break;
    }
    std::optional<TakenPort> taken;
    if (start.portTaken) taken.emplace();

    test::MessageBoxWatcher boxes;
    // The watcher is built first, so the modal box raised during construction is recorded and
    // answered. By the time this line returns, Seen() already holds it.
    test::WindowUnderTest window(program, taken ? taken->Port() : 0);
    const auto seen = boxes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Quillbox");
    if (start.text) {
      EXPECT_EQ(seen[0].text, *start.text);
    }
    std::string prefix = start.textPrefix;
    // Only the port-taken row has a TakenPort. For port 50123 the prefix becomes "ポート 50123
    // を開けません: ".
    if (taken) prefix.replace(prefix.find("PORT"), 4, std::to_string(taken->Port()));
    EXPECT_TRUE(seen[0].text.starts_with(prefix)) << seen[0].text;
    // With an empty prefix this just requires a non-empty text.
    EXPECT_GT(seen[0].text.size(), prefix.size()) << "the reason is given";
    EXPECT_EQ(seen[0].icon, start.icon);
    EXPECT_EQ(seen[0].ownerClass, win32::kMainWindowClass);  // owned by the (hidden) window
    EXPECT_TRUE(seen[0].topmost);

    // Whatever fails, the indicator ends up stopped and red, and no server thread exists.
    HWND indicator = window.Control(ControlId::Panel3);
    EXPECT_EQ(test::WindowTextUtf8(indicator), "停止中");
    EXPECT_EQ(win32::PanelBackground(indicator), desktop::kRed);
    EXPECT_EQ(window->Logic().ServerThread(), nullptr);
    EXPECT_EQ(test::WindowTextUtf8(window.Control(ControlId::Edit2)),
              start.addressShown ? "http://127.0.0.1:8080" : "");
    EXPECT_EQ(win32::PictureSize(window.Control(ControlId::Image1)).cx > 0, start.pictureShown);
    EXPECT_EQ(test::ControlBackground(window.Control(ControlId::Edit1), WM_CTLCOLOREDIT),
              test::ToColorRef(start.sendColour));
    EXPECT_EQ(test::ControlBackground(window.Control(ControlId::Edit3), WM_CTLCOLOREDIT),
              test::ToColorRef(start.receiveColour));
    EXPECT_FALSE(IsWindowVisible(window->Handle()));
  }
}

}  // namespace
}  // namespace quillbox
