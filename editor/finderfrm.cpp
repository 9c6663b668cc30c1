#include "editor/finderfrm.h"
#include "editor/searchcombo.h"
#include "editor/searchhistory.h"
#include "platform/services.h"
#include "platform/textedit/textbuffer.h"
#include "shell/formpos.h"

#include <QCloseEvent>
#include <QLineEdit>

TFinderfrm *Finderfrm = nullptr;

namespace {
const QString FinderSection = QStringLiteral("Finder");
}

TFinderfrm::TFinderfrm(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    Finderfrm = this;
    FormCreate();
}

TFinderfrm::~TFinderfrm()
{
    if (Finderfrm == this)
        Finderfrm = nullptr;
}

void TFinderfrm::FormCreate()
{
    SetupSearchDialog(this, true);
    LoadComboHistory(ComboBox1, FinderHistorySection);
    connect(OKbtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Cancelbtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ComboBox1, &QComboBox::editTextChanged, this, [this] { ComboBox1Change(); });
    RestoreFormPosition(this, FinderSection, -1, -1, width(), height());
}

void TFinderfrm::FormShow()
{
    ComboBox1->setFocus();
    ComboBox1->lineEdit()->selectAll();
    ComboBox1Change();
}

void TFinderfrm::ComboBox1Change() { OKbtn->setEnabled(!ComboBox1->currentText().isEmpty()); }

int TFinderfrm::Options() const
{
    int options = 0;
    if (CheckBox1->isChecked())
        options |= TextBuffer::soMatchCase;
    if (CheckBox2->isChecked())
        options |= TextBuffer::soWholeWords;
    return options;
}

int TFinderfrm::Execute()
{
    FormShow();
    m_running = true;
    const int result = services().dialogs->execModal(this);
    m_running = false;
    FormClose();
    return result;
}

void TFinderfrm::FormClose()
{
    SaveFormPosition(this, FinderSection);
    StoreComboHistory(ComboBox1, FinderHistorySection);
}

void TFinderfrm::done(int result)
{
    // OK only with a text to find, whichever way it was pressed.
    if (result == mrOk && ComboBox1->currentText().isEmpty())
        return;
    QDialog::done(result);
}

void TFinderfrm::reject() { done(mrCancel); }

void TFinderfrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFinderfrm::closeEvent(QCloseEvent *event)
{
    // A close while it runs is a Cancel, and Execute keeps the history; a close from
    // outside (the editor's shut-down) keeps it here.
    if (!m_running)
        FormClose();
    QDialog::closeEvent(event);
}
