/*
 * Checks how a window's place is restored from the settings, how it is saved there, how a window
 * is pulled back onto the screen, and which place each named window starts with. A form with known
 * geometry is built, a Position value is written or produced through the global SettingsFile, and
 * the resulting rectangle or the stored text is compared. The settings object lives for one test
 * or data row only. Expected places are worked out from the primary screen, so the tests do not
 * depend on one screen size.
 */
#include "common/formpos.h"
#include "common/globals.h"
#include "platform/inifile.h"
#include "testsettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// Differs from the defaults below in each of its four numbers, so a result shows whether the
// design, the defaults or the stored value won.
const QRect Design(7, 9, 320, 240);
// The defaults a caller passes.
const int DefL = 50, DefT = 60, DefW = 270, DefH = 220;

// Full screen size, task bars included. It needs the application object, so call it from inside
// tests and not from a static initialiser.
QSize screen()
{
    return QGuiApplication::primaryScreen()->geometry().size();
}

// The form is not shown here, so it has no frame yet and its position and geometry agree.
std::unique_ptr<QWidget> makeForm(bool sizeable)
{
    auto w = std::make_unique<QWidget>();
    w->setGeometry(Design);
    // Equal minimum and maximum sizes are all that sets a fixed form apart here; a later resize
    // could not change it.
    if (!sizeable)
        w->setFixedSize(Design.size());
    return w;
}

// Expected result when a stored value cannot be parsed: the window is not touched at all, and the
// defaults are not used either.
QRect design()
{
    return Design;
}

// A fixed form takes only the place from the defaults and keeps its own size: (50, 60) with 320 by
// 240, not 270 by 220.
QRect defaults(bool sizeable)
{
    return sizeable ? QRect(DefL, DefT, DefW, DefH) : QRect(DefL, DefT, Design.width(), Design.height());
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data supplies the
// rows for the slot of the same name.
class TestFormPos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void restore_data();
    void restore();
    void absentKeyGivesDefaults();
    void defaultCentring();
    void notNormalWindowIsNotPlaced_data();
    void notNormalWindowIsNotPlaced();
    void save_data();
    void save();
    void saveKeepsValueOfMaximizedWindow();
    void roundTrip_data();
    void roundTrip();
    void keepOnScreen_data();
    void keepOnScreen();
    void keepOnScreenLeavesMaximizedAlone();
    void outerEdgeComesInside();
    void menuFirstRunComesUpAtTheRightEdge();
    void placeTable();

private:
    std::unique_ptr<TestSettings> m_settings;
};

// Runs before each data row too, so every row gets a TestSettings object of its own.
void TestFormPos::init()
{
    m_settings = std::make_unique<TestSettings>();
}

void TestFormPos::cleanup()
{
    m_settings.reset();
}

// The value holds left, top, width and height, parted by single blanks. Each row is added for both
// kinds of form, because a fixed form uses only the first two fields while a sizeable one also
// applies the size.
void TestFormPos::restore_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("sizeable");
    QTest::addColumn<QRect>("expected");

    const QSize s = screen();
    for (const bool sizeable : {true, false}) {
        const char *kind = sizeable ? "sizeable" : "fixed";
        auto row = [&](const char *name, const QString &value, const QRect &expected) {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(kind), QLatin1String(name))))
                << value << sizeable << expected;
        };
        // The design size at the origin. Translating it gives the expected rectangle wherever only
        // the stored place counts.
        const QRect own(0, 0, Design.width(), Design.height());

        row("empty value", QString(), defaults(sizeable));
        row("one number", QStringLiteral("100"), defaults(sizeable));
        // Two fields are what a fixed form saves. For a sizeable form they are too few, so even
        // the place is dropped in favour of the defaults.
        row("two fields", QStringLiteral("100 200"),
            sizeable ? defaults(true) : own.translated(100, 200));
        // With three fields the place counts but the third number does not become the width: both
        // kinds keep 320 by 240.
        row("three fields", QStringLiteral("100 200 300"), own.translated(100, 200));
        row("four fields", QStringLiteral("100 200 300 150"),
            sizeable ? QRect(100, 200, 300, 150) : own.translated(100, 200));
        // A height of zero or less is replaced by the design height of 240, while the stored width
        // of 300 still applies.
        row("zero height", QStringLiteral("100 200 300 0"),
            sizeable ? QRect(100, 200, 300, Design.height()) : own.translated(100, 200));
        row("negative height", QStringLiteral("100 200 300 -5"),
            sizeable ? QRect(100, 200, 300, Design.height()) : own.translated(100, 200));
        // Width has no such fallback: a zero is applied as it stands.
        row("zero width", QStringLiteral("100 200 0 150"),
            sizeable ? QRect(100, 200, 0, 150) : own.translated(100, 200));
        // A coordinate of -1 centres along that axis, using the size the form ends up with. On an
        // 800 by 600 screen the sizeable form lands at (250, 200) and the fixed one, still 320 by
        // 240, at (240, 180).
        row("centred", QStringLiteral("-1 -1 300 200"),
            sizeable ? QRect((s.width() - 300) / 2, (s.height() - 200) / 2, 300, 200)
                     : own.translated((s.width() - Design.width()) / 2, (s.height() - Design.height()) / 2));
        row("centred left only", QStringLiteral("-1 50 300 200"),
            sizeable ? QRect((s.width() - 300) / 2, 50, 300, 200)
                     : own.translated((s.width() - Design.width()) / 2, 50));
        // Only -1 asks for centring; other negative numbers are plain coordinates.
        row("negative place", QStringLiteral("-40 -30 300 200"),
            sizeable ? QRect(-40, -30, 300, 200) : own.translated(-40, -30));
        row("plus sign", QStringLiteral("+5 7 300 200"),
            sizeable ? QRect(5, 7, 300, 200) : own.translated(5, 7));
        // Extra blanks are accepted before the fourth field only; the rows below show that they
        // spoil the value elsewhere.
        row("blanks before the height", QStringLiteral("100 200 300   150"),
            sizeable ? QRect(100, 200, 300, 150) : own.translated(100, 200));
        // Failures leave the window where its design put it.
        row("two blanks in a row", QStringLiteral("100  200"), design());
        row("two blanks before the width", QStringLiteral("100 200  300 150"), design());
        row("leading blank", QStringLiteral(" 100 200 300 150"), design());
        row("five fields", QStringLiteral("1 2 3 4 5"), design());
        row("blank after the height", QStringLiteral("100 200 300 150 "), design());
        row("letters", QStringLiteral("abc def"), design());
        row("letters after digits", QStringLiteral("100 200 300 15x"), design());
        // A number that does not fit is neither clamped nor wrapped; it makes the whole value
        // fail.
        row("beyond 32 bits", QStringLiteral("99999999999 200 300 150"), design());
        // Only 24 characters are read: the height's last digits are cut, leaving zeros.
        row("cut to 24 characters", QStringLiteral("100 200 300 000000000000150"),
            sizeable ? QRect(100, 200, 300, Design.height()) : own.translated(100, 200));
    }
    // The third field alone is ignored, whatever it holds.
    QTest::newRow("sizeable: third field of letters") << QStringLiteral("100 200 abc") << true
                                                      << QRect(100, 200, Design.width(), Design.height());
    // Two fields are enough for centring a fixed form, since its size comes from the design.
    QTest::newRow("fixed: two fields centred") << QStringLiteral("-1 -1") << false
        << QRect((s.width() - Design.width()) / 2, (s.height() - Design.height()) / 2,
                 Design.width(), Design.height());
}

void TestFormPos::restore()
{
    QFETCH(QString, value);
    QFETCH(bool, sizeable);
    QFETCH(QRect, expected);
    SettingsFile->writeString(QStringLiteral("Win"), QStringLiteral("Position"), value);
    auto form = makeForm(sizeable);
    // The expected rectangles depend on the kind of form, so first make sure that the form is
    // recognised as the kind the row means.
    QCOMPARE(IsSizeableForm(form.get()), sizeable);
    RestoreFormPosition(form.get(), QStringLiteral("Win"), DefL, DefT, DefW, DefH);
    // Position counts the frame and size does not; they describe one rectangle here because the
    // form was not shown.
    QCOMPARE(QRect(form->pos(), form->size()), expected);
}

// A missing key leads to the same result as an empty value, for both kinds of form.
void TestFormPos::absentKeyGivesDefaults()
{
    for (const bool sizeable : {true, false}) {
        auto form = makeForm(sizeable);
        RestoreFormPosition(form.get(), QStringLiteral("Nowhere"), DefL, DefT, DefW, DefH);
        QCOMPARE(QRect(form->pos(), form->size()), defaults(sizeable));
    }
}

// The -1 convention holds for the caller's defaults as well as for stored values.
void TestFormPos::defaultCentring()
{
    const QSize s = screen();
    auto sizeable = makeForm(true);
    RestoreFormPosition(sizeable.get(), QStringLiteral("Edit"), -1, -1, 460, 260);
    QCOMPARE(QRect(sizeable->pos(), sizeable->size()),
             QRect((s.width() - 460) / 2, (s.height() - 260) / 2, 460, 260));
    auto fixed = makeForm(false);
    // The zero width and height are ignored because a fixed form keeps its design size. Left is
    // centred by that size, while top is taken as 50.
    RestoreFormPosition(fixed.get(), QStringLiteral("Props"), -1, 50, 0, 0);
    QCOMPARE(QRect(fixed->pos(), fixed->size()),
             QRect((s.width() - Design.width()) / 2, 50, Design.width(), Design.height()));
}

void TestFormPos::notNormalWindowIsNotPlaced_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("maximized") << int(Qt::WindowMaximized);
    QTest::newRow("minimized") << int(Qt::WindowMinimized);
}

void TestFormPos::notNormalWindowIsNotPlaced()
{
    QFETCH(int, state);
    // A valid value that would give a normal window (100, 200, 300, 150), so an unchanged
    // rectangle proves that restoring was skipped.
    SettingsFile->writeString(QStringLiteral("Win"), QStringLiteral("Position"), QStringLiteral("100 200 300 150"));
    auto form = makeForm(true);
    form->setWindowState(Qt::WindowStates(state));
    // Taken after the state change, so that only the effect of restoring is compared.
    const QRect before(form->pos(), form->size());
    RestoreFormPosition(form.get(), QStringLiteral("Win"), DefL, DefT, DefW, DefH);
    QCOMPARE(QRect(form->pos(), form->size()), before);
}

void TestFormPos::save_data()
{
    QTest::addColumn<bool>("sizeable");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("value");
    QTest::newRow("sizeable") << true << QRect(50, 300, 270, 220) << "50 300 270 220";
    // A fixed form writes no size, which matches the two fields that restoring accepts for it.
    QTest::newRow("fixed") << false << QRect(12, 34, 320, 240) << "12 34";
    QTest::newRow("negative place") << true << QRect(-5, -7, 100, 80) << "-5 -7 100 80";
    // The full text has 27 characters. Cut to 24 it ends in "3000 4", so a height of 4000 is
    // stored as 4.
    QTest::newRow("cut to 24") << true << QRect(-1000000, -2000000, 3000, 4000)
                               << QStringLiteral("-1000000 -2000000 3000 4000").left(24);
}

void TestFormPos::save()
{
    QFETCH(bool, sizeable);
    QFETCH(QRect, place);
    QFETCH(QString, value);
    auto form = makeForm(sizeable);
    form->move(place.topLeft());
    // The fixed row's rectangle already has the design size, so only its place needs setting.
    if (sizeable)
        form->resize(place.size());
    SaveFormPosition(form.get(), QStringLiteral("Win"));
    QCOMPARE(SettingsFile->readString(QStringLiteral("Win"), QStringLiteral("Position"), QString()), value);
}

// Saving a maximized window must not overwrite the last normal place, which would otherwise be
// lost.
void TestFormPos::saveKeepsValueOfMaximizedWindow()
{
    SettingsFile->writeString(QStringLiteral("Win"), QStringLiteral("Position"), QStringLiteral("1 2 3 4"));
    auto form = makeForm(true);
    form->setWindowState(Qt::WindowMaximized);
    SaveFormPosition(form.get(), QStringLiteral("Win"));
    QCOMPARE(SettingsFile->readString(QStringLiteral("Win"), QStringLiteral("Position"), QString()),
             QStringLiteral("1 2 3 4"));
}

void TestFormPos::roundTrip_data()
{
    QTest::addColumn<bool>("sizeable");
    QTest::newRow("sizeable") << true;
    QTest::newRow("fixed") << false;
}

void TestFormPos::roundTrip()
{
    QFETCH(bool, sizeable);
    auto first = makeForm(sizeable);
    first->move(33, 44);
    if (sizeable)
        first->resize(210, 190);
    SaveFormPosition(first.get(), QStringLiteral("Trip"));
    // Reopening between saving and restoring means the value has to outlast the settings object
    // that wrote it.
    m_settings->reopen();
    // Starts at the design place, and neither that nor the defaults equal the saved rectangle, so
    // the comparison holds only if the stored value was used.
    auto second = makeForm(sizeable);
    RestoreFormPosition(second.get(), QStringLiteral("Trip"), DefL, DefT, DefW, DefH);
    QCOMPARE(QRect(second->pos(), second->size()), QRect(first->pos(), first->size()));
}

// Each axis is handled alone: a far edge beyond the screen moves the form back by the excess. On a
// screen 800 wide, a form 200 wide at 750 goes to 600.
void TestFormPos::keepOnScreen_data()
{
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QPoint>("expected");
    const QSize s = screen();
    QTest::newRow("inside") << QRect(10, 20, 200, 100) << QPoint(10, 20);
    QTest::newRow("exactly at the edges") << QRect(s.width() - 200, s.height() - 100, 200, 100)
                                          << QPoint(s.width() - 200, s.height() - 100);
    QTest::newRow("past the right edge") << QRect(s.width() - 50, 20, 200, 100)
                                         << QPoint(s.width() - 200, 20);
    QTest::newRow("past the bottom edge") << QRect(10, s.height() - 10, 200, 100)
                                          << QPoint(10, s.height() - 100);
    QTest::newRow("past both") << QRect(s.width(), s.height(), 200, 100)
                               << QPoint(s.width() - 200, s.height() - 100);
    // Only the right and bottom edges are tested, so a form lying wholly off the left and top
    // stays there.
    QTest::newRow("left and top not tested") << QRect(-300, -200, 200, 100) << QPoint(-300, -200);
    // The far edges are aligned even if the near ones then leave the screen: 40 too wide gives a
    // left of -40.
    QTest::newRow("larger than the screen") << QRect(0, 0, s.width() + 40, s.height() + 30)
                                            << QPoint(-40, -30);
}

void TestFormPos::keepOnScreen()
{
    QFETCH(QRect, place);
    QFETCH(QPoint, expected);
    QWidget form;
    form.setGeometry(place);
    KeepFormOnScreen(&form);
    QCOMPARE(form.pos(), expected);
    // The form is moved, not shrunk to fit.
    QCOMPARE(form.size(), place.size());
}

void TestFormPos::keepOnScreenLeavesMaximizedAlone()
{
    const QSize s = screen();
    QWidget form;
    form.setGeometry(s.width() - 10, s.height() - 10, 200, 100);
    form.setWindowState(Qt::WindowMaximized);
    const QPoint before = form.pos();
    KeepFormOnScreen(&form);
    QCOMPARE(form.pos(), before);

    // A minimized window is pulled back like a normal one, by its outer size.
    QWidget minimized;
    // The top of 0 keeps the vertical axis out of it; only the horizontal move is checked.
    minimized.setGeometry(s.width() - 10, 0, 200, 100);
    minimized.setWindowState(Qt::WindowMinimized);
    KeepFormOnScreen(&minimized);
    QCOMPARE(minimized.pos().x(), s.width() - minimized.frameGeometry().width());
}

void TestFormPos::outerEdgeComesInside()
{
    // A shown window has a frame; the frame too must end inside the screen.
    const QSize s = screen();
    QWidget form;
    form.resize(200, 100);
    form.show();
    // The frame's size is known only once the window system has shown the window, so moving must
    // wait for this.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.move(s.width() - 20, s.height() - 20);
    KeepFormOnScreen(&form);
    const QRect outer = form.frameGeometry();
    // Position plus width is used because QRect's right() is one less than the true edge.
    QCOMPARE(outer.x() + outer.width(), s.width());
    QCOMPARE(outer.y() + outer.height(), s.height());
}

void TestFormPos::menuFirstRunComesUpAtTheRightEdge()
{
    const FormPlace *menu = FormPlaceFor(QStringLiteral("Menu"));
    QVERIFY(menu);
    QWidget form;
    form.resize(100, 100);
    RestoreFormPosition(&form, QStringLiteral("Menu"), menu->left, menu->top, menu->width, menu->height);
    // Restoring does not clip to the screen: left stays 1600 on a narrow screen until
    // KeepFormOnScreen runs, so that call must come second.
    QCOMPARE(QRect(form.pos(), form.size()), QRect(1600, 0, 200, 450));
    KeepFormOnScreen(&form);
    // The form spans 1600 to 1800, so only a narrower screen forces a move; one 1280 wide gives a
    // left of 1080.
    if (screen().width() < 1800)
        QCOMPARE(form.x(), screen().width() - 200);
}

void TestFormPos::placeTable()
{
    // One expected table entry. The rectangle carries raw defaults, where -1 means centring and a
    // fixed form's zero size means its own size.
    struct Expected {
        const char *section;
        bool sizeable;
        QRect defaults;
        bool centred;
        bool keep;
    };
    const Expected table[] = {
        {"Main", false, QRect(0, 0, 0, 0), false, true},
        {"Setup", false, QRect(-1, -1, 0, 0), false, true},
        {"Menu", true, QRect(1600, 0, 200, 450), false, true},
        {"Xfer", true, QRect(0, 0, 150, 250), false, true},
        {"Props", false, QRect(-1, 50, 0, 0), false, false},
        {"Run", true, QRect(50, 300, 270, 220), false, true},
        {"Edit", true, QRect(-1, -1, 460, 260), false, true},
        {"Finder", false, QRect(0, 0, 0, 0), true, false},
        {"Replacer", false, QRect(0, 0, 0, 0), true, false},
        {"Asker", false, QRect(0, 0, 0, 0), true, false},
        {"Filter", false, QRect(0, 0, 0, 0), true, true},
        {"FilterEdit", false, QRect(0, 0, 0, 0), true, false},
        {"Alarm", true, QRect(50, 50, 300, 200), false, true},
        {"AlarmDo", false, QRect(-1, 50, 0, 0), false, false},
    };
    for (const Expected &e : table) {
        // The lower-case name checks that the lookup ignores case.
        const FormPlace *p = FormPlaceFor(QString::fromLatin1(e.section).toLower());
        // Stops before the pointer is used and names the section that was not found.
        QVERIFY2(p, e.section);
        QCOMPARE(p->sizeable, e.sizeable);
        QCOMPARE(QRect(p->left, p->top, p->width, p->height), e.defaults);
        QCOMPARE(p->centred, e.centred);
        QCOMPARE(p->keepOnScreen, e.keep);
    }
    // An unknown section gives a null pointer, so callers have to test the result.
    QVERIFY(!FormPlaceFor(QStringLiteral("Nowhere")));
}

QTEST_MAIN(TestFormPos)
#include "tst_formpos.moc"
