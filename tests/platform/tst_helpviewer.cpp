#include "platform/realservices.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

namespace {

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
    void quitClosesTheViewer();
};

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
    for (QWidget *w : QApplication::topLevelWidgets())
        viewers += w->objectName() == QLatin1String("HelpViewer") ? 1 : 0;
    QCOMPARE(viewers, 1);
}

void TestHelpViewer::contentsLinksEveryTopic()
{
    QFile f(QStringLiteral(":/help/contents.html"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray html = f.readAll();
    for (int topic : {30, 40, 50, 60, 80, 130, 160}) {
        const QByteArray link = "href=\"topic" + QByteArray::number(topic) + ".html\"";
        QVERIFY2(html.contains(link), link.constData());
    }
    // Following a link opens that topic's page; Back returns.
    realHelp()->showContents();
    QTextBrowser *b = page();
    Q_EMIT b->anchorClicked(QUrl(QStringLiteral("topic50.html")));
    QCOMPARE(b->documentTitle(), QStringLiteral("Run"));
    b->backward();
    QCOMPARE(b->documentTitle(), QStringLiteral("Skyvane Vantoro Help"));
    // Links that leave our pages open nothing.
    Q_EMIT b->anchorClicked(QUrl(QStringLiteral("https://skvt.example/")));
    QCOMPARE(b->documentTitle(), QStringLiteral("Skyvane Vantoro Help"));
}

void TestHelpViewer::quitClosesTheViewer()
{
    realHelp()->showContents();
    QVERIFY(viewer());
    realHelp()->quit();
    QVERIFY(!viewer());
    realHelp()->quit(); // nothing open: nothing happens
    realHelp()->showTopic(60);
    QVERIFY(viewer() && viewer()->isVisible());
}

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
