/*
 * Drives the help service that realHelp() returns and looks at the window it opens. The tests find
 * that window and its text browser by object name, then compare titles, text and source address.
 * Links are followed by emitting the browser's anchorClicked signal, so no mouse is needed. The
 * service outlives the single tests, so the viewer is closed after each one.
 */
#include "platform/realservices.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

namespace {

// Searches the top-level widgets, hidden ones included, and returns null when there is no viewer.
// The service keeps ownership, so a pointer from here must not be used after quit().
QWidget *viewer()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("HelpViewer"))
            return w;
    return nullptr;
}

QTextBrowser *page()
{
    QWidget *w = viewer();
    return w ? w->findChild<QTextBrowser *>(QStringLiteral("HelpText")) : nullptr;
}

} // namespace

class TestHelpViewer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void topics_data();
    void topics();
    void contents();
    void contentsLinksEveryTopic();
    void linksStayInOurPages_data();
    void linksStayInOurPages();
    void quitClosesTheViewer();
};

// Runs after each test function and data row, also when a check failed, so the next one starts
// without a viewer.
void TestHelpViewer::cleanup()
{
    realHelp()->quit();
}

void TestHelpViewer::topics_data()
{
    QTest::addColumn<int>("topic");
    QTest::addColumn<QString>("title");
    QTest::newRow("launcher menu") << 30 << "Launcher menu and transfer window";
    QTest::newRow("editor") << 40 << "Editor";
    QTest::newRow("Run") << 50 << "Run";
    QTest::newRow("alarms") << 60 << "Alarm list and alarm pop-up";
    QTest::newRow("Setup") << 80 << "Setup";
    QTest::newRow("entry properties") << 130 << "Item properties (launcher menu)";
    QTest::newRow("alarm properties") << 160 << "Item properties (alarms)";
    // A number without a page falls back to the contents; it does not leave the window empty.
    QTest::newRow("unknown topic shows the contents") << 999 << "Skyvane Vantoro Help";
    QTest::newRow("topic zero shows the contents") << 0 << "Skyvane Vantoro Help";
}

void TestHelpViewer::topics()
{
    QFETCH(int, topic);
    QFETCH(QString, title);
    realHelp()->showTopic(topic);
    QVERIFY(viewer() && viewer()->isVisible());
    QCOMPARE(page()->documentTitle(), title);
    // A real page, not just a heading.
    QVERIFY(page()->toPlainText().size() > 150);
}

void TestHelpViewer::contents()
{
    realHelp()->showTopic(40);
    realHelp()->showContents();
    QCOMPARE(page()->documentTitle(), QStringLiteral("Skyvane Vantoro Help"));
    // One viewer, whatever is asked.
    int viewers = 0;
    // Counts them all, because viewer() stops at the first match and would hide a second window.
    for (QWidget *w : QApplication::topLevelWidgets())
        viewers += w->objectName() == QLatin1String("HelpViewer") ? 1 : 0;
    QCOMPARE(viewers, 1);
}

void TestHelpViewer::contentsLinksEveryTopic()
{
    QFile f(QStringLiteral(":/help/contents.html"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray html = f.readAll();
    // The same seven numbers that topics_data() pairs with a title of their own.
    for (int topic : {30, 40, 50, 60, 80, 130, 160}) {
        const QByteArray link = "href=\"topic" + QByteArray::number(topic) + ".html\"";
        QVERIFY2(html.contains(link), link.constData());
    }
    // Following a link opens that topic's page; Back returns.
    realHelp()->showContents();
    QTextBrowser *b = page();
    // The signal alone does not move a QTextBrowser; the viewer's handler has to load the page,
    // and does so before the emit returns.
    Q_EMIT b->anchorClicked(QUrl(QStringLiteral("topic50.html")));
    QCOMPARE(b->documentTitle(), QStringLiteral("Run"));
    b->backward();
    QCOMPARE(b->documentTitle(), QStringLiteral("Skyvane Vantoro Help"));
    // Links that leave our pages open nothing.
    Q_EMIT b->anchorClicked(QUrl(QStringLiteral("https://skvt.example/")));
    QCOMPARE(b->documentTitle(), QStringLiteral("Skyvane Vantoro Help"));
}

void TestHelpViewer::linksStayInOurPages_data()
{
    // %1 is an outside file holding a marker; no link may show it.
    QTest::addColumn<QString>("link");
    QTest::newRow("file URL") << "file://%1";
    QTest::newRow("absolute path") << "%1";
    // The path put in for %1 begins with a slash, so it joins on directly after the last "..".
    QTest::newRow("climbing relative path") << "../../../../../../../..%1";
    // Has a host but no scheme, so it would take its scheme from the page it is resolved against.
    QTest::newRow("host-relative") << "//localhost%1";
    QTest::newRow("web") << "https://skvt.example/";
    QTest::newRow("mail") << "mailto:support@skvt.example";
    // Shaped like our own links, but with no page behind it. Unlike showTopic(999), it must leave
    // the page alone.
    QTest::newRow("a page we do not have") << "topic999.html";
    QTest::newRow("another resource") << "qrc:/icons/skvt.svg";
}

void TestHelpViewer::linksStayInOurPages()
{
    QFETCH(QString, link);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString outside = dir.path() + QStringLiteral("/outside.html");
    {
        // The inner block closes the file, so its bytes are on disk before a link points at it.
        QFile f(outside);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html><head><title>Outside</title></head><body>outside marker</body></html>");
    }
    realHelp()->showContents();
    QTextBrowser *b = page();
    QVERIFY(b);
    // Kept for comparison: a failed load could leave an empty page under a new address, which the
    // marker check alone would miss.
    const QUrl contents = b->source();
    // Rows without %1 come through unchanged; QString::arg() merely logs a warning for them.
    Q_EMIT b->anchorClicked(QUrl(link.arg(outside)));
    // The page stays as it was: no outside file, no empty page.
    QCOMPARE(b->source(), contents);
    QCOMPARE(b->documentTitle(), QStringLiteral("Skyvane Vantoro Help"));
    QVERIFY(!b->toPlainText().contains(QStringLiteral("outside marker")));
    QVERIFY(b->documentTitle() != QStringLiteral("Outside"));
}

void TestHelpViewer::quitClosesTheViewer()
{
    realHelp()->showContents();
    QVERIFY(viewer());
    realHelp()->quit();
    // Hidden windows would still be found, so the viewer has to be destroyed by the time quit()
    // returns, not just closed from sight.
    QVERIFY(!viewer());
    realHelp()->quit(); // nothing open: nothing happens
    // The service can be used again after quit(), which the other tests depend on because
    // cleanup() calls it between them.
    realHelp()->showTopic(60);
    QVERIFY(viewer() && viewer()->isVisible());
}

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
