#include "controls/tslistbox.h"
// Implemented with the shared list box work.
TSListBox::TSListBox(QWidget *parent) : QListWidget(parent) {}
void TSListBox::setScrollWidthHorzUse(bool use) { m_scrollWidthHorzUse = use; }
void TSListBox::setScrollWidthHorz(int width) { if (m_scrollWidthHorzUse) m_scrollWidthHorz = width; }
int TSListBox::ItemTextWidth(const QString &text) const { return fontMetrics().horizontalAdvance(text + QLatin1Char('X')); }
void TSListBox::setItemIndex(int index) { QSignalBlocker b(this); setCurrentRow(index); }
void TSListBox::addString(const QString &text) { addItem(text); }
void TSListBox::insertString(int index, const QString &text) { insertItem(index, text); }
void TSListBox::deleteString(int index) { delete takeItem(index); }
void TSListBox::resetContent() { clear(); }
void TSListBox::Change() { m_lastIndexSeen = currentRow(); Q_EMIT OnChange(); }
