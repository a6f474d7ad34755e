/*
 * Keeps the radio buttons in a list for access by index and in an exclusive QButtonGroup whose ids
 * are the same indexes. Clicks reach the outside as itemClicked, and every resize lays the column
 * out again.
 */
#include "search/RadioButtonGroup.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QRadioButton>

RadioButtonGroup::RadioButtonGroup(const QString &objectName, const QString &caption,
                         const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent), group(new QButtonGroup(this))
{
    setObjectName(objectName);
    group->setExclusive(true);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        b->setObjectName(objectName + QStringLiteral("_%1").arg(i));
        group->addButton(b, i);
        buttons.append(b);
    }
    connect(group, &QButtonGroup::idClicked, this, &RadioButtonGroup::itemClicked);
}

int RadioButtonGroup::itemIndex() const
{
    return group->checkedId();
}

void RadioButtonGroup::setItemIndex(int index)
{
    if (index >= 0 && index < buttons.size()) {
        buttons[index]->setChecked(true);
    } else if (QAbstractButton *checked = group->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusiveness is
        // lifted for a moment. This is how an index out of range, such as -1, clears the choice.
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}

QRadioButton *RadioButtonGroup::button(int index) const
{
    // Gives a null pointer for an index out of range.
    return buttons.value(index);
}

void RadioButtonGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    arrange();
}

void RadioButtonGroup::arrange()
{
    // Also keeps the divisions by n below from dividing by zero.
    if (buttons.isEmpty())
        return;
    // One column below the caption, the spare height shared evenly; never
    // above the frame the style draws under the caption.
    const int n = int(buttons.size());
    const int text = QFontMetrics(font()).height();
    const int classicTop = text + 1 + ((height() - text - 5) % n) / 2;
    const int top = qMax(classicTop, contentsRect().top());
    // With height 68, text height 12 and three items, classicTop is 13 + (51 % 3) / 2 = 13 and
    // each row gets (68 - 13 - 3) / 3 = 17. A frame starting at 16 lowers top to 16 and the rows
    // to 16.
    const int rowHeight = (height() - top - 3) / n;
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setGeometry(8, top + i * rowHeight, width() - 10, rowHeight);
}
