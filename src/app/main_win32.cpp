// quillbox.exe: the start-up sequence on Windows. The main window is created first (its
// creation runs the start-up check, whose message boxes come before the splash exists), then
// the splash, then the event loop; when it ends the windows are destroyed (the main window saves
// config.ini) and the program exits.
#include <windows.h>

#include <exception>

#include "desktop/main_window_logic.h"
#include "host/executable_dir.h"
#include "win32/display_text.h"
#include "win32/event_loop.h"
#include "win32/main_window.h"
#include "win32/splash_window.h"
#include "win32/win32_handles.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace quillbox;
  try {
    win32::ComApartment com;  // the folder chooser and the picture decoder need it
    desktop::MainWindowSetup setup;
    setup.programDir = ExecutableDir();
    std::unique_ptr<win32::TForm1> form1 = win32::TForm1::Create(std::move(setup));
    std::unique_ptr<win32::TForm2> form2 = win32::TForm2::Create(*form1);
    form1->Show();  // the event loop's first act; swallowed, the splash is showing
    const int exitCode = win32::RunMessageLoop(form1->Handle());
    form2.reset();
    form1.reset();  // FormDestroy: saves config.ini, stops the server
    return exitCode;
  } catch (const std::exception& error) {
    MessageBoxW(nullptr, win32::DisplayText(error.what()).c_str(), L"Quillbox",
                MB_OK | MB_ICONERROR | MB_TOPMOST);
    return 1;
  }
}
