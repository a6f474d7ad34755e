#include "platform/MessageBox.h"

#include "platform/WindowFrame.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

class QtMessageBoxService final : public MessageBoxService
{
public:
    MessageAnswer show(QWidget *owner, const QString &text, const QString &caption,
                       MessageIcon icon, MessageButtons buttons) override
    {
        QMessageBox box(owner);
        box.setObjectName(QStringLiteral("MessageBox"));
        box.setWindowTitle(caption);
        // The system's texts are plain; a "<" must never turn a text into markup.
        box.setTextFormat(Qt::PlainText);
        box.setText(messageBoxText(text));
        switch (icon) {
        case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
        }

        struct Choice { QPushButton *button; MessageAnswer answer; };
        QList<Choice> choices;
        auto add = [&](const QString &label, QMessageBox::ButtonRole role, MessageAnswer answer,
                       const char *name) {
            QPushButton *b = box.addButton(label, role);
            b->setObjectName(QLatin1String(name));
            choices.append({b, answer});
            return b;
        };
        QPushButton *escape = nullptr;
        switch (buttons) {
        case MessageButtons::Ok:
            escape = add(QStringLiteral("OK"), QMessageBox::AcceptRole, MessageAnswer::Ok, "OK");
            break;
        case MessageButtons::OkCancel:
            add(QStringLiteral("OK"), QMessageBox::AcceptRole, MessageAnswer::Ok, "OK");
            escape = add(QStringLiteral("キャンセル"), QMessageBox::RejectRole,
                         MessageAnswer::Cancel, "Cancel");
            break;
        case MessageButtons::YesNo:
            add(QStringLiteral("はい(&Y)"), QMessageBox::YesRole, MessageAnswer::Yes, "Yes");
            escape = add(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole, MessageAnswer::No, "No");
            break;
        case MessageButtons::YesNoCancel:
            add(QStringLiteral("はい(&Y)"), QMessageBox::YesRole, MessageAnswer::Yes, "Yes");
            add(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole, MessageAnswer::No, "No");
            escape = add(QStringLiteral("キャンセル"), QMessageBox::RejectRole,
                         MessageAnswer::Cancel, "Cancel");
            break;
        }
        // As on the system's boxes the first button is the default one.
        box.setDefaultButton(choices.first().button);
        box.setEscapeButton(escape);
        // Without a shown owner (a box at start, before the main window
        // appears) the box stands in the middle of the screen, its frame
        // included.
        if (!owner || !owner->window()->isVisible()) {
            QTimer::singleShot(0, &box, [&box] {
                whenFramed(&box, [&box](const QMargins &frame) {
                    QScreen *screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
                    if (!screen)
                        return;
                    const QSize outer = box.size().grownBy(frame);
                    setOuterGeometry(&box, QRect(centredIn(screen->geometry(), outer), outer), frame);
                });
            });
        }
        // A box as narrow as its text would cut its caption short.
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
            grid->addItem(new QSpacerItem(messageBoxMinimumWidth(caption, box.fontMetrics()), 0,
                                          QSizePolicy::Minimum, QSizePolicy::Minimum),
                          grid->rowCount(), 0, 1, grid->columnCount());
        }
        box.exec();
        for (const Choice &c : choices) {
            if (box.clickedButton() == c.button)
                return c.answer;
        }
        return choices.size() == 1 ? MessageAnswer::Ok
             : buttons == MessageButtons::YesNo ? MessageAnswer::No
                                                : MessageAnswer::Cancel;
    }
};

// Not owned: whoever installs a service must keep it alive until another one, or nullptr, takes
// its place.
MessageBoxService *installed = nullptr;

} // namespace

MessageBoxService &messageBoxes()
{
    static QtMessageBoxService qtBoxes;
    return installed ? *installed : qtBoxes;
}

void setMessageBoxes(MessageBoxService *service)
{
    // nullptr brings back the built-in boxes.
    installed = service;
}

MessageAnswer showMessage(QWidget *owner, const QString &text, const QString &caption,
                          MessageIcon icon, MessageButtons buttons)
{
    return messageBoxes().show(owner, text, caption, icon, buttons);
}

QString messageBoxText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Japanese lines break between any two characters; a blank beside a
    // Japanese character only sets a number or a Latin word apart ("2 行目")
    // and is no place for a break, which would tear the two apart.
    const auto wide = [](QChar c) { return c.unicode() >= 0x2E80; };
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] == QLatin1Char(' ') && ((i > 0 && wide(shown[i - 1])) || (i + 1 < shown.size() && wide(shown[i + 1]))))
            shown[i] = QChar(0x00A0);
    }
    return shown;
}

int messageBoxMinimumWidth(const QString &caption, const QFontMetrics &titleFont)
{
    // The title bar holds the caption beside the icon and the buttons the
    // window manager adds; its font may be a little larger than the box's.
    constexpr int titleBarButtons = 120;
    return titleFont.horizontalAdvance(caption) * 5 / 4 + titleBarButtons;
}
