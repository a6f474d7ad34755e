#include "settings/NumberBox.h"

#include <QLineEdit>

QValidator::State typedNumberState(const QString &text, int low, int high)
{
    if (text.isEmpty())
        return QValidator::Intermediate;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QValidator::Invalid;
    }
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok && n >= low && n <= high ? QValidator::Acceptable : QValidator::Intermediate;
}

NumberBox::NumberBox(QWidget *parent) : QSpinBox(parent)
{
    // A value set by the program or by the arrows is the one typing starts
    // from; a value a keystroke made is only a step of the typing.
    connect(this, &QSpinBox::valueChanged, this, [this](int v) {
        if (!lineEdit()->isModified())
            valueBeforeTyping = v;
    });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
        valueBeforeTyping = value();
        lineEdit()->setModified(false);
    });
}

QValidator::State NumberBox::validate(QString &input, int &) const
{
    return typedNumberState(input, minimum(), maximum());
}

void NumberBox::fixup(QString &input) const
{
    input = textFromValue(valueBeforeTyping);
}

void NumberBox::focusInEvent(QFocusEvent *event)
{
    if (!lineEdit()->isModified())
        valueBeforeTyping = value();
    QSpinBox::focusInEvent(event);
}
