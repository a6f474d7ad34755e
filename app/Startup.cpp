#include "app/Startup.h"

#include "app/Recovery.h"

#include "editor/DocumentRules.h"
#include "platform/Application.h"
#include "document/DocumentFile.h"
#include "document/FileSystem.h"
#include "document/RecoveryJournal.h"
#include "platform/MessageBox.h"
#include "platform/MenuItem.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "search/ReplaceDialog.h"
#include "search/FindDialog.h"
#include "settings/Settings.h"


// Defaulted here and not in the header, which only forward-declares the guard and the dialogs:
// unique_ptr needs their complete types to delete them.
StartedProgram::StartedProgram() = default;
StartedProgram::StartedProgram(StartedProgram &&) noexcept = default;
StartedProgram::~StartedProgram() = default;

void reportKeptCopies(QWidget *owner)
{
    for (const KeptCopy &kept : recoverInterruptedSaves()) {
        showMessage(owner,
                    QStringLiteral("前回の保存は途中で終わりました。\r\n%1 の保存前の内容は %2 に残してあります。")
                        .arg(displayFileName(kept.file), displayFileName(kept.copy)),
                    AppTitle, MessageIcon::Warning, MessageButtons::Ok);
    }
}

StartedProgram startProgram(Settings &config, const MainWindowSetup &setup)
{
    StartedProgram program;
    const QString name = QString::fromLatin1(MutexName);

    config.setSecondInstance(false);
    if (SingleInstance::openExisting(name))
        config.setSecondInstance(true);
    if (!config.secondInstance) {
        program.mutex = std::make_unique<SingleInstance>(name);
        if (!program.mutex->createOwned()) {
            config.setSecondInstance(true);
            program.mutex.reset();
        }
    }

    Application *app = Application::instance();
    if (app) {
        app->setTitle(AppTitle);
        app->setHelpFile(QStringLiteral("Hedit.hlp"));
        app->setShowMainWindow(false);
    }

    // Edits an instance that died left unsaved come first: restored, they
    // take the place of the document the command line names.
    std::optional<RecoveredEdits> recovered = offerRecovery(nullptr, setup.journalDirectory);
    MainWindowSetup windowSetup = setup;
    if (recovered)
        windowSetup.arguments.clear();

    program.mainWindow = std::make_unique<MainWindow>(config, windowSetup);
    if (app)
        app->setMainWindow(program.mainWindow.get());
    if (config.secondInstance)
        program.mainWindow->setCompactModeOffered(false);
    bool stripShown = config.startCompact;
    if (recovered) {
        stripShown = recovered->contents.view.stripShown;
        program.mainWindow->restoreDocument(std::move(recovered->file), recovered->contents);
        // One document per instance: the next journal is offered by another.
        if (recovered->moreLeft)
            shell().startNewInstance();
    }
    reportKeptCopies(program.mainWindow.get());

    // The first instance may start in the compact mode: the strip shows and
    // the main window does not. The find and replace dialogs come later.
    if (stripShown && !config.secondInstance) {
        program.mainWindow->enterCompactMode();
        program.showMainWindow = false;
    } else {
        program.showMainWindow = true;
    }
    if (app)
        app->setShowMainWindow(program.showMainWindow);

    // The replace and find dialogs come last; they live as long as the program.
    program.replaceDialog = std::make_unique<ReplaceDialog>(*program.mainWindow, program.mainWindow.get());
    program.findDialog = std::make_unique<FindDialog>(*program.mainWindow, program.mainWindow.get());
    program.mainWindow->setSearchDialogs(program.findDialog.get(), program.replaceDialog.get());
    return program;
}

bool answerLogout(MainWindow &window, bool mayAsk)
{
    if (!mayAsk) {
        window.recoveryJournal()->keepForNextStart();
        return true;
    }
    return window.close();
}

void finishProgram(StartedProgram &program, const Settings &config)
{
    if (!config.secondInstance && program.mutex)
        program.mutex->release();
    // The dialogs were built on the main window, so they go before it.
    program.findDialog.reset();
    program.replaceDialog.reset();
    program.mainWindow.reset();
}
