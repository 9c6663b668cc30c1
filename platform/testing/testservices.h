#pragma once
// Test doubles for every service of platform/services.h. A TestServices object installs
// them for its lifetime and puts back what was there before.
//
// Nothing here shows a window, plays a sound, starts a program or ends a session: the
// doubles record what they were asked and answer from a script.

#include "platform/services.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

// One question a dialog was asked.
struct AskedDialog {
    QString kind;       // "message", "open", "save", "font", "folder", "modal",
                        // "printsetup", "print", "input"
    QString text;       // message text, dialog title, the modal window's object name, or
                        // the input box's caption
    QString prompt;     // input box: its prompt
    QString value;      // input box: its preset text
    MsgType type = MsgType::Information;
    unsigned buttons = 0;
    int helpTopic = 0;
    FileDialogRequest file;
    FontDialogRequest font;
    PrintSetupRequest printSetup;
    PrintRequest print;
};

class FakeDialogs : public Dialogs {
public:
    // Answers, taken in order; when a queue is empty the default answer is used:
    // messages answer mrOk (or mrYes / mrCancel as the buttons allow, see below),
    // file and folder dialogs are cancelled, the font dialog is cancelled, and a modal
    // window is closed with mrCancel.
    std::deque<int> messageAnswers;
    std::deque<QStringList> openAnswers;
    std::deque<QString> saveAnswers;
    std::deque<std::optional<QFont>> fontAnswers;
    std::deque<QString> folderAnswers;
    // A modal window is handed to the next script, which may fill in its controls and
    // returns the result; without a script it gets mrCancel.
    std::deque<std::function<int(QDialog *)>> modalScripts;
    // Input boxes: the text confirmed, or nothing for Cancel; an empty queue cancels.
    std::deque<std::optional<QString>> inputAnswers;
    // Print Setup and Print answers; an empty queue cancels.
    std::deque<std::optional<PrinterChoice>> printSetupAnswers;
    std::deque<std::optional<PrintAnswer>> printAnswers;

    QList<AskedDialog> asked;

    int messageDlg(const QString &text, MsgType type, unsigned buttons, int helpTopic) override;
    QStringList openFiles(const FileDialogRequest &req, int *selectedFilter) override;
    QString saveFile(const FileDialogRequest &req, int *selectedFilter) override;
    std::optional<QFont> chooseFont(const FontDialogRequest &req) override;
    QString chooseFolder(const QString &title, const QString &start) override;
    std::optional<QString> inputQuery(const QString &caption, const QString &prompt,
                                      const QString &value) override;
    int execModal(QDialog *dialog) override;
    std::optional<PrinterChoice> printerSetup(const PrintSetupRequest &req) override;
    std::optional<PrintAnswer> printDialog(const PrintRequest &req) override;

    // The texts of the message boxes shown so far, in order.
    QStringList messages() const;
};

// Records every start; answers with a scripted code (default: started, 33).
class RecordingStarter : public ProgramStarter {
public:
    struct Call {
        QString service;    // "shell" or "exec"
        QString file;       // shell: the file; exec: the command line
        QString parameters; // shell only
        QString directory;  // shell only
        int show = 0;
    };
    QList<Call> calls;
    std::deque<int> answers; // codes in order; when empty, defaultAnswer
    int defaultAnswer = 33;
    // Called at each start, before it answers; lets a test look at the program's state
    // at the moment a program is started.
    std::function<void(const Call &)> onCall;

    int shellExecute(const QString &file, const QString &parameters,
                     const QString &directory, int show) override;
    int winExec(const QString &commandLine, int show) override;
};

class SilentSound : public Sound {
public:
    // Every sound, each repeat on its own.
    QList<SystemSound> played;
    using Sound::play;
    void play(SystemSound sound, int times) override
    {
        for (int i = 0; i < times; ++i)
            played.append(sound);
    }
    int beeps() const { return int(played.count(SystemSound::Beep)); }
};

class FixedClock : public Clock {
public:
    QDateTime current = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53));
    QDateTime now() const override { return current; }
};

class FakeSystemInfo : public SystemInfo {
public:
    qint64 freeBytes = qint64(3) * 1024 * 1024 * 1024;
    int resourcesPercent = 42;
    qint64 freeMemoryBytes() const override { return freeBytes; }
    int freeResourcesPercent() const override { return resourcesPercent; }
};

class FakeSession : public SessionControl {
public:
    QList<SessionEnd> calls;
    bool refuse = false;
    QString refusal = QStringLiteral("refused by the test");
    bool endSession(SessionEnd how, QString *reason) override;
};

class FakeHelp : public Help {
public:
    QList<int> topics;   // 0 for the contents
    int quits = 0;
    void showContents() override { topics.append(0); }
    void showTopic(int topic) override { topics.append(topic); }
    void quit() override { ++quits; }
};

// Lists no printer, so that no test reaches one.
class FakePrinters : public Printers {
public:
    QStringList printerNames() const override { return {}; }
    QString defaultPrinterName() const override { return {}; }
};

// The program-group conversation from a script. Every call is recorded as a line:
// "setLink <service> <topic>", "openLink", "start <service> <topic>" (the program
// started because it was not running), "request <item> <timeout>", "closeLink",
// "serverRunning", "closeServer".
class FakeProgramGroups : public ProgramGroups {
public:
    bool refuseSetLink = false;   // setLink answers false
    bool refuseLink = false;      // no link, even after starting the program
    bool running = false;         // the program runs (set it for "running before")
    // Replies by item (exact name); an item without one, or listed in failing, fails.
    QHash<QString, QString> replies;
    QStringList failing;
    // Called at each request before it answers.
    std::function<void(const QString &item)> onRequest;

    QStringList calls;
    bool linked = false;

    bool setLink(const QString &service, const QString &topic) override;
    bool openLink() override;
    std::optional<QString> requestData(const QString &item, int timeoutMs) override;
    void closeLink() override;
    bool serverRunning() override;
    void closeServer() override;

private:
    QString m_service, m_topic;
};

class TestServices {
public:
    TestServices();
    ~TestServices();
    TestServices(const TestServices &) = delete;
    TestServices &operator=(const TestServices &) = delete;

    FakeDialogs dialogs;
    RecordingStarter starter;
    SilentSound sound;
    FixedClock clock;
    FakeSystemInfo systemInfo;
    FakeSession session;
    FakeHelp help;
    FakeProgramGroups programGroups;
    FakePrinters printers;

private:
    Services m_saved;
};
