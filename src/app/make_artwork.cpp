// Draws Quillbox's splash picture and window icon. usage: quillbox-make-artwork SPLASH.png ICON.png
// Run once by hand; the results are committed as resources.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

// A box seen slightly from above with a quill standing in it, drawn in a square of side `side`.
void DrawEmblem(QPainter& painter, double side) {
  painter.save();
  // The shapes below are drawn in a 100 by 100 box; for side 600 each unit becomes 6 pixels, and
  // restore at the end hands back the caller's transform.
  painter.scale(side / 100.0, side / 100.0);
  painter.setRenderHint(QPainter::Antialiasing);

  QPainterPath feather;
  feather.moveTo(34, 62);
  feather.cubicTo(40, 36, 60, 14, 84, 6);
  feather.cubicTo(78, 26, 66, 46, 42, 62);
  feather.closeSubpath();
  // The fill runs from the feather's base at (34, 62) to its tip at (84, 6), white to sky blue.
  QLinearGradient featherFill(34, 62, 84, 6);
  featherFill.setColorAt(0, QColor(255, 255, 255));
  featherFill.setColorAt(1, QColor(166, 202, 240));
  painter.setPen(QPen(QColor(40, 60, 110), 1.5));
  painter.setBrush(featherFill);
  painter.drawPath(feather);
  painter.drawLine(QPointF(38, 62), QPointF(76, 16));

  // Drawn after the feather so the box covers its lower end, whose base at y 62 lies below the box
  // top at 56.
  QPainterPath box;
  box.addRoundedRect(QRectF(16, 56, 68, 32), 4, 4);
  QLinearGradient boxFill(0, 56, 0, 88);
  boxFill.setColorAt(0, QColor(255, 196, 64));
  boxFill.setColorAt(1, QColor(214, 120, 24));
  painter.setPen(QPen(QColor(110, 60, 10), 2));
  painter.setBrush(boxFill);
  painter.drawPath(box);
  painter.drawLine(QPointF(16, 64), QPointF(84, 64));
  painter.restore();
}

bool DrawSplash(const char* path) {
  QImage image(1024, 1024, QImage::Format_RGB888);  // no alpha channel
  QPainter painter(&image);
  QRadialGradient sky(512, 380, 760);
  sky.setColorAt(0, QColor(70, 120, 200));
  sky.setColorAt(1, QColor(12, 28, 70));
  painter.fillRect(image.rect(), sky);
  // The 600-wide emblem then spans x 212 to 812, centred in the 1024-wide image, and y 120 to 720,
  // above the title band that starts at 760.
  painter.translate(212, 120);
  DrawEmblem(painter, 600);
  painter.resetTransform();
  QFont title(QStringLiteral("DejaVu Sans"));
  title.setPixelSize(150);
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(QColor(255, 255, 255));
  painter.drawText(QRect(0, 760, 1024, 180), Qt::AlignCenter, QStringLiteral("Quillbox"));
  painter.end();
  return image.save(QString::fromLocal8Bit(path), "PNG");
}

bool DrawIcon(const char* path) {
  QImage image(256, 256, QImage::Format_ARGB32);
  // Transparent first, so the icon is see-through around the emblem.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  DrawEmblem(painter, 256);
  painter.end();
  return image.save(QString::fromLocal8Bit(path), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SPLASH.png ICON.png\n", argv[0]);
    return 2;
  }
  // If the splash cannot be saved, the icon is not drawn and the exit code is 1.
  return DrawSplash(argv[1]) && DrawIcon(argv[2]) ? 0 : 1;
}
