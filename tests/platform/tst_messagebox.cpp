// The real message box, input box and print dialogs: plain buttons, without the glyphs
// some desktop styles give them.
#include "platform/printdialogs.h"
#include "platform/realservices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>
#include <QProxyStyle>
#include <QTest>
#include <QTimer>

namespace {

// A style that asks for glyphs on dialog buttons, as some desktops do.
class GlyphButtonStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Answers 1 for the one icon hint and passes every other hint to the base style, so the rest
    // of the look stays as it was.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

// The first two tests call functions that block until their dialog closes, so a queued timer
// inspects and rejects the dialog from inside its event loop. The print dialogs are only
// constructed and inspected.
class TestMessageBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Set before any dialog exists. The application takes ownership of the style, so nothing here
    // deletes it.
    void initTestCase() { QApplication::setStyle(new GlyphButtonStyle); }
    void buttonsHaveNoGlyphs_data();
    void buttonsHaveNoGlyphs();
    void inputBoxIsPlainAndFitsItsCaption();
    void printDialogsHavePlainButtons();
};

namespace {

// Counts buttons with a non-null icon in all button boxes below the dialog. A dialog without a box
// also gives 0.
int glyphsOn(const QWidget *dialog)
{
    int withGlyph = 0;
    for (const QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>())
        for (const QAbstractButton *b : box->buttons())
            withGlyph += b->icon().isNull() ? 0 : 1;
    return withGlyph;
}

} // namespace

void TestMessageBox::buttonsHaveNoGlyphs_data()
{
    QTest::addColumn<unsigned>("buttons");
    QTest::addColumn<int>("count");
    QTest::newRow("OK") << unsigned(mbOK) << 1;
    QTest::newRow("OK and Cancel") << unsigned(mbOK | mbCancel) << 2;
    QTest::newRow("Yes, No and Cancel") << unsigned(mbYes | mbNo | mbCancel) << 3;
}

void TestMessageBox::buttonsHaveNoGlyphs()
{
    QFETCH(unsigned, buttons);
    QFETCH(int, count);
    // Stays -1 if the timer finds no message box, so the count comparison fails instead of the
    // test passing unseen.
    int seen = -1;
    int withGlyph = 0;
    // Queued before the blocking call, it fires once the box runs its event loop. The captured
    // locals outlive it because messageDlg returns after the box closes.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = int(box->buttons().size());
        for (QAbstractButton *b : box->buttons())
            withGlyph += b->icon().isNull() ? 0 : 1;
        box->reject();
    });
    realDialogs()->messageDlg(QStringLiteral("Restart Windows?"), MsgType::Confirmation, buttons);
    QCOMPARE(seen, count);
    QCOMPARE(withGlyph, 0);
}

void TestMessageBox::inputBoxIsPlainAndFitsItsCaption()
{
    const QString caption = QStringLiteral("Go To Line Number/Line Start");
    // Starts at -1 so that a dialog which was never found cannot pass as one without glyphs.
    int withGlyph = -1;
    int width = 0;
    QTimer::singleShot(0, this, [&] {
        auto *dlg = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        withGlyph = glyphsOn(dlg);
        width = dlg->width();
        dlg->reject();
    });
    const std::optional<QString> answer = realDialogs()->inputQuery(
        caption, QStringLiteral("Enter Number -or- Start Text:"), QStringLiteral("12"));
    // Rejecting must give no answer, not the default text "12".
    QVERIFY(!answer);
    QCOMPARE(withGlyph, 0);
    QVERIFY(width > QFontMetrics(QApplication::font()).horizontalAdvance(caption));
}

void TestMessageBox::printDialogsHavePlainButtons()
{
    // The braces matter: with parentheses this line would declare a function.
    PrintSetupDialog setup{PrintSetupRequest()};
    PrintDialog print{PrintRequest()};
    // Shows that there are buttons to look at, since glyphsOn gives 0 for none.
    QVERIFY(!setup.findChildren<QDialogButtonBox *>().isEmpty());
    QCOMPARE(glyphsOn(&setup), 0);
    QCOMPARE(glyphsOn(&print), 0);
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
