/*
 * Builds real TMainfrm bars and checks their packing, caption text, dragging, placing, idle work,
 * ticks, clicks and drops. A test first puts its input into the module globals, the settings, the
 * fake clock or the hooks, and then constructs the bar, because construction already reads
 * InfoType and the stored position and packs the buttons. Results come from the bar's child
 * widgets, the globals and whatever the service doubles and hook lambdas recorded. The globals
 * outlive a test, so init() and cleanup() reset them around every run.
 */
#include "shell/exit.h"
#include "shell/fakefrm.h"
#include "common/globals.h"
#include "shell/mainfrm.h"
#include "shell/startup.h"
#include "common/utils.h"
#include "platform/dateformat.h"
#include "platform/fontmap.h"
#include "platform/testing/testservices.h"
#include "starterfixture.h"
#include "testsettings.h"

#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// Sets flags, pending flags and count together so that they agree: "1100" gives the menu and
// editor flags and a count of 2. Call it before constructing the bar, which packs its buttons at
// that moment.
void setModules(const QString &mods)
{
    ModuleFlags = DecodeModuleFlags(mods);
    PendingModuleFlags = ModuleFlags;
    ModuleCount = CountModules(ModuleFlags);
}

// Takes the full geometry of the primary screen, not the part left free by a taskbar; the expected
// bar places are worked out from this same rectangle.
QSize screenSize()
{
    return QGuiApplication::primaryScreen()->geometry().size();
}

// Stands in for a module window: records that it was shown.
class ModuleStub : public QWidget {
public:
    // The stub needs no code of its own to tell whether it was opened: tests ask
    // QWidget::isVisible().
    ModuleStub() { resize(100, 80); }
};

} // namespace

// Qt Test pairs X_data() with X() by name: the first fills a table, the second runs once per row.
// init() and cleanup() surround each row, not just each function, so one row does not inherit the
// globals another one changed.
class TestMainfrm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void packing_data();
    void packing();
    void infoText_data();
    void infoText();
    void floatingClock_data();
    void floatingClock();
    void floatingIconMode();
    void captionLineFont_data();
    void captionLineFont();
    void sizeGuard_data();
    void sizeGuard();
    void sizeGuardWithoutFileShowsNothing();
    void dragHandle_data();
    void dragHandle();
    void draggingTheCaptionLineMovesTheBar();
    void defaultPlace();
    void storedPlace();
    void firstIdlePutsTheBarBack();
    void commandLineStep_data();
    void commandLineStep();
    void captionColoursFollowTheActiveState();
    void tick();
    void showingStartsTheTickAndAcceptsDrops();
    void f1OpensHelpContents();
    void buttonsShowTheirModules();
    void pictureClickShowsTheMenu();
    void dropsGoToTheEditor_data();
    void dropsGoToTheEditor();

private:
    // Holds the doubles: tests set clock.current and systemInfo as input, and read dialogs.asked
    // and help.topics as output.
    std::unique_ptr<TestServices> m_services;
    // Settings a test writes through ini() must be there before the bar, or the starter window, is
    // constructed, as both read them while starting.
    std::unique_ptr<TestSettings> m_settings;
    int m_terminations = 0;
};

// Leaves all four modules on, the title as caption text, buttons instead of the picture, and the
// first idle step marked as done. Hooks and module windows start empty, so a test that needs one
// sets it itself.
void TestMainfrm::init()
{
    m_services = std::make_unique<TestServices>();
    m_settings = std::make_unique<TestSettings>();
    // A default DateTimeLocale pins texts such as 12/21 and 1:05p, whatever the regional settings
    // of the machine are.
    setDateTimeLocale(DateTimeLocale{});
    setModules(QStringLiteral("1111"));
    TrayTool = false;
    InfoType = 1;
    FirstIdleDone = true; // tests of the first idle moment reset it
    CommandLineDone = false;
    EditorReady = false;
    BarClosing = false;
    ExitMode = 1;
    Hooks = ShellHooks{};
    ModuleWindows = {};
    m_terminations = 0;
    TerminateApplication = [this] { ++m_terminations; };
}

// Runs when the locals of the test are already gone, also after a failed check. ModuleWindows may
// still hold addresses of stubs from the test's stack, and Hooks lambdas that captured its locals
// by reference, so both are emptied first.
void TestMainfrm::cleanup()
{
    ModuleWindows = {};
    Hooks = ShellHooks{};
    m_settings.reset();
    m_services.reset();
    resetDateTimeLocale();
}

// Each visible button takes 24 pixels, the first starting at -1. A hidden one gets the place of
// the next visible one and adds no width. With n modules on, Exit stands at 24n - 1 and the client
// area is 24n + 23 wide: "1010" has n = 2, which gives 47 and 71.
void TestMainfrm::packing_data()
{
    QTest::addColumn<QString>("mods");
    QTest::addColumn<QList<int>>("lefts");    // menu, edit, run, alarm, exit
    QTest::addColumn<QString>("visible");      // the four module buttons
    QTest::addColumn<int>("clientWidth");

    QTest::newRow("all off: only Exit") << "0000" << QList<int>{-1, -1, -1, -1, -1} << "0000" << 23;
    QTest::newRow("menu only") << "1000" << QList<int>{-1, 23, 23, 23, 23} << "1000" << 47;
    QTest::newRow("editor only") << "0100" << QList<int>{-1, -1, 23, 23, 23} << "0100" << 47;
    QTest::newRow("alarm only") << "0001" << QList<int>{-1, -1, -1, -1, 23} << "0001" << 47;
    QTest::newRow("menu and Run") << "1010" << QList<int>{-1, 23, 23, 47, 47} << "1010" << 71;
    QTest::newRow("editor and Run") << "0110" << QList<int>{-1, -1, 23, 47, 47} << "0110" << 71;
    QTest::newRow("all but Run") << "1101" << QList<int>{-1, 23, 47, 47, 71} << "1101" << 95;
    QTest::newRow("all but the menu") << "0111" << QList<int>{-1, -1, 23, 47, 71} << "0111" << 95;
    QTest::newRow("all on") << "1111" << QList<int>{-1, 23, 47, 71, 95} << "1111" << 119;
    // Missing digits do not switch modules off: "1" has to give the same bar as "1111".
    QTest::newRow("short Mods value") << "1" << QList<int>{-1, 23, 47, 71, 95} << "1111" << 119;
}

void TestMainfrm::packing()
{
    QFETCH(QString, mods);
    QFETCH(QList<int>, lefts);
    QFETCH(QString, visible);
    QFETCH(int, clientWidth);
    setModules(mods);

    TMainfrm bar;
    QList<int> actual;
    // The order matches the "lefts" column, with tag 6 for Exit. Hidden buttons are read too,
    // because their places are part of the expected packing.
    for (int tag : {1, 2, 3, 4, 6})
        actual.append(bar.button(tag)->x());
    QCOMPARE(actual, lefts);
    QString shown;
    // The bar is not shown here, so isVisible() would be false for every button. isVisibleTo()
    // tells whether the button would appear together with the bar.
    for (int tag : {1, 2, 3, 4})
        shown += bar.button(tag)->isVisibleTo(&bar) ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(shown, visible);
    QVERIFY(bar.button(6)->isVisibleTo(&bar));

    // QFontInfo reports the font actually found, which may differ from the one asked for, so the
    // expected height also holds on a machine with other fonts.
    const int h = QFontInfo(bar.captionLine()->font()).pixelSize() + 2;
    QCOMPARE(bar.captionLine()->height(), h);
    QCOMPARE(bar.captionLine()->width(), clientWidth);
    QCOMPARE(bar.button(6)->y(), h);
    QCOMPARE(bar.clientSize(), QSize(clientWidth, h + 24));
    // A thin border around the client area; the bar cannot be sized.
    QCOMPARE(bar.size(), QSize(clientWidth + 2, h + 26));
    QCOMPARE(bar.minimumSize(), bar.maximumSize());
    QVERIFY(!bar.picture()->isVisibleTo(&bar));
    QCOMPARE(bar.popupMenu(), bar.popupAbout());
    QCOMPARE(bar.windowTitle(), QStringLiteral("Vantoro"));
    QVERIFY(bar.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(bar.windowFlags() & Qt::WindowStaysOnTopHint);
}

// The text grows with the number of modules, as each one widens the caption line. The title is
// short for up to one module, longer for two or three, and full for four. The clock gains the date
// at three modules and the weekday at four; the memory text gains the kilobytes at three. With no
// module on, InfoType makes no difference and "VT" is shown.
void TestMainfrm::infoText_data()
{
    QTest::addColumn<int>("infoType");
    QTest::addColumn<QString>("mods");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<int>("resources");
    QTest::addColumn<QString>("expected");

    const QDateTime monday(QDate(2026, 12, 21), QTime(13, 5, 30));
    const QDateTime saturday(QDate(2026, 3, 14), QTime(9, 26, 53));
    // The extra 1023 bytes are one short of another kilobyte, so rounding to the nearest would
    // wrongly give 12,346K.
    const qint64 kb12345 = qint64(12345) * 1024 + 1023; // the KB figure rounds down

    QTest::newRow("title, all off") << 1 << "0000" << monday << kb12345 << 67 << "VT";
    QTest::newRow("title, one module") << 1 << "0010" << monday << kb12345 << 67 << "VT";
    QTest::newRow("title, two modules") << 1 << "1100" << monday << kb12345 << 67 << "Vantoro";
    QTest::newRow("title, three modules") << 1 << "1011" << monday << kb12345 << 67 << "Vantoro";
    QTest::newRow("title, four modules")
        << 1 << "1111" << monday << kb12345 << 67 << "Skyvane Vantoro";
    QTest::newRow("clock, all off") << 2 << "0000" << monday << kb12345 << 67 << "VT";
    QTest::newRow("clock, one module") << 2 << "0001" << monday << kb12345 << 67 << "1:05p";
    QTest::newRow("clock, two modules") << 2 << "1001" << monday << kb12345 << 67 << "1:05p";
    QTest::newRow("clock, three modules")
        << 2 << "1110" << monday << kb12345 << 67 << "12/21 1:05p";
    QTest::newRow("clock, four modules")
        << 2 << "1111" << monday << kb12345 << 67 << "12/21 Mon 1:05p";
    QTest::newRow("clock, morning") << 2 << "1111" << saturday << kb12345 << 67 << "3/14 Sat 9:26a";
    QTest::newRow("memory, all off") << 3 << "0000" << monday << kb12345 << 67 << "VT";
    QTest::newRow("memory, one module") << 3 << "0100" << monday << kb12345 << 67 << "67%";
    QTest::newRow("memory, two modules") << 3 << "0110" << monday << kb12345 << 67 << "67%";
    QTest::newRow("memory, three modules")
        << 3 << "0111" << monday << kb12345 << 67 << "12,345K 67%";
    QTest::newRow("memory, four modules")
        << 3 << "1111" << monday << kb12345 << 67 << "12,345K 67%";
    // These 3,221,225,472 bytes are above the signed 32-bit limit of 2,147,483,647; divided by
    // 1024 they give 3,145,728.
    QTest::newRow("memory beyond 2 GB")
        << 3 << "1111" << monday << qint64(3) * 1024 * 1024 * 1024 << 42 << "3,145,728K 42%";
    // This byte count does not fit in 32 bits at all; 6,000,000,000 / 1024 is exactly 5,859,375.
    QTest::newRow("memory beyond 4 GB")
        << 3 << "1111" << monday << qint64(6000000000) << 5 << "5,859,375K 5%";
    // Here even the kilobyte figure, 3,221,225,472, is above the signed 32-bit limit, so it has to
    // stay 64 bits wide after the division as well.
    QTest::newRow("memory beyond 2 TB")
        << 3 << "1111" << monday << qint64(3) * 1024 * 1024 * 1024 * 1024 << 99
        << "3,221,225,472K 99%";
    QTest::newRow("no memory") << 3 << "1111" << monday << qint64(0) << 0 << "0K 0%";
    QTest::newRow("unknown InfoType shows the title")
        << 7 << "1111" << monday << kb12345 << 67 << "Skyvane Vantoro";
}

void TestMainfrm::infoText()
{
    QFETCH(int, infoType);
    QFETCH(QString, mods);
    QFETCH(QDateTime, now);
    QFETCH(qint64, freeBytes);
    QFETCH(int, resources);
    QFETCH(QString, expected);
    setModules(mods);
    // Written to the settings and not to the global: init() left InfoType at 1, so the comparison
    // after construction proves that the bar read this value.
    m_settings->ini()->writeInteger(QStringLiteral("Settings"), QStringLiteral("InfoType"),
                                    infoType);
    m_services->clock.current = now;
    m_services->systemInfo.freeBytes = freeBytes;
    m_services->systemInfo.resourcesPercent = resources;

    TMainfrm bar;
    QCOMPARE(InfoType, infoType);
    // The bar is not shown and its timer does not run, so the caption line has to be refreshed by
    // hand.
    bar.UpdateInfoLine();
    QCOMPARE(bar.infoText(), expected);
    QCOMPARE(bar.captionText(), expected);
}

// This clock uses twelve hours without the "a" or "p": 0:07 becomes 12:07 and 23:59 becomes 11:59.
// Minutes keep two digits, hours get no leading zero.
void TestMainfrm::floatingClock_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("afternoon") << QTime(13, 5) << QChar(':') << "1:05";
    QTest::newRow("just after midnight") << QTime(0, 7) << QChar(':') << "12:07";
    QTest::newRow("morning") << QTime(9, 30) << QChar(':') << "9:30";
    QTest::newRow("noon") << QTime(12, 0) << QChar(':') << "12:00";
    QTest::newRow("ten") << QTime(10, 0) << QChar(':') << "10:00";
    QTest::newRow("last minute") << QTime(23, 59, 59) << QChar(':') << "11:59";
    QTest::newRow("locale separator") << QTime(13, 5) << QChar('.') << "1.05";
}

void TestMainfrm::floatingClock()
{
    QFETCH(QTime, time);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    DateTimeLocale l;
    l.timeSeparator = separator;
    setDateTimeLocale(l);
    // With the picture on, the caption shows the clock although InfoType 1 asks for the title; the
    // title goes to the picture's hint instead.
    TrayTool = true;
    InfoType = 1;
    m_services->clock.current = QDateTime(QDate(2026, 12, 21), time);

    TMainfrm bar;
    bar.UpdateInfoLine();
    QCOMPARE(FloatingClockText(m_services->clock.current), expected);
    QCOMPARE(bar.captionText(), expected);
    // The picture's hint carries the caption text of the chosen InfoType.
    QCOMPARE(bar.picture()->toolTip(), QStringLiteral("Skyvane Vantoro"));
}

void TestMainfrm::floatingIconMode()
{
    // init() left TrayTool false, so finding it true after the fixture is built shows that the
    // starter window read it from here.
    m_settings->ini()->writeBool(QStringLiteral("Settings"), QStringLiteral("TrayTool"), true);
    m_settings->ini()->writeInteger(QStringLiteral("Settings"), QStringLiteral("InfoType"), 2);
    // The starter window reads the mode and carries the popup the bar takes over.
    StarterFixture starter;
    QVERIFY(TrayTool);
    TMainfrm bar;
    const int h = bar.captionLine()->height();
    QVERIFY(bar.picture()->isVisibleTo(&bar));
    // The hint is the only way to the date and memory here: shown on an inactive bar too.
    QVERIFY(bar.testAttribute(Qt::WA_AlwaysShowToolTips));
    QCOMPARE(bar.picture()->pos(), QPoint(0, h));
    QCOMPARE(bar.picture()->size(), QSize(32, 32));
    // The client area ends 31 pixels below the caption line while the picture is 32 high, so the
    // picture's last row falls outside it.
    QCOMPARE(bar.clientSize(), QSize(32, h + 31));
    QCOMPARE(bar.popupMenu(), starter.window->PopupMenu1);

    m_services->clock.current = QDateTime(QDate(2026, 12, 21), QTime(0, 7));
    bar.TickNow();
    QCOMPARE(bar.captionText(), QStringLiteral("12:07"));
    QCOMPARE(bar.picture()->toolTip(), QStringLiteral("12/21 Mon 12:07a"));

    // Back to buttons, as the Setup dialog does it.
    TrayTool = false;
    // Brings picture, size and popup of the existing bar in line with the new TrayTool; the
    // caption text is then refreshed by the tick below.
    ArrangeBar(&bar);
    QVERIFY(!bar.picture()->isVisibleTo(&bar));
    QCOMPARE(bar.clientSize(), QSize(119, h + 24));
    QCOMPARE(bar.popupMenu(), bar.popupAbout());
    bar.TickNow();
    QCOMPARE(bar.captionText(), QStringLiteral("12/21 Mon 12:07a"));
}

// 120 dpi is the first value that gets the larger face; 119 still gets the small one.
void TestMainfrm::captionLineFont_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("size");
    QTest::newRow("96 dpi") << 96 << "Small Fonts" << 6;
    QTest::newRow("just below 120") << 119 << "Small Fonts" << 6;
    QTest::newRow("120 dpi") << 120 << "MS Sans Serif" << 8;
    QTest::newRow("192 dpi") << 192 << "MS Sans Serif" << 8;
}

void TestMainfrm::captionLineFont()
{
    QFETCH(int, dpi);
    QFETCH(QString, face);
    QFETCH(int, size);
    const QFont f = CaptionLineFont(dpi);
    // The expected face goes through the same mapping as the bar's font, because the platform may
    // have to put another family in place of the named one.
    QCOMPARE(f.family(), mapFaceName(face));
    QCOMPARE(f.pointSize(), size);
}

// The limit is 60 * 1024 = 61440 bytes, which is still allowed; one byte more brings the warning.
// The reported size is rounded down: 61441 / 1024 gives 60, and 70000 / 1024 gives 68.
void TestMainfrm::sizeGuard_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("kilobytes"); // empty: no warning
    QTest::newRow("exactly 60K") << 61440 << "";
    QTest::newRow("one byte more") << 61441 << "60";
    QTest::newRow("68K") << 70000 << "68";
    QTest::newRow("small") << 100 << "";
}

void TestMainfrm::sizeGuard()
{
    QFETCH(int, size);
    QFETCH(QString, kilobytes);
    // The settings folder has lower-case letters: the guard must look at the file in use,
    // not at an upper-cased name of it.
    QByteArray content("[Settings]\n;");
    // The filler continues the line begun with ";", so the file grows without gaining keys. One
    // byte is kept back for the final newline: a size of 100 is made of 12 + 87 + 1.
    content += QByteArray(size - content.size() - 1, 'x');
    content += '\n';
    QCOMPARE(content.size(), size);
    m_settings = std::make_unique<TestSettings>(content);
    QVERIFY(m_settings->path() != m_settings->path().toUpper());
    setModules(QStringLiteral("1011")); // editor off: the same file

    TMainfrm bar;
    bar.CheckSettingsSize();
    if (kilobytes.isEmpty()) {
        QVERIFY(m_services->dialogs.asked.isEmpty());
        return;
    }
    QCOMPARE(m_services->dialogs.asked.size(), 1);
    const AskedDialog &a = m_services->dialogs.asked.first();
    QCOMPARE(a.type, MsgType::Warning);
    QCOMPARE(a.buttons, unsigned(mbOK));
    // The file is named as it is on disk, so that the user can find it.
    QCOMPARE(a.text, m_settings->path() + " now has a file size of " + kilobytes
                         + "K.  Please reduce your VT Menu structure as Vantoro will not operate "
                           "correctly (as a 16-bit program) when this file reaches 65K.  "
                           "Thank you.");
}

// A fresh TestSettings has no file on disk yet, as on a first start, and the size check has to
// stay quiet then.
void TestMainfrm::sizeGuardWithoutFileShowsNothing()
{
    QVERIFY(!QFile::exists(m_settings->path()));
    TMainfrm bar;
    bar.CheckSettingsSize();
    QVERIFY(m_services->dialogs.asked.isEmpty());
}

// Only the caption line is a grip, with buttons and with the picture alike; the other parts must
// keep their clicks.
void TestMainfrm::dragHandle_data()
{
    QTest::addColumn<bool>("tray");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("handle");
    QTest::newRow("caption line") << false << "caption" << true;
    QTest::newRow("caption line, left end") << false << "caption-left" << true;
    QTest::newRow("menu button") << false << "button1" << false;
    QTest::newRow("exit button") << false << "button6" << false;
    QTest::newRow("outside the bar") << false << "outside" << false;
    QTest::newRow("clock over the picture") << true << "caption" << true;
    QTest::newRow("picture") << true << "picture" << false;
}

void TestMainfrm::dragHandle()
{
    QFETCH(bool, tray);
    QFETCH(QString, where);
    QFETCH(bool, handle);
    TrayTool = tray;
    TMainfrm bar;
    // Moved away from the origin, so that confusing screen coordinates with the bar's own would
    // change the outcome.
    bar.move(200, 150);
    QPoint global;
    if (where == QLatin1String("caption"))
        global = bar.captionLine()->mapToGlobal(bar.captionLine()->rect().center());
    else if (where == QLatin1String("caption-left"))
        global = bar.captionLine()->mapToGlobal(QPoint(0, 0));
    else if (where == QLatin1String("picture"))
        global = bar.picture()->mapToGlobal(bar.picture()->rect().center());
    else if (where.startsWith(QLatin1String("button"))) {
        // The digits after "button" are the tag: "button6" gives 6, the Exit button.
        QWidget *b = bar.button(where.mid(6).toInt());
        global = b->mapToGlobal(b->rect().center());
    } else
        global = bar.mapToGlobal(QPoint(-10, -10));
    QCOMPARE(bar.IsDragHandle(global), handle);
}

void TestMainfrm::draggingTheCaptionLineMovesTheBar()
{
    TMainfrm bar;
    bar.move(200, 150);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // Read only after the window is exposed, so that a shift made while showing it does not count
    // as part of the drag.
    const QPoint start = bar.pos();
    QLabel *caption = bar.captionLine();
    const QPoint grip = caption->rect().center();
    QTest::mousePress(caption, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(caption, grip + QPoint(30, 20));
    QTest::mouseRelease(caption, Qt::LeftButton, Qt::NoModifier, grip + QPoint(30, 20));
    // Polls for a while instead of comparing once, because the new position may arrive only after
    // further events are handled.
    QTRY_COMPARE(bar.pos(), start + QPoint(30, 20));

    // A press on a button does not move the bar.
    QWidget *exitButton = bar.button(6);
    const QPoint before = bar.pos();
    QTest::mousePress(exitButton, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseMove(exitButton, QPoint(20, 20));
    QTest::mouseRelease(exitButton, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // The exit menu opened by the click is closed again.
    bar.popupExit()->close();
    QCOMPARE(bar.pos(), before);
}

// With no stored position, the bar keeps one title bar height away from the right and bottom
// screen edges. On a screen 1000 wide, a bar of 121 and a title bar height of 20 give x = 1000 -
// 121 - 20 = 859.
void TestMainfrm::defaultPlace()
{
    TMainfrm bar;
    const int c = bar.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &bar);
    const QSize screen = screenSize();
    QCOMPARE(bar.pos(), QPoint(screen.width() - bar.width() - c, screen.height() - bar.height() - c));
    QCOMPARE(bar.rememberedPlace(), bar.pos());
}

void TestMainfrm::storedPlace()
{
    // The value holds x and y, in this order, separated by a space.
    m_settings->ini()->writeString(QStringLiteral("Main"), QStringLiteral("Position"),
                                   QStringLiteral("100 200"));
    TMainfrm bar;
    QCOMPARE(bar.pos(), QPoint(100, 200));
    QCOMPARE(bar.rememberedPlace(), QPoint(100, 200));
}

// The stored place lies 50 pixels past the screen's far corner, and the bar is then moved to
// 10,10. The final position can therefore come only from the idle call, which restores the
// remembered place and pulls it inside.
void TestMainfrm::firstIdlePutsTheBarBack()
{
    const QSize screen = screenSize();
    m_settings->ini()->writeString(QStringLiteral("Main"), QStringLiteral("Position"),
                                   QString::number(screen.width() + 50) + QLatin1Char(' ')
                                       + QString::number(screen.height() + 50));
    StarterFixture starter;
    starter.window->show();
    TMainfrm bar;
    // init() set this to true, which would make AppIdle() skip the step under test.
    FirstIdleDone = false;
    bar.move(10, 10);

    bool done = false;
    bar.AppIdle(done);
    QVERIFY(done);
    QVERIFY(FirstIdleDone);
    QVERIFY(!starter.window->isVisible());
    // Back at its remembered place, pulled inside the screen.
    QCOMPARE(bar.pos(), QPoint(screen.width() - bar.width(), screen.height() - bar.height()));

    // Later idle calls leave the bar where the user put it.
    bar.move(40, 40);
    done = false;
    bar.AppIdle(done);
    QVERIFY(done);
    QCOMPARE(bar.pos(), QPoint(40, 40));
}

// The hook is called only when the editor module is on and ready. If it returns false, for want of
// a free tab, that idle call stops with "done" still false. The step counts as used even so, and
// the next call does not repeat it.
void TestMainfrm::commandLineStep_data()
{
    QTest::addColumn<QString>("mods");
    QTest::addColumn<bool>("editorReady");
    QTest::addColumn<bool>("freeTab");
    QTest::addColumn<int>("calls");
    QTest::addColumn<bool>("arranged"); // the idle call went on to its last step
    QTest::newRow("editor ready") << "1111" << true << true << 1 << true;
    QTest::newRow("no free tab ends the idle call") << "1111" << true << false << 1 << false;
    QTest::newRow("editor not ready yet") << "1111" << false << true << 0 << true;
    QTest::newRow("editor off") << "1011" << true << true << 0 << true;
}

void TestMainfrm::commandLineStep()
{
    QFETCH(QString, mods);
    QFETCH(bool, editorReady);
    QFETCH(bool, freeTab);
    QFETCH(int, calls);
    QFETCH(bool, arranged);
    setModules(mods);
    TMainfrm bar;
    EditorReady = editorReady;
    int called = 0;
    QStringList received;
    Hooks.openCommandLine = [&](const QStringList &parameters) {
        ++called;
        received = parameters;
        return freeTab;
    };
    bool done = false;
    bar.AppIdle(done);
    QCOMPARE(called, calls);
    QCOMPARE(done, arranged);
    if (calls)
        QCOMPARE(received, QCoreApplication::arguments().mid(1));
    // Once only.
    done = false;
    // This call reaches its end in every row, including the one where the first call was cut
    // short.
    bar.AppIdle(done);
    QCOMPARE(called, calls);
    QVERIFY(done);
}

// The colours are applied by AppIdle() from the state at that moment, so each change of state
// needs an idle call before the check: Base and Text while inactive, Highlight and HighlightedText
// while active.
void TestMainfrm::captionColoursFollowTheActiveState()
{
    TMainfrm bar;
    bool done = false;
    bar.AppIdle(done);
    const QPalette app = QGuiApplication::palette();
    QCOMPARE(bar.captionLine()->palette().color(QPalette::Window),
             app.color(QPalette::Inactive, QPalette::Base));
    QCOMPARE(bar.captionLine()->palette().color(QPalette::WindowText),
             app.color(QPalette::Inactive, QPalette::Text));

    bar.show();
    bar.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&bar));
    bar.AppIdle(done);
    QCOMPARE(bar.captionLine()->palette().color(QPalette::Window),
             app.color(QPalette::Active, QPalette::Highlight));
    QCOMPARE(bar.captionLine()->palette().color(QPalette::WindowText),
             app.color(QPalette::Active, QPalette::HighlightedText));
}

void TestMainfrm::tick()
{
    m_settings->ini()->writeInteger(QStringLiteral("Settings"), QStringLiteral("InfoType"), 2);
    TMainfrm bar;
    QCOMPARE(bar.Timer1->interval(), 1000);
    QVERIFY(!bar.Timer1->isActive());
    QStringList seen;
    // Records the caption as it stands when the check runs, which makes the order of steps inside
    // one tick visible.
    Hooks.checkAlarms = [&] { seen.append(bar.captionText()); };

    m_services->clock.current = QDateTime(QDate(2026, 12, 21), QTime(13, 5));
    bar.Timer1Timer();
    // The caption line is refreshed before the alarm check runs.
    QCOMPARE(seen, QStringList{QStringLiteral("12/21 Mon 1:05p")});

    // Alarm module off: no check.
    ModuleFlags[modAlarm] = false;
    bar.Timer1Timer();
    QCOMPARE(seen.size(), 1);

    // The alarm window switches the tick on through its hook.
    QVERIFY(Hooks.startTick);
    Hooks.startTick();
    QVERIFY(bar.Timer1->isActive());
}

void TestMainfrm::showingStartsTheTickAndAcceptsDrops()
{
    int checks = 0;
    Hooks.checkAlarms = [&] { ++checks; };
    TMainfrm bar;
    QVERIFY(!bar.acceptDrops());
    bar.show();
    // This check ran inside show(), before any event loop. The second one awaited below has to
    // come from the one-second timer; three seconds leave room for a slow machine.
    QCOMPARE(checks, 1); // one tick at once
    QVERIFY(bar.Timer1->isActive());
    QVERIFY(bar.acceptDrops());
    QCOMPARE(bar.captionText(), QStringLiteral("Skyvane Vantoro"));
    QTRY_VERIFY_WITH_TIMEOUT(checks >= 2, 3000);
}

void TestMainfrm::f1OpensHelpContents()
{
    TMainfrm bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QTest::keyClick(&bar, Qt::Key_F1);
    // The whole list is compared, so a second call for the same key press would fail as well.
    QCOMPARE(m_services->help.topics, QList<int>{0});
}

void TestMainfrm::buttonsShowTheirModules()
{
    ModuleStub menu, editor, run, alarm;
    // The order has to follow the module order, menu, editor, run, alarm, which belongs to tags 1
    // to 4.
    ModuleWindows = {&menu, &editor, &run, &alarm};
    TMainfrm bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const std::pair<int, QWidget *> pairs[] = {{1, &menu}, {2, &editor}, {3, &run}, {4, &alarm}};
    for (const auto &[tag, window] : pairs) {
        // Checked just before its own click, so an earlier button that opened the wrong window is
        // caught.
        QVERIFY(!window->isVisible());
        QTest::mouseClick(bar.button(tag), Qt::LeftButton);
        QVERIFY2(window->isVisible(), qPrintable(QString::number(tag)));
    }
}

void TestMainfrm::pictureClickShowsTheMenu()
{
    TrayTool = true;
    ModuleStub menu;
    ModuleWindows[modMenu] = &menu;
    {
        // The inner scope destroys this bar before the modules change, so that the second bar is
        // built with the menu module off.
        TMainfrm bar;
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QTest::mouseClick(bar.picture(), Qt::LeftButton);
        QVERIFY(menu.isVisible());
    }
    // With the menu module off, the click does nothing.
    menu.hide();
    // The stub stays in ModuleWindows, so the outcome depends on the module flag and not on a
    // missing window.
    setModules(QStringLiteral("0111"));
    TMainfrm bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QTest::mouseClick(bar.picture(), Qt::LeftButton);
    QVERIFY(!menu.isVisible());
}

void TestMainfrm::dropsGoToTheEditor_data()
{
    QTest::addColumn<QString>("mods");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("editor on: the first file only")
        << "1111" << QStringList{QStringLiteral("/tmp/Some Dir/First.TXT")};
    QTest::newRow("editor off: ignored") << "1011" << QStringList{};
}

void TestMainfrm::dropsGoToTheEditor()
{
    QFETCH(QString, mods);
    QFETCH(QStringList, opened);
    setModules(mods);
    QStringList received;
    Hooks.openDroppedOnBar = [&](const QString &name) { received.append(name); };
    TMainfrm bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    QMimeData data;
    // Three files are dropped, the first with a space and mixed case in its path; it must arrive
    // unchanged and alone.
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/Some Dir/First.TXT")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/second.txt")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/third.txt"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &enter);
    // Holds in both rows: with the editor off the drag is still accepted, and only the drop is
    // ignored.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &drop);
    QCOMPARE(received, opened);
}

// Supplies a main() that creates the application object, which has to exist before any widget or
// screen query.
QTEST_MAIN(TestMainfrm)
#include "tst_mainfrm.moc"
