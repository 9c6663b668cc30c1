// The editor's lists in the settings file: recent files, quick files, filters, and the
// reading of a second start's text.

#include "editor/editfiles.h"
#include "platform/inifile.h"
#include "testsettings.h"

#include <QDir>
#include <QTest>

// Checks the lists the editor keeps in its settings file by driving the list classes and free
// functions directly, without an editor window. A _data function fills a table, and the test of
// the same name runs once per row and fetches the columns by name. The tests for storing use one
// list object to write, reopen the settings and load a second object, so a value that stayed in
// memory would not pass. Recent and quick entries are numbered from 1, as in the keys Recent1 and
// Extra1.
class TestEditFiles : public QObject {
    Q_OBJECT

private slots:
    void recentList()
    {
        TestSettings settings;
        RecentFileList list;
        // Eleven adds push the first name past the tenth place: the newest goes in front, so
        // File11 is entry 1 and File2 is entry 10.
        for (int i = 1; i <= 11; ++i)
            QVERIFY(list.add(QStringLiteral("/w/File%1.txt").arg(i)));
        QCOMPARE(list.entry(1), QStringLiteral("/w/File11.txt"));
        QCOMPARE(list.entry(10), QStringLiteral("/w/File2.txt"));
        // A listed name keeps its place; another case is another file here.
        QVERIFY(!list.add(QStringLiteral("/w/File5.txt")));
        QVERIFY(list.add(QStringLiteral("/w/FILE5.TXT")));
        QCOMPARE(list.entry(1), QStringLiteral("/w/FILE5.TXT"));
        QVERIFY(list.save(*settings.ini()));
        settings.reopen();
        // This list starts empty, so entries that match can only have come through the settings.
        RecentFileList back;
        back.load(*settings.ini());
        for (int i = 1; i <= RecentFileList::Count; ++i)
            QCOMPARE(back.entry(i), list.entry(i));
    }

    void recentRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
        // Three characters of folder plus 253 make 256, one past the limit the row names.
        QTest::newRow("over 255 characters") << "/w/" + QString(253, 'x');
        QTest::newRow("a line break") << QStringLiteral("/w/a\nb.txt");
    }
    void recentRefuses()
    {
        QFETCH(QString, name);
        RecentFileList list;
        QVERIFY(!list.add(name));
        QCOMPARE(list.entry(1), QString());
    }

    void recentKeepsEmptyEntries()
    {
        // Recent2 is left out on purpose: entry 3 must stay at 3 and not move up, because the menu
        // items are tied to the entry numbers.
        TestSettings settings("[Recent Files]\nRecent1=/a\nRecent3=/c\n");
        RecentFileList list;
        list.load(*settings.ini());
        QCOMPARE(list.entry(1), QStringLiteral("/a"));
        QCOMPARE(list.entry(2), QString());
        QCOMPARE(list.entry(3), QStringLiteral("/c"));
    }

    void quickCount_data()
    {
        QTest::addColumn<QByteArray>("count");
        QTest::addColumn<int>("expected");
        // A null count, unlike an empty one, makes the test leave out the Count line altogether.
        QTest::newRow("absent") << QByteArray() << 0;
        QTest::newRow("3") << QByteArray("3") << 3;
        QTest::newRow("20") << QByteArray("20") << 20;
        QTest::newRow("above 20 reads 20") << QByteArray("25") << 20;
        QTest::newRow("negative") << QByteArray("-4") << 0;
        QTest::newRow("not a number") << QByteArray("many") << 0;
    }
    void quickCount()
    {
        QFETCH(QByteArray, count);
        QFETCH(int, expected);
        QByteArray file = "[Quick]\n";
        if (!count.isNull())
            file += "Count=" + count + "\n";
        // There are always 25 Extra keys, more than any row expects, so the Count key and the cap
        // of 20 decide the result. With Count=25 the list ends at 20, and file(21) is empty
        // although Extra21 is in the file.
        for (int i = 1; i <= 25; ++i)
            file += "Extra" + QByteArray::number(i) + "=/q/F" + QByteArray::number(i) + "\n";
        TestSettings settings(file);
        QuickFileList quick;
        quick.load(*settings.ini());
        QCOMPARE(quick.count(), expected);
        if (expected > 0)
            QCOMPARE(quick.file(expected), QStringLiteral("/q/F%1").arg(expected));
        QCOMPARE(quick.file(expected + 1), QString());
    }

    // Removing an entry closes the gap. With three files and k = 2, /q/3 moves from number 3 to
    // number 2.
    void quickDelete_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("k");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("middle of three") << 3 << 2 << QStringList{"/q/1", "/q/3"};
        QTest::newRow("last of three") << 3 << 3 << QStringList{"/q/1", "/q/2"};
        QTest::newRow("the only one") << 1 << 1 << QStringList{};
    }
    void quickDelete()
    {
        QFETCH(int, files);
        QFETCH(int, k);
        QFETCH(QStringList, left);
        TestSettings settings;
        QuickFileList quick;
        for (int i = 1; i <= files; ++i)
            QVERIFY(quick.add(*settings.ini(), QStringLiteral("/q/%1").arg(i)));
        quick.remove(*settings.ini(), k);
        settings.reopen();
        // Removing the last entry takes the whole section away, not just its keys.
        QCOMPARE(settings.ini()->sectionExists(QStringLiteral("Quick")), !left.isEmpty());
        QuickFileList back;
        back.load(*settings.ini());
        QCOMPARE(back.count(), int(left.size()));
        for (int i = 1; i <= back.count(); ++i)
            QCOMPARE(back.file(i), left.at(i - 1));
        // The key behind the new end must be gone too. After one of three is removed, two are left
        // and Extra3 may not linger.
        QVERIFY(!settings.ini()->valueExists(QStringLiteral("Quick"),
                                             QStringLiteral("Extra%1").arg(left.size() + 1)));
    }

    void quickAddLimits()
    {
        TestSettings settings;
        QuickFileList quick;
        for (int i = 1; i <= QuickFileList::MaxCount; ++i)
            QVERIFY(quick.add(*settings.ini(), QStringLiteral("/q/%1").arg(i)));
        QVERIFY(!quick.add(*settings.ini(), QStringLiteral("/q/more")));
        QCOMPARE(quick.count(), 20);
        QuickFileList other;
        // A name of 303 characters is refused by a list that still has room, so length alone is
        // the reason here.
        QVERIFY(!other.add(*settings.ini(), "/q/" + QString(300, 'x')));
        QCOMPARE(other.count(), 0);
    }

    void canQuickAdd_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        const QStringList system = SystemQuickFiles();
        QTest::newRow("a plain file") << "/home/u/notes.txt" << true;
        QTest::newRow("a system file") << system.at(2) << false;
        // A system file's bare name anywhere in the path is enough to refuse it: this one contains
        // .bashrc.
        QTest::newRow("holds a system file's name") << "/home/u/my.bashrc.old" << false;
        QTest::newRow("already a quick file") << "/q/1" << false;
        QTest::newRow("another case of a quick file") << "/Q/1" << true;
    }
    void canQuickAdd()
    {
        QFETCH(QString, name);
        QFETCH(bool, allowed);
        TestSettings settings;
        QuickFileList quick;
        quick.add(*settings.ini(), QStringLiteral("/q/1"));
        QCOMPARE(CanQuickAdd(name, quick), allowed);
    }

    void systemFiles()
    {
        // The order matters as well as the content, since other code picks these files by
        // position.
        const QStringList system = SystemQuickFiles();
        QCOMPARE(system.size(), 4);
        QCOMPARE(system.at(0), QDir::homePath() + "/.profile");
        QCOMPARE(system.at(1), QDir::homePath() + "/.bashrc");
        QCOMPARE(system.at(2), QStringLiteral("/etc/environment"));
        QCOMPARE(system.at(3), QStringLiteral("/etc/fstab"));
        for (const QString &s : system)
            QVERIFY(!s.contains(QStringLiteral("SKVT.INI"), Qt::CaseInsensitive));
    }

    // The text column is the joined form, description and mask in turn with bars between. The
    // dialog column is the form Qt's file dialog takes, where the masks stand in brackets,
    // separated by blanks, and *.* becomes a plain *.
    void filters_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("dialog");
        QTest::newRow("none") << QByteArray() << "All Files|*.*" << QStringList{"All Files (*)"};
        QTest::newRow("first-run three")
            << QByteArray("1=Text Files|*.txt\n2=Ini Files|*.ini\n3=All Files|*.*\n")
            << "Text Files|*.txt|Ini Files|*.ini|All Files|*.*"
            << QStringList{"Text Files (*.txt)", "Ini Files (*.ini)", "All Files (*)"};
        // Key 4 is missing, so reading stops after 3 and key 5 is not reached.
        QTest::newRow("a gap ends the list")
            << QByteArray("1=A|*.a\n2=B|*.b\n3=C|*.c\n5=E|*.e\n") << "A|*.a|B|*.b|C|*.c"
            << QStringList{"A (*.a)", "B (*.b)", "C (*.c)"};
        QTest::newRow("mask list") << QByteArray("1=Conf|*.txt;*.ini; *.cfg\n")
                                   << "Conf|*.txt;*.ini; *.cfg"
                                   << QStringList{"Conf (*.txt *.ini *.cfg)"};
        QTest::newRow("no bar: all files")
            << QByteArray("1=Odd\n") << "Odd" << QStringList{"Odd (*)"};
        // Qt reads what stands in round brackets as the masks, so those in a description are
        // turned into square ones.
        QTest::newRow("brackets in the description")
            << QByteArray("1=Logs (old)|*.log\n") << "Logs (old)|*.log"
            << QStringList{"Logs [old] (*.log)"};
        QByteArray many;
        for (int i = 1; i <= 18; ++i)
            many += QByteArray::number(i) + "=F" + QByteArray::number(i) + "|*." + QByteArray::number(i) + "\n";
        QStringList sixteen;
        QString text;
        for (int i = 1; i <= 16; ++i) {
            sixteen << QStringLiteral("F%1 (*.%1)").arg(i);
            // The first argument is the bar between pairs, left out before the first pair; the
            // second fills both number places. For i = 2 this adds |F2|*.2.
            text += QStringLiteral("%1F%2|*.%2").arg(i > 1 ? "|" : "").arg(i);
        }
        QTest::newRow("sixteen at most") << many << text << sixteen;
    }
    void filters()
    {
        QFETCH(QByteArray, section);
        QFETCH(QString, text);
        QFETCH(QStringList, dialog);
        // A null section gives a settings file without [Filters], which must yield the single pair
        // for all files.
        TestSettings settings(section.isNull() ? QByteArray() : "[Filters]\n" + section);
        const QString built = FilterText(ReadFilters(*settings.ini()));
        QCOMPARE(built, text);
        QCOMPARE(DialogFilters(built), dialog);
    }

    void longFilterTextIsWhole()
    {
        QByteArray section = "[Filters]\n";
        // Sixteen pairs come to 461 characters with their bars, so a text cut at 255 would lose
        // the last masks.
        for (int i = 1; i <= 16; ++i)
            section += QByteArray::number(i) + "=Description number " + QByteArray::number(i)
                       + "|*.ext" + QByteArray::number(i) + "\n";
        TestSettings settings(section);
        const QString text = FilterText(ReadFilters(*settings.ini()));
        QVERIFY(text.size() > 255);
        QVERIFY(text.endsWith(QStringLiteral("|*.ext16")));
        QCOMPARE(DialogFilters(text).size(), 16);
    }

    // A stored number is used when it lies between 1 and the number of filters; otherwise the
    // result is 1, even with no filters at all.
    void filterDefault_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("used");
        QTest::newRow("in range") << 2 << 3 << 2;
        QTest::newRow("past the filters") << 5 << 3 << 1;
        QTest::newRow("zero") << 0 << 3 << 1;
        QTest::newRow("negative") << -2 << 3 << 1;
        QTest::newRow("no filters: the one offered") << 1 << 0 << 1;
    }
    void filterDefault()
    {
        QFETCH(int, stored);
        QFETCH(int, count);
        QFETCH(int, used);
        QCOMPARE(ValidFilterDefault(stored, count), used);
    }

    void handOff_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("print");
        QTest::newRow("plain name keeps its case") << "/w/Notes.txt" << "/w/Notes.txt" << false;
        QTest::newRow("quoted") << "\"/w/a b.txt\"" << "/w/a b.txt" << false;
        QTest::newRow("quote only at the start") << "\"/w/a b.txt" << "/w/a b.txt" << false;
        QTest::newRow("lone quote") << "\"" << "" << false;
        QTest::newRow("print, lower case") << "/p /w/R.txt" << "/w/R.txt" << true;
        // The switch takes two characters, and the third is dropped whatever it is: here the X
        // goes and /w/R.txt remains.
        QTest::newRow("print, any third character") << "/PX/w/R.txt" << "/w/R.txt" << true;
        QTest::newRow("print alone") << "/P" << "" << false;
        QTest::newRow("print and a blank") << "/P " << "" << false;
        QTest::newRow("blanks") << "   " << "" << false;
        // The quotes come off before the print switch is looked for; in the other order this row
        // would be read as a plain name.
        QTest::newRow("quoted print") << "\"/p /w/R.txt\"" << "/w/R.txt" << true;
    }
    void handOff()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(bool, print);
        const HandOff h = ReadHandOff(text);
        QCOMPARE(h.name, name);
        QCOMPARE(h.print, print);
    }
};

QTEST_MAIN(TestEditFiles)
#include "tst_editfiles.moc"
