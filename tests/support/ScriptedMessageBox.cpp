/*
 * Plays message boxes against a queue of expected texts and answers. show() records the box, then
 * takes the next step of the script; only with an empty script does the answer set by
 * answerAnyWith() count. Mismatches and leftover steps become test failures, while the caller
 * still gets an answer and runs on.
 */
#include "ScriptedMessageBox.h"

#include <gtest/gtest.h>

namespace {

const char *buttonsName(MessageButtons b)
{
    switch (b) {
    case MessageButtons::Ok: return "OK";
    case MessageButtons::OkCancel: return "OK/Cancel";
    case MessageButtons::YesNo: return "Yes/No";
    case MessageButtons::YesNoCancel: return "Yes/No/Cancel";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

// What an unexpected box is answered with: the answer that changes least.
MessageAnswer safeAnswer(MessageButtons b)
{
    switch (b) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::YesNo: return MessageAnswer::No;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel: return MessageAnswer::Cancel;
    }
    return MessageAnswer::Ok;
}

} // namespace

ScriptedMessageBox::ScriptedMessageBox()
    : previous(&messageBoxes())
{
    setMessageBoxes(this);
}

ScriptedMessageBox::~ScriptedMessageBox()
{
    setMessageBoxes(previous == this ? nullptr : previous);
    // ADD_FAILURE does not leave the function, so each remaining step is reported.
    for (const Step &s : std::as_const(script))
        ADD_FAILURE() << "expected message box never came: " << s.text.toStdString();
}

ScriptedMessageBox &ScriptedMessageBox::expect(const QString &text, MessageAnswer answer)
{
    script.append({text, answer});
    return *this;
}

void ScriptedMessageBox::answerAnyWith(MessageAnswer answer)
{
    anyAllowed = true;
    anyAnswer = answer;
}

QStringList ScriptedMessageBox::texts() const
{
    QStringList list;
    for (const Box &b : boxes)
        list.append(b.text);
    return list;
}

MessageAnswer ScriptedMessageBox::show(QWidget *owner, const QString &text, const QString &caption,
                                       MessageIcon icon, MessageButtons buttons)
{
    boxes.append({text, caption, icon, buttons, owner});
    if (!script.isEmpty()) {
        // The step is used up even when the text differs. With "A" and "B" expected, a box "B"
        // arriving first fails against "A", and "B" is still awaited afterwards.
        const Step step = script.takeFirst();
        if (step.text == text)
            return step.answer;
        ADD_FAILURE() << "message box \"" << text.toStdString() << "\" (caption \""
                      << caption.toStdString() << "\", " << buttonsName(buttons)
                      << ") came where \"" << step.text.toStdString() << "\" was expected";
        // Not the step's answer, which was meant for another question and may not fit these
        // buttons.
        return safeAnswer(buttons);
    }
    if (anyAllowed)
        return anyAnswer;
    ADD_FAILURE() << "unexpected message box \"" << text.toStdString() << "\" (caption \""
                  << caption.toStdString() << "\", " << buttonsName(buttons) << ")";
    return safeAnswer(buttons);
}
