#pragma once

#include "platform/FontChoice.h"

#include <QObject>

class QWidget;

// The font dialog of the common dialogs: a face name and a size in points go in,
// the chosen ones come out. No style or effects are offered or returned, and
// no size limits apply.
class FontDialog : public QObject
{
    Q_OBJECT

public:
    FontDialog(const FontChoice &initial, QObject *parent);

    FontChoice font() const { return current; }
    void setFont(const FontChoice &font) { current = font; }

    // Runs the dialog modally over owner (by default the active window, else
    // the window that owns the common dialogs). True when the user confirmed;
    // font() is then the chosen name and size. On cancel nothing changes.
    bool execute(QWidget *owner = nullptr);

private:
    FontChoice current;
};
