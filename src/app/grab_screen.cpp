// Saves what the X screen shows in a rectangle. usage: quillbox-grab-screen OUT.png X Y WIDTH
// HEIGHT For the README's screenshot, taken under Xvfb (see scripts/screenshot.sh).
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s OUT.png X Y WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  const QPixmap shot = screen->grabWindow(0, std::atoi(argv[2]), std::atoi(argv[3]),
                                          std::atoi(argv[4]), std::atoi(argv[5]));
  return shot.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
