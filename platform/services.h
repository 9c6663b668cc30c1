#pragma once
// The services the program takes from its desktop, each behind an interface, so that
// tests can stand in for everything that must not really happen there: a modal box, a
// sound, a started program, the clock, the end of the session, the help viewer.
//
// main() installs the real ones (installRealServices); tests install the doubles of
// platform/testing/testservices.h. Everything else reaches them through services().

#include "platform/printing.h"

#include <QDateTime>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

// Results of modal windows and message boxes, in the numbering the windows use.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

// Message box kinds and buttons.
enum class MsgType { Warning, Error, Information, Confirmation, Custom };
enum MsgButton : unsigned {
    mbYes = 0x01,
    mbNo = 0x02,
    mbOK = 0x04,
    mbCancel = 0x08,
    mbHelp = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
};

// What a file dialog is asked to show. Filters are in Qt's form ("Text files (*.txt)").
struct FileDialogRequest {
    QString title;
    QString directory;        // starting folder, may be empty
    QString fileName;         // proposed name, may be empty
    QStringList filters;      // Qt name filters, in order
    int filterIndex = 0;      // 0-based filter shown first
    bool multiple = false;    // open: allow several files
    // Open: a typed name that does not exist is offered for creation instead of refused.
    bool createPrompt = false;
    QString defaultSuffix;    // added to a typed name without one, may be empty
};

// What the font dialog is asked for.
struct FontDialogRequest {
    QFont font;               // font to start with
    int minSize = 8;
    int maxSize = 14;
    bool fixedPitchOnly = false;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box; returns one of ModalResult for the button chosen (mrCancel on Esc
    // where there is a Cancel button, else the only button's result).
    virtual int messageDlg(const QString &text, MsgType type, unsigned buttons,
                           int helpTopic = 0) = 0;
    // Open dialog: the chosen files (one unless multiple), empty when cancelled.
    // selectedFilter receives the 0-based filter the user ended on, when not null.
    virtual QStringList openFiles(const FileDialogRequest &req, int *selectedFilter = nullptr) = 0;
    // Save dialog: the chosen name, empty when cancelled.
    virtual QString saveFile(const FileDialogRequest &req, int *selectedFilter = nullptr) = 0;
    // Font dialog: the chosen font, or nothing when cancelled.
    virtual std::optional<QFont> chooseFont(const FontDialogRequest &req) = 0;
    // Folder dialog: the chosen folder, empty when cancelled.
    virtual QString chooseFolder(const QString &title, const QString &start) = 0;
    // A one-line input box with a caption, a prompt and a preset text: the text as
    // confirmed with OK, or nothing when cancelled.
    virtual std::optional<QString> inputQuery(const QString &caption, const QString &prompt,
                                              const QString &value) = 0;
    // Runs one of our own modal windows; returns its result. Tests script the answer.
    virtual int execModal(QDialog *dialog) = 0;
    // Print Setup: the printer, paper and orientation chosen, or nothing when cancelled.
    virtual std::optional<PrinterChoice> printerSetup(const PrintSetupRequest &req) = 0;
    // Print: the printer, copies, range and print-to-file choice, or nothing when cancelled.
    virtual std::optional<PrintAnswer> printDialog(const PrintRequest &req) = 0;
};

// Windows show commands that callers of the program starter pass.
enum ShowCommand : int { swHide = 0, swNormal = 1, swMinimized = 2, swMaximized = 3 };

// Starts programs and opens documents. Both calls return a code: 32 and above means
// started, below 32 is the reason it failed (2 file not found, 5 access denied, 31 no
// program for the document).
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // The open service: an executable is started with the parameters; any other existing
    // file or folder is opened with the desktop's associated program.
    virtual int shellExecute(const QString &file, const QString &parameters,
                             const QString &directory, int show) = 0;
    // The older program-start service: one command line, program first.
    virtual int winExec(const QString &commandLine, int show) = 0;
};

enum class SystemSound { Beep, Asterisk, Exclamation, Hand, Question };

class Sound {
public:
    virtual ~Sound() = default;
    // Plays the sound `times` times, each after the previous one has ended, and returns at
    // once: the repeats are queued, never played by holding the event loop.
    virtual void play(SystemSound sound, int times) = 0;
    void play(SystemSound sound) { play(sound, 1); }
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// Free memory figures for the caption line.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    virtual qint64 freeMemoryBytes() const = 0;   // MemAvailable
    virtual int freeResourcesPercent() const = 0; // available memory as a percentage
};

enum class SessionEnd { Logout, Restart, Reboot };

class SessionControl {
public:
    virtual ~SessionControl() = default;
    // Asks the desktop to end the session; false with a reason when it refuses.
    virtual bool endSession(SessionEnd how, QString *reason) = 0;
};

// The help viewer over our own help pages.
class Help {
public:
    virtual ~Help() = default;
    virtual void showContents() = 0;
    virtual void showTopic(int topic) = 0;
    virtual void quit() = 0;
};

// The program-group conversation (service and topic "Progman"): the list of program
// groups and each group's entries as text. The operations come in this order: set the
// link, open it, request items, close it.
class ProgramGroups {
public:
    virtual ~ProgramGroups() = default;
    // Records the service and topic to talk to; false when no such link can be made.
    virtual bool setLink(const QString &service, const QString &topic) = 0;
    // Opens the link, starting the service's program when it does not answer at first;
    // false when no link results.
    virtual bool openLink() = 0;
    // The text of an item ("Groups", or a group's name); nothing when the request fails
    // or brings no answer within timeoutMs.
    virtual std::optional<QString> requestData(const QString &item, int timeoutMs) = 0;
    virtual void closeLink() = 0;
    // Whether the service's program is running, and closing it.
    virtual bool serverRunning() = 0;
    virtual void closeServer() = 0;
};

struct Services {
    Dialogs *dialogs = nullptr;
    ProgramStarter *starter = nullptr;
    Sound *sound = nullptr;
    Clock *clock = nullptr;
    SystemInfo *systemInfo = nullptr;
    SessionControl *session = nullptr;
    Help *help = nullptr;
    ProgramGroups *programGroups = nullptr;
    Printers *printers = nullptr;
};

// The services in force. Never null members once installed.
Services &services();

// Installs the real implementations; called once by main().
void installRealServices();
