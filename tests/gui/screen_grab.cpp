#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

// Saves the whole screen of the X display as a PNG: screen_grab OUT.png
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "uso: screen_grab SAIDA.png\n");
    return 2;
  }
  return app.primaryScreen()->grabWindow(0).save(argv[1]) ? 0 : 1;
}
