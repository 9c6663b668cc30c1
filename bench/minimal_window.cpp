// The yardstick of the start-up figures: a Qt Widgets program that shows one frameless
// window, empty or (with the argument "text") holding one line of text, which sets up the
// fonts as any window with text must. It prints "first idle" on stderr when its event loop
// first runs idle, and then waits until it is ended.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    const bool withText = argc > 1 && std::strcmp(argv[1], "text") == 0;
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::FramelessWindowHint);
    if (withText) {
        auto *label = new QLabel(QStringLiteral("10:42 AM  Sat 14 Mar 2026  1,024 MB free"), &window);
        label->adjustSize(); // measures the line
        window.resize(label->size().expandedTo(QSize(200, 40)));
    } else {
        window.resize(200, 40);
    }
    window.show();
    QTimer::singleShot(0, [] {
        std::fputs("first idle\n", stderr);
        std::fflush(stderr);
    });
    return app.exec();
}
