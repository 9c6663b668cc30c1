#pragma once
// What the Find and Replace dialogs share: the text to find with its history, match case
// and whole word, OK only with a text, the position and the histories kept at every close.

#include <QDialog>
#include <QString>

class QAbstractButton;
class QComboBox;
class QPushButton;

class TSearchDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog modally; the histories and the position are kept at every close.
    int Execute();
    QString FindText() const;
    void SetFindText(const QString &text);
    // The option bits of the two check boxes.
    int Options() const;
    // The histories and the position, as at the close of the dialog.
    void FormClose();

    void done(int result) override;
    void reject() override;

protected:
    explicit TSearchDialog(QWidget *parent) : QDialog(parent) {}
    struct Controls {
        QComboBox *findBox;
        QAbstractButton *matchCase;
        QAbstractButton *wholeWords;
        QPushButton *ok;
        QPushButton *cancel;
    };
    // Called once the form is set up: frame, font, the find box's history, the buttons and
    // the position of section `section`.
    void FormCreate(const Controls &controls, const QString &section,
                    const QString &findHistorySection);
    // Writes the histories of the boxes beyond the find box.
    virtual void StoreOtherHistories() {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void ComboBox1Change();

    Controls m_controls{};
    QString m_section;
    QString m_findHistorySection;
    bool m_running = false;
};
