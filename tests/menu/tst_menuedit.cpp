// Entry editing in the menu window: new entries, properties, delete, moves, the cut and
// copy buffer, drags within the list and through the transfer window, dropped files.

#include "menu/menufrm.h"
#include "menu/menustore.h"
#include "menu/propsfrm.h"
#include "menu/xferfrm.h"
#include "platform/iconsource.h"
#include "platform/inifile.h"
#include "platform/screencursor.h"
#include "platform/testing/testservices.h"
#include "common/globals.h"
#include "iconfixtures.h"
#include "menuwindowfixture.h"
#include "testsettings.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>

namespace {

// Each settings text built in this document starts with these lines, and the closing line break
// lets the next section be appended directly. Used alone it has no menu section, which gives the
// refusal tests their empty level.
const QByteArray Installed = "[Settings]\nInstalledMenu=1\n";

// A root of three items and a submenu, and two more menus.
const QByteArray GamesIni = Installed
    + "[Menu: Main Menu]\nMenuTotal=3\n0=A|a.exe||1||0\n1=B|b.exe||1||0\n2=C|c.exe||1||0\n"
      "3=Games|||-1||0\n"
      "[Menu: Games]\nMenuTotal=1\n0=Chess|chess.exe||1||0\n1=Go|go.exe||1||0\n"
      "[Menu: Tools]\nMenuTotal=0\n0=Hammer|hammer.exe||1||0\n";

// The section's full name in the file, for raw reads that bypass the window and show what was
// really stored.
const QString Root = QStringLiteral("Menu: Main Menu");
// The exact sentence shown when a level already holds 50 entries. Paste is the exception: on a
// full level it beeps and shows no message.
const QString FullText = QStringLiteral("Already have maximum items here.");

// A root of n items E0, E1, ...
QByteArray levelOf(int n)
{
    // MenuTotal is the index of the last entry, not their number: four entries give 3, and an
    // empty level gives -1.
    QByteArray ini = Installed + "[Menu: Main Menu]\nMenuTotal=" + QByteArray::number(n - 1) + "\n";
    for (int i = 0; i < n; ++i)
        ini += QByteArray::number(i) + "=E" + QByteArray::number(i) + "|e.exe||1||0\n";
    return ini;
}

// Gives the texts as displayed, so a submenu appears as "Games..." although its stored title is
// "Games". Comparisons with stored titles have to strip that suffix first.
QStringList rowTexts(const TMenufrm &form)
{
    QStringList texts;
    for (int i = 0; i < form.menuList()->count(); ++i)
        texts.append(form.menuList()->item(i)->text());
    return texts;
}

// A section as the file holds it, key by key; "<none>" when it does not exist.
QString sectionText(const IniFile *ini, const QString &section)
{
    // A section that exists but has no keys would also give an empty text, so a missing one needs
    // a result of its own.
    if (!ini->sectionExists(section))
        return QStringLiteral("<none>");
    QStringList lines;
    for (const QString &key : ini->sectionKeys(section))
        lines.append(key + QLatin1Char('=') + ini->readRaw(section, key, QString()));
    return lines.join(QLatin1Char('\n'));
}

// Gives the centre of a row in viewport coordinates, which is what the drop handlers receive. The
// row has to exist; callers pass Nowhere instead for a drop below the last row.
QPoint rowPoint(const TSListBox *list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

// A point on no row: below the last one.
const QPoint Nowhere(-1, -1);

// QImage comparison treats images of different formats as unequal, so both sides are brought to
// one format and only size and pixels decide.
QImage imageOf(const QPixmap &pm)
{
    return pm.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Each test builds the windows from a settings text, queues the answers its dialogs will need,
// calls a command handler or sends an event, and then compares four things: the rows on show, the
// records in the store, the raw settings file, and the messages or beeps recorded by the test
// services. Answers must be queued before the command, because the modal dialog runs inside that
// call. Memory and file are checked separately since many commands change only the records until
// the level is saved.
class TestMenuEdit : public QObject, private MenuWindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void insertPosition_data();
    void insertPosition();
    void cancelRestoresRowsAndSelection_data();
    void cancelRestoresRowsAndSelection();
    void shiftNewMakesMenu();
    void propertiesOfItem();
    void refusedPropertiesKeepDialogOpen_data();
    void refusedPropertiesKeepDialogOpen();
    void iconNumberOverLimitRefused();
    void rename_data();
    void rename();
    void renameMovesStoredTextsWhole();
    void deleteEntry_data();
    void deleteEntry();
    void deleteNeverErasesLevelsOnStack();
    void refusalsBeep_data();
    void refusalsBeep();
    void moveUpDown_data();
    void moveUpDown();
    void moveKeepsPicturesInSmallMode();
    void cutAndPasteSubmenuIntoAnotherLevel();
    void pasteTwiceAndSharedMenu();
    void placeholderKeepsStoredText();
    void dragWithinList_data();
    void dragWithinList();
    void dragAcceptance();
    void droppedFiles_data();
    void droppedFiles();
    void threeFilesOnFortyEight();
    void dropEventTakesLocalFilesWhileShown();
    void droppedPictures();

private:
    // Lives as long as the test object, so files written by one test are still there for the next;
    // each test therefore uses its own file names. The folder is removed when the object is
    // destroyed.
    QTemporaryDir m_dir;

    // Both windows, the menu shown.
    TMenufrm &create(const QByteArray &ini)
    {
        // The qualified name is needed because this one-argument create hides the fixture's own.
        MenuWindowFixture::create(ini, true);
        m_form->show();
        // A timeout only warns, so the checks still run on platforms that never report exposure. A
        // later failure in row positions or drops can then be traced to this warning.
        if (!QTest::qWaitForWindowExposed(m_form.get()))
            qWarning("menu window not exposed");
        return *m_form;
    }
    IniFile *ini() const { return m_settings->ini(); }
    // The next properties dialog: fill runs on it, then OK or Cancel is clicked.
    void scriptProps(std::function<void(TPropsfrm *)> fill, bool ok = true)
    {
        // Both values are captured by copy because the script runs later, when this function has
        // already returned. An empty fill is allowed and leaves the dialog's initial values as
        // they are.
        m_services->dialogs.modalScripts.push_back([fill, ok](QDialog *d) {
            auto *props = qobject_cast<TPropsfrm *>(d);
            d->show();
            if (fill)
                fill(props);
            // Clicking the real button runs the dialog's own checks, and the value returned is the
            // one the dialog set itself. Calling accept here would skip those checks.
            d->findChild<QPushButton *>(ok ? "OKbtn" : "Cancelbtn")->click();
            return d->result();
        });
    }
    // Static, so that scripts without any capture can call it. A wrong object name gives null, and
    // the script then crashes at its first use.
    static QLineEdit *edit(QDialog *d, const char *name) { return d->findChild<QLineEdit *>(name); }
    // The cast is there because QCOMPARE wants both sides to have the same type, and the expected
    // counts are plain int.
    int beeps() const { return int(m_services->sound.played.count(SystemSound::Beep)); }
};

void TestMenuEdit::init()
{
    // Qt Test runs this before each test function and again for each data row, so no row sees the
    // messages, beeps or queued answers of another.
    startServices();
}

void TestMenuEdit::cleanup()
{
    // Runs after each data row too, even when a failed check has left the test function early.
    destroyAll();
}

void TestMenuEdit::insertPosition_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("at");       // selected row (drop row for the transfer); -1 none
    QTest::addColumn<int>("expected"); // row of the new entry; -1 refused

    // The same seven situations run for each of the four ways to add an entry, 28 rows in all, so
    // that a difference between the commands stands out in the table.
    for (const char *command : {"item", "menu", "paste", "transfer"}) {
        const bool drop = QByteArray(command) == "transfer";
        const QByteArray c(command);
        // The one difference in position: without a selection the commands insert at the top, row
        // 0, while a drop on no row appends after the four entries, at row 4.
        QTest::newRow(c + ", nothing selected") << QString(command) << 4 << -1 << (drop ? 4 : 0);
        QTest::newRow(c + ", row 0") << QString(command) << 4 << 0 << 0;
        QTest::newRow(c + ", row 2") << QString(command) << 4 << 2 << 2;
        QTest::newRow(c + ", last row") << QString(command) << 4 << 3 << 3;
        QTest::newRow(c + ", empty level") << QString(command) << 0 << -1 << 0;
        QTest::newRow(c + ", 49 entries") << QString(command) << 49 << 1 << 1;
        // 50 is the limit. With 49 entries one more still fits and makes the level full; with 50
        // the same command is refused.
        QTest::newRow(c + ", full level") << QString(command) << 50 << 1 << -1;
    }
}

void TestMenuEdit::insertPosition()
{
    QFETCH(QString, command);
    QFETCH(int, entries);
    QFETCH(int, at);
    QFETCH(int, expected);
    TMenufrm &form = create(levelOf(entries));
    const QStringList before = rowTexts(form);
    const bool drop = command == QLatin1String("transfer");
    // A drop takes its place from the mouse point and not from the selection, so the row is passed
    // to LBDragDrop further down instead.
    if (!drop)
        form.menuList()->setItemIndex(at);
    // The buffer and the transfer window are both filled whatever the command is, so the checks at
    // the end can also show that a command leaves the transfer window alone when it has no
    // business there.
    form.ItemClip = MenuItemRecord();
    ParseItemString(QStringLiteral("Clip|clip.exe||1||0"), form.ItemClip);
    // A record in the transfer window and its list row belong together by index, so record 0, the
    // row text and the selected row are all set. The different title tells which of the two
    // sources an entry came from.
    m_xfer->TransferRecords[0] = form.ItemClip;
    m_xfer->TransferRecords[0].Title = QStringLiteral("Moved");
    m_xfer->transferList()->addItem(QStringLiteral("Moved"));
    m_xfer->transferList()->setItemIndex(0);
    m_xfer->TransferSelectedRow = 0;

    QString title;
    QString stored;
    if (command == QLatin1String("item")) {
        scriptProps([](TPropsfrm *d) { edit(d, "edCommand")->setText("new.exe"); });
        form.Insert1Click();
        title = QStringLiteral("New Item");
        stored = QStringLiteral("New Item|new.exe||1||2");
    } else if (command == QLatin1String("menu")) {
        scriptProps({});
        form.InsertMenu1Click();
        title = QStringLiteral("New Menu...");
        // The row shows "New Menu..." but the file gets the title without the dots: the suffix
        // belongs to the display alone.
        stored = QStringLiteral("New Menu|||-1||1");
    } else if (command == QLatin1String("paste")) {
        form.Paste1Click();
        title = QStringLiteral("Clip");
    } else {
        form.LBDragDrop(m_xfer->transferList(), at < 0 ? Nowhere : rowPoint(form.menuList(), at));
        title = QStringLiteral("Moved");
    }

    if (expected < 0) {
        QCOMPARE(rowTexts(form), before);
        QCOMPARE(m_services->dialogs.messages(),
                 command == QLatin1String("paste") ? QStringList() : QStringList({FullText}));
        // Paste refuses with a beep and no message; the other three commands show the message and
        // do not beep.
        QCOMPARE(beeps(), command == QLatin1String("paste") ? 1 : 0);
        // A refused drop must leave the entry in the transfer window, otherwise it would be lost
        // from both places.
        QCOMPARE(m_xfer->entryCount(), 1);
        return;
    }
    QStringList after = before;
    after.insert(expected, title);
    QCOMPARE(rowTexts(form), after);
    QCOMPARE(form.menuList()->ItemIndex(), expected);
    // Before the insertion the last index was entries - 1, so one more entry makes it equal to
    // entries: four rows become five and MenuTotal goes from 3 to 4.
    QCOMPARE(form.store().MenuTotal, entries);
    QVERIFY(m_services->dialogs.messages().isEmpty());
    if (!stored.isEmpty()) {
        // A confirmed dialog stores the level at once.
        QCOMPARE(ini()->readRaw(Root, QString::number(expected), {}), stored);
        // The default of -2 cannot be mistaken for a stored value, since -1 is already what an
        // empty level holds.
        QCOMPARE(ini()->readInteger(Root, "MenuTotal", -2), entries);
        QVERIFY(!form.store().MenuModified);
    } else {
        // Paste and drop change only the records in memory; the level stays marked until something
        // saves it.
        QVERIFY(form.store().MenuModified);
    }
    // A drop from the transfer window moves the entry, so it is gone from there, while the other
    // commands leave that list as it was.
    if (drop)
        QCOMPARE(m_xfer->entryCount(), 0);
    else
        QCOMPARE(m_xfer->entryCount(), 1);
}

void TestMenuEdit::cancelRestoresRowsAndSelection_data()
{
    QTest::addColumn<bool>("submenu");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("selectedAfter");
    QTest::newRow("new item, row 2") << false << 2 << 2;
    // The provisional entry goes in at row 0 when nothing was selected, and after it is removed
    // the selection stays on that row instead of returning to none.
    QTest::newRow("new item, nothing selected") << false << -1 << 0;
    QTest::newRow("new menu, row 1") << true << 1 << 1;
    QTest::newRow("new menu, nothing selected") << true << -1 << 0;
}

void TestMenuEdit::cancelRestoresRowsAndSelection()
{
    QFETCH(bool, submenu);
    QFETCH(int, selected);
    QFETCH(int, selectedAfter);
    // Another entry's menu happens to be titled "New Menu": a cancelled new menu never
    // erases it.
    TMenufrm &form = create(GamesIni + "[Menu: New Menu]\nMenuTotal=0\n0=Kept|kept.exe||1||0\n");
    const QStringList before = rowTexts(form);
    const QByteArray file = m_settings->contents();
    form.menuList()->setItemIndex(selected);
    QStringList shown;
    // Capturing by reference works here because the script runs inside the handler called below,
    // while these locals still exist.
    m_services->dialogs.modalScripts.push_back([&](QDialog *d) {
        d->show();
        // Taken while the dialog is open, this shows that the new row is inserted before the
        // dialog appears, and that Cancel has to take it out again.
        shown = rowTexts(form);
        edit(d, "edName")->setText("Changed");
        d->findChild<QPushButton *>("Cancelbtn")->click();
        return d->result();
    });
    if (submenu)
        form.InsertMenu1Click();
    else
        form.Insert1Click();
    QCOMPARE(shown.size(), before.size() + 1);
    QCOMPARE(rowTexts(form), before);
    QCOMPARE(form.menuList()->ItemIndex(), selectedAfter);
    QCOMPARE(form.store().MenuTotal, 3);
    // The insertion and its removal leave the level marked as modified, although the rows are back
    // to what they were and the file is untouched.
    QVERIFY(form.store().MenuModified);
    // Nothing written but the dialog's own position.
    ini()->eraseSection("Props");
    QCOMPARE(m_settings->contents(), file);
}

void TestMenuEdit::shiftNewMakesMenu()
{
    TMenufrm &form = create(GamesIni);
    form.menuList()->setItemIndex(0);
    scriptProps({});
    // The same button serves both commands, and the Shift key held during the click is what
    // selects the submenu.
    QTest::mouseClick(form.findChild<QWidget *>("sbNew"), Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(rowTexts(form).first(), QStringLiteral("New Menu..."));
    scriptProps([](TPropsfrm *d) { edit(d, "edCommand")->setText("x"); });
    QTest::mouseClick(form.findChild<QWidget *>("sbNew"), Qt::LeftButton);
    // The first new entry stayed selected at row 0, so the second one lands above it and is again
    // the first row.
    QCOMPARE(rowTexts(form).first(), QStringLiteral("New Item"));
}

void TestMenuEdit::propertiesOfItem()
{
    TMenufrm &form = create(GamesIni);
    form.menuList()->setItemIndex(1);
    QString shownTitle;
    scriptProps([&](TPropsfrm *d) {
        // Read before it is overwritten, to show that the dialog opened with the selected entry's
        // title.
        shownTitle = edit(d, "edName")->text();
        edit(d, "edName")->setText("Bee");
        edit(d, "edCommand")->setText("\"/opt/my bee/bee\" -x");
        edit(d, "edDirectory")->setText("/opt/my bee");
        d->findChild<QRadioButton *>("rbMaximized")->setChecked(true);
    });
    form.Edit1Click();
    QCOMPARE(shownTitle, QStringLiteral("B"));
    QCOMPARE(rowTexts(form).at(1), QStringLiteral("Bee"));
    QCOMPARE(form.menuList()->ItemIndex(), 1);
    // The quotes in the command are stored as typed, and the directory is kept without any. The
    // fourth field has gone from 1 to 2 because Maximized was chosen.
    QCOMPARE(ini()->readRaw(Root, "1", {}), QStringLiteral("Bee|\"/opt/my bee/bee\" -x|/opt/my bee|2||2"));
    QVERIFY(!form.store().MenuModified);
    // The cursor must be back to normal once the command has ended, whatever it was set to on the
    // way.
    QCOMPARE(screenCursor(), ScreenCursor::Default);

    // Nothing selected: only the beep.
    form.menuList()->setItemIndex(-1);
    form.Edit1Click();
    QCOMPARE(beeps(), 1);
    // The properties dialog itself counts as one item in this list, so a size of 1 means that the
    // second call opened nothing.
    QCOMPARE(m_services->dialogs.asked.size(), 1);
}

void TestMenuEdit::refusedPropertiesKeepDialogOpen_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sentence");
    // The length rows go exactly one over the limit, 41 against 40 and 145 against 144, so a limit
    // that is off by one would show.
    QTest::newRow("title of 41") << "edName" << QString(41, 'T') << "title is longer than 40";
    QTest::newRow("command of 145") << "edCommand" << QString(145, 'c') << "command line is longer than 144";
    QTest::newRow("directory of 145") << "edDirectory" << QString(145, 'd') << "work directory is longer than 144";
    // The bar separates the fields of a stored entry, so a title containing one would be read back
    // as two fields.
    QTest::newRow("bar in the title") << "edName" << "A|B" << "\"|\"";
    // 140 characters pass the command's own limit of 144. Together with a directory and an icon
    // file of 100 each they make 340, which is over the 255 allowed for the whole entry.
    QTest::newRow("fields over 255 together") << "edCommand" << QString(140, 'c') << "255";
}

void TestMenuEdit::refusedPropertiesKeepDialogOpen()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, sentence);
    TMenufrm &form = create(GamesIni);
    // Tells the combined-length row from the other command row, whose text has 145 characters. The
    // long fields are put straight into the record, so the file is still unchanged when it is read
    // for the later comparison.
    if (field == "edCommand" && text.size() == 140) {
        // Directory and icon file long as well: each field fits, together they do not.
        form.store().MenuRecords[0].IconFile = QString(100, 'i');
        form.store().MenuRecords[0].Directory = QString(100, 'd');
    }
    const QByteArray file = m_settings->contents();
    form.menuList()->setItemIndex(0);
    bool stayedOpen = false;
    QString kept;
    m_services->dialogs.modalScripts.push_back([&](QDialog *d) {
        d->show();
        edit(d, field.toLatin1())->setText(text);
        d->findChild<QPushButton *>("OKbtn")->click();
        // Has to be read between the two clicks, because Cancel closes the dialog in either case.
        stayedOpen = d->isVisible();
        kept = edit(d, field.toLatin1())->text();
        d->findChild<QPushButton *>("Cancelbtn")->click();
        return d->result();
    });
    form.Edit1Click();
    QVERIFY(stayedOpen);
    QCOMPARE(kept, text);
    QCOMPARE(m_services->dialogs.messages().size(), 1);
    QVERIFY2(m_services->dialogs.messages().first().contains(sentence),
             qPrintable(m_services->dialogs.messages().first()));
    // Entry 0 is the properties dialog and entry 1 the warning raised from within it.
    QCOMPARE(m_services->dialogs.asked.at(1).type, MsgType::Warning);
    QCOMPARE(rowTexts(form).first(), QStringLiteral("A"));
    ini()->eraseSection("Props");
    QCOMPARE(m_settings->contents(), file);
}

void TestMenuEdit::iconNumberOverLimitRefused()
{
    // A library offers more icons than an entry can store: a choice past 127 is refused
    // with the reason, a choice within it is kept.
    QList<quint32> colours;
    // 130 icons are numbered 0 to 129, which gives two choices, 128 and 129, above the highest
    // number an entry can store. Each icon gets a different colour.
    for (int i = 0; i < 130; ++i)
        colours.append(quint32(i + 1));
    const QString library = m_dir.filePath("big.icl");
    QVERIFY(iconfixtures::writeFile(library, iconfixtures::peFile(colours)));
    TMenufrm &form = create(GamesIni);
    form.menuList()->setItemIndex(0);
    bool stayedOpen = false;
    // This answers the file dialog that Browse2btn opens inside the script, so it must be queued
    // before Edit1Click starts.
    m_services->dialogs.openAnswers.push_back({library});
    m_services->dialogs.modalScripts.push_back([&](QDialog *d) {
        d->show();
        d->findChild<QPushButton *>("Browse2btn")->click();
        auto *icons = d->findChild<QListWidget *>("ListBox1");
        icons->setCurrentRow(129);
        d->findChild<QPushButton *>("OKbtn")->click();
        stayedOpen = d->isVisible();
        // The highest number still allowed. The dialog is still open after the refusal, so the
        // same session can correct the choice and finish with OK.
        icons->setCurrentRow(127);
        d->findChild<QPushButton *>("OKbtn")->click();
        return d->result();
    });
    form.Edit1Click();
    QVERIFY(stayedOpen);
    QCOMPARE(m_services->dialogs.messages().size(), 1);
    QVERIFY(m_services->dialogs.messages().first().contains("129"));
    // The library path and the icon number become the last two fields, and the rest of the entry
    // is stored as before.
    QCOMPARE(ini()->readRaw(Root, "0", {}), "A|a.exe||1|" + library + "|127");
}

void TestMenuEdit::rename_data()
{
    QTest::addColumn<QByteArray>("extra");   // more sections
    QTest::addColumn<QString>("oldTitle");   // the submenu entry at row 3
    QTest::addColumn<QString>("newTitle");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("oldSection"); // afterwards
    QTest::addColumn<QString>("newSection");

    const QString games = "MenuTotal=1\n0=Chess|chess.exe||1||0\n1=Go|go.exe||1||0";
    QTest::newRow("Games to Sports") << QByteArray() << "Games" << "Sports" << false << "<none>" << games;
    // The titles differ only in case, so both name the same menu. The section must stay where it
    // is and must not be refused as already existing.
    QTest::newRow("games to Games moves nothing")
        << QByteArray() << "Games" << "games" << false << games << games;
    // With no section to move, the rename changes only the entry and must not create an empty menu
    // under the new title.
    QTest::newRow("never had a section") << QByteArray() << "Empty" << "Sports" << false << "<none>" << "<none>";
    QTest::newRow("an emptied menu moves nothing")
        << QByteArray("[Menu: Empty]\nMenuTotal=-1\n") << "Empty" << "Sports" << false
        << "MenuTotal=-1" << "<none>";
    // Moving the section would overwrite the hammer entry of Tools, so the rename is refused and
    // both sections stay as they were.
    QTest::newRow("onto an existing menu")
        << QByteArray() << "Games" << "Tools" << true << games << "MenuTotal=0\n0=Hammer|hammer.exe||1||0";
    QTest::newRow("onto the level on show")
        << QByteArray() << "Games" << "Main Menu" << true << games
        << "MenuTotal=3\n0=A|a.exe||1||0\n1=B|b.exe||1||0\n2=C|c.exe||1||0\n3=Games|||-1||0";
    // An entry inside the root can open the root itself. Renaming it changes the title of row 3 in
    // the stored level, but the level's own section must keep its name or the root would no longer
    // be found.
    QTest::newRow("the root's own entry keeps the root")
        << QByteArray() << "Main Menu" << "Sports" << false
        << "MenuTotal=3\n0=A|a.exe||1||0\n1=B|b.exe||1||0\n2=C|c.exe||1||0\n3=Sports|||-1||1" << "<none>";
}

void TestMenuEdit::rename()
{
    QFETCH(QByteArray, extra);
    QFETCH(QString, oldTitle);
    QFETCH(QString, newTitle);
    QFETCH(bool, refused);
    QFETCH(QString, oldSection);
    QFETCH(QString, newSection);
    QByteArray file = GamesIni + extra;
    // Puts the title under test into row 3 of the root. For Games the replacement changes nothing.
    file.replace("3=Games|||-1||0", "3=" + oldTitle.toUtf8() + "|||-1||0");
    TMenufrm &form = create(file);
    form.menuList()->setItemIndex(3);
    bool stayedOpen = false;
    m_services->dialogs.modalScripts.push_back([&](QDialog *d) {
        d->show();
        edit(d, "edName")->setText(newTitle);
        d->findChild<QPushButton *>("OKbtn")->click();
        stayedOpen = d->isVisible();
        // An accepted dialog has already closed itself; a refused one needs Cancel, or the modal
        // call would not end properly.
        if (stayedOpen)
            d->findChild<QPushButton *>("Cancelbtn")->click();
        return d->result();
    });
    form.Edit1Click();
    QCOMPARE(stayedOpen, refused);
    if (refused) {
        QCOMPARE(m_services->dialogs.messages(),
                 QStringList({QStringLiteral("A menu titled \"%1\" already exists.").arg(newTitle)}));
        QCOMPARE(rowTexts(form).at(3), oldTitle + "...");
    } else {
        QVERIFY(m_services->dialogs.messages().isEmpty());
        QCOMPARE(rowTexts(form).at(3), newTitle + "...");
    }
    QCOMPARE(sectionText(ini(), MenuSection(oldTitle)), oldSection);
    // When only the case differs there is no second section to look at.
    if (oldTitle.compare(newTitle, Qt::CaseInsensitive) != 0)
        QCOMPARE(sectionText(ini(), MenuSection(newTitle)), newSection);
}

void TestMenuEdit::renameMovesStoredTextsWhole()
{
    // A hand-edited menu: an entry longer than a read gives, a damaged one, and entries
    // past the 50th; the move keeps every stored text as it is.
    QByteArray games = "[Menu: Games]\nMenuTotal=51\n0=" + QByteArray(300, 'x') + "\n1=not an entry\n";
    // With keys 0 and 1 above, this makes 52 entries, the last index being 51. The entries with
    // keys 50 and 51 are beyond what a level can show, so a move that went through the loaded
    // records would drop them.
    for (int i = 2; i <= 51; ++i)
        games += QByteArray::number(i) + "=G" + QByteArray::number(i) + "|g.exe||1||0\n";
    QByteArray file = GamesIni;
    file.replace("[Menu: Games]\nMenuTotal=1\n0=Chess|chess.exe||1||0\n1=Go|go.exe||1||0\n", games);
    TMenufrm &form = create(file);
    // Read through the same function as the result, so the comparison covers each key and its
    // complete text, including the 300 characters and the damaged line.
    const QString before = sectionText(ini(), "Menu: Games");
    form.menuList()->setItemIndex(3);
    scriptProps([](TPropsfrm *d) { edit(d, "edName")->setText("Sports"); });
    form.Edit1Click();
    QCOMPARE(sectionText(ini(), "Menu: Sports"), before);
    QCOMPARE(sectionText(ini(), "Menu: Games"), QStringLiteral("<none>"));
}

void TestMenuEdit::deleteEntry_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QString>("erased");   // a section that must be gone
    QTest::addColumn<QStringList>("kept"); // sections that must stay

    const QString menuQuestion = "Delete this menu (and all items below)?";
    // After a deletion the selection stays on the same row number, which now holds the entry that
    // followed: row 1 was B and is now C.
    QTest::newRow("item") << GamesIni << 1 << int(mrOk) << "Delete this item?"
                          << QStringList({"A", "C", "Games..."}) << 1 << QString() << QStringList({"Menu: Games"});
    // Row 3 no longer exists after the deletion, so the selection moves up to the new last row, 2.
    QTest::newRow("last row selects the new last")
        << GamesIni << 3 << int(mrOk) << menuQuestion << QStringList({"A", "B", "C"}) << 2
        << "Menu: Games" << QStringList({"Menu: Tools"});
    QTest::newRow("cancelled") << GamesIni << 3 << int(mrCancel) << menuQuestion
                               << QStringList({"A", "B", "C", "Games..."}) << 3 << QString()
                               << QStringList({"Menu: Games"});
    // A submenu titled "More..." owns the menu "More...", not the menu "More".
    QByteArray more = GamesIni;
    more.replace("3=Games|||-1||0", "3=More...|||-1||0");
    more += "[Menu: More]\nMenuTotal=0\n0=Other|o.exe||1||0\n[Menu: More...]\nMenuTotal=-1\n";
    QTest::newRow("title ending in dots") << more << 3 << int(mrOk) << menuQuestion
                                          << QStringList({"A", "B", "C"}) << 2 << "Menu: More..."
                                          << QStringList({"Menu: More"});
}

void TestMenuEdit::deleteEntry()
{
    QFETCH(QByteArray, file);
    QFETCH(int, row);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, rows);
    QFETCH(int, selectedAfter);
    QFETCH(QString, erased);
    QFETCH(QStringList, kept);
    TMenufrm &form = create(file);
    form.menuList()->setItemIndex(row);
    m_services->dialogs.messageAnswers.push_back(answer);
    form.Delete1Click();
    QCOMPARE(m_services->dialogs.messages(), QStringList({question}));
    QCOMPARE(m_services->dialogs.asked.first().type, MsgType::Confirmation);
    QCOMPARE(m_services->dialogs.asked.first().buttons, unsigned(mbOK | mbCancel));
    QCOMPARE(rowTexts(form), rows);
    QCOMPARE(form.menuList()->ItemIndex(), selectedAfter);
    // Rows are counted from one and MenuTotal from zero: three remaining rows give 2.
    QCOMPARE(form.store().MenuTotal, int(rows.size()) - 1);
    QCOMPARE(form.store().MenuModified, answer == mrOk);
    // The submenu's section is gone from the file at once, without the level having been saved.
    if (!erased.isEmpty())
        QVERIFY(!ini()->sectionExists(erased));
    for (const QString &s : kept)
        QVERIFY2(ini()->sectionExists(s), qPrintable(s));
}

void TestMenuEdit::deleteNeverErasesLevelsOnStack()
{
    // Games holds entries that open the root and Games itself: they go, the menus stay.
    QByteArray file = GamesIni;
    // The added keys stand before 0 and 1 in the file, yet they show as rows 2 and 3, because rows
    // follow the key numbers and not the order of the lines. The spelling GAMES checks that the
    // title is matched without regard to case.
    file.replace("[Menu: Games]\nMenuTotal=1\n",
                 "[Menu: Games]\nMenuTotal=3\n2=Main Menu|||-1||0\n3=GAMES|||-1||0\n");
    TMenufrm &form = create(file);
    form.menuList()->setItemIndex(3);
    form.Run1Click();
    QCOMPARE(rowTexts(form), QStringList({"Chess", "Go", "Main Menu...", "GAMES..."}));
    // From the bottom up, so that removing row 3 does not change the number of the row still to be
    // deleted.
    for (int row : {3, 2}) {
        form.menuList()->setItemIndex(row);
        form.Delete1Click();
    }
    QCOMPARE(rowTexts(form), QStringList({"Chess", "Go"}));
    form.GoBack();
    QCOMPARE(rowTexts(form), QStringList({"A", "B", "C", "Games..."}));
    // No row is selected here first: going back has left the Games entry selected. Opening it
    // again proves that its section survived and was stored with the two remaining entries.
    form.Run1Click();
    QCOMPARE(rowTexts(form), QStringList({"Chess", "Go"}));
}

void TestMenuEdit::refusalsBeep_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("command");
    QTest::newRow("properties, nothing selected") << GamesIni << -1 << "properties";
    QTest::newRow("delete, nothing selected") << GamesIni << -1 << "delete";
    // These settings have no menu section at all, so the level opens without entries.
    QTest::newRow("delete, empty level") << Installed << -1 << "delete";
    QTest::newRow("cut, nothing selected") << GamesIni << -1 << "cut";
    QTest::newRow("copy, empty level") << Installed << -1 << "copy";
    QTest::newRow("paste, empty buffer") << GamesIni << 0 << "paste";
    QTest::newRow("move up, first row") << GamesIni << 0 << "up";
    QTest::newRow("move up, nothing selected") << GamesIni << -1 << "up";
    QTest::newRow("move down, last row") << GamesIni << 3 << "down";
    QTest::newRow("move down, nothing selected") << GamesIni << -1 << "down";
}

void TestMenuEdit::refusalsBeep()
{
    QFETCH(QByteArray, file);
    QFETCH(int, selected);
    QFETCH(QString, command);
    TMenufrm &form = create(file);
    form.menuList()->setItemIndex(selected);
    const QStringList before = rowTexts(form);
    // Maps the names in the table to the handlers. A misspelt name makes at() throw, so it cannot
    // pass as a command that did nothing.
    const std::map<QString, void (TMenufrm::*)()> commands = {
        {"properties", &TMenufrm::Edit1Click}, {"delete", &TMenufrm::Delete1Click},
        {"cut", &TMenufrm::Cut1Click},         {"copy", &TMenufrm::Copy1Click},
        {"paste", &TMenufrm::Paste1Click},     {"up", &TMenufrm::MoveUp1Click},
        {"down", &TMenufrm::MoveDown1Click},
    };
    (form.*commands.at(command))();
    QCOMPARE(beeps(), 1);
    QVERIFY(m_services->dialogs.asked.isEmpty());
    QCOMPARE(rowTexts(form), before);
    QVERIFY(!form.store().MenuModified);
    // A refused cut or copy must not put an empty or stale entry into the buffer.
    QVERIFY(form.ItemClip.Title.isEmpty());
}

void TestMenuEdit::moveUpDown_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("up from row 2") << true << 2 << QStringList({"A", "C", "B", "Games..."});
    QTest::newRow("up from the last") << true << 3 << QStringList({"A", "B", "Games...", "C"});
    QTest::newRow("down from row 0") << false << 0 << QStringList({"B", "A", "C", "Games..."});
    QTest::newRow("down to the last") << false << 2 << QStringList({"A", "B", "Games...", "C"});
}

void TestMenuEdit::moveUpDown()
{
    QFETCH(bool, up);
    QFETCH(int, row);
    QFETCH(QStringList, rows);
    TMenufrm &form = create(GamesIni);
    form.menuList()->setItemIndex(row);
    up ? form.MoveUp1Click() : form.MoveDown1Click();
    QCOMPARE(rowTexts(form), rows);
    // The selection follows the moved entry, so repeated commands carry the same entry on.
    const int moved = up ? row - 1 : row + 1;
    QCOMPARE(form.menuList()->ItemIndex(), moved);
    QVERIFY(form.store().MenuModified);
    // Each record still stands behind its own row.
    for (int i = 0; i < 4; ++i) {
        const MenuItemRecord &r = form.store().MenuRecords[size_t(i)];
        // The row text is rebuilt from the record and compared with the list. Swapping only the
        // texts, or only the records, would fail here.
        QCOMPARE(r.isSubmenu() ? AddMenuSuffix(r.Title) : r.Title, rows.at(i));
        QCOMPARE(form.rowKind(i), r.kind());
    }
    form.GoOne();
    form.SaveLevelIfModified();
    // Takes the first field, the title, from the stored entry. Moving row 2 up leaves "C" under
    // key 1; for a submenu the suffix is stripped from the expected row first.
    QCOMPARE(ini()->readRaw(Root, QString::number(moved), {}).section('|', 0, 0),
             StripMenuSuffix(rows.at(moved)));
}

void TestMenuEdit::moveKeepsPicturesInSmallMode()
{
    TMenufrm &form = create(GamesIni + "[Menu]\nIcons=0\n");
    const QImage submenu = imageOf(form.rowPicture(3));
    const QImage item = imageOf(form.rowPicture(2));
    // If both kinds looked the same, the checks after the move would pass even when the pictures
    // had not moved.
    QVERIFY(submenu != item);
    form.menuList()->setItemIndex(3);
    form.MoveUp1Click();
    QCOMPARE(imageOf(form.rowPicture(2)), submenu);
    QCOMPARE(imageOf(form.rowPicture(3)), item);
}

void TestMenuEdit::cutAndPasteSubmenuIntoAnotherLevel()
{
    QByteArray file = GamesIni;
    // This text occurs only in the root section, so the other menus keep their own totals. The
    // root then has five entries with 4 as the last index.
    file.replace("MenuTotal=3\n", "MenuTotal=4\n");
    file.replace("3=Games|||-1||0\n", "3=Games|||-1||0\n4=Tools|||-1||0\n");
    TMenufrm &form = create(file);
    QCOMPARE(rowTexts(form).size(), 5);
    // Kept for the end, to show that moving the entry leaves the menu it opens untouched.
    const QString games = sectionText(ini(), "Menu: Games");
    form.menuList()->setItemIndex(3);
    form.Cut1Click();
    QCOMPARE(rowTexts(form), QStringList({"A", "B", "C", "Tools..."}));
    // Tools has moved up into the row that Games left, and is selected there.
    QCOMPARE(form.menuList()->ItemIndex(), 3);
    QCOMPARE(form.ItemClip.Title, QStringLiteral("Games"));
    // Into Tools, above its first entry.
    form.menuList()->setItemIndex(3);
    form.Run1Click();
    QCOMPARE(form.currentTitle(), QStringLiteral("Tools"));
    form.Paste1Click();
    QCOMPARE(rowTexts(form), QStringList({"Games...", "Hammer"}));
    QCOMPARE(form.rowKind(0), MenuRowKind::Submenu);
    form.GoOne();
    // Leaving Tools has stored it. The entries are numbered anew, so Hammer goes from key 0 to 1
    // and the total from 0 to 1.
    QCOMPARE(sectionText(ini(), "Menu: Tools"),
             QStringLiteral("MenuTotal=1\n0=Games|||-1||0\n1=Hammer|hammer.exe||1||0"));
    // Unlike a deletion, a cut leaves the submenu's section in the file; otherwise the pasted
    // entry would open an empty menu.
    QCOMPARE(sectionText(ini(), "Menu: Games"), games);
    QCOMPARE(ini()->readInteger(Root, "MenuTotal", -2), 3);
    // The buffer stays filled.
    QCOMPARE(form.ItemClip.Title, QStringLiteral("Games"));
}

void TestMenuEdit::pasteTwiceAndSharedMenu()
{
    TMenufrm &form = create(GamesIni);
    form.menuList()->setItemIndex(3);
    form.Copy1Click();
    // Copying reads the entry without touching the level.
    QVERIFY(!form.store().MenuModified);
    form.menuList()->setItemIndex(0);
    form.Paste1Click();
    // The first paste is selected at row 0, so the second goes in above it, from the same buffer.
    form.Paste1Click();
    QCOMPARE(rowTexts(form), QStringList({"Games...", "Games...", "A", "B", "C", "Games..."}));
    // Both open the same menu; deleting one erases it for all.
    form.menuList()->setItemIndex(0);
    form.Run1Click();
    QCOMPARE(rowTexts(form), QStringList({"Chess", "Go"}));
    form.GoBack();
    form.menuList()->setItemIndex(1);
    form.Delete1Click();
    QVERIFY(!ini()->sectionExists("Menu: Games"));
    // Only the chosen entry disappears. The two others with the same title stay in the root
    // although the menu they opened is gone.
    QCOMPARE(rowTexts(form).count("Games..."), 2);
}

void TestMenuEdit::placeholderKeepsStoredText()
{
    // A damaged entry keeps its text through cut, paste, moves and the transfer window.
    QByteArray file = GamesIni;
    // This text has no fields to split, so the row shows a placeholder and the original text must
    // travel with the record.
    file.replace("1=B|b.exe||1||0", "1=broken entry");
    TMenufrm &form = create(file);
    QCOMPARE(rowTexts(form).at(1), QStringLiteral("*Bad Item*"));
    form.menuList()->setItemIndex(1);
    form.Cut1Click();
    form.menuList()->setItemIndex(0);
    // The cut left A, C and Games. Pasting puts the placeholder in front of A, and moving it down
    // brings it between A and C.
    form.Paste1Click();          // row 0
    form.MoveDown1Click();       // row 1
    form.menuList()->setItemIndex(1);
    // This drag copies: the entry stays at row 1 of the menu, and the deletion below removes that
    // one, so only the transfer window holds the text.
    m_xfer->LBDragDrop(form.menuList(), Nowhere);
    form.menuList()->setItemIndex(1);
    m_services->dialogs.messageAnswers.push_back(mrOk);
    form.Delete1Click();
    // Row 2 is Games at this moment, so the entry returns between C and Games.
    form.LBDragDrop(m_xfer->transferList(), rowPoint(form.menuList(), 2));
    QCOMPARE(rowTexts(form), QStringList({"A", "C", "*Bad Item*", "Games..."}));
    QVERIFY(form.SaveLevelIfModified());
    // The damaged text is stored unchanged under its new key, 2 instead of 1.
    QCOMPARE(sectionText(ini(), Root),
             QStringLiteral("MenuTotal=3\n0=A|a.exe||1||0\n1=C|c.exe||1||0\n2=broken entry\n3=Games|||-1||0"));
}

void TestMenuEdit::dragWithinList_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to"); // -1 below the last row
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("selectedAfter");
    // The target is the row the entry has afterwards. Taking A out leaves B, C and Games, and
    // inserting it at 2 gives B, C, A, Games.
    QTest::newRow("down") << 0 << 2 << QStringList({"B", "C", "A", "Games..."}) << 2;
    QTest::newRow("up") << 3 << 1 << QStringList({"A", "Games...", "B", "C"}) << 1;
    // A drop on no row goes to the end: without B three rows remain, so B becomes row 3.
    QTest::newRow("below the last row") << 1 << -1 << QStringList({"A", "C", "Games...", "B"}) << 3;
    QTest::newRow("onto itself") << 2 << 2 << QStringList({"A", "B", "C", "Games..."}) << 2;
}

void TestMenuEdit::dragWithinList()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, rows);
    QFETCH(int, selectedAfter);
    TMenufrm &form = create(GamesIni);
    // The handler receives only the source list and a point, so the selection is what tells it
    // which entry is being dragged.
    form.menuList()->setItemIndex(from);
    form.LBDragDrop(form.menuList(), to < 0 ? Nowhere : rowPoint(form.menuList(), to));
    QCOMPARE(rowTexts(form), rows);
    QCOMPARE(form.menuList()->ItemIndex(), selectedAfter);
    // This also holds for a drop onto the entry's own row, where the order does not change.
    QVERIFY(form.store().MenuModified);
    QVERIFY(form.SaveLevelIfModified());
    // The titles are read back from the file to show that the stored order matches the rows and
    // not just the list on screen.
    QStringList stored;
    for (int i = 0; i < 4; ++i)
        stored.append(ini()->readRaw(Root, QString::number(i), {}).section('|', 0, 0));
    QStringList expected;
    for (const QString &r : rows)
        expected.append(StripMenuSuffix(r));
    QCOMPARE(stored, expected);
}

void TestMenuEdit::dragAcceptance()
{
    TMenufrm &form = create(GamesIni);
    QVERIFY(form.LBDragOver(form.menuList()));
    QVERIFY(form.LBDragOver(m_xfer->transferList()));
    QVERIFY(!form.LBDragOver(&form));
    QVERIFY(!form.LBDragOver(nullptr));
    QVERIFY(m_xfer->LBDragOver(form.menuList()));
    // The transfer list cannot be reordered by dragging, whereas the menu list accepts a drag from
    // itself.
    QVERIFY(!m_xfer->LBDragOver(m_xfer->transferList()));
    QVERIFY(!m_xfer->LBDragOver(m_xfer.get()));
    // A refused source changes nothing.
    form.menuList()->setItemIndex(0);
    // Calls the drop handlers without asking LBDragOver first, so they have to check the source
    // themselves. A menu row is selected, so there is an entry that could wrongly be moved.
    form.LBDragDrop(&form, Nowhere);
    m_xfer->LBDragDrop(m_xfer->transferList(), Nowhere);
    QCOMPARE(rowTexts(form), QStringList({"A", "B", "C", "Games..."}));
    QCOMPARE(m_xfer->entryCount(), 0);
    // Both lists carry the drag cursor.
    QVERIFY(form.menuList()->hasDragCursor());
    QVERIFY(m_xfer->transferList()->hasDragCursor());
}

void TestMenuEdit::droppedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("stored"); // empty: refused
    // Only the command is quoted because of the blank; the directory and the icon file are stored
    // bare. The title is the file name without its extension.
    QTest::newRow("a path with a blank")
        << "/opt/My Apps/Tool.EXE" << "Tool|\"/opt/My Apps/Tool.EXE\"|/opt/My Apps|1|/opt/My Apps/Tool.EXE|0";
    // The directory of a file directly under the root is "/" and not an empty text. The title gets
    // a capital first letter.
    QTest::newRow("a file in the root") << "/tool" << "Tool|/tool|/|1|/tool|0";
    // The closing slash has to go before the path is split, otherwise the name would be empty and
    // the folder would count as its own parent.
    QTest::newRow("a folder") << "/home/user/Photos/" << "Photos|/home/user/Photos|/home/user|1|/home/user/Photos|0";
    QTest::newRow("a name over the title limit")
        << "/opt/" + QString(41, 'n') << QString();
    // The name itself is short, but the path has 153 characters: two slashes, 150 letters and the
    // x. That is over the 144 allowed for a command.
    QTest::newRow("a name over the field limit")
        << "/" + QString(150, 'd') + "/x" << QString();
    QTest::newRow("a bar in the name") << "/opt/a|b" << QString();
}

void TestMenuEdit::droppedFiles()
{
    QFETCH(QString, path);
    QFETCH(QString, stored);
    TMenufrm &form = create(GamesIni);
    form.menuList()->setItemIndex(0);
    // The second file can always be added, which shows that a refused file does not stop the ones
    // after it.
    form.WMDropFiles({path, QStringLiteral("/bin/next")});
    QStringList rows = {"A", "B", "C", "Games..."};
    if (!stored.isEmpty())
        rows.append(stored.section('|', 0, 0));
    rows.append("Next");
    QCOMPARE(rowTexts(form), rows);
    // Dropped files go to the end although row 0 was selected, and the last one added becomes the
    // selection.
    QCOMPARE(form.menuList()->ItemIndex(), int(rows.size()) - 1);
    QCOMPARE(m_services->dialogs.messages().size(), stored.isEmpty() ? 1 : 0);
    if (stored.isEmpty())
        QCOMPARE(m_services->dialogs.asked.first().type, MsgType::Warning);
    QVERIFY(form.SaveLevelIfModified());
    if (!stored.isEmpty())
        QCOMPARE(ini()->readRaw(Root, "4", {}), stored);
    // The key depends on the first file: 5 when it was accepted, 4 when it was refused, so a
    // refusal leaves no gap in the numbering.
    QCOMPARE(ini()->readRaw(Root, QString::number(rows.size() - 1), {}),
             QStringLiteral("Next|/bin/next|/bin|1|/bin/next|0"));
}

void TestMenuEdit::threeFilesOnFortyEight()
{
    TMenufrm &form = create(levelOf(48));
    form.WMDropFiles({"/a/one", "/a/two", "/a/three"});
    // Two files fill the level to 50. The third is refused with a single message, and the two
    // already added stay.
    QCOMPARE(form.menuList()->count(), 50);
    QCOMPARE(rowTexts(form).mid(48), QStringList({"One", "Two"}));
    QCOMPARE(m_services->dialogs.messages(), QStringList({FullText}));
    // A full level is reported as information, while a file whose name or path cannot be stored
    // gives a warning.
    QCOMPARE(m_services->dialogs.asked.first().type, MsgType::Information);
}

void TestMenuEdit::dropEventTakesLocalFilesWhileShown()
{
    TMenufrm &form = create(GamesIni);
    QMimeData data;
    // The web address stands between two local files, so it has to be skipped without ending the
    // loop over the list.
    data.setUrls({QUrl::fromLocalFile("/usr/bin/Zed"), QUrl("https://example.org/x"),
                  QUrl::fromLocalFile("/usr/bin/alpha")});
    // Sends the enter event before the drop, as a real drag does, and reports whether both were
    // accepted. The events only point to the data, which therefore has to outlive them.
    auto drop = [&](QWidget *target, QPoint at) {
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        const bool accepted = enter.isAccepted();
        QDropEvent e(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
        // The action must stay a copy: a move would tell the program the files come from that it
        // may delete them.
        return accepted && e.isAccepted() && e.dropAction() == Qt::CopyAction;
    };
    // An item view gets its drops on the viewport, so the event is sent there. The point lies on
    // row 0, yet the files are appended.
    QVERIFY(drop(form.menuList()->viewport(), rowPoint(form.menuList(), 0)));
    QCOMPARE(rowTexts(form), QStringList({"A", "B", "C", "Games...", "Zed", "Alpha"}));
    QCOMPARE(form.store().MenuRecords[4].Command, QStringLiteral("/usr/bin/Zed"));
    // Beside the list, on the window itself.
    QVERIFY(drop(&form, QPoint(2, 2)));
    QCOMPARE(form.menuList()->count(), 8);
    // Closed, the window takes no files.
    form.close();
    // The result is ignored, because what counts is that the rows stay at eight.
    drop(form.menuList()->viewport(), QPoint(5, 5));
    QCOMPARE(form.menuList()->count(), 8);
}

void TestMenuEdit::droppedPictures()
{
    // A damaged icon file gives the kind's picture; a good one its own.
    const QString bad = m_dir.filePath("bad.ico");
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The length is given because the text contains zero bytes, and without it the array would end
    // at the first one.
    f.write(QByteArray("\0\0\1\0\xff\xff", 6));
    // Closing writes out the buffered bytes, so the whole file is on disk before the window reads
    // it.
    f.close();
    const QString good = m_dir.filePath("Red Dot.png");
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(good));
    TMenufrm &form = create(GamesIni);
    form.WMDropFiles({bad, good});
    // The file cannot be decoded, but it is still added as an entry and gets the stock program
    // picture at the same size.
    QCOMPARE(imageOf(form.rowPicture(4)), imageOf(programIcon(2).pixmap(32, 32)));
    // One pixel in the middle is enough to tell the file's own picture from the stock one, and it
    // does not depend on how the edges are drawn.
    QCOMPARE(imageOf(form.rowPicture(5)).pixelColor(16, 16), QColor(Qt::red));
    // The name contains a blank, so the command is quoted, just as for a dropped program.
    QCOMPARE(form.store().MenuRecords[5].Command, '"' + good + '"');
}

// Supplies main with an application object and runs the private slots as tests. The moc file is
// included because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestMenuEdit)
#include "tst_menuedit.moc"
