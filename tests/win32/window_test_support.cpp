/*
 * Shared helpers for the window tests. A temporary program folder receives copies of the build's
 * helper programs and a CRLF config.ini, and the main form is created over it with a fixed local
 * address. A message pump with a deadline lets tests wait for queued work; other helpers read
 * window texts and list lines and ask a parent which background colour it picks for a control. A
 * watcher thread polls another thread's visible dialogs, records each one once and posts a button
 * click to close it, so it must exist before the window whose box it answers. ServeExe runs
 * quillbox-serve.exe with piped standard handles and reads its port from its output.
 */
#include "window_test_support.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <stdexcept>

#include "host/executable_dir.h"
#include "host/windows/utf16.h"
#include "host/windows_command_line.h"

namespace quillbox::test {

namespace {

// Copies from the folder of the running test executable. FALSE lets an existing copy be
// overwritten.
void CopyProgram(const std::string& name, const std::string& toDir) {
  const std::wstring from = Wide(ExecutableDir() + name);
  const std::wstring to = Wide(toDir + name);
  if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) {
    throw std::runtime_error("cannot copy " + name + " from the build's bin folder");
  }
}

}  // namespace

// The exact bytes WriteConfig writes and the exit tests expect after a save. For example,
// ConfigText("C:\\s", "C:\\r") gives "; Quillbox folders", a blank line, "[FOLDER]", "SEND=C:\\s"
// and "REC=C:\\r", each line ended by CRLF.
std::string ConfigText(const std::string& send, const std::string& receive) {
  return "; Quillbox folders\r\n\r\n[FOLDER]\r\nSEND=" + send + "\r\nREC=" + receive + "\r\n";
}

// The top index a list has when its last line is in view: the count minus the whole lines that
// fit. With a client height of 100 and lines of 16, the page is 6, so 10 lines give 4 and 3 lines
// give 0. A zero item height counts as a page of one.
int NewestLineTopIndex(HWND list) {
  RECT client;
  GetClientRect(list, &client);
  const auto lineHeight = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  const int page = lineHeight > 0 ? static_cast<int>(client.bottom) / lineHeight : 1;
  return std::max(0, ListCount(list) - std::max(page, 1));
}

// 7z.exe is always copied. qrencode.exe can be left out so that a start can fail on it.
ProgramFolder::ProgramFolder(bool withQrencode) {
  CopyProgram("7z.exe", Dir());
  if (withQrencode) CopyProgram("qrencode.exe", Dir());
}

void ProgramFolder::WriteConfig(const std::string& send, const std::string& receive) const {
  WriteTestFile(ConfigPath(), ConfigText(send, receive));
}

// CreateDirectoryW fails on an existing folder, so making the same name twice throws.
std::string ProgramFolder::MakeFolder(const std::string& name) const {
  const std::string path = root_ / name;
  if (!CreateDirectoryW(Wide(path).c_str(), nullptr)) throw std::runtime_error("mkdir " + name);
  return path;
}

WindowUnderTest::WindowUnderTest(const ProgramFolder& program, uint16_t port) {
  desktop::MainWindowSetup setup;
  setup.programDir = program.Dir();
  setup.port = port;
  setup.getLocalIP = [] { return std::string("127.0.0.1"); };
  form_ = win32::TForm1::Create(std::move(setup));
}

// The form goes first. The pump then runs messages it left posted, such as a drain, while nothing
// is there to receive them.
WindowUnderTest::~WindowUnderTest() {
  form_.reset();
  // Whatever the window left queued (a drain posted after it went) must not reach anything.
  PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(50));
}

// Dispatches everything queued, then tests done, then waits up to 20 ms for new input. It returns
// true only if done() held before the deadline. A WM_QUIT is posted again, so an outer message
// loop still sees it, and the result is done() as it stands at that moment.
bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));  // left for whoever runs the loop
        return done();
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Wakes early on any new input, so one round never sleeps more than 20 ms.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// The buffer holds the length plus the terminator. It is then cut to the count GetWindowTextW
// actually copied, which can be shorter than the reported length.
std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

std::string WindowTextUtf8(HWND window) {
  return ToUtf8(WindowText(window));
}

int ListCount(HWND list) {
  return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
}

// LB_ERR for an index out of range becomes the "<no line>" text rather than a read.
std::string ListLine(HWND list, int index) {
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return "<no line>";
  // One extra character for the terminator that LB_GETTEXT writes, cut off again below.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return ToUtf8(text);
}

// Sends the parent the same WM_CTLCOLOR* message painting would, but with a memory DC preset to
// RGB(1,2,3). A parent that sets a background changes it, and one that doesn't leaves 1,2,3 to be
// read back. Both DCs are freed before returning.
COLORREF ControlBackground(HWND control, UINT message) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  SetBkColor(dc, RGB(1, 2, 3));  // unchanged if the parent leaves it
  SendMessageW(GetParent(control), message, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(control));
  const COLORREF colour = GetBkColor(dc);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return colour;
}

COLORREF ToColorRef(desktop::Rgb colour) {
  return RGB(colour.red, colour.green, colour.blue);
}

// The thread starts running Watch at once, reading answer_ and threadId_.
MessageBoxWatcher::MessageBoxWatcher(int answer, DWORD threadId)
    : answer_(answer), threadId_(threadId), watcher_([this] { Watch(); }) {}

// Watch checks stop_ once per 20 ms round, so the join waits at most about one round plus any box
// in progress.
MessageBoxWatcher::~MessageBoxWatcher() {
  stop_ = true;
  watcher_.join();
}

// Returns a copy taken under the lock, because the watcher thread appends concurrently.
std::vector<SeenMessageBox> MessageBoxWatcher::Seen() {
  std::lock_guard lock(mutex_);
  return seen_;
}

namespace {

// Names longer than 255 characters are cut off. A failed call leaves the string empty.
std::wstring ClassOf(HWND window) {
  wchar_t name[256] = L"";
  GetClassNameW(window, name, 256);
  return name;
}

// Text through WM_GETTEXT with a time limit: the box's thread is in its modal loop.
std::wstring TextOf(HWND window) {
  // The box's thread is in its modal loop. With SMTO_ABORTIFHUNG and 2000 ms, a box that does not
  // reply leaves the text empty.
  wchar_t text[1024] = L"";
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      2000, &ignored);
  return text;
}

// Stops at the first static control with the SS_ICON style, by returning FALSE. A box without one
// stays None, and an icon that is neither system icon becomes Other.
SeenMessageBox::Icon IconOf(HWND box) {
  SeenMessageBox::Icon icon = SeenMessageBox::Icon::None;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM found) -> BOOL {
        if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return TRUE;
        DWORD_PTR shown = 0;
        SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &shown);
        auto& result = *reinterpret_cast<SeenMessageBox::Icon*>(found);
        const auto handle = reinterpret_cast<HICON>(shown);
        // The system's icons are shared: the box shows the very handle LoadIconW gives.
        if (handle == LoadIconW(nullptr, MAKEINTRESOURCEW(32516) /* IDI_INFORMATION */)) {
          result = SeenMessageBox::Icon::Information;
        } else if (handle == LoadIconW(nullptr, MAKEINTRESOURCEW(32513) /* IDI_ERROR */)) {
          result = SeenMessageBox::Icon::Error;
        } else if (handle != nullptr) {
          result = SeenMessageBox::Icon::Other;
        }
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&icon));
  return icon;
}

}  // namespace

// Polls every 20 ms for the watched thread's visible top-level windows of the dialog class that
// message boxes use. Each new one is recorded under the lock, then closed by a posted click.
void MessageBoxWatcher::Watch() {
  std::vector<HWND> answered;
  while (!stop_) {
    std::vector<HWND> boxes;
    EnumThreadWindows(
        threadId_,
        [](HWND window, LPARAM list) -> BOOL {
          if (IsWindowVisible(window) && ClassOf(window) == L"#32770") {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&boxes));
    for (HWND box : boxes) {
      // A box already clicked but not yet gone is skipped, so each box is recorded exactly once.
      if (std::find(answered.begin(), answered.end(), box) != answered.end()) continue;
      SeenMessageBox seen;
      seen.caption = ToUtf8(TextOf(box));
      seen.text = ToUtf8(TextOf(GetDlgItem(box, 0xFFFF)));
      seen.icon = IconOf(box);
      seen.ownerClass = ClassOf(GetWindow(box, GW_OWNER));
      seen.topmost = (GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
      {
        std::lock_guard lock(mutex_);
        seen_.push_back(seen);
      }
      // Posting, rather than sending, keeps this thread from blocking on the box's modal loop. The
      // click carries answer_ as its button id.
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer_, BN_CLICKED), 0);
      answered.push_back(box);
    }
    // A box that has gone frees its handle for a later one.
    std::erase_if(answered, [](HWND box) { return !IsWindow(box); });
    Sleep(20);
  }
}

// Creates two pipes whose child ends are inheritable. Our ends are made non-inheritable, so the
// child never holds them. Otherwise closing our input end would not end its standard input.
ServeExe::ServeExe(const std::string& sendFolder, const std::string& receiveFolder) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE childInput = nullptr;
  HANDLE ourInput = nullptr;
  HANDLE ourOutput = nullptr;
  HANDLE childOutput = nullptr;
  if (!CreatePipe(&childInput, &ourInput, &inheritable, 0)) throw std::runtime_error("pipe");
  // Owns the child's end, so a throw before the process starts still closes it.
  UniqueHandle childInputOwned(childInput);
  input_.Reset(ourInput);
  if (!CreatePipe(&ourOutput, &childOutput, &inheritable, 0)) throw std::runtime_error("pipe");
  UniqueHandle childOutputOwned(childOutput);
  output_.Reset(ourOutput);
  SetHandleInformation(ourInput, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(ourOutput, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput;
  startup.hStdOutput = childOutput;
  startup.hStdError = childOutput;
  const std::string program = ExecutableDir() + "quillbox-serve.exe";
  std::wstring commandLine =
      Wide(BuildWindowsCommandLine(program, {sendFolder, receiveFolder, "0"}));
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(Wide(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started)) {
    throw std::runtime_error("cannot start quillbox-serve.exe");
  }
  process_.Reset(started.hProcess);
  CloseHandle(started.hThread);
  // Our copies of the child's ends are closed, so the output pipe reports end of file once the
  // child exits. That is what makes the read loop break instead of blocking.
  childInputOwned.Reset();
  childOutputOwned.Reset();

  // "quillbox-serve: listening on port N, ..." (the pipe ends if it exits instead).
  const std::string marker = "listening on port ";
  std::string printed;
  // Requires a newline after the marker, so that every digit of the port has arrived.
  const auto complete = [&] {
    const size_t at = printed.find(marker);
    return at != std::string::npos && printed.find('\n', at) != std::string::npos;
  };
  while (!complete()) {
    char buffer[256];
    DWORD got = 0;
    // Stops when the read fails or returns nothing. That is the case if the child exits without
    // printing the marker.
    if (!ReadFile(output_.Get(), buffer, sizeof buffer, &got, nullptr) || got == 0) break;
    printed.append(buffer, got);
  }
  const size_t at = printed.find(marker);
  if (at == std::string::npos) throw std::runtime_error("quillbox-serve.exe said: " + printed);
  // std::stoi stops at the first non-digit. For example, "listening on port 50123, ..." gives
  // 50123.
  port_ = static_cast<uint16_t>(std::stoi(printed.substr(at + marker.size())));
}

ServeExe::~ServeExe() {
  // Closing our end of its standard input is the stop signal. The process gets 30 seconds before
  // it is terminated.
  input_.Reset();  // the end of its standard input stops it
  if (WaitForSingleObject(process_.Get(), 30000) != WAIT_OBJECT_0) {
    TerminateProcess(process_.Get(), 1);
  }
}

}  // namespace quillbox::test
