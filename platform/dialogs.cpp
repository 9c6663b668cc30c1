/*
 * Implements the program's Dialogs interface with Qt's dialogs. Each method builds its dialog on
 * the stack with the active window as parent, runs it modally and turns the outcome into the
 * interface's own result values, with an empty value or nullopt for a cancelled file, folder, font
 * or text request. The two file methods share prepare() for filters, suffix and preset name, and
 * printing is handed on to the functions of printdialogs.h. QtDialogs has no fields, so the single
 * object from realDialogs() carries no state from one call to the next.
 */
#include "platform/realservices.h"
#include "platform/fontmap.h"
#include "platform/dialogbuttons.h"
#include "platform/printdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

// Null when no window of the program is active; the dialog then opens without a parent. While
// another dialog is active, that one becomes the parent, so boxes stack properly.
QWidget *activeParent()
{
    return QApplication::activeWindow();
}

QString captionFor(MsgType type)
{
    switch (type) {
    case MsgType::Warning: return QStringLiteral("Warning");
    case MsgType::Error: return QStringLiteral("Error");
    case MsgType::Information: return QStringLiteral("Information");
    case MsgType::Confirmation: return QStringLiteral("Confirm");
    // Custom has no caption of its own and falls through to the application's display name.
    case MsgType::Custom: break;
    }
    return QApplication::applicationDisplayName();
}

QMessageBox::Icon iconFor(MsgType type)
{
    switch (type) {
    case MsgType::Warning: return QMessageBox::Warning;
    case MsgType::Error: return QMessageBox::Critical;
    case MsgType::Information: return QMessageBox::Information;
    case MsgType::Confirmation: return QMessageBox::Question;
    case MsgType::Custom: break;
    }
    return QMessageBox::NoIcon;
}

// An open dialog that offers to create a typed name that does not exist yet, in a folder
// that does, instead of refusing it.
class CreatingOpenDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    bool offerCreate = false;
    // Filled only after a Yes in accept(). It holds the name alone: the dialog does not make the
    // file.
    QStringList created;

    void accept() override
    {
        // The offer needs exactly one selected name that is missing while its folder exists; any
        // other selection takes the normal route below.
        const QStringList files = selectedFiles();
        if (offerCreate && files.size() == 1 && !QFileInfo::exists(files.constFirst())
            && QFileInfo(files.constFirst()).absoluteDir().exists()) {
            const auto answer = QMessageBox::question(
                this, windowTitle(),
                files.constFirst() + QStringLiteral("\nThis file does not exist.\nCreate the file?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
            if (answer == QMessageBox::Yes) {
                created = files;
                // Skips QFileDialog::accept(), which would refuse a missing file in the
                // existing-file modes.
                QDialog::accept();
            }
            // After a No the dialog stays open, so another name can be chosen.
            return;
        }
        QFileDialog::accept();
    }
};

class QtDialogs : public Dialogs {
public:
    int messageDlg(const QString &text, MsgType type, unsigned buttons, int helpTopic) override
    {
        QMessageBox box(iconFor(type), captionFor(type), text, QMessageBox::NoButton,
                        activeParent());
        // One row ties a bit of the buttons mask to Qt's button and to the result returned for it.
        // The table serves both to add the buttons and to translate the answer, so a new button
        // needs just one row. The mrNone of Help is not returned, as the loop below handles Help
        // before the lookup.
        struct Map { unsigned bit; QMessageBox::StandardButton std; int result; };
        const Map map[] = {
            {mbYes, QMessageBox::Yes, mrYes},
            {mbNo, QMessageBox::No, mrNo},
            {mbOK, QMessageBox::Ok, mrOk},
            {mbCancel, QMessageBox::Cancel, mrCancel},
            {mbRetry, QMessageBox::Retry, mrRetry},
            {mbIgnore, QMessageBox::Ignore, mrIgnore},
            {mbHelp, QMessageBox::Help, mrNone},
        };
        for (const Map &m : map)
            if (buttons & m.bit)
                box.addButton(m.std);
        // A box without buttons could not be answered, so an empty mask gets OK, which the table
        // then turns into mrOk.
        if (buttons == 0)
            box.addButton(QMessageBox::Ok);
        // Must follow the last addButton(), as only buttons already in the box are reached.
        RemoveButtonGlyphs(box.buttons());
        for (;;) {
            const int chosen = box.exec();
            // Help closes the box like any other button, so the loop shows it again after the
            // topic. Without a help service the box just reopens.
            if (chosen == QMessageBox::Help) {
                if (services().help)
                    services().help->showTopic(helpTopic);
                continue;
            }
            for (const Map &m : map)
                if (chosen == m.std)
                    return m.result;
            // Reached when the answer matches no row: it counts as Cancel if the caller offered
            // that, otherwise as OK.
            return (buttons & mbCancel) ? mrCancel : mrOk;
        }
    }

    QStringList openFiles(const FileDialogRequest &req, int *selectedFilter) override
    {
        CreatingOpenDialog dlg(activeParent(), req.title, req.directory);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(req.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        // The desktop's own dialog would refuse the name before we could offer to create it.
        dlg.offerCreate = req.createPrompt;
        if (req.createPrompt)
            dlg.setOption(QFileDialog::DontUseNativeDialog);
        prepare(dlg, req);
        if (dlg.exec() != QDialog::Accepted)
            return {};
        // Written only after acceptance; the index is -1 when the dialog's filter is not in the
        // request's list, for example when that list is empty.
        if (selectedFilter)
            *selectedFilter = int(req.filters.indexOf(dlg.selectedNameFilter()));
        // A name confirmed for creation bypassed QFileDialog's own acceptance, so the list
        // recorded there is what gets returned.
        if (!dlg.created.isEmpty())
            return dlg.created;
        return dlg.selectedFiles();
    }

    QString saveFile(const FileDialogRequest &req, int *selectedFilter) override
    {
        QFileDialog dlg(activeParent(), req.title, req.directory);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        prepare(dlg, req);
        // Before accepting, QFileDialog itself asks about overwriting an existing file, as that
        // option is left at its default.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return {};
        if (selectedFilter)
            *selectedFilter = int(req.filters.indexOf(dlg.selectedNameFilter()));
        return dlg.selectedFiles().constFirst();
    }

    std::optional<QFont> chooseFont(const FontDialogRequest &req) override
    {
        // The dialog opens on the face really in use, its own style selected (the
        // dialog would otherwise take the first style it lists).
        const QFontInfo info(req.font);
        // pointSize() is -1 for a font sized in pixels; the size of the resolved font then stands
        // in.
        QFont shown(info.family(), req.font.pointSize() > 0 ? req.font.pointSize() : info.pointSize());
        shown.setStyleName(info.styleName());
        // Compares resolved faces, not names. If the requested family A is missing and shown as B,
        // confirming B at the same size and style counts as unchanged, and the caller gets A back
        // instead of the substitute.
        const auto sameChoice = [&](const QFont &chosen) {
            const QFontInfo c(chosen);
            return c.family().compare(info.family(), Qt::CaseInsensitive) == 0
                   && chosen.pointSize() == shown.pointSize() && c.bold() == info.bold()
                   && c.italic() == info.italic();
        };
        QFontDialog dlg(shown, activeParent());
        // Our own dialog, so that the list really holds only the faces asked for.
        QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
        if (req.fixedPitchOnly)
            options |= QFontDialog::MonospacedFonts;
        dlg.setOptions(options);
        dlg.setCurrentFont(shown);
        // Underline and strike-out pass through from the font it starts with: the
        // dialog offers no effects.
        for (QCheckBox *effect : dlg.findChildren<QCheckBox *>())
            if (QWidget *group = effect->parentWidget(); group && group != &dlg)
                group->hide();
        // The dialog lists any size and lets a name be typed: a choice outside the
        // request is refused with the reason, and the dialog stays.
        for (;;) {
            if (dlg.exec() != QDialog::Accepted)
                return std::nullopt;
            const QFont selected = dlg.selectedFont();
            // Unchanged: the font it started with, name and all.
            QFont chosen = req.font;
            if (!sameChoice(selected)) {
                const QFontInfo c(selected);
                // Rebuilt from the resolved family, size, bold and italic, so the style name of
                // the dialog's font is not carried along.
                chosen = QFont(c.family(), selected.pointSize() > 0 ? selected.pointSize() : c.pointSize());
                chosen.setBold(c.bold());
                chosen.setItalic(c.italic());
                chosen.setUnderline(req.font.underline());
                chosen.setStrikeOut(req.font.strikeOut());
            }
            // An unchanged font goes through this check too, so the font the caller passed in can
            // itself be refused.
            const QString problem =
                fontChoiceProblem(chosen, req.minSize, req.maxSize, req.fixedPitchOnly);
            if (problem.isEmpty())
                return chosen;
            QMessageBox::warning(&dlg, QStringLiteral("Font"), problem);
            // Reopens the dialog on the refused choice, so that it can be corrected rather than
            // made anew.
            dlg.setCurrentFont(selected);
        }
    }

    QString chooseFolder(const QString &title, const QString &start) override
    {
        return QFileDialog::getExistingDirectory(activeParent(), title, start);
    }

    std::optional<QString> inputQuery(const QString &caption, const QString &prompt,
                                      const QString &value) override
    {
        QInputDialog dlg(activeParent());
        dlg.setWindowTitle(caption);
        dlg.setLabelText(prompt);
        dlg.setTextValue(value);
        // The size hint lays the box out, which makes its buttons.
        const int hintWidth = dlg.sizeHint().width();
        if (auto *buttons = dlg.findChild<QDialogButtonBox *>())
            RemoveButtonGlyphs(buttons->buttons());
        // Wide enough for its caption, which the window frame would otherwise cut.
        const int captionWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar"))
                                     .horizontalAdvance(caption);
        // With a hint of 200 and a caption 150 wide, the minimum becomes 270; a hint above that
        // would win.
        dlg.setMinimumWidth(std::max(hintWidth, captionWidth + 120));
        // An accepted empty text is returned as an empty string, which differs from the nullopt of
        // a cancel.
        if (dlg.exec() != QDialog::Accepted)
            return std::nullopt;
        return dlg.textValue();
    }

    int execModal(QDialog *dialog) override { return dialog->exec(); }

    std::optional<PrinterChoice> printerSetup(const PrintSetupRequest &req) override
    {
        return runPrintSetupDialog(req, activeParent());
    }

    std::optional<PrintAnswer> printDialog(const PrintRequest &req) override
    {
        return runPrintDialog(req, activeParent());
    }

private:
    static void prepare(QFileDialog &dlg, const FileDialogRequest &req)
    {
        if (!req.filters.isEmpty()) {
            dlg.setNameFilters(req.filters);
            // An index outside the list leaves the dialog's own first choice. The filters must be
            // set before one of them can be selected.
            if (req.filterIndex >= 0 && req.filterIndex < req.filters.size())
                dlg.selectNameFilter(req.filters.at(req.filterIndex));
        }
        if (!req.defaultSuffix.isEmpty())
            dlg.setDefaultSuffix(req.defaultSuffix);
        if (!req.fileName.isEmpty())
            dlg.selectFile(req.fileName);
    }
};

} // namespace

Dialogs *realDialogs()
{
    // Made at the first call and kept until the program ends; callers must not delete it.
    static QtDialogs dialogs;
    return &dialogs;
}
