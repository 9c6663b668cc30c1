#include "alarms/alarmdofrm.h"

#include "alarms/alarmhistory.h"
#include "alarms/alarmrecord.h"
#include "platform/dateformat.h"
#include "platform/deferredicon.h"
#include "platform/fontmap.h"
#include "platform/screencursor.h"
#include "platform/services.h"
#include "common/formpos.h"
#include "common/programbrowse.h"
#include "common/utils.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QValidator>

#include <algorithm>
#include <cstdlib>

QString EditedAlarmRecord;

namespace {

const QString AlarmDoSection = QStringLiteral("AlarmDo");
const QString DefaultMessage = QStringLiteral("Alarm");
const QString DefaultProgram = QStringLiteral("Program");
const QString SnoozeMark = QStringLiteral("  (Snooze)");
constexpr int MaxTypedMessage = 50;
constexpr int LastYear = 2079;

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// Limits what the user types to a length; a longer text the program put there is kept.
class TypedLengthValidator : public QValidator {
public:
    TypedLengthValidator(int limit, QObject *parent) : QValidator(parent), m_limit(limit) {}
    void allowFor(const QString &text) { m_allowed = int(text.size()); }
    State validate(QString &input, int &) const override
    {
        return input.size() <= std::max(m_limit, m_allowed) ? Acceptable : Invalid;
    }

private:
    int m_limit;
    int m_allowed = 0;
};

TAlarmDofrm::TAlarmDofrm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    // The glyph is read when first painted.
    BrowseBtn->setIcon(DeferredIcon(QStringLiteral(":/icons/alarm-browse.svg")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());

    QFont formFont(mapFaceName(QStringLiteral("MS Sans Serif")));
    formFont.setPixelSize(14);
    setFont(formFont);
    QFont displayFont = formFont;
    displayFont.setPixelSize(19);
    for (QLineEdit *display : {mYear, mMonth, mDay, mHour, mMinute, mAMPM}) {
        display->setFont(displayFont);
        display->raise(); // over its spinner's own text; the arrows stay free
        display->installEventFilter(this);
    }
    for (QSpinBox *spinner : {sYear, sMonth, sDay, sHour, sMinute, sAMPM})
        spinner->installEventFilter(this);

    for (QComboBox *box : {ComboBox1, ComboBox3}) {
        box->setCompleter(nullptr); // the text stays as typed
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    m_messageLimit = new TypedLengthValidator(MaxTypedMessage, ComboBox1);
    ComboBox1->setValidator(m_messageLimit);

    FormCreate();

    connect(sYear, &QSpinBox::valueChanged, this, &TAlarmDofrm::sYearChange);
    connect(sMonth, &QSpinBox::valueChanged, this, &TAlarmDofrm::sMonthChange);
    connect(sDay, &QSpinBox::valueChanged, this, &TAlarmDofrm::sDayChange);
    connect(sHour, &QSpinBox::valueChanged, this, &TAlarmDofrm::sHourChange);
    connect(sMinute, &QSpinBox::valueChanged, this, &TAlarmDofrm::sMinuteChange);
    connect(sAMPM, &QSpinBox::valueChanged, this, &TAlarmDofrm::sAMPMChange);
    connect(TodayBtn, &QPushButton::clicked, this, &TAlarmDofrm::TodayBtnClick);
    connect(NowBtn, &QPushButton::clicked, this, &TAlarmDofrm::NowBtnClick);
    connect(ZeroBtn, &QPushButton::clicked, this, &TAlarmDofrm::ZeroBtnClick);
    connect(BrowseBtn, &QToolButton::clicked, this, &TAlarmDofrm::BrowseBtnClick);
    connect(rbAlarm, &QRadioButton::clicked, this, &TAlarmDofrm::SetupChoice);
    connect(rbPgm, &QRadioButton::clicked, this, &TAlarmDofrm::SetupChoice);
    connect(OKBtn, &QPushButton::clicked, this, &TAlarmDofrm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TAlarmDofrm::reject);
    const std::pair<QPushButton *, int> shifts[] = {
        {btnm20, -20}, {btnm15, -15}, {btnm10, -10}, {btnm5, -5},
        {btn5, 5},     {btn10, 10},   {btn15, 15},   {btn20, 20},
    };
    for (const auto &[button, n] : shifts)
        connect(button, &QPushButton::clicked, this, [this, n = n] { ShiftMinutes(n); });
}

void TAlarmDofrm::FormCreate()
{
    RestoreFormPosition(this, AlarmDoSection, -1, 50, width(), height());
    {
        // The years offered run from this year; the bound below it is the wrap point.
        const QSignalBlocker block(sYear);
        sYear->setMinimum(services().clock->now().date().year() - 1);
    }
    m_messages = ReadAlarmHistory(MessagesSection);
    m_programs = ReadAlarmHistory(ExecutesSection);
    // The histories are the lists only: filling an empty box would also make its first
    // item the box's text.
    for (const auto &[box, items] : {std::pair{ComboBox1, &m_messages}, {ComboBox3, &m_programs}}) {
        box->addItems(*items);
        box->setCurrentIndex(-1);
        box->clearEditText();
    }
    for (QWidget *w : std::initializer_list<QWidget *>{BrowseBtn, TodayBtn, NowBtn, ZeroBtn})
        w->setCursor(handCursor());
}

void TAlarmDofrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TAlarmDofrm::FormShow()
{
    for (QLineEdit *display : {mYear, mMonth, mDay, mHour, mMinute, mAMPM})
        display->resize(display->width(), sYear->height() - 4);

    const QString &r = EditedAlarmRecord;
    // A number that cannot be read counts as the spinner's lower bound.
    const auto read = [&r](int pos, int len, const QSpinBox *spinner) {
        return AlarmDigits(r, pos, len).value_or(spinner->minimum());
    };
    {
        // The spinners start inside their ranges, so that a record's value at a lower bound
        // (an unreadable or zero month or day) is a change and wraps as a step there would,
        // instead of staying on the bound and going into the record.
        const QSignalBlocker blockMonth(sMonth), blockDay(sDay), blockHour(sHour),
            blockMinute(sMinute), blockAMPM(sAMPM);
        sMonth->setValue(1);
        sDay->setValue(1);
        sHour->setValue(12);
        sMinute->setValue(0);
        sAMPM->setValue(0);
    }
    // A year outside the years offered is shown as the nearest one rather than wrapped
    // to the far end of the range.
    const int firstYear = sYear->minimum() + 1;
    sYear->setValue(std::clamp(read(3, 4, sYear), firstYear, std::max(firstYear, LastYear)));
    sMonth->setValue(read(7, 2, sMonth));
    // The day's bound now follows the month; a leap day in a year moved to this one comes
    // down to the month's last day instead of wrapping to the 1st.
    sDay->setValue(std::min(read(9, 2, sDay), sDay->maximum() - 1));
    // The 12-hour time shown in the record; where it cannot be read, the 24-hour one.
    std::optional<int> hour12 = AlarmDigits(r, 30, 2);
    std::optional<int> minute = AlarmDigits(r, 33, 2);
    if (!hour12 || *hour12 > 12) {
        const int h = AlarmDigits(r, 11, 2).value_or(0) % 24;
        hour12 = h % 12 == 0 ? 12 : h % 12;
    }
    if (!minute || *minute > 59)
        minute = std::min(AlarmDigits(r, 13, 2).value_or(0), 59);
    sHour->setValue(*hour12 == 0 ? 12 : *hour12);
    PreviousHour = sHour->value();
    sMinute->setValue(*minute);
    const bool pm = r.size() >= 15 && r.at(14) != QLatin1Char('0');
    sAMPM->setValue(pm ? 1 : 0);

    mYear->setText(QStringLiteral("%1").arg(sYear->value(), 4, 10, QLatin1Char('0')));
    mMonth->setText(twoDigits(sMonth->value()));
    mDay->setText(twoDigits(sDay->value()));
    mHour->setText(twoDigits(sHour->value()));
    mMinute->setText(twoDigits(sMinute->value()));
    mAMPM->setText(pm ? QStringLiteral("PM") : QStringLiteral("AM"));
    ShowDayName();

    bool disabled = false;
    if (TrimBlanks(r).size() > 36) {
        disabled = r.startsWith(QLatin1Char('1'));
        const int kind = AlarmRecordKind(r);
        ComboBox2->setCurrentIndex(kind >= 0 && kind < RepeatKindCount ? kind : -1);
        const bool alarm = r.size() < 16 || r.at(15) == QLatin1Char('0');
        // Radio buttons of one group: checking one unchecks the other.
        (alarm ? rbAlarm : rbPgm)->setChecked(true);
        QComboBox *box = alarm ? ComboBox1 : ComboBox3;
        const QString text = r.mid(38);
        if (box == ComboBox1)
            m_messageLimit->allowFor(text);
        box->setEditText(text);
    } else {
        ComboBox2->setCurrentIndex(rkNone);
        rbAlarm->setChecked(true);
        ComboBox1->setEditText(DefaultMessage);
        ComboBox3->setEditText(DefaultProgram);
    }
    SetupChoice();
    cbDis->setChecked(disabled);
    sHour->setFocus();
    setScreenCursor(ScreenCursor::Default);
}

void TAlarmDofrm::sYearChange()
{
    if (sYear->value() == sYear->minimum())
        sYear->setValue(sYear->maximum() - 1);
    else if (sYear->value() == sYear->maximum())
        sYear->setValue(sYear->minimum() + 1);
    mYear->setText(QStringLiteral("%1").arg(sYear->value(), 4, 10, QLatin1Char('0')));
    ClampAlarmDay();
    ShowDayName();
}

void TAlarmDofrm::sMonthChange()
{
    if (sMonth->value() == sMonth->minimum())
        sMonth->setValue(12);
    else if (sMonth->value() == sMonth->maximum())
        sMonth->setValue(1);
    mMonth->setText(twoDigits(sMonth->value()));
    ClampAlarmDay();
    ShowDayName();
}

void TAlarmDofrm::sDayChange()
{
    const int length = sDay->maximum() - 1;
    if (sDay->value() <= sDay->minimum())
        sDay->setValue(length);
    else if (sDay->value() >= sDay->maximum())
        sDay->setValue(1);
    mDay->setText(twoDigits(sDay->value()));
    ShowDayName();
}

void TAlarmDofrm::ClampAlarmDay()
{
    const int month = sMonth->value();
    const int length = (month >= 1 && month <= 12) ? MonthLength(sYear->value(), month)
                                                   : sDay->value();
    // The day comes down before the bound does: a bound lowered under the value would
    // bring the value to the bound, which is the wrap point, and the day would become 1.
    if (sDay->value() > length)
        sDay->setValue(length);
    sDay->setMaximum(length + 1);
}

void TAlarmDofrm::sHourChange()
{
    if (sHour->value() == sHour->minimum())
        sHour->setValue(12);
    else if (sHour->value() == sHour->maximum())
        sHour->setValue(1);
    mHour->setText(twoDigits(sHour->value()));
    // Passing between 11 and 12 switches AM and PM, as a clock does.
    const int hour = sHour->value();
    if ((PreviousHour == 11 && hour == 12) || (PreviousHour == 12 && hour == 11))
        sAMPM->setValue(sAMPM->value() + 1);
    PreviousHour = hour;
}

void TAlarmDofrm::sMinuteChange()
{
    if (sMinute->value() == sMinute->minimum()) {
        sHour->setValue(sHour->value() - 1);
        sMinute->setValue(59);
    } else if (sMinute->value() == sMinute->maximum()) {
        sHour->setValue(sHour->value() + 1);
        sMinute->setValue(0);
    }
    mMinute->setText(twoDigits(sMinute->value()));
}

void TAlarmDofrm::sAMPMChange()
{
    if (sAMPM->value() == sAMPM->minimum())
        sAMPM->setValue(1);
    else if (sAMPM->value() == sAMPM->maximum())
        sAMPM->setValue(0);
    mAMPM->setText(sAMPM->value() == 0 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString TAlarmDofrm::DisplayedDateText() const
{
    const QChar sep = DateSeparator();
    return mMonth->text() + sep + mDay->text() + sep + mYear->text();
}

void TAlarmDofrm::ShowDayName()
{
    Daybtn->setText(DayNameOf(DisplayedDateText()).value_or(QString()));
}

void TAlarmDofrm::ShiftMinutes(int n)
{
    const int step = n > 0 ? 1 : -1;
    for (int i = 0; i < std::abs(n); ++i)
        sMinute->setValue(sMinute->value() + step);
    OKBtn->setFocus();
}

void TAlarmDofrm::ZeroBtnClick()
{
    sMinute->setValue(0);
    OKBtn->setFocus();
}

void TAlarmDofrm::NowBtnClick()
{
    const QTime now = services().clock->now().time();
    const int h = now.hour();
    sHour->setValue(h % 12 == 0 ? 12 : h % 12);
    sMinute->setValue(now.minute());
    sAMPM->setValue(h < 12 ? 0 : 1);
    OKBtn->setFocus();
}

void TAlarmDofrm::TodayBtnClick()
{
    const QDate today = services().clock->now().date();
    sYear->setValue(today.year());
    sMonth->setValue(today.month());
    sDay->setValue(today.day());
    OKBtn->setFocus();
}

void TAlarmDofrm::SetupChoice()
{
    const bool alarm = rbAlarm->isChecked();
    llabel->setText(alarm ? QStringLiteral("M&essage:") : QStringLiteral("Pr&ogram:"));
    llabel->setBuddy(alarm ? ComboBox1 : ComboBox3);
    ComboBox1->setVisible(alarm);
    ComboBox3->setVisible(!alarm);
    BrowseBtn->setVisible(!alarm);
}

void TAlarmDofrm::BrowseBtnClick()
{
    const QString chosen = BrowseForProgram(QStringLiteral("Schedule Program"));
    if (!chosen.isEmpty())
        ComboBox3->setEditText(chosen);
}

void TAlarmDofrm::OKBtnClick()
{
    if (ComboBox1->currentText().isEmpty())
        ComboBox1->setEditText(DefaultMessage);
    if (ComboBox3->currentText().isEmpty())
        ComboBox3->setEditText(DefaultProgram);

    AlarmEdit edit;
    edit.disabled = cbDis->isChecked();
    edit.date = AlarmDate{sYear->value(), sMonth->value(), sDay->value()};
    edit.hour12 = sHour->value();
    edit.minute = sMinute->value();
    edit.pm = sAMPM->value() == 1;
    edit.program = rbPgm->isChecked();
    edit.kind = std::max(ComboBox2->currentIndex(), 0);
    edit.text = edit.program ? ComboBox3->currentText() : ComboBox1->currentText();
    QString record = BuildAlarmRecord(edit);
    // A confirmed snooze copy becomes an ordinary record.
    const qsizetype snooze = record.indexOf(SnoozeMark);
    if (snooze >= 0)
        record.remove(snooze, SnoozeMark.size());
    EditedAlarmRecord = record;

    m_messages = AddToAlarmHistory(m_messages, ComboBox1->currentText(), DefaultMessage,
                                   HistoryCase::IgnoreAsciiCase);
    WriteAlarmHistory(MessagesSection, m_messages);
    m_programs = AddToAlarmHistory(m_programs, ComboBox3->currentText(), DefaultProgram,
                                   HistoryCase::Exact);
    WriteAlarmHistory(ExecutesSection, m_programs);
    done(mrOk);
}

void TAlarmDofrm::done(int result)
{
    SaveFormPosition(this, AlarmDoSection);
    QDialog::done(result);
}

void TAlarmDofrm::reject()
{
    done(mrCancel);
}

void TAlarmDofrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        services().help->showTopic(HelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TAlarmDofrm::eventFilter(QObject *watched, QEvent *event)
{
    // Esc in a spinner or a display cancels at once.
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
        && (qobject_cast<QSpinBox *>(watched) || qobject_cast<QLineEdit *>(watched))) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
