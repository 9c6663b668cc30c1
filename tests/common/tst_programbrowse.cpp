/*
 * Checks BrowseForProgram against the recorded dialogs of TestServices: the path it returns, and
 * the single request it made.
 */
#include "common/programbrowse.h"
#include "platform/testing/testservices.h"

#include <QTest>

class TestProgramBrowse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void browse_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QStringList>("answer"); // empty: cancelled
        QTest::addColumn<QString>("picked");

        // With no answer waiting, the dialog counts as cancelled and the result is an empty path.
        QTest::newRow("cancelled") << "" << QStringList{} << "";
        QTest::newRow("picked: case and missing extension kept")
            << "" << QStringList{"/opt/Tools/MyEditor"} << "/opt/Tools/MyEditor";
        QTest::newRow("from a folder") << "/usr/Local/bin" << QStringList{"/usr/Local/bin/vim"}
                                       << "/usr/Local/bin/vim";
    }
    void browse()
    {
        QFETCH(QString, directory);
        QFETCH(QStringList, answer);
        QFETCH(QString, picked);

        // Made anew for each row, so the count of asked dialogs covers this call alone.
        TestServices ts;
        if (!answer.isEmpty())
            ts.dialogs.openAnswers.push_back(answer);
        QCOMPARE(BrowseForProgram(QStringLiteral("Find"), directory), picked);
        // Compared before constFirst, which needs a non-empty list; on a mismatch QCOMPARE leaves
        // the function.
        QCOMPARE(ts.dialogs.asked.size(), 1);
        const AskedDialog &asked = ts.dialogs.asked.constFirst();
        QCOMPARE(asked.kind, QStringLiteral("open"));
        QCOMPARE(asked.text, QStringLiteral("Find"));
        QCOMPARE(asked.file.directory, directory);
        // List equality also fixes the order, on which filterIndex 0 depends: it selects the
        // Programs entry.
        QCOMPARE(asked.file.filters,
                 (QStringList{"Programs (*.exe *.pif *.com *.bat)", "Help Files (*.hlp)",
                              "All Files (*)", "Executable files (*)"}));
        QCOMPARE(asked.file.filterIndex, 0);
        QVERIFY(!asked.file.multiple);
    }
};

QTEST_MAIN(TestProgramBrowse)
#include "tst_programbrowse.moc"
