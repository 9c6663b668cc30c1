/*
 * Answers service calls from scripts and keeps a log of what was asked. Dialogs and program starts
 * are logged first and then take the front of their answer queue or a default, so a test queues
 * answers beforehand and reads the logs afterwards. FakeProgramGroups instead keeps a small link
 * state that its calls change and consult. TestServices points the global service table at its
 * members while it lives and puts the earlier table back when it goes.
 */
#include "platform/testing/testservices.h"

#include <QDialog>

namespace {

// Takes the oldest queued answer; each answer serves one call, and an empty queue gives the
// fallback without being changed.
template <typename T>
T takeFront(std::deque<T> &queue, T fallback)
{
    if (queue.empty())
        return fallback;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

// The same for queued optional answers, swapped off the queue: moving such an optional out
// trips GCC's false uninitialised-value warning.
template <typename T>
std::optional<T> takeFrontAnswer(std::deque<std::optional<T>> &queue)
{
    std::optional<T> answer;
    if (queue.empty())
        return answer;
    answer.swap(queue.front());
    queue.pop_front();
    return answer;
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
    // The default is the first offered button in the order OK, Yes, Cancel, Ignore, and No when
    // none of these is there. Yes with Cancel therefore answers mrYes. A queued answer is returned
    // as it is, even if its button was not offered.
    int fallback = mrOk;
    if (!(buttons & mbOK))
        fallback = (buttons & mbYes)        ? mrYes
                 : (buttons & mbCancel)   ? mrCancel
                 : (buttons & mbIgnore)   ? mrIgnore
                                          : mrNo;
    return takeFront(messageAnswers, fallback);
}

QStringList FakeDialogs::openFiles(const FileDialogRequest &req, int *selectedFilter)
{
    AskedDialog a;
    a.kind = QStringLiteral("open");
    a.text = req.title;
    a.file = req;
    asked.append(a);
    // The filter the request came with is reported back, as if the user had left it alone.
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

std::optional<QString> FakeDialogs::inputQuery(const QString &caption, const QString &prompt,
                                              const QString &value)
{
    AskedDialog a;
    a.kind = QStringLiteral("input");
    a.text = caption;
    a.prompt = prompt;
    a.value = value;
    asked.append(a);
    if (inputAnswers.empty())
        return std::nullopt;
    const std::optional<QString> answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
}

int FakeDialogs::execModal(QDialog *dialog)
{
    AskedDialog a;
    a.kind = QStringLiteral("modal");
    a.text = dialog ? dialog->objectName() : QString();
    asked.append(a);
    // The script leaves the queue before it runs, so a script that opens another modal window
    // hands that one the next script.
    auto script = takeFront(modalScripts, std::function<int(QDialog *)>());
    int result = script ? script(dialog) : int(mrCancel);
    // Makes dialog->result() agree with the value returned here.
    if (dialog)
        dialog->setResult(result);
    return result;
}

std::optional<PrinterChoice> FakeDialogs::printerSetup(const PrintSetupRequest &req)
{
    AskedDialog a;
    a.kind = QStringLiteral("printsetup");
    a.printSetup = req;
    asked.append(a);
    return takeFrontAnswer(printSetupAnswers);
}

std::optional<PrintAnswer> FakeDialogs::printDialog(const PrintRequest &req)
{
    AskedDialog a;
    a.kind = QStringLiteral("print");
    a.print = req;
    asked.append(a);
    return takeFrontAnswer(printAnswers);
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
    // The call is already logged when the hook runs and the answer is taken after it, so the hook
    // can still queue the answer for this very call.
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

bool FakeProgramGroups::setLink(const QString &service, const QString &topic)
{
    calls.append(QStringLiteral("setLink %1 %2").arg(service, topic));
    // Service and topic are kept even when the link is refused; openLink uses them for its "start"
    // line.
    m_service = service;
    m_topic = topic;
    return !refuseSetLink;
}

bool FakeProgramGroups::openLink()
{
    calls.append(QStringLiteral("openLink"));
    if (linked)
        return true;
    // The start is logged once, when the program was not running. It then counts as running even
    // if the link itself is refused below.
    if (!running) {
        calls.append(QStringLiteral("start %1 %2").arg(m_service, m_topic));
        running = true;
    }
    linked = !refuseLink;
    return linked;
}

std::optional<QString> FakeProgramGroups::requestData(const QString &item, int timeoutMs)
{
    calls.append(QStringLiteral("request %1 %2").arg(item).arg(timeoutMs));
    // The hook runs before the link and the replies are looked at, so it can add a reply or drop
    // the link for this request.
    if (onRequest)
        onRequest(item);
    if (!linked || failing.contains(item) || !replies.contains(item))
        return std::nullopt;
    return replies.value(item);
}

void FakeProgramGroups::closeLink()
{
    calls.append(QStringLiteral("closeLink"));
    linked = false;
}

bool FakeProgramGroups::serverRunning()
{
    calls.append(QStringLiteral("serverRunning"));
    return running;
}

void FakeProgramGroups::closeServer()
{
    calls.append(QStringLiteral("closeServer"));
    running = false;
}

// The old table is copied in the initialiser, before the body overwrites the entries.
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
    s.programGroups = &programGroups;
    s.printers = &printers;
    // The printer of later jobs starts from the double's (absent) default.
    ResetCurrentPrinter();
}

TestServices::~TestServices()
{
    // Nested objects must go in reverse order of creation, since each puts back the table it
    // found.
    services() = m_saved;
    ResetCurrentPrinter();
}
