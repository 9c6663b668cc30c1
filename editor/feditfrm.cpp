/*
 * Lets the user edit one filter as two fields and hands it back through the global
 * EditedFilterEntry. Showing the dialog splits the entry at its bar into the fields; each change
 * of a field decides again whether OK is enabled. OK checks the texts, joins them and stores the
 * entry before accepting, so after any other way of closing the global still holds what the caller
 * put there. The window position is restored on construction and saved on closing.
 */
#include "editor/feditfrm.h"
#include "common/formpos.h"
#include "common/utils.h"
#include "platform/fontmap.h"
#include "platform/services.h"

#include <QKeyEvent>
#include <algorithm>
#include <QShowEvent>

QString EditedFilterEntry;

namespace {
const QString FilterEditSection = QStringLiteral("FilterEdit");
}

TFEditfrm::TFEditfrm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setObjectName(QStringLiteral("FEditfrm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont formFont(mapFaceName(QStringLiteral("MS Sans Serif")));
    formFont.setPixelSize(11);
    setFont(formFont);
    // The font must be set first, because the size hints measured here depend on it; FormCreate
    // follows because it passes on the final width and height.
    FitTexts();
    setFixedSize(size());

    FormCreate();

    connect(Edit1, &QLineEdit::textChanged, this, &TFEditfrm::Edit1Change);
    connect(Edit2, &QLineEdit::textChanged, this, &TFEditfrm::Edit2Change);
    connect(OKbtn, &QPushButton::clicked, this, &TFEditfrm::OKbtnClick);
    connect(Cancelbtn, &QPushButton::clicked, this, &TFEditfrm::reject);
}

// The places are laid out for a narrower face than the ones here: where a label or the
// hint would be cut, the fields move right and the dialog grows just enough.
void TFEditfrm::FitTexts()
{
    const int labels = std::max(Label1->sizeHint().width(), Label2->sizeHint().width());
    // The shift is how far the wider label would run into the fields, with a gap of 4. A label at
    // 8 that needs 60 ends at 72 with the gap; a field at 65 then moves by 7. Labels that fit give
    // 0.
    const int shift = std::max(0, Label1->x() + labels + 4 - Edit1->x());
    Label1->resize(labels, Label1->height());
    Label2->resize(labels, Label2->height());
    const int fieldWidth = std::max(Edit1->width(), Label3->sizeHint().width());
    for (QWidget *w : std::initializer_list<QWidget *>{Edit1, Edit2, Label3})
        w->setGeometry(w->x() + shift, w->y(), fieldWidth, w->height());
    for (QWidget *w : std::initializer_list<QWidget *>{OKbtn, Cancelbtn})
        w->move(w->x() + shift, w->y());
    setFixedSize(width() + shift + fieldWidth - 153, height());
}

void TFEditfrm::FormCreate()
{
    RestoreFormPosition(this, FilterEditSection, -1, -1, width(), height());
}

void TFEditfrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example after minimizing; filling the
    // fields again then would discard what was typed.
    if (!event->spontaneous())
        FormShow();
}

void TFEditfrm::FormShow()
{
    const qsizetype p = EditedFilterEntry.indexOf(QLatin1Char('|'));
    if (!EditedFilterEntry.isEmpty() && p >= 0) {
        Edit1->setText(EditedFilterEntry.left(p));
        Edit2->setText(EditedFilterEntry.mid(p + 1));
    }
    // Needed even though textChanged also leads here: for a new filter no text is set, so no
    // signal would disable OK.
    UpdateFilterOk();
    Edit1->setFocus();
}

void TFEditfrm::UpdateFilterOk()
{
    OKbtn->setEnabled(!Edit1->text().isEmpty() && !Edit2->text().isEmpty());
}

void TFEditfrm::Edit1Change()
{
    UpdateFilterOk();
}

void TFEditfrm::Edit2Change()
{
    UpdateFilterOk();
}

void TFEditfrm::OKbtnClick()
{
    if (!OKbtn->isEnabled())
        return;
    // The bar separates the two parts of the entry, so one inside a field would move the split
    // that FormShow makes at the first bar.
    const QLatin1Char bar('|');
    if (Edit1->text().contains(bar) || Edit2->text().contains(bar)) {
        // The dialog stays open with the text as typed, so it can be mended.
        services().dialogs->messageDlg(
            QStringLiteral("Cannot have '|' character in filter text or spec."), MsgType::Error,
            mbOK);
        return;
    }
    const QString entry = TrimBlanks(Edit1->text()) + bar + TrimBlanks(Edit2->text());
    // The limit applies to the joined entry after trimming and counts the bar, which leaves 254
    // characters for the two texts together.
    if (entry.size() > MaxFilterEntryLength) {
        services().dialogs->messageDlg(
            QStringLiteral("A filter can hold at most %1 characters; this one has %2. "
                           "Shorten the filter text or spec.")
                .arg(MaxFilterEntryLength)
                .arg(entry.size()),
            MsgType::Error, mbOK);
        return;
    }
    EditedFilterEntry = entry;
    accept();
}

// Both accept() and reject() end in done(), so the position is saved whichever way the dialog
// closes.
void TFEditfrm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TFEditfrm::FormClose()
{
    SaveFormPosition(this, FilterEditSection);
}

// F1 means nothing here: no help topic, and no window behind gets it either.
bool TFEditfrm::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
        event->accept();
        return true;
    }
    return QDialog::event(event);
}

void TFEditfrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
