/*
 * Derives command states from a snapshot of the menu window and prepares titles for the status
 * line, keeping nothing between calls.
 */
#include "menu/menurules.h"
#include "menu/menustore.h"

MenuEnabling menuEnabling(const MenuCommandState &s)
{
    // menuTotal is a last index, so a level with every slot taken has MaxMenuEntries - 1 here.
    const bool notFull = s.menuTotal < MaxMenuEntries - 1;
    const bool atHome = s.currentTitle.compare(s.homeMenu, Qt::CaseInsensitive) == 0;
    MenuEnabling e;
    e.back = s.currentLevel > 1;
    e.home = !s.homeMenu.isEmpty() && !atHome;
    e.newItem = (s.rowSelected || s.menuTotal == -1) && notFull;
    e.properties = s.rowSelected;
    e.rowCommands = s.rowSelected;
    e.paste = notFull && s.clipFilled;
    e.startMenu = false;
    e.setHomeMenu = !atHome;
    e.transferChecked = s.transferVisible;
    return e;
}

QString DoubleFirstAmpersand(const QString &text)
{
    const qsizetype p = text.indexOf(QLatin1Char('&'));
    if (p < 0)
        return text;
    return text.left(p) + QStringLiteral("&&") + text.mid(p + 1);
}
