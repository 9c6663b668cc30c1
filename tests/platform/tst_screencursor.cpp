#include "platform/screencursor.h"

#include <QGuiApplication>
#include <QTest>

class TestScreenCursor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneAbsoluteState()
    {
        QVERIFY(!QGuiApplication::overrideCursor());
        setScreenCursor(ScreenCursor::HourGlass);
        setScreenCursor(ScreenCursor::HourGlass); // no second override
        QCOMPARE(screenCursor(), ScreenCursor::HourGlass);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        setScreenCursor(ScreenCursor::Hand);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BitmapCursor);
        // One step back to the default is enough, however many shapes came before.
        setScreenCursor(ScreenCursor::Default);
        QCOMPARE(screenCursor(), ScreenCursor::Default);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void ownPictures_data()
    {
        QTest::addColumn<bool>("hand");
        QTest::addColumn<QPoint>("hotSpot");
        QTest::newRow("hand") << true << QPoint(5, 0);
        QTest::newRow("drag") << false << QPoint(0, 0);
    }
    void ownPictures()
    {
        QFETCH(bool, hand);
        QFETCH(QPoint, hotSpot);
        const QCursor c = hand ? handCursor() : dragItemCursor();
        QCOMPARE(c.shape(), Qt::BitmapCursor);
        QCOMPARE(c.pixmap().size(), QSize(32, 32));
        QCOMPARE(c.hotSpot(), hotSpot);
        // The hot spot is on the picture's outline, not on a transparent pixel.
        QCOMPARE(qAlpha(c.pixmap().toImage().pixel(hotSpot)), 255);
    }
};

QTEST_MAIN(TestScreenCursor)
#include "tst_screencursor.moc"
