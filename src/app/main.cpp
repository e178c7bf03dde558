// Quillbox: the main window is created first (start-up check, server), then the splash; the
// event loop's first act shows the main window, which stays hidden until the splash is over.
#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <utility>

#include "app/qt_translations.h"
#include "app/splash_window.h"
#include "host/executable_dir.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Only the main window's close box and its exit button end the program, not the splash
  // closing while the main window is still hidden.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillbox/icon.png")));
  // The folder chooser's buttons in Japanese like everything else; English if not installed.
  quillbox::ui::InstallQtJapanese(application);

  quillbox::ui::TForm1Options options;
  options.programDir = quillbox::ExecutableDir();
  quillbox::ui::TForm1 Form1(std::move(options));
  quillbox::ui::TForm2 Form2(Form1);
  QTimer::singleShot(0, &Form1, [&Form1] { Form1.show(); });
  return QApplication::exec();
}
