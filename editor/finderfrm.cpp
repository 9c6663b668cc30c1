/*
 * Builds the Find dialog: loads its form, hands the controls to the shared search dialog and
 * publishes the instance through Finderfrm.
 */
#include "editor/finderfrm.h"
#include "editor/searchhistory.h"

TFinderfrm *Finderfrm = nullptr;

TFinderfrm::TFinderfrm(QWidget *parent) : TSearchDialog(parent)
{
    setupUi(this);
    Finderfrm = this;
    FormCreate({ComboBox1, CheckBox1, CheckBox2, OKbtn, Cancelbtn}, QStringLiteral("Finder"),
               FinderHistorySection);
}

TFinderfrm::~TFinderfrm()
{
    if (Finderfrm == this)
        Finderfrm = nullptr;
}
