// The transfer window: its frame and place, entries dragged in from the menu and back,
// and its showing and hiding from the menu.

#include "menu/menufrm.h"
#include "menu/xferfrm.h"
#include "platform/inifile.h"
#include "platform/testing/testservices.h"
#include "common/globals.h"
#include "menuwindowfixture.h"
#include "testsettings.h"

#include <QAction>
#include <QTest>

#include <memory>

namespace {

// Both ini texts below begin with this section. A test passes such a text to create(), which
// builds and shows the menu and the transfer window, and then calls the drop and click handlers
// directly instead of moving a mouse. What it checks are the rows of the two lists, the records
// behind them and what was written to the settings.
const QByteArray Installed = "[Settings]\nInstalledMenu=1\n";
// MenuTotal is the number of the last entry, not a count: 3 goes with the four entries 0 to 3. The
// run state -1 makes Games a submenu, whose entries are in the section carrying its title.
const QByteArray MenuIni = Installed
    + "[Menu: Main Menu]\nMenuTotal=3\n0=A|a.exe||1||0\n1=B|b.exe|/b|0|b.ico|3\n2=C|c.exe||1||0\n"
      "3=Games|||-1||0\n"
      "[Menu: Games]\nMenuTotal=1\n0=Chess|chess.exe||1||0\n1=Go|go.exe||1||0\n";
// Lies on no row, so a drop here adds the entry at the end.
const QPoint Nowhere(-1, -1);

// Builds one level of n entries titled E0, E1 and so on. MenuTotal is n - 1, so levelOf(50) writes
// 49.
QByteArray levelOf(int n)
{
    QByteArray ini = Installed + "[Menu: Main Menu]\nMenuTotal=" + QByteArray::number(n - 1) + "\n";
    for (int i = 0; i < n; ++i)
        ini += QByteArray::number(i) + "=E" + QByteArray::number(i) + "|e.exe||1||0\n";
    return ini;
}

QStringList texts(const QListWidget *list)
{
    QStringList t;
    for (int i = 0; i < list->count(); ++i)
        t.append(list->item(i)->text());
    return t;
}

// The middle of a row that must exist, in the coordinates a drop position is given in.
QPoint rowPoint(const QListWidget *list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

} // namespace

class TestXferfrm : public QObject, private MenuWindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void frameAndPlace();
    void positionRestored();
    void dropPositions_data();
    void dropPositions();
    void fortyNineThenRefused();
    void submenuKeepsItsMenuThroughTheWindow();
    void removalSelectsNextAndNextDragCarriesIt();
    void onlyTheDraggedEntryOfTheLevel();
    void transferKeyShowsAndHides();
    void closingTheMenuHidesIt();

private:
    // Both windows, shown.
    void create(const QByteArray &ini)
    {
        // Qualified because this create() hides the one of the fixture.
        MenuWindowFixture::create(ini, true);
        m_form->show();
        m_xfer->show();
    }
    TSListBox *menu() const { return m_form->menuList(); }
    TSListBox *held() const { return m_xfer->transferList(); }
    // Drags menu row r onto the holding list at pos.
    void dragIn(int r, QPoint pos = Nowhere)
    {
        // The drop takes the row selected in the source list, so selecting it first is what picks
        // the entry. With -1 nothing is selected and nothing is carried.
        menu()->setItemIndex(r);
        m_xfer->LBDragDrop(menu(), pos);
    }
};

void TestXferfrm::init()
{
    startServices();
}

void TestXferfrm::cleanup()
{
    destroyAll();
}

void TestXferfrm::frameAndPlace()
{
    create(MenuIni);
    QCOMPARE(Xferfrm, m_xfer.get());
    QCOMPARE(m_xfer->windowTitle(), QStringLiteral("Menu Transfer"));
    const Qt::WindowFlags flags = m_xfer->windowFlags();
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(m_xfer->pos(), QPoint(0, 0));
    QCOMPARE(m_xfer->size(), QSize(150, 250));
    // The list keeps a margin of 4 on all sides: 150 - 8 = 142 and 250 - 8 = 242, and after the
    // resize 192 and 292.
    QCOMPARE(held()->geometry(), QRect(4, 4, 142, 242));
    m_xfer->resize(200, 300);
    QCOMPARE(held()->geometry(), QRect(4, 4, 192, 292));
    QVERIFY(held()->hasDragCursor());

    // Plain rows of 13 pixels with the bare title, a submenu's too.
    dragIn(3);
    dragIn(0);
    QCOMPARE(texts(held()), QStringList({"Games", "A"}));
    QCOMPARE(held()->visualItemRect(held()->item(0)).height(), TXferfrm::RowHeight);

    QTest::keyClick(held(), Qt::Key_F1);
    QCOMPARE(m_services->help.topics, QList<int>({30}));

    m_xfer->move(30, 40);
    m_xfer->close();
    QVERIFY(!m_xfer->isVisible());
    // Closing writes the place and then the size, the same four numbers that positionRestored
    // reads back.
    QCOMPARE(m_settings->ini()->readString("Xfer", "Position", {}), QStringLiteral("30 40 200 300"));
    m_xfer.reset();
    // Destroying the window clears the global pointer, so other code can test it for null.
    QCOMPARE(Xferfrm, nullptr);
}

void TestXferfrm::positionRestored()
{
    create(MenuIni + "[Xfer]\nPosition=10 20 180 260\n");
    QCOMPARE(m_xfer->pos(), QPoint(10, 20));
    QCOMPARE(m_xfer->size(), QSize(180, 260));
}

void TestXferfrm::dropPositions_data()
{
    QTest::addColumn<int>("at"); // -1 below the last row
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("selected");
    QTest::newRow("below the last row") << -1 << QStringList({"A", "C", "B"}) << 2;
    QTest::newRow("on row 0") << 0 << QStringList({"B", "A", "C"}) << 0;
    QTest::newRow("on row 1") << 1 << QStringList({"A", "B", "C"}) << 1;
}

// With A and C held, B is dropped at three places. A drop on a row inserts before it: on row 1,
// where C is, the result is A, B, C with row 1 selected. Below the last row it is added as row 2.
void TestXferfrm::dropPositions()
{
    QFETCH(int, at);
    QFETCH(QStringList, rows);
    QFETCH(int, selected);
    create(MenuIni);
    dragIn(0);
    dragIn(2);
    dragIn(1, at < 0 ? Nowhere : rowPoint(held(), at));
    QCOMPARE(texts(held()), rows);
    QCOMPARE(held()->ItemIndex(), selected);
    QCOMPARE(m_xfer->TransferSelectedRow, selected);
    // The record follows its row, every field whole.
    const MenuItemRecord &b = m_xfer->TransferRecords[size_t(rows.indexOf("B"))];
    QCOMPARE(MenuItemString(b), QStringLiteral("B|b.exe|/b|0|b.ico|3"));
    // The menu keeps its entries and is not marked modified.
    QCOMPARE(texts(menu()), QStringList({"A", "B", "C", "Games..."}));
    QVERIFY(!m_form->store().MenuModified);
}

void TestXferfrm::fortyNineThenRefused()
{
    create(levelOf(50));
    for (int i = 0; i < 49; ++i)
        dragIn(i);
    QCOMPARE(m_xfer->entryCount(), 49);
    QVERIFY(m_services->dialogs.messages().isEmpty());
    // The window holds 49 entries, one fewer than the 50 a menu level takes here. The fiftieth is
    // refused with a message and the held rows stay as they were.
    dragIn(49);
    QCOMPARE(m_xfer->entryCount(), 49);
    QCOMPARE(m_services->dialogs.messages(), QStringList({"Already have maximum items here."}));
    QCOMPARE(m_services->dialogs.asked.first().type, MsgType::Information);
    QCOMPARE(held()->item(48)->text(), QStringLiteral("E48"));

    // Back into the full menu: refused the same way, the entry stays held.
    held()->setItemIndex(0);
    // A row selected by code is followed by the click handler, as a real click would be.
    m_xfer->ListBox1Click();
    m_form->LBDragDrop(held(), Nowhere);
    QCOMPARE(m_xfer->entryCount(), 49);
    QCOMPARE(m_services->dialogs.messages().size(), 2);
    QCOMPARE(menu()->count(), 50);
}

void TestXferfrm::submenuKeepsItsMenuThroughTheWindow()
{
    create(MenuIni);
    dragIn(3);
    menu()->setItemIndex(3);
    // Taken out of this level without touching its menu.
    m_form->Cut1Click();
    QCOMPARE(texts(menu()), QStringList({"A", "B", "C"}));
    // Dropping on row 0 puts the entry before A. Unlike a drag into the window, which leaves the
    // menu's entry in place, this one moves it out of the window.
    m_form->LBDragDrop(held(), rowPoint(menu(), 0));
    QCOMPARE(texts(menu()), QStringList({"Games...", "A", "B", "C"}));
    QCOMPARE(menu()->ItemIndex(), 0);
    QCOMPARE(m_xfer->entryCount(), 0);
    QVERIFY(m_form->store().MenuModified);
    // Opens the selected submenu. Chess and Go still being there shows that the cut removed the
    // entry but not the section it leads to.
    m_form->Run1Click();
    QCOMPARE(texts(menu()), QStringList({"Chess", "Go"}));
}

// Empties the window drag by drag. Once B is gone from row 1, C moves up and is selected; once C
// is gone too, the selection falls back to row 0. Each entry is added at the end of the menu,
// which grows from 4 rows to 7.
void TestXferfrm::removalSelectsNextAndNextDragCarriesIt()
{
    create(MenuIni);
    dragIn(0);
    dragIn(1);
    dragIn(2);
    QCOMPARE(texts(held()), QStringList({"A", "B", "C"}));
    held()->setItemIndex(1);
    m_xfer->ListBox1Click();
    m_form->LBDragDrop(held(), Nowhere);
    QCOMPARE(texts(held()), QStringList({"A", "C"}));
    QCOMPARE(held()->ItemIndex(), 1);
    QCOMPARE(m_xfer->TransferSelectedRow, 1);
    // Without a click the next drag carries the row that took its place, the last one.
    m_form->LBDragDrop(held(), Nowhere);
    QCOMPARE(texts(held()), QStringList({"A"}));
    QCOMPARE(m_xfer->TransferSelectedRow, 0);
    QCOMPARE(texts(menu()), QStringList({"A", "B", "C", "Games...", "B", "C"}));
    QCOMPARE(menu()->ItemIndex(), 5);
    m_form->LBDragDrop(held(), Nowhere);
    QCOMPARE(m_xfer->entryCount(), 0);
    // Nothing held: nothing happens.
    m_form->LBDragDrop(held(), Nowhere);
    QCOMPARE(menu()->count(), 7);
}

void TestXferfrm::onlyTheDraggedEntryOfTheLevel()
{
    create(MenuIni);
    // A row past the level's last record is never taken.
    m_form->store().MenuTotal = 1;
    // The list still shows row 3, but with a total of 1 only records 0 and 1 belong to the level.
    dragIn(3);
    QCOMPARE(m_xfer->entryCount(), 0);
    m_form->store().MenuTotal = 3;
    dragIn(-1);
    QCOMPARE(m_xfer->entryCount(), 0);
}

// The menu command shows and hides the window by turns, and its check mark follows. Hiding saves
// the position as closing does, and the held entries are still there when the window comes back.
void TestXferfrm::transferKeyShowsAndHides()
{
    create(MenuIni);
    m_xfer->hide();
    QAction *item = m_form->findChild<QAction *>("Xfer1");
    m_form->Xfer1Click();
    QVERIFY(m_xfer->isVisible());
    QVERIFY(item->isChecked());
    dragIn(0);
    dragIn(3);
    m_form->Xfer1Click();
    QVERIFY(!m_xfer->isVisible());
    QVERIFY(!item->isChecked());
    QVERIFY(m_settings->ini()->valueExists("Xfer", "Position"));
    m_form->Xfer1Click();
    QCOMPARE(texts(held()), QStringList({"A", "Games"}));
    // The same key in the transfer window closes it too.
    QTest::keyClick(held(), Qt::Key_T, Qt::ControlModifier);
    QVERIFY(!m_xfer->isVisible());
    QVERIFY(!item->isChecked());
    QCOMPARE(m_xfer->entryCount(), 2);
}

void TestXferfrm::closingTheMenuHidesIt()
{
    create(MenuIni);
    QVERIFY(m_xfer->isVisible());
    // Clears any position saved so far, so the one found below must have been written by closing
    // the menu.
    m_settings->ini()->eraseSection("Xfer");
    m_form->close();
    QVERIFY(!m_xfer->isVisible());
    QVERIFY(m_settings->ini()->valueExists("Xfer", "Position"));
    // A hidden transfer window stays hidden.
    m_form->show();
    m_form->close();
    QVERIFY(!m_xfer->isVisible());
}

QTEST_MAIN(TestXferfrm)
#include "tst_xferfrm.moc"
