/*
 * Asks for one of four answers and ends the dialog with that answer's code, whether it came from a
 * button, a plain letter key or a dismissal. The global Askerfrm points to the form built last,
 * and the window position is restored at construction and saved at destruction.
 */
#include "editor/askerfrm.h"
#include "editor/searchcombo.h"
#include "platform/services.h"
#include "common/formpos.h"

#include <QKeyEvent>

TAskerfrm *Askerfrm = nullptr;

namespace {
const QString AskerSection = QStringLiteral("Asker");
}

TAskerfrm::TAskerfrm(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    Askerfrm = this;
    FormCreate();
}

TAskerfrm::~TAskerfrm()
{
    FormDestroy();
    // A newer form may have taken the pointer over, and then it must stay.
    if (Askerfrm == this)
        Askerfrm = nullptr;
}

void TAskerfrm::FormCreate()
{
    SetupSearchDialog(this, false);
    connect(Yesbtn, &QPushButton::clicked, this, [this] { done(ResultYes); });
    connect(Allbtn, &QPushButton::clicked, this, [this] { done(ResultAll); });
    connect(Nobtn, &QPushButton::clicked, this, [this] { done(ResultNo); });
    connect(Cancelbtn, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    RestoreFormPosition(this, AskerSection, -1, -1, width(), height());
}

// Runs at each showing, so the button used for the previous answer does not keep the focus.
void TAskerfrm::FormShow() { Yesbtn->setFocus(); }

// Written when the program ends, not at each answer.
void TAskerfrm::FormDestroy() { SaveFormPosition(this, AskerSection); }

int TAskerfrm::Execute()
{
    FormShow();
    return services().dialogs->execModal(this);
}

// Escape and closing the window arrive here; without this they would end with QDialog's own 0,
// which is none of the four answers.
void TAskerfrm::reject() { done(ResultCancel); }

void TAskerfrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TAskerfrm::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Y:
            done(ResultYes);
            return;
        case Qt::Key_A:
            done(ResultAll);
            return;
        case Qt::Key_N:
            done(ResultNo);
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}
