/*
 * Maps a face name from the settings to an installed family, builds a QFont from it, and tests a
 * chosen font against size, family and pitch rules. fontForFace() goes through mapFaceName(),
 * which asks firstInstalled() once per group of names and keeps the answer. fontChoiceProblem()
 * works apart from the mapping: it judges the font it is given and stops at the first rule that
 * fails.
 */
#include "platform/fontmap.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {

QString firstInstalled(std::initializer_list<const char *> families, bool wantFixed)
{
    const QStringList installed = QFontDatabase::families();
    for (const char *f : families) {
        const QString name = QString::fromLatin1(f);
        if (installed.contains(name, Qt::CaseInsensitive)) {
            // An installed family that the database does not report as fixed is passed over and
            // the search goes on.
            if (!wantFixed || QFontDatabase::isFixedPitch(name))
                return name;
        }
    }
    if (wantFixed)
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

} // namespace

QString mapFaceName(const QString &storedName)
{
    const QString n = storedName.trimmed().toLower();
    if (n == QLatin1String("courier new") || n == QLatin1String("fixedsys")
        || n == QLatin1String("courier")) {
        // Looked up on the first call and then kept, so a font installed later is not noticed
        // until the program restarts.
        static const QString fixed =
            firstInstalled({"DejaVu Sans Mono", "Liberation Mono", "Noto Mono"}, true);
        return fixed;
    }
    if (n == QLatin1String("ms sans serif") || n == QLatin1String("small fonts")
        || n == QLatin1String("arial") || n == QLatin1String("system")) {
        static const QString sans =
            firstInstalled({"DejaVu Sans", "Liberation Sans", "Noto Sans"}, false);
        return sans;
    }
    return storedName;
}

QFont fontForFace(const QString &storedName, int pointSize)
{
    QFont f(mapFaceName(storedName));
    if (pointSize > 0)
        f.setPointSize(pointSize);
    return f;
}

bool isFixedPitch(const QFont &font)
{
    return QFontInfo(font).fixedPitch();
}

QString fontChoiceProblem(const QFont &font, int minSize, int maxSize, bool fixedPitchOnly)
{
    // pointSize() is -1 for a font sized in pixels, so the resolved font supplies the size.
    const int size = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    if (size < minSize || size > maxSize)
        return QStringLiteral("Size must be between %1 and %2 points.").arg(minSize).arg(maxSize);
    if (!QFontDatabase::families().contains(font.family(), Qt::CaseInsensitive))
        return QStringLiteral("There is no font with that name.\nChoose a font from the list of fonts.");
    if (fixedPitchOnly && !isFixedPitch(font))
        return QStringLiteral("This font is not fixed-pitch.\nChoose a fixed-pitch font from the list of fonts.");
    return QString();
}
