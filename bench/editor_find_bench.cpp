// Figures for the editor's search commands, run through the window and its dialogs with
// scripted answers (the test doubles): a replace-all of 100,000 matches from the Replace
// dialog's OK to the end, and its undo, on a 100 MB text of 2,000,000 lines and on one
// 1 MB line (wrap off and on); Sort Lines end to end on the largest block it takes, and
// its sort step alone on 1,000,000 lines; a Go To whose start text is absent, over
// 1,000,000 lines, to its message and from a key to the abort message; a Find of an
// absent word in 100 MB.
//
//   editor_find_bench            every figure
//   editor_find_bench goto       only those named: replace, sort, goto, find

#include "editor/askerfrm.h"
#include "editor/editfrm.h"
#include "editor/finderfrm.h"
#include "editor/replacerfrm.h"
#include "editor/sortlines.h"
#include "platform/inifile.h"
#include "platform/testing/testservices.h"
#include "common/globals.h"
#include "common/utils.h"

#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

void print(const char *what, double millis) { std::printf("%-64s %10.1f ms\n", what, millis); }

// 2,000,000 lines of about 50 characters; every 20th holds "needle".
QString bigText()
{
    static const char *const words[] = {"alpha", "bravo", "charlie", "delta", "echo", "fox",
                                        "golf", "hotel", "india", "juliet", "kilo", "lima"};
    QString t;
    t.reserve(qsizetype(2'000'000) * 52);
    for (int i = 0; i < 2'000'000; ++i) {
        for (int w = 0; w < 7; ++w) {
            t += QLatin1String(words[(i + w * 5) % 12]);
            t += u' ';
        }
        if (i % 20 == 0)
            t += QLatin1String("needle");
        t += u'\n';
    }
    return t;
}

struct Bench {
    TestServices fakes;
    TEditfrm *w = nullptr;
    TFinderfrm *finder = nullptr;
    TReplacerfrm *replacer = nullptr;
    TAskerfrm *asker = nullptr;

    Bench()
    {
        w = new TEditfrm;
        finder = new TFinderfrm;
        replacer = new TReplacerfrm;
        asker = new TAskerfrm;
        w->resize(800, 600);
    }
    ~Bench()
    {
        delete asker;
        delete replacer;
        delete finder;
        delete w;
    }
    void trigger(const char *name) { w->findChild<QAction *>(QLatin1String(name))->trigger(); }

    // Replace all through the dialog; returns the time from OK to the end.
    double replaceAll(const QString &what, const QString &with)
    {
        QElapsedTimer t;
        fakes.dialogs.modalScripts.push_back([&](QDialog *d) {
            d->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setEditText(what);
            d->findChild<QComboBox *>(QStringLiteral("ComboBox2"))->setEditText(with);
            t.start();
            return int(mrOk);
        });
        fakes.dialogs.modalScripts.push_back([](QDialog *) { return TAskerfrm::ResultAll; });
        trigger("Replace1");
        return ms(t);
    }
    double undo()
    {
        w->UpdateEditorState();
        QElapsedTimer t;
        t.start();
        trigger("Undo1");
        return ms(t);
    }
};

void replaceFigures(Bench &b)
{
    TTextFileEditor *ed = b.w->CurrentEditor();
    ed->buffer()->setText(bigText());
    ed->SetCaret(1, 1);
    print("replace all, 100,000 matches in 100 MB / 2,000,000 lines", b.replaceAll("needle", "pin"));
    print("  its undo", b.undo());

    const QString line = QStringLiteral("abcdefgh, ").repeated(100'000); // 1 MB, 100,000 commas
    for (bool wrap : {false, true}) {
        ed->buffer()->setText(line);
        ed->SetWordWrap(wrap);
        ed->SetCaret(1, 1);
        print(wrap ? "replace all, 100,000 matches in one 1 MB line, wrap on"
                   : "replace all, 100,000 matches in one 1 MB line, wrap off",
              b.replaceAll(",", ";"));
        print("  its undo", b.undo());
    }
    ed->SetWordWrap(false);
}

void sortFigures(Bench &b)
{
    TTextFileEditor *ed = b.w->CurrentEditor();
    // The largest block: 32,767 characters with the line breaks counted as two.
    QString block;
    int i = 0;
    qint64 breaks = 0;
    while (block.size() + breaks + 13 <= MaxSortBlockSize - 20) {
        block += QStringLiteral("w%1 line\n").arg((i++ * 7919) % 100000, 5, 10, QLatin1Char('0'));
        ++breaks;
    }
    block += QString(int(MaxSortBlockSize - block.size() - breaks - 2), u'z') + u'\n';
    ed->buffer()->setText(block + QStringLiteral("tail"));
    ed->SetSelectionBounds(1, 1, ed->LineTotal(), 1);
    b.w->UpdateEditorState();
    qint64 size = 0;
    ed->SelectionBounds(nullptr, nullptr, nullptr, nullptr, &size);
    std::printf("  (block of %lld)\n", (long long)size);
    QElapsedTimer t;
    t.start();
    b.trigger("Sort1");
    print("Sort Lines, a block of 32,767 characters", ms(t));
    for (const QString &m : b.fakes.dialogs.messages())
        std::printf("  (said: %s)\n", qPrintable(m));

    // The sort step alone on 1,000,000 lines, the size check left out.
    QString big;
    for (int k = 0; k < 1'000'000; ++k)
        big += QStringLiteral("Line %1 of text\r\n").arg((qint64(k) * 7919) % 1'000'003);
    ed->buffer()->setText(big);
    ed->SelectAllText();
    t.start();
    QStringList lines = SplitLines(big);
    print("sort step, 1,000,000 lines: lines out of the block", ms(t));
    t.start();
    SortLinesNoCase(lines);
    print("sort step, 1,000,000 lines: collation sort", ms(t));
    t.start();
    ed->InsertAtCaret(JoinSortedLines(lines));
    print("sort step, 1,000,000 lines: the block back as one edit", ms(t));
}

void goToFigures(Bench &b)
{
    TTextFileEditor *ed = b.w->CurrentEditor();
    ed->buffer()->setText(QStringLiteral("some line of text\n").repeated(1'000'000));
    ed->SetCaret(1, 1);
    b.fakes.dialogs.inputAnswers.push_back(QStringLiteral("absent"));
    QElapsedTimer t;
    t.start();
    b.trigger("GoTo1");
    print("Go To an absent start text, 1,000,000 lines, to the message", ms(t));

    ed->SetCaret(1, 1);
    QElapsedTimer fromKey;
    QTimer::singleShot(100, ed, [&] {
        fromKey.start();
        QTest::keyClick(ed, Qt::Key_X);
    });
    b.fakes.dialogs.inputAnswers.push_back(QStringLiteral("absent"));
    b.trigger("GoTo1");
    print("  from a key to the abort message", fromKey.isValid() ? ms(fromKey) : -1);
}

void findFigures(Bench &b)
{
    TTextFileEditor *ed = b.w->CurrentEditor();
    ed->buffer()->setText(bigText());
    ed->SetCaret(1, 1);
    QElapsedTimer t;
    b.fakes.dialogs.modalScripts.push_back([&](QDialog *d) {
        d->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("zyzzyva"));
        t.start();
        return int(mrOk);
    });
    b.trigger("Find1");
    print("Find of an absent word in 100 MB, from OK to the message", ms(t));
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("SKVT_HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    IniFile ini(home.filePath(QStringLiteral("SKVT.INI")));
    SettingsFile = &ini;
    {
        Bench b;
        const QStringList only = app.arguments().mid(1);
        auto wanted = [&](const char *name) { return only.isEmpty() || only.contains(QLatin1String(name)); };
        if (wanted("replace"))
            replaceFigures(b);
        if (wanted("sort"))
            sortFigures(b);
        if (wanted("goto"))
            goToFigures(b);
        if (wanted("find"))
            findFigures(b);
    }
    SettingsFile = nullptr;
    return 0;
}
