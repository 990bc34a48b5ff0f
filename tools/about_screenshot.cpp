// Saves a picture of the About box as the tray shows it:
//   pixolune-about-screenshot FILE.png
// Needs an X server (the make target runs it under its own Xvfb).

#include "ui/about/about_dialog.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pixolune-about-screenshot FILE.png\n");
        return 2;
    }
    AboutDialog dialog(QStringLiteral("sdk"));
    dialog.show();
    QApplication::processEvents();
    const QImage picture = dialog.grab().toImage();
    if (!picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "Cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
