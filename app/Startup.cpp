#include "app/Startup.h"

#include "editor/DocumentRules.h"
#include "platform/Application.h"
#include "platform/DocumentFile.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/MenuItem.h"
#include "platform/SingleInstance.h"
#include "search/ExcForm.h"
#include "search/FindForm.h"
#include "settings/TextConfig.h"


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

StartedProgram startProgram(TTextConfig &config, const MainFormSetup &setup)
{
    StartedProgram program;
    const QString name = QString::fromLatin1(MutexName);

    config.SetSecondInstance(false);
    if (SingleInstance::openExisting(name))
        config.SetSecondInstance(true);
    if (!config.SecondInstance) {
        program.mutex = std::make_unique<SingleInstance>(name);
        if (!program.mutex->createOwned()) {
            config.SetSecondInstance(true);
            program.mutex.reset();
        }
    }

    Application *app = Application::instance();
    if (app) {
        app->setTitle(AppTitle);
        app->setHelpFile(QStringLiteral("Hedit.hlp"));
        app->setShowMainForm(false);
    }

    program.mainForm = std::make_unique<TMainForm>(config, setup);
    if (app)
        app->setMainForm(program.mainForm.get());
    if (config.SecondInstance)
        program.mainForm->MMMode->setEnabled(false);
    reportKeptCopies(program.mainForm.get());

    // The first instance may start in the compact mode: the strip shows and
    // the main window does not. The find and replace dialogs come later.
    if (config.StartCompact && !config.SecondInstance) {
        program.mainForm->EnterCompactMode();
        program.showMainForm = false;
    } else {
        program.showMainForm = true;
    }
    if (app)
        app->setShowMainForm(program.showMainForm);

    // The replace and find dialogs come last; they live as long as the program.
    program.excForm = std::make_unique<TExcForm>(*program.mainForm, config, program.mainForm.get());
    program.findForm = std::make_unique<TFindForm>(*program.mainForm, config, program.mainForm.get());
    ExcForm = program.excForm.get();
    FindForm = program.findForm.get();
    return program;
}

void finishProgram(StartedProgram &program, const TTextConfig &config)
{
    if (!config.SecondInstance && program.mutex)
        program.mutex->release();
    program.findForm.reset();
    program.excForm.reset();
    program.mainForm.reset();
}
