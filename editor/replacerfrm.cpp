#include "editor/replacerfrm.h"
#include "editor/searchcombo.h"
#include "editor/searchhistory.h"
#include "platform/services.h"
#include "platform/textedit/textbuffer.h"
#include "shell/formpos.h"

#include <QCloseEvent>
#include <QLineEdit>

TReplacerfrm *Replacerfrm = nullptr;

namespace {
const QString ReplacerSection = QStringLiteral("Replacer");
}

TReplacerfrm::TReplacerfrm(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    Replacerfrm = this;
    FormCreate();
}

TReplacerfrm::~TReplacerfrm()
{
    if (Replacerfrm == this)
        Replacerfrm = nullptr;
}

void TReplacerfrm::FormCreate()
{
    SetupSearchDialog(this, true);
    LoadComboHistory(ComboBox1, ReplacerHistorySection);
    LoadComboHistory(ComboBox2, ReplacerHistory2Section);
    connect(OKbtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Cancelbtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ComboBox1, &QComboBox::editTextChanged, this, [this] { ComboBox1Change(); });
    RestoreFormPosition(this, ReplacerSection, -1, -1, width(), height());
}

void TReplacerfrm::FormShow()
{
    ComboBox1->setFocus();
    ComboBox1->lineEdit()->selectAll();
    ComboBox1Change();
}

void TReplacerfrm::ComboBox1Change() { OKbtn->setEnabled(!ComboBox1->currentText().isEmpty()); }

int TReplacerfrm::Options() const
{
    int options = 0;
    if (CheckBox1->isChecked())
        options |= TextBuffer::soMatchCase;
    if (CheckBox2->isChecked())
        options |= TextBuffer::soWholeWords;
    return options;
}

int TReplacerfrm::Execute()
{
    FormShow();
    m_running = true;
    const int result = services().dialogs->execModal(this);
    m_running = false;
    FormClose();
    return result;
}

void TReplacerfrm::FormClose()
{
    SaveFormPosition(this, ReplacerSection);
    StoreComboHistory(ComboBox1, ReplacerHistorySection);
    StoreComboHistory(ComboBox2, ReplacerHistory2Section);
}

void TReplacerfrm::done(int result)
{
    // OK only with a text to find, whichever way it was pressed.
    if (result == mrOk && ComboBox1->currentText().isEmpty())
        return;
    QDialog::done(result);
}

void TReplacerfrm::reject() { done(mrCancel); }

void TReplacerfrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TReplacerfrm::closeEvent(QCloseEvent *event)
{
    // A close while it runs is a Cancel, and Execute keeps the history; a close from
    // outside (the editor's shut-down) keeps it here.
    if (!m_running)
        FormClose();
    QDialog::closeEvent(event);
}
