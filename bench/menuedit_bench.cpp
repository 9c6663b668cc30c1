// Entry editing figures: the properties dialog's first paint on an icon library of 300
// icons, and New Item (confirmed through the dialog) on a level of 49 entries whose icons
// come from icon files and executables.
//
// Prints milliseconds per operation; run it from the build folder:
//   QT_QPA_PLATFORM=offscreen bench/menuedit_bench [rounds]

#include "menu/menufrm.h"
#include "menu/propsfrm.h"
#include "platform/inifile.h"
#include "platform/testing/testservices.h"
#include "common/globals.h"
#include "tests/support/iconfixtures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

using namespace iconfixtures;

namespace {

void report(const char *what, qint64 nanoseconds, int rounds)
{
    std::printf("%-62s %10.3f ms\n", what, double(nanoseconds) / 1e6 / rounds);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                   : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    qputenv("SKVT_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 20;
    TestServices doubles;
    QDir dir(home.path());

    // An icon library of 300 icons.
    QList<quint32> colours;
    for (int i = 0; i < 300; ++i)
        colours.append(0x010203u * quint32(i + 1));
    const QString library = dir.filePath(QStringLiteral("library.icl"));
    writeFile(library, peFile(colours));

    // A level of 49 entries, icon files and executables by turns.
    QByteArray level = "[Settings]\nInstalledMenu=1\n[Menu: Main Menu]\nMenuTotal=48\n";
    level += iconEntryLines(dir.path(), 49);
    const QString iniPath = dir.filePath(QStringLiteral("SKVT.INI"));
    writeFile(iniPath, level);
    IniFile ini(iniPath);
    SettingsFile = &ini;

    qint64 firstPaint = 0;
    int iconsRead = 0;
    int rows = 0;
    QElapsedTimer t;
    for (int r = 0; r < rounds; ++r) {
        PropsTitle = QStringLiteral("Library");
        PropsCommand = QStringLiteral("prog.exe");
        PropsDirectory.clear();
        PropsRunState = 1;
        PropsIconFile = library;
        PropsIconIndex = 0;
        t.restart();
        TPropsfrm dialog;
        dialog.show();
        QCoreApplication::processEvents();
        dialog.grab();
        firstPaint += t.nsecsElapsed();
        iconsRead = dialog.iconsRead();
        rows = dialog.findChild<QListWidget *>(QStringLiteral("ListBox1"))->count();
        dialog.reject();
    }
    std::printf("%d rounds; icon list: %d rows, %d icons read at the first paint\n", rounds, rows,
                iconsRead);
    report("properties dialog: creation to first paint, 300 icons", firstPaint, rounds);

    {
        TMenufrm form;
        form.show();
        qint64 newItem = 0;
        for (int r = 0; r < rounds; ++r) {
            form.menuList()->setItemIndex(10);
            doubles.dialogs.modalScripts.push_back([](QDialog *d) {
                d->show();
                d->findChild<QLineEdit *>(QStringLiteral("edCommand"))->setText(QStringLiteral("new.exe"));
                d->findChild<QPushButton *>(QStringLiteral("OKbtn"))->click();
                return d->result();
            });
            t.restart();
            form.Insert1Click();
            newItem += t.nsecsElapsed();
            // Back to 49 entries for the next round.
            form.menuList()->setItemIndex(10);
            form.RemoveEntry(false);
        }
        std::printf("level: %d rows after the rounds\n", form.menuList()->count());
        report("New Item confirmed on 49 entries with ICO/PE icons (saved)", newItem, rounds);
        form.store().MenuModified = false;
    }
    SettingsFile = nullptr;
    return 0;
}
