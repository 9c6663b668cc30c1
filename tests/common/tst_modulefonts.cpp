/*
 * Checks how each module's font is loaded from the settings, chosen in a dialog, handed to the
 * module's controls and stored again. Loading reads name, size and style into arrays indexed by
 * module number and passes a font to the registered target; the dialog path also writes the three
 * keys. Most state is global (arrays, switches, targets, the shared font dialog), so it is put
 * back around each test. The editor, module 3, accepts fixed-pitch fonts only, and much of the
 * code deals with what happens when it is given another.
 */
#include "common/globals.h"
#include "common/modulefonts.h"
#include "platform/fontmap.h"
#include "platform/inifile.h"
#include "platform/testing/testservices.h"
#include "testsettings.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

#include <memory>

namespace {

// The one text expected whenever the editor refuses a font, whichever check refused it.
const QString Warning = QStringLiteral("DU Deza must use a fixed font.");

// A proportional face that is installed here.
QString proportionalFace()
{
    // Goes through the mapping, so the tests get a family present on this machine instead of
    // relying on one particular font.
    return mapFaceName(QStringLiteral("MS Sans Serif"));
}

QString fixedFace()
{
    return mapFaceName(QStringLiteral("Courier New"));
}

// Stands in for a module's controls: records every font given, refuses what it is told to.
struct Target {
    // Holds accepted fonts only, in the order given; a refused font leaves no trace here.
    QList<QFont> given;
    // Read at each call, so a test may replace it at any time, even after the target was
    // registered.
    std::function<bool(const QFont &)> accepts = [](const QFont &) { return true; };
    // The returned function points back at this object. The object must therefore stay in place
    // and outlive the registration, which cleanup ends.
    ModuleFontTarget function()
    {
        return [this](const QFont &f) {
            // Returning false is how a control refuses a font.
            if (!accepts(f))
                return false;
            given.append(f);
            return true;
        };
    }
};

// The marker text tells a missing key from one that holds an empty value.
QString stored(const QString &section, const QString &key)
{
    return SettingsFile->readString(section, key, QStringLiteral("<absent>"));
}

} // namespace

// Each slot runs between init and cleanup, once per row where there is a _data slot.
class TestModuleFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void sectionNames_data();
    void sectionNames();
    void faceMapping_data();
    void faceMapping();
    void styleBits_data();
    void styleBits();
    void loadDefaults_data();
    void loadDefaults();
    void loadKeepsNameToForty();
    void unusableStoredSizeFallsBack_data();
    void unusableStoredSizeFallsBack();
    void switchedOffModuleGetsNothing();

    void storedProportionalEditorFontReplacedSilently();
    void refusedChoiceWarnsOnceReadyAndStoresTheFontInUse_data();
    void refusedChoiceWarnsOnceReadyAndStoresTheFontInUse();
    void controlRefusalAlsoStoresTheFontInUse();
    void fixedChoiceIsStored();

    void setFontLimitsPerModule_data();
    void setFontLimitsPerModule();
    void cancelledDialogChangesNothing();
    void effectsPassThroughTheDialog();
    void unchangedChoiceKeepsTheStoredName();
    void fontChoiceProblems_data();
    void fontChoiceProblems();

private:
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<TestServices> m_services;
};

// The font arrays and switches are globals outside the settings, so new settings alone would let
// values from the previous row through.
void TestModuleFonts::init()
{
    m_settings = std::make_unique<TestSettings>();
    m_services = std::make_unique<TestServices>();
    // All modules are switched on; the test for switched-off modules clears these itself.
    ModuleFlags = {true, true, true, true};
    // Stands for the time when the editor is still being created, in which a refused font causes
    // no warning.
    EditorReady = false;
    // Modules 2 to 5 are the ones with a font, and their numbers index the arrays directly,
    // without an offset.
    for (int n = 2; n <= 5; ++n) {
        SetModuleFontTarget(n, nullptr);
        ModuleFontName[n].clear();
        ModuleFontSize[n] = 0;
        ModuleFontStyle[n] = 0;
    }
}

void TestModuleFonts::cleanup()
{
    // The targets point at objects local to the finished test, so they are removed before anything
    // could call them again.
    for (int n = 2; n <= 5; ++n)
        SetModuleFontTarget(n, nullptr);
    EditorReady = false;
    m_services.reset();
    m_settings.reset();
}

// Numbers 0 and 1 exist but have no section. Numbers outside 0 to 6 must also give an empty name
// instead of reading past the table.
void TestModuleFonts::sectionNames_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<QString>("section");
    QTest::newRow("0 unused") << 0 << "";
    QTest::newRow("1 unused") << 1 << "";
    QTest::newRow("menu") << 2 << "Menu";
    QTest::newRow("editor") << 3 << "Edit";
    QTest::newRow("Run") << 4 << "Run";
    QTest::newRow("alarm") << 5 << "Alarm";
    QTest::newRow("Setup") << 6 << "Setup";
    QTest::newRow("beyond") << 7 << "";
    QTest::newRow("negative") << -1 << "";
}

void TestModuleFonts::sectionNames()
{
    QFETCH(int, module);
    QFETCH(QString, section);
    QCOMPARE(ModuleSectionName(module), section);
    // The table is read directly only within its bounds; the function above handles the other
    // numbers.
    if (module >= 0 && module <= 6)
        QCOMPARE(QString::fromLatin1(ModuleSectionNames[module]), section);
}

// Old face names need not be installed, so each is mapped to a family that is, of the same kind of
// pitch and without regard to case.
void TestModuleFonts::faceMapping_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("fixed"); // maps to a fixed-pitch face; else to the sans face

    QTest::newRow("Courier New") << "Courier New" << true;
    QTest::newRow("Fixedsys") << "Fixedsys" << true;
    QTest::newRow("any case") << "courier NEW" << true;
    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << false;
    QTest::newRow("Small Fonts") << "Small Fonts" << false;
}

void TestModuleFonts::faceMapping()
{
    QFETCH(QString, stored);
    QFETCH(bool, fixed);
    const QString family = mapFaceName(stored);
    // A mapped name that is not installed would leave the choice of a substitute to Qt, and the
    // pitch could then be wrong.
    QVERIFY(QFontDatabase::families().contains(family, Qt::CaseInsensitive));
    // Pitch is checked on the finished font and then on the family name, since the editor's rule
    // relies on the font itself.
    QCOMPARE(isFixedPitch(fontForFace(stored, 10)), fixed);
    QCOMPARE(QFontDatabase::isFixedPitch(family), fixed);
    // An installed family passes through unchanged.
    QCOMPARE(mapFaceName(family), family);
}

// The style is a sum of bits: 1 bold, 2 italic, 4 underline, 8 strike-out. So 5 is bold underline,
// 17 is bold plus a bit without effect, and -1 has every bit set and turns on all four.
void TestModuleFonts::styleBits_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strikeOut");

    QTest::newRow("regular") << 0 << false << false << false << false;
    QTest::newRow("bold") << 1 << true << false << false << false;
    QTest::newRow("italic") << 2 << false << true << false << false;
    QTest::newRow("underline") << 4 << false << false << true << false;
    QTest::newRow("strike-out") << 8 << false << false << false << true;
    QTest::newRow("bold underline") << 5 << true << false << true << false;
    QTest::newRow("all four") << 15 << true << true << true << true;
    QTest::newRow("bit 16 has no meaning") << 16 << false << false << false << false;
    QTest::newRow("bit 16 and bold") << 17 << true << false << false << false;
    QTest::newRow("negative") << -1 << true << true << true << true;
}

void TestModuleFonts::styleBits()
{
    QFETCH(int, style);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(bool, strikeOut);
    // Only the style is written, so name and size come from the defaults and cannot affect the
    // outcome.
    SettingsFile->writeInteger(QStringLiteral("Run"), QStringLiteral("FontStyle"), style);
    Target target;
    SetModuleFontTarget(4, target.function());
    LoadModuleFont(4);
    // The value is held as read, meaningless bits included.
    QCOMPARE(int(ModuleFontStyle[4]), style);
    QCOMPARE(target.given.size(), 1);
    const QFont &f = target.given.constFirst();
    QCOMPARE(f.bold(), bold);
    QCOMPARE(f.italic(), italic);
    QCOMPARE(f.underline(), underline);
    QCOMPARE(f.strikeOut(), strikeOut);
    // Reading the style back from a font yields the four known bits only: 17 comes back as 1, 16
    // as 0 and -1 as 15.
    QCOMPARE(FontStyleOf(f), style & 15);
}

// With no keys stored, each module gets size 10 and no style; the editor alone starts with a fixed
// face.
void TestModuleFonts::loadDefaults_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<QString>("name");
    QTest::newRow("menu") << 2 << "MS Sans Serif";
    QTest::newRow("editor") << 3 << "Courier New";
    QTest::newRow("Run") << 4 << "MS Sans Serif";
    QTest::newRow("alarm") << 5 << "MS Sans Serif";
}

void TestModuleFonts::loadDefaults()
{
    QFETCH(int, module);
    QFETCH(QString, name);
    Target target;
    SetModuleFontTarget(module, target.function());
    // The settings are captured as text, so that even a rewritten default would show up as a
    // change.
    const QByteArray before = m_settings->contents();
    LoadModuleFont(module);
    QCOMPARE(ModuleFontName[module], name);
    QCOMPARE(int(ModuleFontSize[module]), 10);
    QCOMPARE(int(ModuleFontStyle[module]), 0);
    QCOMPARE(target.given.size(), 1);
    // The array keeps the stored name while the controls get the installed family it maps to.
    QCOMPARE(target.given.constFirst().family(), mapFaceName(name));
    QCOMPARE(target.given.constFirst().pointSize(), 10);
    // Loading also leaves the font in the shared dialog object, which other tests here pass on as
    // the current font.
    QCOMPARE(FontDialog1.font.family(), mapFaceName(name));
    // Only module 3 has a fixed-pitch default.
    QCOMPARE(isFixedPitch(FontDialog1.font), module == 3);
    QCOMPARE(m_settings->contents(), before); // loading writes nothing
}

// The name is cut to 40 characters without rejecting the entry, so the stored size of 12 still
// counts. No target is registered, and loading has to work without one.
void TestModuleFonts::loadKeepsNameToForty()
{
    const QString longName = QString(50, QLatin1Char('F'));
    SettingsFile->writeString(QStringLiteral("Menu"), QStringLiteral("FontName"), longName);
    SettingsFile->writeInteger(QStringLiteral("Menu"), QStringLiteral("FontSize"), 12);
    LoadModuleFont(2);
    QCOMPARE(ModuleFontName[2], longName.left(40));
    QCOMPARE(int(ModuleFontSize[2]), 12);
}

// A signed 16-bit size ends at 32767, so 40000 does not fit.
void TestModuleFonts::unusableStoredSizeFallsBack_data()
{
    QTest::addColumn<QString>("size");
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-12";
    QTest::newRow("beyond 16 bits") << "40000";
    QTest::newRow("not a number") << "big";
}

// A number that cannot be used as a size discards the whole stored font, its name and style
// included. Text that is no number affects the size alone.
void TestModuleFonts::unusableStoredSizeFallsBack()
{
    QFETCH(QString, size);
    SettingsFile->writeString(QStringLiteral("Alarm"), QStringLiteral("FontName"), QStringLiteral("Small Fonts"));
    SettingsFile->writeString(QStringLiteral("Alarm"), QStringLiteral("FontSize"), size);
    // Bold plus italic, so that a fallback to style 0 can be told from a kept style.
    SettingsFile->writeInteger(QStringLiteral("Alarm"), QStringLiteral("FontStyle"), 3);
    const QByteArray before = m_settings->contents();
    Target target;
    SetModuleFontTarget(5, target.function());
    LoadModuleFont(5);
    if (size == QLatin1String("big")) {
        // Not a number reads as the default size; the name and style stand.
        QCOMPARE(ModuleFontName[5], QStringLiteral("Small Fonts"));
        QCOMPARE(int(ModuleFontSize[5]), 10);
        QCOMPARE(int(ModuleFontStyle[5]), 3);
    } else {
        QCOMPARE(ModuleFontName[5], QStringLiteral("MS Sans Serif"));
        QCOMPARE(int(ModuleFontSize[5]), 10);
        QCOMPARE(int(ModuleFontStyle[5]), 0);
    }
    // The fallback is decided before the controls are reached: they see one font and not the bad
    // one first.
    QCOMPARE(target.given.size(), 1);
    QCOMPARE(target.given.constFirst().pointSize(), 10);
    QCOMPARE(m_settings->contents(), before);
}

// With a module's switch off, neither loading nor saving may reach its controls.
void TestModuleFonts::switchedOffModuleGetsNothing()
{
    ModuleFlags = {false, false, false, false};
    Target menu, editor;
    SetModuleFontTarget(2, menu.function());
    SetModuleFontTarget(3, editor.function());
    LoadModuleFont(2);
    LoadModuleFont(3);
    // Saving takes its font from the shared dialog object, so this is what the keys will hold.
    FontDialog1.font = fontForFace(proportionalFace(), 11);
    SaveModuleFont(2);
    // Numbers without a module font must be ignored quietly, with no font passed on and no dialog.
    ApplyModuleFont(7);
    ApplyModuleFont(1);
    QVERIFY(menu.given.isEmpty());
    QVERIFY(editor.given.isEmpty());
    // Saving does not ask the switches: the keys are written all the same.
    QCOMPARE(stored(QStringLiteral("Menu"), QStringLiteral("FontSize")), QStringLiteral("11"));
    QVERIFY(m_services->dialogs.asked.isEmpty());
}

void TestModuleFonts::storedProportionalEditorFontReplacedSilently()
{
    // The installed family name is stored directly, so the refusal comes from its pitch and not
    // from a missing face.
    SettingsFile->writeString(QStringLiteral("Edit"), QStringLiteral("FontName"), proportionalFace());
    SettingsFile->writeInteger(QStringLiteral("Edit"), QStringLiteral("FontSize"), 14);
    SettingsFile->writeInteger(QStringLiteral("Edit"), QStringLiteral("FontStyle"), 1);
    const QByteArray before = m_settings->contents();
    Target editor;
    SetModuleFontTarget(3, editor.function());
    LoadModuleFont(3); // during the editor's creation: not ready yet
    QVERIFY(m_services->dialogs.asked.isEmpty());
    // The replacement is the complete default: the stored size of 14 and the bold style are
    // dropped along with the face.
    QCOMPARE(ModuleFontName[3], QStringLiteral("Courier New"));
    QCOMPARE(int(ModuleFontSize[3]), 10);
    QCOMPARE(int(ModuleFontStyle[3]), 0);
    // The controls only ever saw the fixed font.
    QCOMPARE(editor.given.size(), 1);
    QVERIFY(isFixedPitch(editor.given.constFirst()));
    QCOMPARE(editor.given.constFirst().pointSize(), 10);
    QVERIFY(!editor.given.constFirst().bold());
    // The keys keep the stored font.
    QCOMPARE(m_settings->contents(), before);
}

void TestModuleFonts::refusedChoiceWarnsOnceReadyAndStoresTheFontInUse_data()
{
    QTest::addColumn<bool>("ready");
    QTest::newRow("editor ready") << true;
    QTest::newRow("editor still being created") << false;
}

// When the dialog's font is refused, the editor goes back to its default font and that is what
// gets stored. The ready flag decides only whether the user is told; the outcome is otherwise the
// same.
void TestModuleFonts::refusedChoiceWarnsOnceReadyAndStoresTheFontInUse()
{
    QFETCH(bool, ready);
    SettingsFile->writeString(QStringLiteral("Edit"), QStringLiteral("FontName"), QStringLiteral("Courier New"));
    SettingsFile->writeInteger(QStringLiteral("Edit"), QStringLiteral("FontSize"), 12);
    Target editor;
    SetModuleFontTarget(3, editor.function());
    LoadModuleFont(3);
    // Drops the font given by loading, so the count below covers only what the dialog caused.
    editor.given.clear();
    EditorReady = ready;

    QFont proportional = fontForFace(proportionalFace(), 13);
    proportional.setBold(true);
    // Queued answers are what the fake dialog returns; with none queued it acts as cancelled.
    m_services->dialogs.fontAnswers.push_back(proportional);
    // True means that the dialog was confirmed, not that the chosen font was accepted.
    QVERIFY(RunModuleFontDialog(3, FontDialog1.font, 8, 24, true));

    QCOMPARE(m_services->dialogs.messages(), ready ? QStringList{Warning} : QStringList());
    QCOMPARE(ModuleFontName[3], QStringLiteral("Courier New"));
    // The size is the default 10, not the 12 loaded before: a refusal does not bring back the
    // previous font.
    QCOMPARE(int(ModuleFontSize[3]), 10);
    QCOMPARE(int(ModuleFontStyle[3]), 0);
    QCOMPARE(editor.given.size(), 1);
    QVERIFY(isFixedPitch(editor.given.constFirst()));
    // The refused font never reaches the file: it holds the font in use.
    QCOMPARE(stored(QStringLiteral("Edit"), QStringLiteral("FontName")), QStringLiteral("Courier New"));
    QCOMPARE(stored(QStringLiteral("Edit"), QStringLiteral("FontSize")), QStringLiteral("10"));
    QCOMPARE(stored(QStringLiteral("Edit"), QStringLiteral("FontStyle")), QStringLiteral("0"));
}

void TestModuleFonts::controlRefusalAlsoStoresTheFontInUse()
{
    Target editor;
    // The control refuses one fixed face: the answer is the same as for any refusal.
    editor.accepts = [](const QFont &f) { return f.pointSize() != 16; };
    SetModuleFontTarget(3, editor.function());
    LoadModuleFont(3);
    EditorReady = true;
    m_services->dialogs.fontAnswers.push_back(fontForFace(fixedFace(), 16));
    QVERIFY(RunModuleFontDialog(3, FontDialog1.font, 8, 24, true));
    QCOMPARE(m_services->dialogs.messages(), QStringList{Warning});
    QCOMPARE(stored(QStringLiteral("Edit"), QStringLiteral("FontSize")), QStringLiteral("10"));
    QCOMPARE(stored(QStringLiteral("Edit"), QStringLiteral("FontName")), QStringLiteral("Courier New"));
    // The last font the control took is the default one, so what is stored and what is displayed
    // agree.
    QCOMPARE(editor.given.constLast().pointSize(), 10);
}

void TestModuleFonts::fixedChoiceIsStored()
{
    // Prefers a face stored by its own name; without it, the one behind "Courier New" has to do.
    const QString mono = QFontDatabase::families().contains(QStringLiteral("Liberation Mono"))
        ? QStringLiteral("Liberation Mono") : fixedFace();
    Target editor;
    SetModuleFontTarget(3, editor.function());
    LoadModuleFont(3);
    EditorReady = true;
    editor.given.clear();
    QFont choice(mono, 12);
    choice.setBold(true);
    m_services->dialogs.fontAnswers.push_back(choice);
    QVERIFY(RunModuleFontDialog(3, FontDialog1.font, 8, 24, true));
    QVERIFY(m_services->dialogs.messages().isEmpty());
    // If the chosen family is the one that the stored name already maps to, the old name stays in
    // the file; otherwise the family's own name is written.
    const QString expectedName = mono == fixedFace() ? QStringLiteral("Courier New") : mono;
    QCOMPARE(stored(QStringLiteral("Edit"), QStringLiteral("FontName")), expectedName);
    QCOMPARE(stored(QStringLiteral("Edit"), QStringLiteral("FontSize")), QStringLiteral("12"));
    // The value 1 is the bold bit set on the choice above.
    QCOMPARE(stored(QStringLiteral("Edit"), QStringLiteral("FontStyle")), QStringLiteral("1"));
    QCOMPARE(editor.given.size(), 1);
    QCOMPARE(editor.given.constFirst().family(), mono);
    // The three keys in their order.
    const QStringList keys = SettingsFile->sectionKeys(QStringLiteral("Edit"));
    QCOMPARE(keys, (QStringList{"FontName", "FontSize", "FontStyle"}));
}

// The limits come from the caller and must reach the dialog request unchanged. Module 2 appears
// twice because its upper limit differs with the icon size.
void TestModuleFonts::setFontLimitsPerModule_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("minSize");
    QTest::addColumn<int>("maxSize");
    QTest::addColumn<bool>("fixed");
    QTest::newRow("menu, normal icons") << 2 << 8 << 18 << false;
    QTest::newRow("menu, small icons") << 2 << 8 << 14 << false;
    QTest::newRow("editor") << 3 << 8 << 24 << true;
    QTest::newRow("Run") << 4 << 8 << 14 << false;
    QTest::newRow("alarm") << 5 << 8 << 14 << false;
}

void TestModuleFonts::setFontLimitsPerModule()
{
    QFETCH(int, module);
    QFETCH(int, minSize);
    QFETCH(int, maxSize);
    QFETCH(bool, fixed);
    // Size 9 lies within each row's limits and differs from the default of 10, so the check below
    // shows that the passed font is used.
    const QFont current = fontForFace(fixed ? fixedFace() : proportionalFace(), 9);
    // No answer is queued, so the dialog is cancelled; only the request it recorded matters here.
    RunModuleFontDialog(module, current, minSize, maxSize, fixed);
    QCOMPARE(m_services->dialogs.asked.size(), 1);
    const FontDialogRequest &req = m_services->dialogs.asked.constFirst().font;
    QCOMPARE(req.minSize, minSize);
    QCOMPARE(req.maxSize, maxSize);
    QCOMPARE(req.fixedPitchOnly, fixed);
    // The dialog starts with the module's current font.
    QCOMPARE(req.font.family(), current.family());
    QCOMPARE(req.font.pointSize(), 9);
}

void TestModuleFonts::cancelledDialogChangesNothing()
{
    Target run;
    SetModuleFontTarget(4, run.function());
    LoadModuleFont(4);
    // Forgets the font from loading, so anything found later would come from the cancelled dialog.
    run.given.clear();
    const QByteArray before = m_settings->contents();
    QVERIFY(!RunModuleFontDialog(4, FontDialog1.font, 8, 14, false)); // the fake cancels
    QVERIFY(run.given.isEmpty());
    QCOMPARE(ModuleFontName[4], QStringLiteral("MS Sans Serif"));
    QCOMPARE(m_settings->contents(), before);
}

// Underline and strike-out are carried over from the current font, because the dialog cannot
// return them and they would be lost on each change.
void TestModuleFonts::effectsPassThroughTheDialog()
{
    QFont current = fontForFace(proportionalFace(), 10);
    current.setUnderline(true);
    current.setStrikeOut(true);
    // The dialog has no effects: its answer knows nothing of them.
    QFont answer = fontForFace(proportionalFace(), 12);
    answer.setItalic(true);
    m_services->dialogs.fontAnswers.push_back(answer);
    QVERIFY(RunModuleFontDialog(5, current, 8, 14, false));
    // Italic from the answer is 2; underline and strike-out from the current font add 4 and 8,
    // which makes 14.
    QCOMPARE(stored(QStringLiteral("Alarm"), QStringLiteral("FontStyle")), QStringLiteral("14"));
    QCOMPARE(int(ModuleFontStyle[5]), 14);
}

// Storing the mapped family would replace the name in the file even though the user changed only
// the size. The old name is kept as long as it still maps to the chosen family.
void TestModuleFonts::unchangedChoiceKeepsTheStoredName()
{
    SettingsFile->writeString(QStringLiteral("Menu"), QStringLiteral("FontName"), QStringLiteral("MS Sans Serif"));
    LoadModuleFont(2);
    m_services->dialogs.fontAnswers.push_back(fontForFace(QStringLiteral("MS Sans Serif"), 12));
    QVERIFY(RunModuleFontDialog(2, FontDialog1.font, 8, 18, false));
    QCOMPARE(stored(QStringLiteral("Menu"), QStringLiteral("FontName")), QStringLiteral("MS Sans Serif"));
    QCOMPARE(stored(QStringLiteral("Menu"), QStringLiteral("FontSize")), QStringLiteral("12"));

    // Another face is stored by its own name.
    const QString serif = QStringLiteral("DejaVu Serif");
    // Skipping ends the test here, after the first half has been checked.
    if (!QFontDatabase::families().contains(serif))
        QSKIP("no second face installed");
    m_services->dialogs.fontAnswers.push_back(QFont(serif, 11));
    QVERIFY(RunModuleFontDialog(2, FontDialog1.font, 8, 18, false));
    QCOMPARE(stored(QStringLiteral("Menu"), QStringLiteral("FontName")), serif);
}

// An empty text means that the choice is acceptable. Both limits are inclusive: 8 and 14 pass,
// while 7 and 15 are refused.
void TestModuleFonts::fontChoiceProblems_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("fixedOnly");
    QTest::addColumn<QString>("problem");

    const QString sans = proportionalFace();
    const QString mono = fixedFace();
    QTest::newRow("within the limits") << sans << 10 << false << "";
    QTest::newRow("lowest size") << sans << 8 << false << "";
    QTest::newRow("highest size") << sans << 14 << false << "";
    QTest::newRow("too small") << sans << 7 << false << "Size must be between 8 and 14 points.";
    QTest::newRow("too large") << sans << 15 << false << "Size must be between 8 and 14 points.";
    QTest::newRow("fixed face asked and given") << mono << 12 << true << "";
    // The same face at a valid size passes above when no fixed pitch is asked for, so the pitch
    // alone causes this refusal.
    QTest::newRow("proportional face refused") << sans << 12 << true
        << "This font is not fixed-pitch.\nChoose a fixed-pitch font from the list of fonts.";
    QTest::newRow("face not installed") << "No Such Face 1234" << 10 << false
        << "There is no font with that name.\nChoose a font from the list of fonts.";
}

void TestModuleFonts::fontChoiceProblems()
{
    QFETCH(QString, family);
    QFETCH(int, size);
    QFETCH(bool, fixedOnly);
    QFETCH(QString, problem);
    // The limits 8 and 14 are fixed here and must match the numbers in the expected texts.
    QCOMPARE(fontChoiceProblem(QFont(family, size), 8, 14, fixedOnly), problem);
}

QTEST_MAIN(TestModuleFonts)
#include "tst_modulefonts.moc"
