#pragma once
// Reading back what a test printed to a PDF: pdftotext -layout (poppler-utils), one
// text per page, each line without its trailing blanks, trailing empty lines dropped.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

namespace pdftext {

inline bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The pages of the file; an empty list when it cannot be read.
inline QList<QStringList> pages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QStringList pageTexts = text.split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed.
    if (!pageTexts.isEmpty() && pageTexts.constLast().trimmed().isEmpty())
        pageTexts.removeLast();
    QList<QStringList> result;
    for (const QString &page : pageTexts) {
        QStringList lines = page.split(QLatin1Char('\n'));
        for (QString &line : lines) {
            while (!line.isEmpty() && line.back().isSpace())
                line.chop(1);
        }
        while (!lines.isEmpty() && lines.constLast().isEmpty())
            lines.removeLast();
        result.append(lines);
    }
    return result;
}

// A document property as pdfinfo shows it ("Title", "Pages").
inline QString info(const QString &pdf, const QString &key)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(60000))
        return {};
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines)
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

} // namespace pdftext

// Fails the test when the tool is missing: printing is tested through it.
#define REQUIRE_PDFTOTEXT()                                                                 \
    do {                                                                                   \
        if (!pdftext::available())                                                         \
            QFAIL("pdftotext (poppler-utils) is not installed; scripts/common.sh installs it"); \
    } while (false)
