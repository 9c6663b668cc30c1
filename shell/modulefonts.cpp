/*
 * Keeps the fonts of the module windows numbered 2 to 5 in step between the settings file, the
 * name, size and style arrays, and the windows themselves. FontDialog1 is the shared carrier:
 * ApplyModuleFont takes the font from it, so it must hold module n's font before that call. A
 * window joins in by registering a target, a callable that is given the font and answers whether
 * it took it. Loading runs from file to arrays to window; the dialog runs from carrier to arrays
 * to window, and then to the file.
 */
#include "shell/modulefonts.h"
#include "shell/globals.h"
#include "platform/fontmap.h"
#include "platform/inifile.h"
#include "platform/screencursor.h"
#include "platform/services.h"

#include <array>

FontCarrier FontDialog1;
QString ModuleFontName[6];
short ModuleFontSize[6] = {0, 0, 0, 0, 0, 0};
short ModuleFontStyle[6] = {0, 0, 0, 0, 0, 0};

namespace {

// The same cut is made on reading and on saving, so the array and the file hold the same name.
constexpr int MaxFontNameLength = 40;
const QString EditorDefaultFace = QStringLiteral("Courier New");
const QString DefaultFace = QStringLiteral("MS Sans Serif");
constexpr int DefaultFontSize = 10;

std::array<ModuleFontTarget, 6> &targets()
{
    // A local static is built at the first call, so registering a target does not depend on the
    // order in which the source files' globals are initialised.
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

} // namespace

QString ModuleSectionName(int n)
{
    static const char *const names[7] = {"", "", "Menu", "Edit", "Run", "Alarm", "Setup"};
    if (n < 0 || n > 6)
        return QString();
    return QString::fromLatin1(names[n]);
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

// The font field is both the starting choice and the result; a cancelled dialog leaves it as it
// was.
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
    font = *chosen;
    return true;
}

// A number outside 2 to 5 is ignored, and a second call replaces the former target. Nothing is
// applied here: the window gets its font at the next ApplyModuleFont.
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
    // The range check above makes these casts lossless; without it a stored size of 40000 would
    // turn into -25536.
    ModuleFontSize[n] = short(size);
    ModuleFontStyle[n] = short(style);
    FontDialog1.font = carrierFont(name, size, style);
    ApplyModuleFont(n);
}

void SaveModuleFont(int n)
{
    if (n < 2 || n > 5)
        return;
    // A reference, not a copy: ApplyModuleFont may replace the carrier's font, so the normal
    // branch fills the arrays from f before calling it.
    const QFont &f = FontDialog1.font;
    const QString section = ModuleSectionName(n);
    if (n == 3 && !isFixedPitch(f)) {
        // The editor refuses a proportional font: the apply step warns and falls back,
        // and the file gets the font actually in use, not the refused one.
        ApplyModuleFont(n);
    } else {
        ModuleFontName[n] = f.family().left(MaxFontNameLength);
        ModuleFontSize[n] = short(f.pointSize());
        ModuleFontStyle[n] = short(FontStyleOf(f));
        ApplyModuleFont(n);
    }
    // Written from the arrays and not from the carrier, so a fallback made while applying is what
    // gets stored.
    if (SettingsFile) {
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
    if (!target)
        return;
    // Modules other than 3 are done here whatever their target answers; the answer matters for the
    // editor alone.
    if (target(FontDialog1.font) || n != 3)
        return;
    // The editor refused a font that is not fixed-pitch.
    if (EditorReady) {
        setScreenCursor(ScreenCursor::Default);
        services().dialogs->messageDlg(QStringLiteral("DU Deza must use a fixed font."),
                                       MsgType::Warning, mbOK);
    }
    // Arrays and carrier are reset together before the target is called again, so they agree with
    // what the window is given. The second answer is not looked at, so a refusal cannot loop.
    ModuleFontName[3] = EditorDefaultFace;
    ModuleFontSize[3] = DefaultFontSize;
    ModuleFontStyle[3] = 0;
    FontDialog1.font = carrierFont(EditorDefaultFace, DefaultFontSize, 0);
    target(FontDialog1.font);
}

bool RunModuleFontDialog(int n, const QFont &current, int minSize, int maxSize,
                         bool fixedPitchOnly)
{
    // The carrier is shared by the modules, so the limits of the previous caller must be replaced
    // before the dialog opens. On cancel the carrier keeps the current font and nothing is saved.
    FontDialog1.fixedPitchOnly = fixedPitchOnly;
    FontDialog1.minFontSize = minSize;
    FontDialog1.maxFontSize = maxSize;
    FontDialog1.font = current;
    if (!FontDialog1.execute())
        return false;
    SaveModuleFont(n);
    return true;
}
