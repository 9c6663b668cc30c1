// The editor window's text commands: clipboard, undo, sort, dates, markers, scrolling,
// paragraphs, auto indent and the editor font.

#include "editor/editfrm.h"

void TEditfrm::Undo1Click() {}
void TEditfrm::Redo1Click() {}
void TEditfrm::CutClick() {}
void TEditfrm::CopyClick() {}
void TEditfrm::PasteClick() {}
void TEditfrm::Delete1Click() {}
void TEditfrm::Sort1Click() {}
void TEditfrm::SelectAll1Click() {}
void TEditfrm::Date1Click() {}
void TEditfrm::DateTime1Click() {}
void TEditfrm::moveup1Click() {}
void TEditfrm::movedown1Click() {}
void TEditfrm::prevpara1Click() {}
void TEditfrm::nextpara1Click() {}
void TEditfrm::SetMarkerClick(int) {}
void TEditfrm::GotoMarkerClick(int) {}
void TEditfrm::AutoIndent1Click() {}
void TEditfrm::SetFont() {}

void TEditfrm::PopupMenu1Popup()
{
    Edit1Click();
    Search1Click();
}

bool TEditfrm::HasSelection() const
{
    qint64 l1 = 0, l2 = 0;
    int c1 = 0, c2 = 0;
    return CurrentEditor()->SelectionBounds(&l1, &c1, &l2, &c2);
}

void TEditfrm::EditMenuStates()
{
    // Not offered yet: the items stay disabled.
    InitTextItems();
}

void TEditfrm::InitTextItems()
{
    for (QAction *a : {Undo1, Undo21, Undo3, Redo1, redo2, Redo3, Cut1, Cut2, Cut3, Copy1, Copy2,
                       Copy3, Paste1, Paste2, Paste3, Delete1, Delete3, Sort1, SelectAll1, Date1,
                       DateTime1, moveup1, movedown1, prevpara1, nextpara1, N11, N21, N31, N12,
                       N22, N32, AutoIndent1, ai1, SetFont1})
        a->setEnabled(false);
}
