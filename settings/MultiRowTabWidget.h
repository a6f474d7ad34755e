#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QStackedWidget;

// A page control whose tabs wrap into further rows when they do not fit in
// one, as a narrow dialog needs: every row spans the full width, and the row
// holding the current tab sits next to the page.
class MultiRowTabWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MultiRowTabWidget(QWidget *parent = nullptr);
    ~MultiRowTabWidget() override;

    int addPage(QWidget *page, const QString &title);
    int count() const;
    QWidget *widget(int index) const;
    QString tabText(int index) const;
    int currentIndex() const;
    QWidget *currentWidget() const;
    void setCurrentIndex(int index);
    void setCurrentWidget(QWidget *page);
    // Number of tab rows at the current width.
    int rowCount() const;
    // Where tab index is drawn (control coordinates).
    QRect tabRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    QSize tabSize(int index) const;
    void layoutTabs();
    int tabAt(const QPoint &pos) const;

    QStackedWidget *pages;
    QStringList titles;
    QList<QRect> rects;
    QList<int> rowOf;
    int tabRowCount = 1;
    int tabHeight = 0;
};
