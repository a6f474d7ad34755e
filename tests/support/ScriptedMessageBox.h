#pragma once

#include "platform/MessageBox.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

// Answers message boxes from a script while it lives (it installs itself as
// messageBoxes() and restores the previous service when it goes). Every box
// asked is recorded. A box the script does not expect — none left, or a
// different text — fails the test; so does an expected box that never came.
class ScriptedMessageBox : public MessageBoxService
{
public:
    struct Box
    {
        QString text;
        QString caption;
        MessageIcon icon = MessageIcon::None;
        MessageButtons buttons = MessageButtons::Ok;
        QPointer<QWidget> owner;
    };

    ScriptedMessageBox();
    ~ScriptedMessageBox() override;

    // The next box must have this text; it is answered with answer.
    ScriptedMessageBox &expect(const QString &text, MessageAnswer answer = MessageAnswer::Ok);
    // Any further boxes are allowed and answered with answer (unscripted
    // runs of a window that may ask).
    void answerAnyWith(MessageAnswer answer);

    const QList<Box> &asked() const { return boxes; }
    // The text of every box asked, in order.
    QStringList texts() const;
    bool allAnswered() const { return script.isEmpty(); }

    MessageAnswer show(QWidget *owner, const QString &text, const QString &caption,
                       MessageIcon icon, MessageButtons buttons) override;

private:
    struct Step
    {
        QString text;
        MessageAnswer answer;
    };
    QList<Step> script;
    QList<Box> boxes;
    bool anyAllowed = false;
    MessageAnswer anyAnswer = MessageAnswer::Ok;
    MessageBoxService *previous;
};
