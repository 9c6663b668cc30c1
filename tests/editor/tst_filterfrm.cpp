// The File Filters and File Filter dialogs: rows from section Filters, the default marker,
// add, edit, delete, default, drag reorder, and what OK writes back.

#include "editor/feditfrm.h"
#include "editor/filterfrm.h"
#include "controls/tslistbox.h"
#include "platform/testing/testservices.h"
#include "testsettings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// Without keys the entries are numbered from 1; with keys, entry i gets keys.at(i), so the list
// must be at least as long as entries. The entry is filled in last, so a percent sign in it is not
// taken for a place marker.
QString filtersIni(const QStringList &entries, const QList<int> &keys = {})
{
    QString s = QStringLiteral("[Filters]\n");
    for (int i = 0; i < entries.size(); ++i)
        s += QStringLiteral("%1=%2\n").arg(keys.isEmpty() ? i + 1 : keys.at(i)).arg(entries.at(i));
    return s;
}

// The texts are read as displayed, so a marked row comes back with " (default)" at its end.
QStringList rowsOf(TFilterfrm &dlg)
{
    auto *list = dlg.findChild<TSListBox *>(QStringLiteral("ListBox1"));
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

TSListBox *listOf(QDialog &dlg)
{
    return dlg.findChild<TSListBox *>(QStringLiteral("ListBox1"));
}

// Buttons are found by object name. An unknown name gives a null pointer, which the callers use
// unchecked, so renaming a button in a dialog means changing the name here too.
QPushButton *button(QDialog &dlg, const char *name)
{
    return dlg.findChild<QPushButton *>(QLatin1String(name));
}

// The File Filter dialog as a user fills it: shown, both fields typed over, OK.
std::function<int(QDialog *)> typeFilter(const QString &text, const QString &spec)
{
    // Text and spec are captured by value because the script is queued first and runs later, when
    // a button click opens the dialog.
    return [text, spec](QDialog *d) {
        d->show();
        d->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(text);
        d->findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(spec);
        button(*d, "OKbtn")->click();
        return d->result();
    };
}

// What the File Filter dialog showed when it opened; it is then cancelled.
struct FilterDialogSeen {
    QString text, spec;
    bool okEnabled = false;
};
// The script writes through a reference, so seen must still exist when the dialog opens. It
// returns mrCancel without pressing a button.
std::function<int(QDialog *)> peekFilter(FilterDialogSeen &seen)
{
    return [&seen](QDialog *d) {
        d->show();
        seen.text = d->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text();
        seen.spec = d->findChild<QLineEdit *>(QStringLiteral("Edit2"))->text();
        seen.okEnabled = button(*d, "OKbtn")->isEnabled();
        return int(mrCancel);
    };
}

// The event is delivered before the call returns, so a test can check its effect on the next line.
// The argument button is the one that caused the event, buttons those held during it; a move
// therefore passes Qt::NoButton with the left button held.
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A drag with the mouse from one row to a point of the list's viewport.
void dragRow(TSListBox *list, int row, const QPoint &to)
{
    // Item views take mouse input on their viewport, and visualItemRect answers in its
    // coordinates, so the points need no conversion.
    QWidget *vp = list->viewport();
    const QPoint from = list->visualItemRect(list->item(row)).center();
    sendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The pointer travels in two steps, first halfway, so the list gets a move on the way before
    // the one at the target.
    sendMouse(vp, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

QPoint rowPoint(TSListBox *list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

QPoint belowLastRow(TSListBox *list)
{
    const QRect last = list->visualItemRect(list->item(list->count() - 1));
    // The point lies 20 pixels under the last row but at least 2 inside the viewport's height,
    // because a drop outside the list moves nothing. The list must hold a row, as the last one is
    // looked up.
    return QPoint(last.center().x(), std::min(last.bottom() + 20, list->viewport()->height() - 2));
}

} // namespace

// Each test makes its settings and fakes before the dialog that uses them. Answers to questions
// and scripts for nested dialogs are queued before the click that needs them, since that click
// returns only after the nested dialog has been dealt with. The int given to TFilterfrm receives
// the new default number on OK, so it is declared before the dialog and outlives it.
class TestFilterDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsAtCreation_data();
    void rowsAtCreation();
    void okWritesBack_data();
    void okWritesBack();
    void closeBoxKeepsOnlyThePosition();
    void positionsAreCentred();
    void buttonsFollowTheRows();
    void dragShowsTheDragCursor();
    void editShowsTheEntryWithoutTheMarker();
    void editOfARowWithoutBar();
    void singleFilterRefusals_data();
    void singleFilterRefusals();
    void cancelChangesNoRow();
    void f1DoesNothing();
};

void TestFilterDialogs::rowsAtCreation_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<int>("filterDefault");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("the default row is marked")
        << filtersIni({"Text Files|*.txt", "Ini Files|*.ini", "All Files|*.*"}) << 2
        << QStringList{"Text Files|*.txt", "Ini Files|*.ini (default)", "All Files|*.*"};
    // Keys are read upward from 1 until one is missing. Here 4 is missing, so the entry at key 5
    // is not listed.
    QTest::newRow("a gap at key 4 ends the list")
        << filtersIni({"A|*.a", "B|*.b", "C|*.c", "E|*.e"}, {1, 2, 3, 5}) << 1
        << QStringList{"A|*.a (default)", "B|*.b", "C|*.c"};
    QStringList seventeen;
    for (int i = 1; i <= 17; ++i)
        seventeen << QStringLiteral("F%1|*.%1").arg(i);
    // Key 17 lies beyond the limit of sixteen rows. FilterDefault 16 marks the last row that still
    // fits, index 15.
    QStringList sixteenRows = seventeen.mid(0, 16);
    sixteenRows[15] += QStringLiteral(" (default)");
    QTest::newRow("seventeen keys list sixteen") << filtersIni(seventeen) << 16 << sixteenRows;
    // With three rows only 1 to 3 name a row. The other numbers are accepted and leave every row
    // unmarked.
    for (int fd : {0, -1, 9})
        QTest::addRow("FilterDefault %d marks no row", fd)
            << filtersIni({"A|*.a", "B|*.b", "C|*.c"}) << fd
            << QStringList{"A|*.a", "B|*.b", "C|*.c"};
    QTest::newRow("no section, no rows") << QString() << 1 << QStringList();
}

void TestFilterDialogs::rowsAtCreation()
{
    QFETCH(QString, ini);
    QFETCH(int, filterDefault);
    QFETCH(QStringList, rows);
    TestSettings settings(ini.toUtf8());
    TestServices fakes;
    // The dialog gets a copy because it can change the number it is given; filterDefault stays as
    // fetched for the comparison below.
    int fd = filterDefault;
    TFilterfrm dlg(fd);
    QCOMPARE(rowsOf(dlg), rows);
    // The row is the number less one even where no such row exists: FilterDefault 9 with three
    // rows gives 8, and 0 gives -1.
    QCOMPARE(dlg.DefaultFilterRow, filterDefault - 1);
    dlg.show();
    QCOMPARE(listOf(dlg)->ItemIndex(), rows.isEmpty() ? -1 : 0);
    QCOMPARE(button(dlg, "Addbtn")->isEnabled(), rows.size() < 16);
}

// Steps a user takes before OK, one word each: "select N", "delete" (answered Yes),
// "keep" (delete answered No), "default", "edit text|spec", "add text|spec",
// "drag N" (the selected row onto row N), "drag end" (below the last row).
void TestFilterDialogs::okWritesBack_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<int>("filterDefault");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("written");   // section Filters after OK, keys 1..n
    QTest::addColumn<int>("filterDefaultAfter");
    QTest::addColumn<QString>("keyAfter");      // key FilterDefault of Edit, empty when not written

    const QString three = filtersIni({"A|*.a", "B|*.b", "C|*.c"});
    const QStringList abc{"A|*.a", "B|*.b", "C|*.c"};

    QTest::newRow("unchanged rows write nothing new to FilterDefault")
        << three << 2 << QStringList{} << abc << 2 << "";
    QTest::newRow("a gap at key 4 loses the entry behind it")
        << filtersIni({"A|*.a", "B|*.b", "C|*.c", "E|*.e"}, {1, 2, 3, 5}) << 1 << QStringList{}
        << abc << 1 << "";
    QStringList seventeen;
    for (int i = 1; i <= 17; ++i)
        seventeen << QStringLiteral("F%1|*.%1").arg(i);
    QTest::newRow("seventeen keys keep sixteen")
        << filtersIni(seventeen) << 1 << QStringList{} << seventeen.mid(0, 16) << 1 << "";
    // A number that marks no row is left as it is on OK, neither reset to 1 nor written again.
    for (int fd : {0, -1, 9})
        QTest::addRow("FilterDefault %d stays", fd) << three << fd << QStringList{} << abc << fd << "";
    // Deleting the marked row does not move the number: it stays 2, which now counts "C|*.c". As
    // it equals the number at opening, the key is not written.
    QTest::newRow("the marked row deleted: the number stays")
        << three << 2 << QStringList{"select 1", "delete"} << QStringList{"A|*.a", "C|*.c"} << 2
        << "";
    QTest::newRow("delete answered No changes nothing")
        << three << 2 << QStringList{"select 1", "keep"} << abc << 2 << "";
    // The mark belongs to the entry and not to the position: A goes from row 0 to row 2, so its
    // number becomes 3 and is written.
    QTest::newRow("the marked row dragged down: its new number is stored")
        << three << 1 << QStringList{"select 0", "drag 2"} << QStringList{"B|*.b", "C|*.c", "A|*.a"}
        << 3 << "3";
    // Dropping on a row further up puts the entry before it. C lands ahead of A, and the marked A
    // moves from number 1 to 2.
    QTest::newRow("a row dragged up over the marked one")
        << three << 1 << QStringList{"select 2", "drag 0"} << QStringList{"C|*.c", "A|*.a", "B|*.b"}
        << 2 << "2";
    // The marked row is not dragged here, yet its number changes: with A gone from the top, C
    // moves up from 3 to 2.
    QTest::newRow("a drop below the last row moves to the end")
        << three << 3 << QStringList{"select 0", "drag end"}
        << QStringList{"B|*.b", "C|*.c", "A|*.a"} << 2 << "2";
    QTest::newRow("the marked row edited keeps the mark")
        << three << 2 << QStringList{"select 1", "edit New|*.new"}
        << QStringList{"A|*.a", "New|*.new", "C|*.c"} << 2 << "";
    // An empty list is not stored as such: one entry for all files takes its place as number 1.
    // That differs from the 2 at opening, so the key is written; the next case opens with 1 and
    // writes none.
    QTest::newRow("every row deleted")
        << three << 2 << QStringList{"delete", "delete", "delete"} << QStringList{"All Files|*.*"}
        << 1 << "1";
    QTest::newRow("every row deleted with FilterDefault 1 writes no key")
        << three << 1 << QStringList{"delete", "delete", "delete"} << QStringList{"All Files|*.*"}
        << 1 << "";
    // The second delete has no select before it. It removes B only because the selection moved
    // there when C went.
    QTest::newRow("deleting the last row selects the new last")
        << three << 1 << QStringList{"select 2", "delete", "delete"} << QStringList{"A|*.a"} << 1
        << "";
    QTest::newRow("default moves the mark")
        << three << 1 << QStringList{"select 2", "default"} << abc << 3 << "3";
    QTest::newRow("default on the marked row keeps it marked")
        << three << 2 << QStringList{"select 1", "default"} << abc << 2 << "";
    QTest::newRow("an added row goes last, blanks trimmed")
        << three << 1 << QStringList{"add   Dat Files  |  *.dat  "}
        << QStringList{"A|*.a", "B|*.b", "C|*.c", "Dat Files|*.dat"} << 1 << "";
    // The text field is typed as three blanks. Trimming would leave it empty, so a single blank is
    // stored before the bar.
    QTest::newRow("a field of blanks is kept as one blank")
        << three << 1 << QStringList{"add    |*.x"}
        << QStringList{"A|*.a", "B|*.b", "C|*.c", " |*.x"} << 1 << "";
    // Adding leaves the new row selected, so "default" marks row 4 without a select step.
    QTest::newRow("an added row made the default")
        << three << 1 << QStringList{"add D|*.d", "default"}
        << QStringList{"A|*.a", "B|*.b", "C|*.c", "D|*.d"} << 4 << "4";
    QTest::newRow("no section: an empty list is written as All Files")
        << QString() << 3 << QStringList{} << QStringList{"All Files|*.*"} << 1 << "1";
}

void TestFilterDialogs::okWritesBack()
{
    QFETCH(QString, ini);
    QFETCH(int, filterDefault);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, written);
    QFETCH(int, filterDefaultAfter);
    QFETCH(QString, keyAfter);
    TestSettings settings(ini.toUtf8());
    TestServices fakes;
    int fd = filterDefault;
    TFilterfrm dlg(fd);
    dlg.show();
    TSListBox *list = listOf(dlg);
    for (const QString &step : steps) {
        // Everything after the first blank is the argument, so "select 1" gives "1" and a step of
        // one word gives an empty string.
        const QString arg = step.section(QLatin1Char(' '), 1);
        if (step.startsWith("select")) {
            list->setItemIndex(arg.toInt());
        } else if (step == "delete" || step == "keep") {
            // The answer must be waiting before the click, because the question is asked while the
            // click is being handled. The three checks then read the question just recorded.
            fakes.dialogs.messageAnswers.push_back(step == "delete" ? mrYes : mrNo);
            button(dlg, "Deletebtn")->click();
            QCOMPARE(fakes.dialogs.asked.constLast().text, QStringLiteral("Delete this item?"));
            QCOMPARE(fakes.dialogs.asked.constLast().type, MsgType::Confirmation);
            QCOMPARE(fakes.dialogs.asked.constLast().buttons, unsigned(mbYes | mbNo));
        } else if (step == "default") {
            button(dlg, "Defaultbtn")->click();
        } else if (step.startsWith("edit") || step.startsWith("add")) {
            // The entry is cut at its first bar: "edit New|*.new" types "New" into the first field
            // and "*.new" into the second. Further blanks after the step word stay in the text,
            // which the trimming cases need.
            const QString entry = step.mid(step.indexOf(' ') + 1);
            fakes.dialogs.modalScripts.push_back(
                typeFilter(entry.section('|', 0, 0), entry.section('|', 1)));
            button(dlg, step.startsWith("edit") ? "Editbtn" : "Addbtn")->click();
        } else if (step.startsWith("drag")) {
            // The drag starts at the selected row, so a drag step relies on the selection left by
            // the step before it.
            dragRow(list, list->ItemIndex(),
                    arg == "end" ? belowLastRow(list) : rowPoint(list, arg.toInt()));
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
    }
    button(dlg, "OKbtn")->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));

    settings.reopen();
    // The keys are checked as well as the values, so an old key left behind fails the test: after
    // one of three rows is deleted, just 1 and 2 may remain, in that order.
    QStringList keys = settings.ini()->sectionKeys("Filters");
    QStringList expectedKeys;
    for (int i = 1; i <= written.size(); ++i)
        expectedKeys << QString::number(i);
    QCOMPARE(keys, expectedKeys);
    QStringList values;
    for (const QString &k : keys)
        values << settings.ini()->readString("Filters", k, QString());
    QCOMPARE(values, written);
    QCOMPARE(fd, filterDefaultAfter);
    // A missing key reads as the empty default, which is how an empty keyAfter stands for "not
    // written".
    QCOMPARE(settings.ini()->readString("Edit", "FilterDefault", QString()), keyAfter);
}

void TestFilterDialogs::closeBoxKeepsOnlyThePosition()
{
    TestSettings settings(filtersIni({"A|*.a", "B|*.b"}).toUtf8());
    TestServices fakes;
    int fd = 1;
    {
        // The block ends the dialog's life before the settings are reopened and read.
        TFilterfrm dlg(fd);
        dlg.show();
        fakes.dialogs.messageAnswers.push_back(mrYes);
        button(dlg, "Deletebtn")->click();
        button(dlg, "Defaultbtn")->click();
        // Row 0 is selected on show, so Delete removes A. B then becomes the selected row, and
        // Default marks it without a further selection.
        QCOMPARE(rowsOf(dlg), QStringList{"B|*.b (default)"});
        dlg.move(40, 30);
        dlg.close();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }
    settings.reopen();
    // The deletion and the new mark lived in the dialog alone: both keys, fd and the absent
    // FilterDefault are as they were before it opened.
    QCOMPARE(settings.ini()->sectionKeys("Filters"), (QStringList{"1", "2"}));
    QCOMPARE(settings.ini()->readString("Filters", "1", QString()), QStringLiteral("A|*.a"));
    QCOMPARE(fd, 1);
    QVERIFY(!settings.ini()->valueExists("Edit", "FilterDefault"));
    QCOMPARE(settings.ini()->readString("Filter", "Position", QString()), QStringLiteral("40 30"));
}

void TestFilterDialogs::positionsAreCentred()
{
    // These settings hold no position, so both dialogs fall back to the centre. On a screen 800
    // wide the list would start at (800 - 265) / 2 = 267.
    TestSettings settings;
    TestServices fakes;
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    int fd = 1;
    TFilterfrm list(fd);
    QCOMPARE(list.size(), QSize(265, 150));
    QCOMPARE(list.pos(), QPoint((screen.width() - 265) / 2, (screen.height() - 150) / 2));
    TFEditfrm one;
    // At least the designed size; wider only where this face needs it.
    QVERIFY(one.width() >= 225);
    QCOMPARE(one.height(), 108);
    QCOMPARE(one.pos(), QPoint((screen.width() - one.width()) / 2, (screen.height() - 108) / 2));
    one.move(12, 34);
    // Cancelling stores the position too, as "x y"; the next dialog of this kind reads it in its
    // constructor and opens there instead of in the centre.
    one.reject();
    QCOMPARE(settings.ini()->readString("FilterEdit", "Position", QString()), QStringLiteral("12 34"));
    TFEditfrm again;
    QCOMPARE(again.pos(), QPoint(12, 34));
}

void TestFilterDialogs::dragShowsTheDragCursor()
{
    TestSettings settings(filtersIni({"A|*.a", "B|*.b", "C|*.c"}).toUtf8());
    TestServices fakes;
    int fd = 1;
    TFilterfrm dlg(fd);
    dlg.show();
    TSListBox *list = listOf(dlg);
    QVERIFY(list->hasDragCursor());
    QWidget *vp = list->viewport();
    const QPoint from = rowPoint(list, 0);
    sendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Pressing alone is not yet a drag. The viewport gets a cursor of its own with the first move
    // and must lose it again on release, or the drag cursor would stay.
    QVERIFY(!vp->testAttribute(Qt::WA_SetCursor));
    sendMouse(vp, QEvent::MouseMove, rowPoint(list, 2), Qt::NoButton, Qt::LeftButton);
    QVERIFY(vp->testAttribute(Qt::WA_SetCursor));
    QCOMPARE(vp->cursor().shape(), list->DragCursor().shape());
    // The selection does not follow the pointer while it drags.
    QCOMPARE(list->ItemIndex(), 0);
    // Dropped outside the list: nothing moves.
    const QPoint outside(vp->width() + 40, 5);
    // Qt keeps sending mouse events to the widget where the button went down, so the list can
    // receive a point beyond its right edge, as here.
    sendMouse(vp, QEvent::MouseMove, outside, Qt::NoButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, outside, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!vp->testAttribute(Qt::WA_SetCursor));
    QCOMPARE(rowsOf(dlg), (QStringList{"A|*.a (default)", "B|*.b", "C|*.c"}));
    QCOMPARE(list->ItemIndex(), 0);
}

void TestFilterDialogs::buttonsFollowTheRows()
{
    QStringList fifteen;
    for (int i = 1; i <= 15; ++i)
        fifteen << QStringLiteral("F%1|*.%1").arg(i);
    // Fifteen rows are one short of the limit, so a single Add reaches sixteen and must disable
    // the button.
    TestSettings settings(filtersIni(fifteen).toUtf8());
    TestServices fakes;
    int fd = 1;
    TFilterfrm dlg(fd);
    dlg.show();
    QVERIFY(button(dlg, "Addbtn")->isEnabled());
    fakes.dialogs.modalScripts.push_back(typeFilter("G", "*.g"));
    button(dlg, "Addbtn")->click();
    QCOMPARE(listOf(dlg)->count(), 16);
    QCOMPARE(listOf(dlg)->ItemIndex(), 15);
    QVERIFY(!button(dlg, "Addbtn")->isEnabled());
    fakes.dialogs.messageAnswers.push_back(mrYes);
    // The added row is still selected, so this removes row 15 and leaves the fifteen from the
    // settings.
    button(dlg, "Deletebtn")->click();
    QVERIFY(button(dlg, "Addbtn")->isEnabled());
    // With every row gone only Add is left.
    for (int i = 0; i < 15; ++i) {
        fakes.dialogs.messageAnswers.push_back(mrYes);
        button(dlg, "Deletebtn")->click();
    }
    QCOMPARE(listOf(dlg)->count(), 0);
    QVERIFY(button(dlg, "Addbtn")->isEnabled());
    QVERIFY(!button(dlg, "Editbtn")->isEnabled());
    QVERIFY(!button(dlg, "Deletebtn")->isEnabled());
    QVERIFY(!button(dlg, "Defaultbtn")->isEnabled());
}

void TestFilterDialogs::editShowsTheEntryWithoutTheMarker()
{
    TestSettings settings(filtersIni({"A|*.a", "Text|*.txt;*.ini"}).toUtf8());
    TestServices fakes;
    int fd = 2;
    TFilterfrm dlg(fd);
    dlg.show();
    // This row is shown as "Text|*.txt;*.ini (default)". The marker has to come off before the
    // entry is split, or it would end up in the spec field.
    listOf(dlg)->setItemIndex(1);
    FilterDialogSeen seen;
    fakes.dialogs.modalScripts.push_back(peekFilter(seen));
    button(dlg, "Editbtn")->click();
    QCOMPARE(fakes.dialogs.asked.constLast().kind, QStringLiteral("modal"));
    QCOMPARE(seen.text, QStringLiteral("Text"));
    QCOMPARE(seen.spec, QStringLiteral("*.txt;*.ini"));
    QVERIFY(seen.okEnabled);
}

void TestFilterDialogs::editOfARowWithoutBar()
{
    TestSettings settings(filtersIni({"hand edited"}).toUtf8());
    TestServices fakes;
    int fd = 1;
    TFilterfrm dlg(fd);
    dlg.show();
    // The fields start with the opposite of what is expected, so the checks fail if the script
    // never runs.
    FilterDialogSeen seen{QStringLiteral("x"), QStringLiteral("x"), true};
    fakes.dialogs.modalScripts.push_back(peekFilter(seen));
    button(dlg, "Editbtn")->click();
    QCOMPARE(seen.text, QString());
    QCOMPARE(seen.spec, QString());
    QVERIFY(!seen.okEnabled);
    // Such an entry cannot be split, so both fields open empty and OK is disabled; cancelling
    // keeps the row's own text.
    QCOMPARE(rowsOf(dlg), QStringList{"hand edited (default)"});
}

void TestFilterDialogs::singleFilterRefusals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("message");

    // The bar separates text and spec in the stored entry. With another one in either field,
    // "Text|Files|*.txt" would no longer show where the text ends.
    const QString bar = QStringLiteral("Cannot have '|' character in filter text or spec.");
    QTest::newRow("a bar in the text") << "Text|Files" << "*.txt" << bar;
    QTest::newRow("a bar in the mask") << "Text" << "*.txt|*.ini" << bar;
    // The separator counts towards the limit: 200 + 1 + 60 = 261.
    QTest::newRow("longer than 255 together")
        << QString(200, 'd') << QString(60, 'm')
        << "A filter can hold at most 255 characters; this one has 261. Shorten the filter text or spec.";
}

void TestFilterDialogs::singleFilterRefusals()
{
    QFETCH(QString, text);
    QFETCH(QString, spec);
    QFETCH(QString, message);
    TestSettings settings;
    TestServices fakes;
    // The entry passes through this variable, which is set before the dialog is made. A refused OK
    // must leave it alone; an accepted one replaces it with text, bar and spec.
    EditedFilterEntry = QStringLiteral("Old|*.old");
    TFEditfrm dlg;
    dlg.show();
    dlg.findChild<QLineEdit *>("Edit1")->setText(text);
    dlg.findChild<QLineEdit *>("Edit2")->setText(spec);
    button(dlg, "OKbtn")->click();
    QCOMPARE(fakes.dialogs.messages(), QStringList{message});
    QCOMPARE(fakes.dialogs.asked.constLast().type, MsgType::Error);
    QCOMPARE(fakes.dialogs.asked.constLast().buttons, unsigned(mbOK));
    // Still open as typed; nothing handed back.
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.findChild<QLineEdit *>("Edit1")->text(), text);
    QCOMPARE(dlg.findChild<QLineEdit *>("Edit2")->text(), spec);
    QCOMPARE(EditedFilterEntry, QStringLiteral("Old|*.old"));
    // Mended, it goes through.
    dlg.findChild<QLineEdit *>("Edit1")->setText("Text");
    dlg.findChild<QLineEdit *>("Edit2")->setText("*.txt");
    button(dlg, "OKbtn")->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(EditedFilterEntry, QStringLiteral("Text|*.txt"));
}

void TestFilterDialogs::cancelChangesNoRow()
{
    TestSettings settings(filtersIni({"A|*.a"}).toUtf8());
    TestServices fakes;
    int fd = 1;
    TFilterfrm dlg(fd);
    dlg.show();
    // A "|" typed into the single-filter dialog and then Cancel: the row stays.
    fakes.dialogs.modalScripts.push_back([](QDialog *d) {
        d->show();
        d->findChild<QLineEdit *>("Edit1")->setText("X|Y");
        button(*d, "OKbtn")->click();
        button(*d, "Cancelbtn")->click();
        return d->result();
    });
    button(dlg, "Editbtn")->click();
    QCOMPARE(rowsOf(dlg), QStringList{"A|*.a (default)"});
    // A cancelled Add must not leave an empty row behind.
    fakes.dialogs.modalScripts.push_back([](QDialog *d) {
        d->show();
        button(*d, "Cancelbtn")->click();
        return d->result();
    });
    button(dlg, "Addbtn")->click();
    QCOMPARE(rowsOf(dlg), QStringList{"A|*.a (default)"});
}

void TestFilterDialogs::f1DoesNothing()
{
    TestSettings settings(filtersIni({"A|*.a"}).toUtf8());
    TestServices fakes;
    int fd = 1;
    TFilterfrm list(fd);
    list.show();
    QTest::keyClick(listOf(list), Qt::Key_F1);
    // A plain QDialog closes on Escape; the list dialog must stay open. The keys go to the child
    // that would have the focus, and reach the dialog only if that child does not use them.
    QTest::keyClick(listOf(list), Qt::Key_Escape);
    QVERIFY(list.isVisible());
    TFEditfrm one;
    one.show();
    QTest::keyClick(one.findChild<QLineEdit *>("Edit1"), Qt::Key_F1);
    QVERIFY(one.isVisible());
    // Staying open is not enough: no help topic may have been requested by either dialog.
    QVERIFY(fakes.help.topics.isEmpty());
}

QTEST_MAIN(TestFilterDialogs)
#include "tst_filterfrm.moc"
