#pragma once

#include <string>

#include "desktop/look.h"

namespace quillbox::desktop {

enum class FolderField { Send /* Edit1 */, Receive /* Edit3 */ };
enum class MessageIcon { Information, Error };

// What the main window's logic asks of a window toolkit. Every call but PostActivityLogDrain
// comes on the user-interface thread. Texts are UTF-8.
class MainWindowView {
 public:
  virtual ~MainWindowView() = default;

  virtual void RemoveMaximiseBox() = 0;
  virtual void ShowIndicator(const Indicator& indicator) = 0;  // Panel3

  // Edit1 or Edit3. Setting the text must end in the logic's FoldersEdited, as typing does.
  virtual std::string FolderText(FolderField field) const = 0;
  virtual void SetFolderText(FolderField field, const std::string& text) = 0;
  virtual void SetFolderColour(FolderField field, Rgb colour) = 0;

  // Edit2.
  virtual std::string ShareAddress() const = 0;
  virtual void SetShareAddress(const std::string& text) = 0;

  // Loads the PNG file into Image1; throws when it cannot be read as a picture.
  virtual void ShowQRImage(const std::string& pngPath) = 0;

  // Modal, titled "Quillbox", one OK button; returns when it has been dismissed.
  virtual void ShowMessage(MessageIcon icon, const std::string& text) = 0;

  // The toolkit's folder chooser over the window, with no initial folder; empty when cancelled.
  virtual std::string ChooseFolder(const std::string& title) = 0;

  // ListBox1.
  virtual void AppendLogLine(const std::string& line) = 0;
  virtual int LogLineWidth(const std::string& line) = 0;  // in the list's font, in pixels
  virtual void SetLogExtent(int width) = 0;               // the horizontal scroll extent
  virtual void ShowLastLogLineAtTop() = 0;  // scrolled as far as it goes, nothing selected
  virtual void ClearLog() = 0;

  // Any thread: have the logic's DrainActivityLog run soon on the user-interface thread.
  virtual void PostActivityLogDrain() = 0;

  // Ends the event loop; the window is destroyed after it (which runs FormDestroy).
  virtual void QuitEventLoop() = 0;
};

}  // namespace quillbox::desktop
