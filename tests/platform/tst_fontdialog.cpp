// The font dialog as the user meets it: it opens on the font in use, its style included,
// an OK without a change gives that same font back, and it offers no effects, which the
// stored font cannot hold apart from what it started with.
#include "platform/fontmap.h"
#include "platform/realservices.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QTest>
#include <QTimer>

#include <functional>

class TestFontDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnTheFontInUse_data();
    void opensOnTheFontInUse();
    void aChangeIsTaken();

private:
    // Runs the real dialog; work sees it open and ends it.
    std::optional<QFont> run(const FontDialogRequest &req, std::function<void(QFontDialog *)> work)
    {
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto *dlg = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            seen = true;
            work(dlg);
        });
        const std::optional<QFont> result = realDialogs()->chooseFont(req);
        if (!seen)
            qWarning("the font dialog did not open");
        return result;
    }
};

void TestFontDialog::opensOnTheFontInUse_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("fixed");
    QTest::newRow("sans, regular") << "MS Sans Serif" << 10 << false << false << false << false;
    QTest::newRow("sans, bold") << "MS Sans Serif" << 12 << true << false << false << false;
    QTest::newRow("sans, italic") << "MS Sans Serif" << 9 << false << true << false << false;
    QTest::newRow("sans, bold italic") << "MS Sans Serif" << 14 << true << true << false << false;
    QTest::newRow("sans, underlined") << "MS Sans Serif" << 10 << false << false << true << false;
    QTest::newRow("fixed, regular") << "Courier New" << 10 << false << false << false << true;
    QTest::newRow("fixed, bold") << "Courier New" << 11 << true << false << false << true;
}

void TestFontDialog::opensOnTheFontInUse()
{
    QFETCH(QString, face);
    QFETCH(int, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(bool, fixed);
    FontDialogRequest req;
    req.font = fontForFace(face, size);
    req.font.setBold(bold);
    req.font.setItalic(italic);
    req.font.setUnderline(underline);
    req.minSize = 8;
    req.maxSize = 14;
    req.fixedPitchOnly = fixed;
    const QFontInfo inUse(req.font);

    bool effectsShown = true;
    QFont current;
    const std::optional<QFont> result = run(req, [&](QFontDialog *dlg) {
        current = dlg->currentFont();
        effectsShown = false;
        for (QCheckBox *box : dlg->findChildren<QCheckBox *>())
            effectsShown = effectsShown || box->isVisibleTo(dlg);
        dlg->accept();
    });
    QVERIFY(result.has_value());
    // What it showed: the face in use, in its own style.
    const QFontInfo shown(current);
    QCOMPARE(shown.family(), inUse.family());
    QCOMPARE(current.pointSize(), size);
    QCOMPARE(shown.bold(), bold);
    QCOMPARE(shown.italic(), italic);
    QVERIFY(!effectsShown);
    // OK without a change: the same font.
    QCOMPARE(result->family(), req.font.family());
    QCOMPARE(result->pointSize(), size);
    QCOMPARE(result->bold(), bold);
    QCOMPARE(result->italic(), italic);
    QCOMPARE(result->underline(), underline);
    QCOMPARE(result->strikeOut(), false);
}

void TestFontDialog::aChangeIsTaken()
{
    FontDialogRequest req;
    req.font = fontForFace(QStringLiteral("MS Sans Serif"), 10);
    req.font.setStrikeOut(true);
    const std::optional<QFont> result = run(req, [](QFontDialog *dlg) {
        QFont f = dlg->currentFont();
        f.setStyleName(QString());
        f.setBold(true);
        f.setPointSize(12);
        dlg->setCurrentFont(f);
        dlg->accept();
    });
    QVERIFY(result.has_value());
    QCOMPARE(QFontInfo(*result).family(), QFontInfo(req.font).family());
    QCOMPARE(result->pointSize(), 12);
    QVERIFY(result->bold());
    QVERIFY(!result->italic());
    // Passed through from the font it started with.
    QVERIFY(result->strikeOut());
    QVERIFY(!result->underline());
}

QTEST_MAIN(TestFontDialog)
#include "tst_fontdialog.moc"
