// Window places on a desktop of two screens: a window is kept on the screen that holds most
// of it, never pulled back to the first screen.
#include "common/formpos.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The first screen 1024 x 768 at 0,0; the second 1280 x 1024 to its right.
const QRect First(0, 0, 1024, 768);
// It is larger than the first in both directions, so limits taken from the wrong screen give
// different results.
const QRect Second(1024, 0, 1280, 1024);

} // namespace

class TestScreenPlace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoScreens();
    void keepOnTheScreenHoldingMost_data();
    void keepOnTheScreenHoldingMost();
};

void TestScreenPlace::twoScreens()
{
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), First);
}

// Rows work out the limit as the far edge of the chosen screen minus the window's size.
void TestScreenPlace::keepOnTheScreenHoldingMost_data()
{
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("inside the second screen") << QRect(1500, 300, 400, 300) << QPoint(1500, 300);
    // QRect::right() is x + width - 1, hence the + 1: 2303 + 1 - 400 = 1904.
    QTest::newRow("past the second screen's right edge")
        << QRect(2100, 100, 400, 300) << QPoint(Second.right() + 1 - 400, 100);
    QTest::newRow("past the second screen's bottom, below the first's")
        << QRect(1300, 900, 400, 300) << QPoint(1300, 1024 - 300);
    // 124 of its 200 pixels lie on the first screen and 76 on the second, so it is pulled left to
    // 824.
    QTest::newRow("mostly on the first, reaching into the second")
        << QRect(900, 100, 200, 100) << QPoint(1024 - 200, 100);
    QTest::newRow("mostly on the first, past its bottom")
        << QRect(100, 700, 200, 100) << QPoint(100, 768 - 100);
    // 176 of 200 pixels lie on the second screen. The 24 reaching back over its left edge stay
    // there: x is not raised to 1024.
    QTest::newRow("mostly on the second, from the first")
        << QRect(1000, 100, 200, 100) << QPoint(1000, 100);
    QTest::newRow("on no screen: the first's edges") << QRect(3000, 2000, 200, 100)
                                                     << QPoint(1024 - 200, 768 - 100);
}

void TestScreenPlace::keepOnTheScreenHoldingMost()
{
    QFETCH(QRect, place);
    QFETCH(QPoint, expected);
    QWidget form;
    form.setGeometry(place);
    KeepFormOnScreen(&form);
    QCOMPARE(form.pos(), expected);
    // The window may only be moved, never shrunk to fit.
    QCOMPARE(form.size(), place.size());
}

int main(int argc, char *argv[])
{
    // The offscreen platform with two screens, from a configuration file of its own.
    char path[] = "/tmp/skvt-screens-XXXXXX";
    // mkstemp() writes the final name into the array, so it cannot be a constant string.
    const int fd = ::mkstemp(path);
    if (fd < 0)
        return 2;
    const std::string config =
        R"({"screens": [{"name": "first", "x": 0, "y": 0, "width": 1024, "height": 768,)"
        R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},)"
        R"( {"name": "second", "x": 1024, "y": 0, "width": 1280, "height": 1024,)"
        R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    const bool written = ::write(fd, config.data(), config.size()) == ssize_t(config.size());
    ::close(fd);
    if (!written)
        return 2;
    // Must be set before QApplication is constructed, which loads the platform plugin and its
    // screens.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + path);
    int result = 2;
    {
        // The block ends the application before its configuration file is removed.
        QApplication app(argc, argv);
        TestScreenPlace test;
        result = QTest::qExec(&test, argc, argv);
    }
    ::unlink(path);
    // Zero when all tests passed, otherwise the result of qExec(); failures in the setup above
    // return 2.
    return result;
}

#include "tst_screenplace.moc"
