#pragma once

#include <QMessageBox>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/http_client.h"
#include "support/temp_folder.h"
#include "ui/main_window.h"

namespace quillbox::test {

struct ShownMessage {
  QMessageBox::Icon icon;
  QString text;
};

// A folder standing in for the executable's: config.ini and qrcode.png go here, and a link to
// the real qrencode unless a test wants it missing.
class ProgramFolder {
 public:
  explicit ProgramFolder(bool withQrencode = true);
  std::string Dir() const { return root_.Path().string() + "/"; }
  std::string ConfigPath() const { return Dir() + "config.ini"; }
  void WriteConfig(const std::string& send, const std::string& receive) const;
  // A fresh folder inside this one, e.g. to share.
  std::string MakeFolder(const std::string& name) const;

 private:
  TempFolder root_;
};

// Everything a window test sets up: where the program lives, the port it serves on, the
// address it publishes, and the messages it has shown (recorded instead of blocking).
struct WindowSetup {
  std::string programDir;
  uint16_t port = 0;
  std::string localIP = "127.0.0.1";
  std::vector<QString> chosenFolders;  // answers of the folder chooser, in turn; "" cancels
  bool realFolderChooser = false;      // the toolkit's own chooser instead of those answers
};

class WindowUnderTest {
 public:
  explicit WindowUnderTest(WindowSetup setup);
  ~WindowUnderTest();

  ui::TForm1& operator*() { return *window_; }
  ui::TForm1* operator->() { return window_.get(); }
  // Destroys the window (saving the settings) and keeps what it showed meanwhile.
  void Destroy() { window_.reset(); }

  std::vector<ShownMessage> messages;
  std::vector<QString> chooserTitles;
  std::vector<QWidget*> chooserParents;

 private:
  std::vector<QString> answers_;
  std::unique_ptr<ui::TForm1> window_;
};

// Whether something accepts connections on 127.0.0.1:port.
bool PortAnswers(uint16_t port);
// The body of GET target, or "" when nothing answered.
std::string GetBody(uint16_t port, const std::string& target);

}  // namespace quillbox::test
