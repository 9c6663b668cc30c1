#include "platform/testing/testservices.h"

#include <QDialog>

namespace {

template <typename T>
T takeFront(std::deque<T> &queue, T fallback)
{
    if (queue.empty())
        return fallback;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

} // namespace

int FakeDialogs::messageDlg(const QString &text, MsgType type, unsigned buttons, int helpTopic)
{
    AskedDialog a;
    a.kind = QStringLiteral("message");
    a.text = text;
    a.type = type;
    a.buttons = buttons;
    a.helpTopic = helpTopic;
    asked.append(a);
    int fallback = mrOk;
    if (!(buttons & mbOK))
        fallback = (buttons & mbYes) ? mrYes : (buttons & mbCancel) ? mrCancel : mrNo;
    return takeFront(messageAnswers, fallback);
}

QStringList FakeDialogs::openFiles(const FileDialogRequest &req, int *selectedFilter)
{
    AskedDialog a;
    a.kind = QStringLiteral("open");
    a.text = req.title;
    a.file = req;
    asked.append(a);
    if (selectedFilter)
        *selectedFilter = req.filterIndex;
    return takeFront(openAnswers, QStringList());
}

QString FakeDialogs::saveFile(const FileDialogRequest &req, int *selectedFilter)
{
    AskedDialog a;
    a.kind = QStringLiteral("save");
    a.text = req.title;
    a.file = req;
    asked.append(a);
    if (selectedFilter)
        *selectedFilter = req.filterIndex;
    return takeFront(saveAnswers, QString());
}

std::optional<QFont> FakeDialogs::chooseFont(const FontDialogRequest &req)
{
    AskedDialog a;
    a.kind = QStringLiteral("font");
    a.font = req;
    asked.append(a);
    return takeFront(fontAnswers, std::optional<QFont>());
}

QString FakeDialogs::chooseFolder(const QString &title, const QString &start)
{
    AskedDialog a;
    a.kind = QStringLiteral("folder");
    a.text = title;
    a.file.directory = start;
    asked.append(a);
    return takeFront(folderAnswers, QString());
}

int FakeDialogs::execModal(QDialog *dialog)
{
    AskedDialog a;
    a.kind = QStringLiteral("modal");
    a.text = dialog ? dialog->objectName() : QString();
    asked.append(a);
    auto script = takeFront(modalScripts, std::function<int(QDialog *)>());
    int result = script ? script(dialog) : int(mrCancel);
    if (dialog)
        dialog->setResult(result);
    return result;
}

QStringList FakeDialogs::messages() const
{
    QStringList texts;
    for (const AskedDialog &a : asked)
        if (a.kind == QLatin1String("message"))
            texts.append(a.text);
    return texts;
}

int RecordingStarter::shellExecute(const QString &file, const QString &parameters,
                                   const QString &directory, int show)
{
    Call c{QStringLiteral("shell"), file, parameters, directory, show};
    calls.append(c);
    if (onCall)
        onCall(c);
    return takeFront(answers, defaultAnswer);
}

int RecordingStarter::winExec(const QString &commandLine, int show)
{
    Call c{QStringLiteral("exec"), commandLine, QString(), QString(), show};
    calls.append(c);
    if (onCall)
        onCall(c);
    return takeFront(answers, defaultAnswer);
}

bool FakeSession::endSession(SessionEnd how, QString *reason)
{
    calls.append(how);
    if (refuse && reason)
        *reason = refusal;
    return !refuse;
}

TestServices::TestServices()
    : m_saved(services())
{
    Services &s = services();
    s.dialogs = &dialogs;
    s.starter = &starter;
    s.sound = &sound;
    s.clock = &clock;
    s.systemInfo = &systemInfo;
    s.session = &session;
    s.help = &help;
}

TestServices::~TestServices()
{
    services() = m_saved;
}
