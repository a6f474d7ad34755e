#pragma once

#include <QString>

class QFontMetrics;
class QWidget;

enum class MessageIcon { None, Information, Warning, Error };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// Modal message boxes with a fixed text, caption, icon and buttons. The
// program shows them through messageBoxes(); tests install a scripted
// responder with setMessageBoxes().
class MessageBoxService
{
public:
    virtual ~MessageBoxService() = default;
    // Shows the box modally over owner (none: over the application) and
    // returns the button the user chose. "\r\n" in text is a line break.
    virtual MessageAnswer show(QWidget *owner, const QString &text, const QString &caption,
                               MessageIcon icon, MessageButtons buttons) = 0;
};

// The process-wide service. Passing nullptr restores the Qt implementation.
MessageBoxService &messageBoxes();
void setMessageBoxes(MessageBoxService *service);

// Shorthand for messageBoxes().show(...).
MessageAnswer showMessage(QWidget *owner, const QString &text, const QString &caption,
                          MessageIcon icon = MessageIcon::None,
                          MessageButtons buttons = MessageButtons::Ok);

// The text as a box shows it: CR LF (and a lone CR) become line breaks, and
// a blank beside a Japanese character becomes one the line never breaks at.
QString messageBoxText(const QString &text);
// The least width of a box, so that the title bar shows the whole caption.
int messageBoxMinimumWidth(const QString &caption, const QFontMetrics &titleFont);
