#include "shell/secondstart.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/singleinstance.h"

#include <QDir>

#include <cstdio>

Q_LOGGING_CATEGORY(lcStartup, "skvt.startup", QtInfoMsg)

namespace {

bool isSlash(QChar c)
{
    return c == QLatin1Char('/');
}

// A relative name joined to the folder; the kernel resolves "." and "..".
QString absoluteName(const QString &name, const QString &workingDir)
{
    if (name.isEmpty() || !QDir::isRelativePath(name) || workingDir.isEmpty())
        return name;
    QString dir = workingDir;
    if (!isSlash(dir.back()))
        dir += QLatin1Char('/');
    return dir + name;
}

} // namespace

std::array<bool, 4> DecodeModuleFlags(const QString &mods)
{
    std::array<bool, 4> flags{};
    for (int k = 0; k < 4; ++k)
        flags[size_t(k)] = !(k < mods.size() && mods.at(k) == QLatin1Char('0'));
    return flags;
}

QString HandOffText(const QStringList &parameters, const QString &workingDir, bool *tooLong)
{
    if (tooLong)
        *tooLong = false;
    // A text that does not fit the frame is not handed over at all: cut, it would name
    // another file.
    const auto whole = [tooLong](const QString &text) {
        if (text.size() <= StarterFrame::MaxTextLength)
            return text;
        if (tooLong)
            *tooLong = true;
        return QString();
    };
    if (parameters.isEmpty())
        return QString();
    const QString first = parameters.at(0);
    const bool print = first.size() == 2 && first.at(0) == QLatin1Char('/')
                       && (first.at(1) == QLatin1Char('p') || first.at(1) == QLatin1Char('P'));
    if (print) {
        const QString name = absoluteName(parameters.value(1), workingDir);
        return whole(first + QLatin1Char(' ') + name);
    }
    // The receiver drops the first and the last character of a text in double quotes, so
    // the name inside them is the one to complete.
    if (first.startsWith(QLatin1Char('"'))) {
        if (first.size() < 2)
            return first;
        const QString inner = first.mid(1, first.size() - 2);
        const QString full = absoluteName(inner, workingDir);
        return whole(QLatin1Char('"') + full + QLatin1Char('"'));
    }
    return whole(absoluteName(first, workingDir));
}

bool SecondStart(const QString &socketPath, const QStringList &parameters, const IniFile *settings,
                 bool waitForListener)
{
    // The text is made once the running instance has answered, from the settings as they
    // are stored (read now when no one has read them yet); the file is only read.
    const auto textFor = [&parameters, settings]() -> std::optional<QString> {
        std::optional<IniFile> own;
        if (!settings) {
            own.emplace(settingsFilePath());
            own->setReadOnly(true);
        }
        const IniFile &ini = settings ? *settings : *own;
        const std::array<bool, 4> flags = DecodeModuleFlags(ini.readString(
            QStringLiteral("Settings"), QStringLiteral("Mods"), QStringLiteral("1111")));
        if (!flags[1]) // the editor switch
            return std::nullopt;
        bool tooLong = false;
        QString text = HandOffText(parameters, QDir::currentPath(), &tooLong);
        if (tooLong) {
            std::fprintf(stderr, "skvt: the file name is longer than %d characters and is not "
                                 "handed to the running editor\n",
                         StarterFrame::MaxTextLength);
            return std::nullopt;
        }
        return text;
    };
    const SingleInstance::HandOffResult r = SingleInstance::handOffLazily(
        socketPath, textFor, SingleInstance::HandOffTimeoutMs, waitForListener);
    if (!waitForListener && !r.connected)
        return false;
    qCDebug(lcStartup).noquote() << "second start:" << (r.activated ? "activated" : "not activated")
                                 << (r.delivered ? "delivered" : "not delivered") << r.error;
    return true;
}

std::optional<int> HandOffBeforeStart(const QStringList &arguments)
{
    for (const QString &a : arguments)
        if (a.startsWith(QLatin1Char('-')))
            return std::nullopt;
    const QString socket = SingleInstance::socketPathFor(windowsDirectory());
    if (socket.isEmpty() || !SecondStart(socket, arguments, nullptr, false))
        return std::nullopt;
    return 0;
}
