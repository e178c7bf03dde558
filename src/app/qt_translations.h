#pragma once

class QCoreApplication;

namespace quillbox::ui {

// Loads Qt's own Japanese texts (qtbase_ja, Debian's qt6-translations-l10n) into application, so
// that the toolkit's dialogs, such as the folder chooser, read as the rest of the program. Returns
// false when they are not installed: those dialogs then stay English.
bool InstallQtJapanese(QCoreApplication& application);

}  // namespace quillbox::ui
