// The editor window's printing, print to file and the filter dialogs.

#include "editor/editfrm.h"

void TEditfrm::sbPrintClick(bool) {}
void TEditfrm::Print1Click() {}
void TEditfrm::PrintSetup1Click() {}
void TEditfrm::PrintLinesToFile() {}
void TEditfrm::FileFilters1Click() {}

void TEditfrm::InitPrintItems()
{
    // Not offered yet.
    for (QAction *a : {Print1, PrintSetup1, FileFilters1})
        a->setEnabled(false);
    sbPrint->setEnabled(false);
}

bool TEditfrm::CanPrint() const
{
    return false;
}
