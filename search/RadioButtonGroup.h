#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A captioned group of radio buttons in one column, told apart by their item
// index, laid out as the classic radio group does.
class RadioButtonGroup : public QGroupBox
{
    Q_OBJECT
public:
    RadioButtonGroup(const QString &objectName, const QString &caption, const QStringList &items,
                QWidget *parent);

    // The checked item, -1 when none.
    int itemIndex() const;
    // Checks an item without raising itemClicked.
    void setItemIndex(int index);
    QRadioButton *button(int index) const;

signals:
    // The user clicked an item (also the one already checked).
    void itemClicked(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();
    QButtonGroup *group;
    QList<QRadioButton *> buttons;
};
