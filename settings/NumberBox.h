#pragma once

#include <QSpinBox>
#include <QValidator>

// Whether `text`, typed into a number field of range low..high, is a value
// (Acceptable), may still become one or is to be taken as no value at all
// (Intermediate: empty, or a number outside the range), or cannot be typed
// (Invalid: anything but digits).
QValidator::State typedNumberState(const QString &text, int low, int high);

// A spin box whose field takes any number typed into it; when its value is
// taken (Enter, the focus leaving, interpretText), a text that is empty or
// outside the range leaves the value the box had before the typing began,
// instead of Qt's refusing the key that leaves the range, which would keep
// a number cut short.
class NumberBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit NumberBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    int valueBeforeTyping = 0;
};
