#pragma once

#include <QMargins>
#include <QPoint>
#include <QWidget>

class QPlainTextEdit;

// The debug window "デバック": a plain sizeable window holding one empty
// multi-line edit. The main window opens it at start when the settings file's
// debug level asks for it, and frees it when it is destroyed:
//     debugWindow = DebugWindow::openIfWanted(this, debugLevel);   // nullptr when not wanted
class DebugWindow : public QWidget
{
    Q_OBJECT

public:
    explicit DebugWindow(QWidget *owner = nullptr);

    // A debug level above 1 asks for the debug window.
    static bool wanted(int debugLevel);
    // Its place: the top edge of the screen, aligned with the main window's left edge.
    static QPoint placeFor(int mainWindowLeft);
    // Creates, places and shows the window (not modal) when the level asks for
    // it; the owner window then owns it. Returns nullptr otherwise.
    static DebugWindow *openIfWanted(QWidget *mainWindow, int debugLevel);

    // Puts the window's outer frame, title bar included, at `topLeft`, at
    // the design's outer size (at once, and again once the window system has
    // framed the window).
    void placeAt(const QPoint &topLeft);

    // The design's outer size, frame included.
    static constexpr QSize designSize{314, 167};

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPlainTextEdit *textArea;
    QPoint place;
    QMargins frame;
    bool framed = false;
};
