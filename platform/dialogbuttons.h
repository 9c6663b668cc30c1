#pragma once
// Plain dialog buttons: some desktop styles put a glyph on each standard button, which the
// program's boxes never show.

#include <QAbstractButton>
#include <QIcon>
#include <QList>

inline void RemoveButtonGlyphs(const QList<QAbstractButton *> &buttons)
{
    for (QAbstractButton *b : buttons)
        b->setIcon(QIcon());
}
