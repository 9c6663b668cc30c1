// Deferred icons: the same pictures as the toolkit's own icon of the file, at every size,
// scale and mode; every glyph the windows name exists; a menu bar's overflow arrow unchanged.
#include "platform/deferredicon.h"

#include <QApplication>
#include <QDirIterator>
#include <QImage>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <memory>

class tst_DeferredIcon : public QObject {
    Q_OBJECT

private slots:
    void samePicture_data();
    void samePicture();
    void sharedAndIndependent();
    void missingFile();
    void programPicture();
    void styleArrow();
};

namespace {

QImage imageOf(const QPixmap &pm)
{
    return pm.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

void tst_DeferredIcon::samePicture_data()
{
    QTest::addColumn<QString>("resource");
    // Every SVG picture we ship: glyphs and icons alike.
    for (const char *folder : {":/glyphs", ":/icons"}) {
        QDirIterator it(QString::fromLatin1(folder), {QStringLiteral("*.svg")});
        while (it.hasNext()) {
            const QString name = it.next();
            QTest::newRow(qPrintable(name)) << name;
        }
    }
}

void tst_DeferredIcon::samePicture()
{
    QFETCH(QString, resource);
    const QIcon deferred = DeferredIcon(resource);
    const QIcon plain(resource);
    QVERIFY(!plain.isNull());
    QCOMPARE(deferred.isNull(), false);
    for (const int side : {16, 18, 20, 24, 32}) {
        const QSize size(side, side);
        QCOMPARE(deferred.actualSize(size), plain.actualSize(size));
        for (const qreal dpr : {1.0, 1.5, 2.0}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
                const QPixmap a = deferred.pixmap(size, dpr, mode);
                const QPixmap b = plain.pixmap(size, dpr, mode);
                QCOMPARE(a.size(), b.size());
                QCOMPARE(a.devicePixelRatio(), b.devicePixelRatio());
                QVERIFY2(imageOf(a) == imageOf(b),
                         qPrintable(QStringLiteral("%1 px at %2x, mode %3")
                                        .arg(side).arg(dpr).arg(int(mode))));
            }
        }
    }
}

void tst_DeferredIcon::sharedAndIndependent()
{
    const QString name = QStringLiteral(":/glyphs/bar-menu.svg");
    const QIcon one = DeferredIcon(name);
    QIcon two = DeferredIcon(name);
    QCOMPARE(imageOf(one.pixmap(20)), imageOf(two.pixmap(20)));
    // A picture added to one icon leaves the others of the same file as they were.
    QPixmap red(20, 20);
    red.fill(Qt::red);
    two.addPixmap(red, QIcon::Disabled);
    QCOMPARE(imageOf(two.pixmap(QSize(20, 20), QIcon::Disabled)), imageOf(red));
    QCOMPARE(imageOf(one.pixmap(QSize(20, 20), QIcon::Disabled)),
             imageOf(QIcon(name).pixmap(QSize(20, 20), QIcon::Disabled)));
}

void tst_DeferredIcon::missingFile()
{
    // A name that is not there is a null icon, as the toolkit's own would be.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot open file")));
    const QIcon icon = DeferredIcon(QStringLiteral(":/glyphs/no-such-glyph.svg"));
    QVERIFY(icon.isNull());
    QVERIFY(icon.pixmap(20).isNull());
}

void tst_DeferredIcon::programPicture()
{
    // The same picture as the image file read at its own size.
    const QPixmap fromFile(QStringLiteral(":/icons/skvt.svg"));
    const QPixmap picture = ProgramPicture();
    QCOMPARE(picture.size(), fromFile.size());
    QCOMPARE(picture.devicePixelRatio(), fromFile.devicePixelRatio());
    QVERIFY(imageOf(picture) == imageOf(fromFile));
    QCOMPARE(imageOf(ProgramIcon().pixmap(32)), imageOf(QIcon(QStringLiteral(":/icons/skvt.svg")).pixmap(32)));
}

void tst_DeferredIcon::styleArrow()
{
    QMenuBar plainBar;
    const QImage before = imageOf(
        plainBar.style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16));
    const QString styleName = QApplication::style()->name();
    DeferStyleIcons();
    DeferStyleIcons(); // once is enough; a second call changes nothing
    // The same style underneath.
    auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
    QVERIFY(proxy);
    QCOMPARE(proxy->baseStyle()->name(), styleName);
    QMenuBar bar;
    QToolButton *arrow = bar.findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(arrow);
    QCOMPARE(imageOf(arrow->icon().pixmap(16)), before);
    const std::unique_ptr<QStyle> base(QStyleFactory::create(styleName));
    for (const auto sp : {QStyle::SP_ToolBarHorizontalExtensionButton,
                          QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon icon = QApplication::style()->standardIcon(sp, nullptr, &bar);
        QVERIFY(!icon.isNull());
        for (const qreal dpr : {1.0, 2.0})
            QCOMPARE(imageOf(icon.pixmap(QSize(16, 16), dpr)),
                     imageOf(base->standardIcon(sp, nullptr, &bar).pixmap(QSize(16, 16), dpr)));
    }
}

QTEST_MAIN(tst_DeferredIcon)
#include "tst_deferredicon.moc"
