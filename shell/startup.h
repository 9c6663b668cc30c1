#pragma once
// The program's start: the settings file, the module switches, the hand-off of a second
// start to the running instance, and the windows of the run, created in one fixed order
// and destroyed in the reverse order.

#include "shell/secondstart.h"

#include <QString>
#include <QStringList>

#include <array>
#include <utility>
#include <vector>

class QWidget;

inline constexpr char ApplicationTitle[] = "Skyvane Vantoro";
inline constexpr char StarterCaption[] = "Vantoro Starter";

int CountModules(const std::array<bool, 4> &flags);
// Which modules have their windows in this build (menu, editor, Run, alarm).
std::array<bool, 4> BuiltModules();
// The switches in force for a run: those stored, less every module whose windows are not
// built, so that no button or menu item opens nothing. Mods itself keeps its value.
std::array<bool, 4> ModulesForRun(const std::array<bool, 4> &stored,
                                  const std::array<bool, 4> &built);

// The windows of a run, in the order of their creation. The starter window must be first
// (its creation resets the flags that later windows set), the bar second (it takes the
// starter window's popup menu); Setup is created whatever the modules.
enum class FormSlot : int {
    Fakefrm, Mainfrm, Editfrm, Finderfrm, Replacerfrm, Askerfrm, Menufrm, Xferfrm, Runfrm,
    Alarmfrm, Setupfrm,
};
inline constexpr int FormSlotCount = 11;

struct FormCreation {
    FormSlot slot;
    const char *name;     // the window reference
    int module;           // the ModuleIndex that must be on, or -1 for every run
    QWidget *(*create)(); // creates the window and sets its reference
    void (*forget)();     // clears the window reference once the window is gone
};
// The one table of the creation order.
const std::array<FormCreation, FormSlotCount> &FormCreationOrder();

// The windows created for one run, owned here.
class StartupForms {
public:
    StartupForms();
    ~StartupForms();
    StartupForms(const StartupForms &) = delete;
    StartupForms &operator=(const StartupForms &) = delete;

    // Creates, in the table's order, every window whose class exists and whose module is
    // on in ModuleFlags. An exception leaves the windows created so far to destroyAll.
    void createAll();
    // Destroys the windows in the reverse order of their creation.
    void destroyAll();

    QWidget *form(FormSlot slot) const;
    QStringList createdNames() const;

private:
    std::vector<std::pair<FormSlot, QWidget *>> m_forms;
};

// A window of the running set, or null when it was not created.
QWidget *StartupForm(FormSlot slot);
// The class library's non-modal show: shows the window and brings it to the front.
void ShowForm(QWidget *form);

// The running instance's answer to a second start: its windows come to the front, the
// minimized ones restored, else the visible ones raised.
void ActivateApplication();

// The program's main block; the result is the process's exit code (0).
int ProgramStartup();
