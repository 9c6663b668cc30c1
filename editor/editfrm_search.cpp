// The editor window's find, replace and go to commands.

#include "editor/editfrm.h"

void TEditfrm::Find1Click(bool shift)
{
    if (shift)
        Replace1Click();
}

void TEditfrm::FindNext1Click() {}

void TEditfrm::Replace1Click() {}

void TEditfrm::GoTo1Click() {}

void TEditfrm::GoToNext1Click() {}

void TEditfrm::sbFindMouseDown(Qt::MouseButton) {}

void TEditfrm::Search1Click()
{
    FindNext1->setEnabled(false);
    GoToNext1->setEnabled(false);
    Last1->setEnabled(LastTab != -1);
    Previous1->setEnabled(TabSet1->currentIndex() > 0);
    Next1->setEnabled(TabSet1->currentIndex() < TabSet1->count() - 1);
}

void TEditfrm::LineStartSearch(qint64, int, const QString &) {}

void TEditfrm::InitSearchItems()
{
    // Not offered yet.
    for (QAction *a : {Find1, FindNext1, Replace1, repl1, GoTo1, GoToNext1})
        a->setEnabled(false);
    sbFind->setEnabled(false);
}

void TEditfrm::CloseSearchDialogs() {}
