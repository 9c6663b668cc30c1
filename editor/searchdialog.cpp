/*
 * Runs the part common to the search dialogs: a subclass passes its controls to FormCreate once,
 * then Execute shows the dialog and returns its result. The buttons and Escape end in done, which
 * refuses OK without a text. FormClose saves the position and histories, and m_running tells
 * closeEvent whether Execute is going to call it.
 */
#include "editor/searchdialog.h"
#include "editor/searchcombo.h"
#include "platform/services.h"
#include "platform/textedit/textbuffer.h"
#include "common/formpos.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

void TSearchDialog::FormCreate(const Controls &controls, const QString &section,
                               const QString &findHistorySection)
{
    m_controls = controls;
    m_section = section;
    m_findHistorySection = findHistorySection;
    SetupSearchDialog(this, true);
    LoadComboHistory(m_controls.findBox, m_findHistorySection);
    connect(m_controls.ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(m_controls.cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Connected after the history is loaded, so filling the box does not trigger it; FormShow sets
    // OK's first state.
    connect(m_controls.findBox, &QComboBox::editTextChanged, this, [this] { ComboBox1Change(); });
    RestoreFormPosition(this, m_section, -1, -1, width(), height());
}

QString TSearchDialog::FindText() const { return m_controls.findBox->currentText(); }

void TSearchDialog::SetFindText(const QString &text) { m_controls.findBox->setEditText(text); }

void TSearchDialog::FormShow()
{
    m_controls.findBox->setFocus();
    // Selecting the old text lets the first keystroke replace it.
    m_controls.findBox->lineEdit()->selectAll();
    ComboBox1Change();
}

void TSearchDialog::ComboBox1Change()
{
    // Blanks count as text: a single space enables OK.
    m_controls.ok->setEnabled(!m_controls.findBox->currentText().isEmpty());
}

int TSearchDialog::Options() const
{
    int options = 0;
    if (m_controls.matchCase->isChecked())
        options |= TextBuffer::soMatchCase;
    if (m_controls.wholeWords->isChecked())
        options |= TextBuffer::soWholeWords;
    return options;
}

int TSearchDialog::Execute()
{
    FormShow();
    m_running = true;
    const int result = services().dialogs->execModal(this);
    m_running = false;
    // Runs after Cancel too, so a text that was typed and then cancelled still enters the history.
    FormClose();
    return result;
}

void TSearchDialog::FormClose()
{
    SaveFormPosition(this, m_section);
    StoreComboHistory(m_controls.findBox, m_findHistorySection);
    StoreOtherHistories();
}

void TSearchDialog::done(int result)
{
    // OK only with a text to find, whichever way it was pressed.
    if (result == mrOk && m_controls.findBox->currentText().isEmpty())
        return;
    QDialog::done(result);
}

// QDialog sends Escape here, so that key ends with the same code as the Cancel button.
void TSearchDialog::reject() { done(mrCancel); }

void TSearchDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TSearchDialog::closeEvent(QCloseEvent *event)
{
    // A close while it runs is a Cancel, and Execute keeps the histories; a close from
    // outside (the editor's shut-down) keeps them here.
    if (!m_running)
        FormClose();
    QDialog::closeEvent(event);
}
