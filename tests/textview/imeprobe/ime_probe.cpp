// A window holding only the text control, for the desktop test with a real
// input method. It records what reaches the control in files of the folder
// given as its argument: text.txt (the whole text after every change, UTF-8),
// preedit.txt (each composition string shown, one a line) and keys.txt (the
// key-down codes, one a line).
#include "textview/TextEdit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>

namespace {

void append(const QString &path, const QString &line)
{
    QFile f(path);
    if (f.open(QIODevice::Append))
        f.write(line.toUtf8() + '\n');
}

class PreeditRecorder : public QObject
{
public:
    explicit PreeditRecorder(QString path, QObject *parent) : QObject(parent), file(std::move(path)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::InputMethod) {
            const auto *ime = static_cast<QInputMethodEvent *>(event);
            if (!ime->preeditString().isEmpty())
                append(file, ime->preeditString());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString file;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    TextEdit edit;
    edit.setObjectName(QStringLiteral("editor"));
    edit.setWindowTitle(QStringLiteral("textedit-ime-probe"));
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(20);
    edit.setFont(font);
    const QColor text(Qt::black), back(Qt::white);
    edit.setImeColors({ImeColor{text, back, ImeColor::Underline},
                       ImeColor{QColor(Qt::black), QColor(0, 255, 255), ImeColor::Protected},
                       ImeColor{text, back, ImeColor::Underline},
                       ImeColor{text, back, ImeColor::Bold}});
    edit.installEventFilter(new PreeditRecorder(out.filePath(QStringLiteral("preedit.txt")), &edit));
    QObject::connect(&edit, &TextEdit::changed, &edit, [&] {
        QFile f(out.filePath(QStringLiteral("text.txt")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(edit.text().toUtf8());
    });
    QObject::connect(&edit, &TextEdit::keyDown, &edit, [&](quint16 &key, Qt::KeyboardModifiers) {
        append(out.filePath(QStringLiteral("keys.txt")), QString::number(key));
    });
    edit.resize(600, 160);
    edit.show();
    return app.exec();
}
