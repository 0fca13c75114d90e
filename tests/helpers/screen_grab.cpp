// Prints what the screen shows in a rectangle as a binary PPM image on standard output:
//   screen-grab X Y WIDTH HEIGHT
// The root window is read, so under a compositing manager this is the composited picture,
// translucent windows blended over whatever lies behind them.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() != 5) {
    std::fprintf(stderr, "usage: screen-grab X Y WIDTH HEIGHT\n");
    return 2;
  }
  const int x = args[1].toInt(), y = args[2].toInt(), width = args[3].toInt(), height = args[4].toInt();
  const QImage image =
      QGuiApplication::primaryScreen()->grabWindow(0, x, y, width, height).toImage().convertToFormat(QImage::Format_RGB888);
  if (image.isNull()) return 1;
  std::printf("P6\n%d %d\n255\n", image.width(), image.height());
  for (int row = 0; row < image.height(); ++row) {
    std::fwrite(image.constScanLine(row), 1, static_cast<std::size_t>(image.width()) * 3, stdout);
  }
  return 0;
}
