/*
 * Builds the Replace dialog on the shared search dialog, which handles the find box, while the
 * second box's history is loaded and stored here.
 */
#include "editor/replacerfrm.h"
#include "editor/searchcombo.h"
#include "editor/searchhistory.h"

TReplacerfrm *Replacerfrm = nullptr;

TReplacerfrm::TReplacerfrm(QWidget *parent) : TSearchDialog(parent)
{
    setupUi(this);
    Replacerfrm = this;
    FormCreate({ComboBox1, CheckBox1, CheckBox2, OKbtn, Cancelbtn}, QStringLiteral("Replacer"),
               ReplacerHistorySection);
    LoadComboHistory(ComboBox2, ReplacerHistory2Section);
}

TReplacerfrm::~TReplacerfrm()
{
    if (Replacerfrm == this)
        Replacerfrm = nullptr;
}

// Called by the base's FormClose after the find box is stored.
void TReplacerfrm::StoreOtherHistories() { StoreComboHistory(ComboBox2, ReplacerHistory2Section); }
