#include "common/modulefonts.h"
#include "common/globals.h"
#include "platform/fontmap.h"
#include "platform/inifile.h"
#include "platform/screencursor.h"
#include "platform/services.h"

#include <QFontInfo>

#include <array>

FontCarrier FontDialog1;
QString ModuleFontName[6];
short ModuleFontSize[6] = {0, 0, 0, 0, 0, 0};
short ModuleFontStyle[6] = {0, 0, 0, 0, 0, 0};

namespace {

constexpr int MaxFontNameLength = 40;
const QString EditorDefaultFace = QStringLiteral("Courier New");
const QString DefaultFace = QStringLiteral("MS Sans Serif");
constexpr int DefaultFontSize = 10;

std::array<ModuleFontTarget, 6> &targets()
{
    static std::array<ModuleFontTarget, 6> t;
    return t;
}

bool moduleOn(int n)
{
    switch (n) {
    case 2: return ModuleFlags[modMenu];
    case 3: return ModuleFlags[modEdit];
    case 4: return ModuleFlags[modRun];
    case 5: return ModuleFlags[modAlarm];
    default: return false;
    }
}

QFont carrierFont(const QString &name, int size, int style)
{
    QFont f = fontForFace(name, size);
    ApplyFontStyle(f, style);
    return f;
}

// The stored face name for a font: the name in the tables while the font is still the
// face it maps to, so that an unchanged choice keeps the file's name.
QString storedFaceName(const QFont &font, const QString &previous)
{
    if (!previous.isEmpty() && mapFaceName(previous).compare(font.family(), Qt::CaseInsensitive) == 0)
        return previous;
    return font.family().left(MaxFontNameLength);
}

int pointSizeOf(const QFont &font)
{
    if (font.pointSize() > 0)
        return font.pointSize();
    return QFontInfo(font).pointSize();
}

// Module n's tables from the carrier.
void takeCarrierFont(int n)
{
    const QFont &f = FontDialog1.font;
    ModuleFontName[n] = storedFaceName(f, ModuleFontName[n]);
    ModuleFontSize[n] = short(qBound(-32768, pointSizeOf(f), 32767));
    ModuleFontStyle[n] = short(FontStyleOf(f));
}

// The editor's answer to a font that is not fixed-pitch: the warning once the editor is
// ready, and Courier New 10 regular in the tables and the carrier. Loading leaves the
// stored keys alone; a Set Font choice then stores this font, the one in use.
void refuseEditorFont()
{
    if (EditorReady) {
        setScreenCursor(ScreenCursor::Default);
        services().dialogs->messageDlg(QStringLiteral("DU Deza must use a fixed font."),
                                       MsgType::Warning, mbOK);
    }
    ModuleFontName[3] = EditorDefaultFace;
    ModuleFontSize[3] = DefaultFontSize;
    ModuleFontStyle[3] = 0;
    FontDialog1.font = carrierFont(EditorDefaultFace, DefaultFontSize, 0);
}

} // namespace

const char *const ModuleSectionNames[7] = {"", "", "Menu", "Edit", "Run", "Alarm", "Setup"};

QString ModuleSectionName(int n)
{
    if (n < 2 || n > 6)
        return QString();
    return QString::fromLatin1(ModuleSectionNames[n]);
}

void ApplyFontStyle(QFont &font, int style)
{
    font.setBold(style & FontStyleBold);
    font.setItalic(style & FontStyleItalic);
    font.setUnderline(style & FontStyleUnderline);
    font.setStrikeOut(style & FontStyleStrikeOut);
}

int FontStyleOf(const QFont &font)
{
    int style = 0;
    if (font.bold())
        style += FontStyleBold;
    if (font.italic())
        style += FontStyleItalic;
    if (font.underline())
        style += FontStyleUnderline;
    if (font.strikeOut())
        style += FontStyleStrikeOut;
    return style;
}

bool FontCarrier::execute()
{
    FontDialogRequest req;
    req.font = font;
    req.minSize = minFontSize;
    req.maxSize = maxFontSize;
    req.fixedPitchOnly = fixedPitchOnly;
    const std::optional<QFont> chosen = services().dialogs->chooseFont(req);
    if (!chosen)
        return false;
    QFont f = *chosen;
    f.setUnderline(font.underline());
    f.setStrikeOut(font.strikeOut());
    font = f;
    return true;
}

void SetModuleFontTarget(int n, ModuleFontTarget target)
{
    if (n >= 2 && n <= 5)
        targets()[size_t(n)] = std::move(target);
}

void LoadModuleFont(int n)
{
    if (n < 2 || n > 5)
        return;
    const QString section = ModuleSectionName(n);
    const QString defName = n == 3 ? EditorDefaultFace : DefaultFace;
    QString name = defName;
    int size = DefaultFontSize;
    int style = 0;
    if (SettingsFile) {
        name = SettingsFile->readString(section, QStringLiteral("FontName"), defName)
                   .left(MaxFontNameLength);
        size = SettingsFile->readInteger(section, QStringLiteral("FontSize"), DefaultFontSize);
        style = SettingsFile->readInteger(section, QStringLiteral("FontStyle"), 0);
    }
    // A size the font cannot take (none, or beyond the 16-bit field) falls back to the
    // defaults, in memory only.
    if (size <= 0 || size > 32767 || style < -32768 || style > 32767 || name.isEmpty()) {
        name = defName;
        size = DefaultFontSize;
        style = 0;
    }
    ModuleFontName[n] = name;
    ModuleFontSize[n] = short(size);
    ModuleFontStyle[n] = short(style);
    FontDialog1.font = carrierFont(name, size, style);
    ApplyModuleFont(n);
}

void SaveModuleFont(int n)
{
    if (n < 2 || n > 5)
        return;
    // The editor takes no proportional font: test first, so that only the font actually
    // used is stored.
    if (n == 3 && !isFixedPitch(FontDialog1.font))
        refuseEditorFont();
    else
        takeCarrierFont(n);
    ApplyModuleFont(n); // a font the editor control still refuses falls back here
    if (SettingsFile) {
        const QString section = ModuleSectionName(n);
        SettingsFile->writeString(section, QStringLiteral("FontName"), ModuleFontName[n]);
        SettingsFile->writeInteger(section, QStringLiteral("FontSize"), ModuleFontSize[n]);
        SettingsFile->writeInteger(section, QStringLiteral("FontStyle"), ModuleFontStyle[n]);
    }
}

void ApplyModuleFont(int n)
{
    if (n < 2 || n > 5 || !moduleOn(n))
        return;
    const ModuleFontTarget &target = targets()[size_t(n)];
    if (n != 3) {
        if (target)
            target(FontDialog1.font);
        return;
    }
    const bool accepted = isFixedPitch(FontDialog1.font) && (!target || target(FontDialog1.font));
    if (accepted)
        return;
    refuseEditorFont();
    if (target)
        target(FontDialog1.font);
}

bool RunModuleFontDialog(int n, const QFont &current, int minSize, int maxSize,
                         bool fixedPitchOnly)
{
    FontDialog1.fixedPitchOnly = fixedPitchOnly;
    FontDialog1.minFontSize = minSize;
    FontDialog1.maxFontSize = maxSize;
    FontDialog1.font = current;
    if (!FontDialog1.execute())
        return false;
    SaveModuleFont(n);
    return true;
}
