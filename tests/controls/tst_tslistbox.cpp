/*
 * Drives a visible TSListBox with synthetic mouse, key and focus events and checks the signals it
 * sends, the row it reports and the width it keeps for its rows. Before each data row init builds
 * a new five-row list and connects handlers that write entries such as "click@2" into m_events.
 * run turns one script step into events or direct calls, and the handlers may call react, so rows
 * can change while the list is still busy with a click. The selection slots then compare the
 * joined log, while the extent slots compare ScrollWidthHorz with the measured width of a known
 * text.
 */
#include "controls/tslistbox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <utility>

class TestTSListBox : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TSListBox> m_box;
    // The log in order of arrival; the number after '@' is the row seen by the handler, not the
    // row at the end.
    QStringList m_events;

    // In viewport coordinates and worked out at the time of the step, so after a rebuild "release
    // 2" aims at the new row 2. The row must exist.
    QPoint centreOf(int row) const { return m_box->visualItemRect(m_box->item(row)).center(); }

    // What the window does when the list reports a click: nothing, rebuild its rows, or
    // insert a row in front; the same for a double click.
    QString m_onClick;
    // Like m_onClick, good for one signal only: the handler empties it as it reads it.
    QString m_onDouble;

    // The first letters differ, so a typed letter finds one row, and the extent cases count on
    // "Charlie" being the widest of the five.
    void fill()
    {
        for (const char *t : {"Alpha", "Bravo", "Charlie", "Delta", "Echo"})
            m_box->addString(QString::fromLatin1(t));
    }
    // As a window that rebuilds its list: emptied, filled again, the first row selected.
    void rebuild()
    {
        m_box->resetContent();
        fill();
        m_box->setItemIndex(0);
    }
    // Any other word, including the empty one, does nothing, which lets the handlers call this
    // without a check.
    void react(const QString &what)
    {
        if (what == QLatin1String("rebuild"))
            rebuild();
        else if (what == QLatin1String("insert"))
            m_box->insertString(0, QStringLiteral("new"));
    }

    // One step of a script: "click 2", "right 2", "double 2", "dclick 2", "key Down",
    // "set 3", "drag 1 3", "empty", "add", "delete 0"; a press in parts: "press 2",
    // "move 3", "release 3"; the window's work: "rebuild", "insert", and "onclick rebuild",
    // "ondouble insert" for what it does on the list's next clicks or double clicks.
    void run(const QString &step)
    {
        const QStringList w = step.split(QLatin1Char(' '));
        QWidget *vp = m_box->viewport();
        const QString what = w.at(0);
        if (what == QLatin1String("click")) {
            QTest::mouseClick(vp, Qt::LeftButton, {}, centreOf(w.at(1).toInt()));
        } else if (what == QLatin1String("right")) {
            QTest::mouseClick(vp, Qt::RightButton, {}, centreOf(w.at(1).toInt()));
        } else if (what == QLatin1String("double")) {
            // A whole click comes first, because mouseDClick on a widget sends only the
            // double-click event.
            QTest::mouseClick(vp, Qt::LeftButton, {}, centreOf(w.at(1).toInt()));
            QTest::mouseDClick(vp, Qt::LeftButton, {}, centreOf(w.at(1).toInt()));
        } else if (what == QLatin1String("dclick")) {
            QTest::mouseDClick(vp, Qt::LeftButton, {}, centreOf(w.at(1).toInt()));
        } else if (what == QLatin1String("press")) {
            QTest::mousePress(vp, Qt::LeftButton, {}, centreOf(w.at(1).toInt()));
        } else if (what == QLatin1String("move")) {
            // Built by hand so that buttons() holds the left button and the list sees a move with
            // the button down; button() is NoButton because no button caused the event.
            QMouseEvent move(QEvent::MouseMove, centreOf(w.at(1).toInt()), vp->mapToGlobal(centreOf(w.at(1).toInt())),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &move);
        } else if (what == QLatin1String("release")) {
            QTest::mouseRelease(vp, Qt::LeftButton, {}, centreOf(w.at(1).toInt()));
        } else if (what == QLatin1String("rebuild") || what == QLatin1String("insert")) {
            react(what);
        } else if (what == QLatin1String("onclick")) {
            m_onClick = w.at(1);
        } else if (what == QLatin1String("ondouble")) {
            m_onDouble = w.at(1);
        } else if (what == QLatin1String("drag")) {
            QTest::mousePress(vp, Qt::LeftButton, {}, centreOf(w.at(1).toInt()));
            QTest::mouseMove(vp, centreOf(w.at(2).toInt()));
            QTest::mouseRelease(vp, Qt::LeftButton, {}, centreOf(w.at(2).toInt()));
        } else if (what == QLatin1String("empty")) {
            // Three pixels above the bottom edge, which lies below the last row as long as five
            // rows do not fill the box.
            QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(5, vp->height() - 3));
        } else if (what == QLatin1String("key")) {
            const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
            // The word is looked up in Qt's own key enum: "Down" becomes "Key_Down". The key goes
            // to the list itself, whereas mouse events go to its viewport.
            QTest::keyClick(m_box.get(), Qt::Key(keys.keyToValue(qPrintable(QStringLiteral("Key_") + w.at(1)))));
        } else if (what == QLatin1String("focus")) {
            // The list gets the focus back (from a menu, a popup, another window).
            QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
            // Both focus events are sent directly, so the result does not depend on which window
            // the desktop has made active.
            QApplication::sendEvent(m_box.get(), &out);
            QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(m_box.get(), &in);
        } else if (what == QLatin1String("set")) {
            m_box->setItemIndex(w.at(1).toInt());
        } else if (what == QLatin1String("add")) {
            m_box->addString(QStringLiteral("added"));
        } else if (what == QLatin1String("delete")) {
            m_box->deleteString(w.at(1).toInt());
        } else {
            // QFAIL marks the test as failed but returns only from run, so the caller's loop goes
            // on with the next step.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

private Q_SLOTS:
    void init()
    {
        m_box = std::make_unique<TSListBox>();
        m_box->resize(200, 300);
        // Filled before the handlers are connected, so nothing from this can reach the log.
        fill();
        m_events.clear();
        m_onClick.clear();
        m_onDouble.clear();
        connect(m_box.get(), &TSListBox::OnClick, this, [this] {
            // The row is logged before react runs; afterwards a rebuild would already have made it
            // 0.
            m_events.append(QStringLiteral("click@%1").arg(m_box->ItemIndex()));
            // std::exchange empties the wish before it is carried out, so a click signalled during
            // the reaction cannot start it again.
            react(std::exchange(m_onClick, QString()));
        });
        connect(m_box.get(), &QAbstractItemView::doubleClicked, this, [this] {
            m_events.append(QStringLiteral("double@%1").arg(m_box->ItemIndex()));
            react(std::exchange(m_onDouble, QString()));
        });
        // Logs LastIndexSeen, the row the list has noted as reported, where the other two handlers
        // log ItemIndex.
        connect(m_box.get(), &TSListBox::OnChange, this,
                [this] { m_events.append(QStringLiteral("change@%1").arg(m_box->LastIndexSeen())); });
        // The rows need a laid-out, exposed window, or centreOf would have no usable positions to
        // click on.
        m_box->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
    }
    void cleanup() { m_box.reset(); }

    void userSelection_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("events");
        QTest::addColumn<int>("row"); // current row afterwards
        // Nothing has been reported yet, so LastIndexSeen is -1 and row 2 counts as a change.
        QTest::newRow("a click fires both, OnClick first") << "click 2" << "click@2 change@2" << 2;
        QTest::newRow("the same item again: OnClick only")
            << "click 2; click 2; click 2" << "click@2 change@2 click@2 click@2" << 2;
        QTest::newRow("another item") << "click 2; click 4" << "click@2 change@2 click@4 change@4" << 4;
        // A move by key is reported like a click: 0, 1, 2 and back to 1 give four pairs of
        // entries.
        QTest::newRow("arrow keys, once per move")
            << "click 0; key Down; key Down; key Up"
            << "click@0 change@0 click@1 change@1 click@2 change@2 click@1 change@1" << 1;
        QTest::newRow("a key that does not move fires nothing") << "click 0; key Up" << "click@0 change@0" << 0;
        QTest::newRow("End and Home") << "key End; key Home" << "click@4 change@4 click@0 change@0" << 0;
        QTest::newRow("typing a row's first letter") << "click 0; key D" << "click@0 change@0 click@3 change@3" << 3;
        QTest::newRow("program-set index fires nothing") << "set 3" << "" << 3;
        // The program's set 3 does not touch the last reported row, still 1, so clicking row 3 is
        // a change although it was already selected.
        QTest::newRow("clicking the program-set row changes")
            << "click 1; set 3; click 3" << "click@1 change@1 click@3 change@3" << 3;
        // The reverse case: the selection moves from 3 back to 1, but 1 is still the last reported
        // row, so only OnClick fires.
        QTest::newRow("clicking the last reported row after a program set")
            << "click 1; set 3; click 1" << "click@1 change@1 click@1" << 1;
        QTest::newRow("a key after a program set") << "set 2; key Down" << "click@3 change@3" << 3;
        QTest::newRow("rows added and deleted by the program")
            << "click 1; add; delete 0; set 0" << "click@1 change@1" << 0;
        // The second click comes after double@2 and lands on the row already reported, so no
        // second change follows.
        QTest::newRow("a double click is two clicks")
            << "double 2" << "click@2 change@2 double@2 click@2" << 2;
        QTest::newRow("dragging the selection to another row")
            << "drag 1 3" << "click@1 change@1 click@3 change@3" << 3;
        QTest::newRow("the right button selects nothing") << "click 1; right 3" << "click@1 change@1" << 1;
        QTest::newRow("a click below the rows") << "click 1; empty" << "click@1 change@1" << 1;
        // Row 3 is not reported while the pointer passes over it, and the release finds the row
        // that the press already reported.
        QTest::newRow("dragging away and back") << "press 1; move 3; move 1; release 1" << "click@1 change@1" << 1;
        // A press is over once the rows change under it: the window's rebuilt list gets
        // no click of its own when the button comes up, nor when the pointer moves on.
        QTest::newRow("rows rebuilt by the click")
            << "onclick rebuild; click 2" << "click@2 change@0" << 0;
        // The log shows that the press itself reports the click: by the time of the release the
        // selected row is 0, so click@2 must have come before the rebuild.
        QTest::newRow("rows rebuilt before the release")
            << "press 2; rebuild; release 2" << "click@2 change@2" << 0;
        // The selected "Charlie" moves from 2 to 3, and the release is then over "Bravo", which
        // must be neither selected nor reported.
        QTest::newRow("a row inserted before the release")
            << "press 2; insert; release 2" << "click@2 change@2" << 3;
        QTest::newRow("the program selects another row before the release")
            << "press 2; set 0; release 2" << "click@2 change@2" << 0;
        QTest::newRow("no drag over rebuilt rows")
            << "press 2; rebuild; move 3; release 3" << "click@2 change@2" << 0;
        QTest::newRow("the next press counts again")
            << "press 2; rebuild; release 2; click 3" << "click@2 change@2 click@3 change@3" << 3;
        // The rebuild inside the double-click handler also cancels the click that would otherwise
        // follow double@2.
        QTest::newRow("a double click whose handler rebuilds")
            << "click 2; ondouble rebuild; dclick 2; release 2" << "click@2 change@2 double@2" << 0;
        // The second press meets a new row, so it counts as a plain click with no double entry.
        // There is no change either, since the last reported row was also 2.
        QTest::newRow("a double click on rows rebuilt after the first click")
            << "click 2; rebuild; dclick 2; release 2" << "click@2 change@2 click@2" << 2;
    }
    // ItemIndex is a selected row or -1, whatever the view's current row.
    void noSelection_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("events");
        QTest::addColumn<int>("row");
        QTest::newRow("a new list") << "" << "" << -1;
        QTest::newRow("the focus comes to a list with no selection") << "focus" << "" << -1;
        QTest::newRow("the selection taken away, then the focus back")
            << "click 2; set -1; focus" << "click@2 change@2" << -1;
        // Down goes to row 1, not 0: after the focus returns, row 0 is the view's current row
        // although it is not selected.
        QTest::newRow("a key after the focus came back")
            << "set -1; focus; key Down" << "click@1 change@1" << 1;
        QTest::newRow("emptied") << "click 1; empty; set -1; focus" << "click@1 change@1" << -1;
    }
    void noSelection()
    {
        QFETCH(QString, script);
        QFETCH(QString, events);
        QFETCH(int, row);
        // Splitting an empty script still yields one empty step, which run would refuse as
        // unknown.
        if (!script.isEmpty())
            for (const QString &step : script.split(QStringLiteral("; ")))
                run(step);
        QCOMPARE(m_events.join(QLatin1Char(' ')), events);
        QCOMPARE(m_box->ItemIndex(), row);
        // Checks the view's own selection as well, so a correct ItemIndex cannot hide a row left
        // highlighted.
        QCOMPARE(m_box->selectedItems().size(), row < 0 ? 0 : 1);
        if (row >= 0)
            QVERIFY(m_box->item(row)->isSelected());
    }

    void userSelection()
    {
        QFETCH(QString, script);
        QFETCH(QString, events);
        QFETCH(int, row);
        // Filling and showing the list must not count as a report, or the first click on that row
        // would lack its change.
        QCOMPARE(m_box->LastIndexSeen(), -1);
        for (const QString &step : script.split(QStringLiteral("; ")))
            run(step);
        QCOMPARE(m_events.join(QLatin1Char(' ')), events);
        QCOMPARE(m_box->ItemIndex(), row);
    }

    void extent_data()
    {
        QTest::addColumn<bool>("use");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("widest"); // the text the extent is measured on; empty: 0
        const QString longText = QStringLiteral("a very long text that is much wider than the list box itself");
        QTest::newRow("off: stays 0") << false << "add:" + longText << "";
        QTest::newRow("grows on add") << true << "add:" + longText << longText;
        QTest::newRow("grows on insert") << true << "insert:0:" + longText << longText;
        QTest::newRow("a narrower row leaves it") << true << "add:" + longText + ";add:x" << longText;
        // The five original rows are 0 to 4, so the long text is row 5; once it is gone the width
        // is measured anew from the remaining rows.
        QTest::newRow("delete the widest: next widest")
            << true << "add:" + longText + ";add:Foxtrot and Golf;delete:5" << "Foxtrot and Golf";
        // The row leaves through QListWidget's own takeItem instead of deleteString, and the width
        // must follow all the same.
        QTest::newRow("taking an item counts as deleting")
            << true << "add:" + longText + ";take:5" << "Charlie";
        QTest::newRow("reset: 0") << true << "add:" + longText + ";reset" << "";
        QTest::newRow("clear: 0") << true << "add:" + longText + ";clear" << "";
        QTest::newRow("a row's text changed") << true << "add:" + longText + ";text:5:short" << "Charlie";
        // A leading '=' marks a width in pixels instead of a text to measure. Adding "x" needs
        // less than 5000, so the set width stays.
        QTest::newRow("the program's own width only grows on add")
            << true << "width:5000;add:x" << "=5000";
        // A deletion measures the remaining rows and so drops the 5000, even though the deleted
        // row was not the widest.
        QTest::newRow("the program's width is taken back on delete")
            << true << "width:5000;delete:0" << "Charlie";
        // Switching on measures nothing: the next addition widens by its own text only.
        QTest::newRow("switched on later") << false << "use;add:x" << "x";
    }
    void extent()
    {
        QFETCH(bool, use);
        QFETCH(QString, script);
        QFETCH(QString, widest);
        // init filled the list before the setting was chosen, so it is emptied and filled again
        // for the five rows to be added under it.
        m_box->resetContent();
        m_box->setScrollWidthHorzUse(use);
        fill();
        // Steps are split at ';' and parts at ':' because the texts contain spaces; a text must
        // not contain either mark.
        for (const QString &step : script.split(QLatin1Char(';'))) {
            const QStringList w = step.split(QLatin1Char(':'));
            if (w.at(0) == QLatin1String("add"))
                m_box->addString(w.at(1));
            else if (w.at(0) == QLatin1String("insert"))
                m_box->insertString(w.at(1).toInt(), w.at(2));
            else if (w.at(0) == QLatin1String("delete"))
                m_box->deleteString(w.at(1).toInt());
            else if (w.at(0) == QLatin1String("take"))
                delete m_box->takeItem(w.at(1).toInt());
            else if (w.at(0) == QLatin1String("reset"))
                m_box->resetContent();
            else if (w.at(0) == QLatin1String("clear"))
                m_box->clear();
            else if (w.at(0) == QLatin1String("text"))
                m_box->item(w.at(1).toInt())->setText(w.at(2));
            else if (w.at(0) == QLatin1String("width"))
                m_box->setScrollWidthHorz(w.at(1).toInt());
            else if (w.at(0) == QLatin1String("use"))
                m_box->setScrollWidthHorzUse(true);
        }
        // Three cases: no text means 0, "=5000" means 5000, and anything else is measured by the
        // list's own method, so the result holds for whatever font is in use.
        const int expected = widest.isEmpty() ? 0
            : widest.startsWith(QLatin1Char('=')) ? widest.mid(1).toInt()
                                                  : m_box->ItemTextWidth(widest);
        QCOMPARE(m_box->ScrollWidthHorz(), expected);
        // A text's width includes one extra "X" as a margin, so "ab" is measured as "abX".
        QCOMPARE(m_box->ItemTextWidth(QStringLiteral("ab")),
                 m_box->fontMetrics().horizontalAdvance(QStringLiteral("abX")));
    }

    void extentFollowsFont()
    {
        m_box->setScrollWidthHorzUse(true);
        m_box->addString(QStringLiteral("Hotel India Juliett"));
        const int before = m_box->ScrollWidthHorz();
        QFont big = m_box->font();
        big.setPointSize(big.pointSize() * 3);
        m_box->setFont(big);
        QVERIFY(m_box->ScrollWidthHorz() > before);
        // Equality shows that the width was measured again in the new font, not just enlarged.
        QCOMPARE(m_box->ScrollWidthHorz(), m_box->ItemTextWidth(QStringLiteral("Hotel India Juliett")));

        m_box->resetContent();
        // With no rows left, a font change must not bring back an old width.
        m_box->setFont(QFont(big.family(), 6));
        QCOMPARE(m_box->ScrollWidthHorz(), 0);
    }

    // The extent is what the horizontal scroll bar shows: none while it fits.
    void scrollBarShowsExtent_data()
    {
        QTest::addColumn<bool>("use");
        QTest::addColumn<bool>("wide");
        QTest::newRow("off, long text") << false << true;
        QTest::newRow("on, text that fits") << true << false;
        QTest::newRow("on, long text") << true << true;
    }
    void scrollBarShowsExtent()
    {
        QFETCH(bool, use);
        QFETCH(bool, wide);
        m_box->setScrollWidthHorzUse(use);
        // Eighty W's are far wider than the 200-pixel box, while "Kilo" fits with room to spare.
        m_box->addString(wide ? QString(80, QLatin1Char('W')) : QStringLiteral("Kilo"));
        // Lets the view carry out its postponed layout, from which the scroll bar gets its range.
        QCoreApplication::processEvents();
        QScrollBar *bar = m_box->horizontalScrollBar();
        const int page = m_box->viewport()->width();
        if (use && wide) {
            QVERIFY(m_box->ScrollWidthHorz() > page);
            QTRY_VERIFY(bar->isVisible());
            // The range is the part that does not fit: an extent of 900 in a viewport of 200 gives
            // 700, so the last position shows the end of the widest row.
            QCOMPARE(bar->maximum(), m_box->ScrollWidthHorz() - m_box->viewport()->width());
            QCOMPARE(bar->pageStep(), m_box->viewport()->width());
        } else {
            // A bar that never appears cannot be waited for, since the check would pass at once;
            // another round of events gives a late one the chance to show.
            QCoreApplication::processEvents();
            QVERIFY(!bar->isVisible());
            QCOMPARE(bar->maximum(), 0);
        }
        // Emptying the list takes the bar away again.
        m_box->resetContent();
        QCoreApplication::processEvents();
        QCOMPARE(bar->maximum(), 0);
        QTRY_VERIFY(!bar->isVisible());
    }

    void dragCursorAndDraggedRow()
    {
        // No cursor of its own until one is set; any list can take one.
        QVERIFY(!m_box->hasDragCursor());
        // The picture's content is left unset; only the hot spot is compared, to recognise the
        // cursor.
        const QPixmap picture(8, 8);
        m_box->setDragCursor(QCursor(picture, 1, 2));
        QVERIFY(m_box->hasDragCursor());
        QCOMPARE(m_box->DragCursor().hotSpot(), QPoint(1, 2));
        // Without a drag running, the dragged row is the selected one.
        m_box->setItemIndex(-1);
        // With no selection either, the answer is -1, so a caller must check it before using it as
        // a row.
        QCOMPARE(m_box->DraggedRow(), -1);
        m_box->setItemIndex(3);
        QCOMPARE(m_box->DraggedRow(), 3);
    }
};

QTEST_MAIN(TestTSListBox)
#include "tst_tslistbox.moc"
