// grab-screen FILE: saves what the X display shows (every window on it, pop-ups included) as a PNG.
// grab-screen --clipboard: prints the text on the display's clipboard.
// The end-to-end tests and the screenshot script use it; it is no part of the program.
#include <QClipboard>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: grab-screen FILE.png | --clipboard\n");
        return 2;
    }
    if (QByteArray(argv[1]) == "--clipboard") {
        const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return 0;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "grab-screen: could not grab the screen into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
