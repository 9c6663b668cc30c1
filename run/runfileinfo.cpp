/*
 * Looks at the file system more than once, first to rule out missing files and folders and then
 * for date and size, and gives an empty text if any of these steps fails.
 */
#include "run/runfileinfo.h"
#include "platform/dateformat.h"
#include "common/utils.h"

#include <QFileInfo>

QString RunFileInfoText(const QString &fileName)
{
    if (fileName.isEmpty())
        return QString();
    const QFileInfo info(fileName);
    if (!info.exists() || info.isDir())
        return QString();
    const QDateTime time = FileDateByName(fileName);
    const qint64 size = FileSizeByName(fileName);
    // The file may have gone between the look-up and the reads.
    if (!time.isValid() || size < 0)
        return QString();
    return QLatin1Char(' ') + FormatDateTime(QStringLiteral("mm/dd/yy hh:mm:ss AM/PM"), time)
        + QStringLiteral("  ") + FormatThousands(size) + QStringLiteral(" bytes");
}
