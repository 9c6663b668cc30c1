/*
 * Fills an editable combo box from a stored history, adds its text to that history, and fits a
 * search dialog's frame, font and layout. Loading must come before storing, because a save
 * rewrites the section from the box's items. Without a settings file the box still collects texts,
 * but nothing is written.
 */
#include "editor/searchcombo.h"
#include "editor/searchhistory.h"
#include "platform/fontmap.h"
#include "platform/inifile.h"
#include "common/globals.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

void LoadComboHistory(QComboBox *box, const QString &section)
{
    // Enter must not add items by itself; new texts enter the list through StoreComboHistory.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setDuplicatesEnabled(true);
    box->lineEdit()->setMaxLength(MaxSearchTextLength);
    const QStringList texts = SettingsFile ? LoadSearchHistory(*SettingsFile, section) : QStringList();
    box->clear();
    box->addItems(texts);
    box->setEditText(texts.isEmpty() ? QString() : texts.constFirst());
}

void StoreComboHistory(QComboBox *box, const QString &section)
{
    const QString text = box->currentText();
    QStringList items;
    items.reserve(box->count());
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    // items is a copy, so an accepted text goes into the box as well, keeping the two lists equal.
    if (AddSearchText(items, text)) {
        box->insertItem(0, text);
        box->setEditText(text);
    }
    if (SettingsFile)
        SaveSearchHistory(*SettingsFile, section, items);
}

void SetupSearchDialog(QDialog *dialog, bool systemMenu)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (systemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Changing window flags hides a visible widget, so this belongs before the first show.
    dialog->setWindowFlags(flags);
    dialog->setFixedSize(dialog->size());
    QFont font(mapFaceName(QStringLiteral("MS Sans Serif")));
    font.setPixelSize(11);
    dialog->setFont(font);
    // Labels take the width of their text, as the dialogs' labels size themselves.
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        // resize keeps the left edge, so widening a centred label would shift its text.
        if (label->alignment() & Qt::AlignHCenter)
            continue;
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    }
    // A field starts past the widest label in front of it, keeping its right edge, so no
    // label's end (its colon) lies under a field.
    int fieldLeft = 0;
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        // right() is the last pixel inside: a label at x 8, 60 wide, gives 67 + 4 = 71, leaving
        // three clear pixels.
        if (label->buddy())
            fieldLeft = std::max(fieldLeft, label->geometry().right() + 4);
    }
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        QWidget *field = label->buddy();
        if (!field || field->x() >= fieldLeft)
            continue;
        const QRect g = field->geometry();
        field->setGeometry(QRect(QPoint(fieldLeft, g.top()), g.bottomRight()));
    }
}
