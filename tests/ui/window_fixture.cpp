/*
 * Test helpers around the main window. ProgramFolder builds a throwaway program directory with
 * config.ini and an optional qrencode link. WindowUnderTest builds a TForm1 whose local address,
 * message boxes and folder chooser are lambdas recording into its public vectors. PortAnswers and
 * GetBody probe the server locally.
 */
#include "window_fixture.h"

#include <filesystem>
#include <stdexcept>

#include "support/http_client.h"

namespace quillbox::test {

ProgramFolder::ProgramFolder(bool withQrencode) {
  if (withQrencode) {
    std::filesystem::create_symlink(QUILLBOX_TEST_QRENCODE, root_.Path() / "qrencode");
  }
}

void ProgramFolder::WriteConfig(const std::string& send, const std::string& receive) const {
  // Each line ends in "\r\n", and each path is written as given, so "" leaves the key without a
  // value.
  WriteFile(ConfigPath(), "[FOLDER]\r\nSEND=" + send + "\r\nREC=" + receive + "\r\n");
}

std::string ProgramFolder::MakeFolder(const std::string& name) const {
  const std::filesystem::path folder = root_.Path() / name;
  std::filesystem::create_directories(folder);
  return folder.string();
}

WindowUnderTest::WindowUnderTest(WindowSetup setup) : answers_(std::move(setup.chosenFolders)) {
  ui::TForm1Options options;
  options.programDir = setup.programDir;
  options.port = setup.port;
  options.getLocalIP = [ip = setup.localIP] { return ip; };
  // These lambdas capture this; window_ is declared last, so it is destroyed before the vectors
  // they fill.
  options.showMessage = [this](QMessageBox::Icon icon, const QString& text) {
    messages.push_back(ShownMessage{icon, text});
  };
  if (!setup.realFolderChooser) {
    options.chooseFolder = [this](QWidget* parent, const QString& title) {
      chooserTitles.push_back(title);
      chooserParents.push_back(parent);
      // Answers are used front to back, and once they run out each call returns "" to cancel.
      if (answers_.empty()) return QString();
      QString answer = answers_.front();
      answers_.erase(answers_.begin());
      return answer;
    };
  }
  window_ = std::make_unique<ui::TForm1>(std::move(options));
}

WindowUnderTest::~WindowUnderTest() = default;

bool PortAnswers(uint16_t port) {
  try {
    ClientConnection connection(port);
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

std::string GetBody(uint16_t port, const std::string& target) {
  const HttpReply reply = Request(port, "GET", target);
  return reply.answered ? reply.body : std::string();
}

}  // namespace quillbox::test
