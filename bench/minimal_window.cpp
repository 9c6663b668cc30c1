// The yardstick of the start-up figures: a Qt Widgets program that shows one frameless
// window. It prints "first idle" on stderr when its event loop first runs idle, and then
// waits until it is ended.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(200, 40);
    window.show();
    QTimer::singleShot(0, [] {
        std::fputs("first idle\n", stderr);
        std::fflush(stderr);
    });
    return app.exec();
}
