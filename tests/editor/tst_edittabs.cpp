// The editor's tab model: placeholders, captions, the free-tab search, status sizes and
// the shortening of long paths for menu captions.

#include "editor/edittabs.h"

#include <QTest>

namespace {

// Ten characters, one per tab: u untitled, U untitled and changed, f a file, F a changed file.
void fillTabs(const QString &states, TabState (&tabs)[TabCount + 1])
{
    // Tab n reads character n - 1, since tabs count from 1; tabs[0] is never filled. The letter
    // gives untitled and its case gives modified, so "F" sets untitled false and modified true.
    for (int n = 1; n <= TabCount; ++n) {
        const QChar c = states.at(n - 1);
        tabs[n].untitled = c.toLower() == QLatin1Char('u');
        tabs[n].modified = c.isUpper();
    }
}

} // namespace

class TestEditTabs : public QObject {
    Q_OBJECT

private slots:
    void placeholders()
    {
        const QStringList expected = {"- 1 -", "- 2 -", "- 3 -", "- 4 -", "- 5 -",
                                      "- 6 -", "- 7 -", "- 8 -", "- 9 -", "- 0 -"};
        // Ten tabs share single digits, so the tenth shows 0 and not 10: n = 10 is compared with
        // expected.at(9), "- 0 -". Each name made must also be recognised as untitled.
        for (int n = 1; n <= TabCount; ++n) {
            QCOMPARE(UntitledTabName(n), expected.at(n - 1));
            QVERIFY(IsUntitledName(UntitledTabName(n)));
        }
        QCOMPARE(TabDigit(10), QLatin1Char('0'));
    }

    void untitledNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("untitled");
        QTest::newRow("placeholder") << "- 4 -" << true;
        QTest::newRow("a path") << "/home/u/a.txt" << false;
        QTest::newRow("starts only") << "- notes" << false;
        QTest::newRow("ends only") << "notes -" << false;
        // Nothing has to stand between the two dashes: one blank is enough for the opening and the
        // closing mark together.
        QTest::newRow("dash blank dash") << "- -" << true;
        QTest::newRow("empty") << "" << false;
    }
    void untitledNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, untitled);
        QCOMPARE(IsUntitledName(name), untitled);
    }

    void captions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("stored");
        QTest::newRow("placeholder") << "- 0 -" << "- 0 -" << "- 0 -";
        QTest::newRow("name part in lower case") << "/Home/U/README.TXT" << "readme.txt"
                                                  << "readme.txt";
        // The caption and the stored form have different limits: 10 letters and ".txt" make 14
        // characters, which the caption shows whole, while the stored form stops after 12, in the
        // middle of the extension.
        QTest::newRow("14 characters whole, 12 kept")
            << "/tmp/abcdefghij.txt" << "abcdefghij.txt" << "abcdefghij.t";
        // A caption of 17 characters is cut to its first 12 and two dots, 14 in all. The stored
        // form holds the same 12 without the dots.
        QTest::newRow("17 characters cut with two dots")
            << "/tmp/abcdefghijklm.txt" << "abcdefghijkl.." << "abcdefghijkl";
        QTest::newRow("only A to Z lowered") << "/tmp/ÄBC.TXT" << "Äbc.txt" << "Äbc.txt";
        QTest::newRow("no folder") << "plain" << "plain" << "plain";
    }
    void captions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, stored);
        QCOMPARE(TabCaptionOf(name), caption);
        // The stored form is made from the caption and not from the path, so folder removal, lower
        // case and cutting have already happened.
        QCOMPARE(StoredTabCaption(TabCaptionOf(name)), stored);
    }

    void statusSizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("1023") << qint64(1023) << "1,023";
        // The unit changes exactly at 1024 bytes; 1023 is still shown in plain bytes. Thousands
        // are grouped after the division: 1048576 / 1024 gives "1,024K".
        QTest::newRow("1024") << qint64(1024) << "1K";
        QTest::newRow("1 MB") << qint64(1048576) << "1,024K";
        QTest::newRow("100 MB") << qint64(104857600) << "102,400K";
    }
    void statusSizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(StatusSizeText(bytes), text);
    }

    void shortenPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shortened");
        const QString fifty = "/" + QString(45, 'a') + ".txt";
        QTest::newRow("50 characters unchanged") << fifty << fifty;
        const QString oneSlash = "/" + QString(62, 'b') + ".txt";
        // With a single separator there is no folder to drop, so the middle goes: 3 + 2 + 45
        // characters make 50.
        QTest::newRow("67 characters, one separator")
            << oneSlash << oneSlash.left(3) + ".." + oneSlash.right(45);
        QTest::newRow("folders dropped from the front")
            << "/home/" + QString(20, 'c') + "/" + QString(20, 'd') + "/notes.txt"
            << "/home/../" + QString(20, 'd') + "/notes.txt";
        // The name alone has 64 characters. It is not cut, so the result has 9 + 64 = 73 and
        // exceeds the usual length.
        QTest::newRow("a long file name keeps its whole name")
            << "/home/user/" + QString(60, 'e') + ".txt"
            << "/home/../" + QString(60, 'e') + ".txt";
    }
    void shortenPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, shortened);
        QCOMPARE(ShortenPath(path), shortened);
        // The length is only promised for a last part of 1 to 37 characters; a longer name may be
        // kept whole and overrun it.
        if (path.size() > ShortPathLength && !path.section('/', -1).isEmpty()
            && path.section('/', -1).size() < 38)
            QVERIFY(ShortenPath(path).size() <= ShortPathLength);
    }

    void freeTab_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("states");
        QTest::addColumn<QList<int>>("probes");
        QTest::addColumn<int>("taken");

        QTest::newRow("current untitled") << 1 << "uuuuuuuuuu" << QList<int>{} << 1;
        QTest::newRow("from 10, only 3 free")
            << 10 << "FFuFFFFFFF" << QList<int>{1, 2, 3} << 3;
        // An untitled tab wins over a nearer unchanged file: the search passes tab 3 and takes 6.
        QTest::newRow("untitled before unchanged file")
            << 2 << "uFfFFuFFFF" << QList<int>{3, 4, 5, 6} << 6;
        // The first round, 2 to 10, finds no untitled tab; the second starts again at 2 and
        // accepts the unchanged file in 5.
        QTest::newRow("an unchanged file when no tab is untitled")
            << 1 << "FFFFfFFFFF" << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 2, 3, 4, 5} << 5;
        QTest::newRow("changed untitled current is passed over")
            << 1 << "UFFFFFFFFf" << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 2, 3, 4, 5, 6, 7, 8, 9, 10}
            << 10;
        // Both rounds visit the nine other tabs, wrapping from 10 to 1, and taken is 0 when none
        // is free.
        QTest::newRow("all changed")
            << 4 << "FFFFFFFFFF"
            << QList<int>{5, 6, 7, 8, 9, 10, 1, 2, 3, 5, 6, 7, 8, 9, 10, 1, 2, 3} << 0;
        // The current tab is not among the probes, so its own unchanged file is not given up.
        QTest::newRow("current holds an unchanged file, others changed")
            << 3 << "FFfFFFFFFF"
            << QList<int>{4, 5, 6, 7, 8, 9, 10, 1, 2, 4, 5, 6, 7, 8, 9, 10, 1, 2} << 0;
    }
    void freeTab()
    {
        QFETCH(int, current);
        QFETCH(QString, states);
        QFETCH(QList<int>, probes);
        QFETCH(int, taken);
        TabState tabs[TabCount + 1];
        fillTabs(states, tabs);
        const FreeTabPlan plan = PlanFreeTab(current, tabs);
        QCOMPARE(plan.probes, probes);
        QCOMPARE(plan.taken, taken);
        // The round for untitled tabs can visit at most the nine tabs other than the current one.
        QVERIFY(plan.untitledProbes <= 9);
    }
};

QTEST_MAIN(TestEditTabs)
#include "tst_edittabs.moc"
