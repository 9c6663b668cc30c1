// The starter window's side of the exit: its Exit items, its popup's opening and the close
// query that every close request to the main window runs. It routes to the bar.
#include "shell/exit.h"
#include "shell/fakefrm.h"
#include "common/globals.h"
#include "shell/mainfrm.h"

#include <QMenu>

void TFakefrm::PopupMenu1Popup()
{
    ExitMode = 1;
}

void TFakefrm::Vantoro1Click(int tag)
{
    ExitShiftDown = ShiftIsDown();
    ExitMode = tag;
    close();
}

void TFakefrm::FormCloseQuery(bool &canClose)
{
    // The bar's close runs the whole exit; the starter window follows only when it went
    // through.
    if (Mainfrm)
        Mainfrm->close();
    canClose = !ExitCancelled;
}

QWidget *StarterWindow()
{
    return Fakefrm;
}

QMenu *StarterPopupMenu()
{
    return Fakefrm ? Fakefrm->PopupMenu1 : nullptr;
}
