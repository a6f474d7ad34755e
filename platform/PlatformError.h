#pragma once

#include <QString>
#include <stdexcept>

// A failure raised by the platform (file input and output, number conversion).
// It ends the operation in which it occurs; the event dispatch shows its
// message in the application's standard error box and the program goes on.
class PlatformError : public std::runtime_error
{
public:
    explicit PlatformError(const QString &message)
        : std::runtime_error(message.toStdString()), text(message)
    {
    }
    const QString &message() const noexcept { return text; }

private:
    QString text;
};
