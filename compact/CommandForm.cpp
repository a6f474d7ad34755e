#include "compact/CommandForm.h"

#include "compact/CompactHost.h"
#include "platform/MenuItem.h"
#include "platform/PopupMenu.h"
#include "platform/richedit/RichEdit.h"
#include "settings/HistoryMenuRules.h"

#include <QLayout>
#include <QVBoxLayout>

TCommandForm::TCommandForm(CompactHost &host, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , Host(host)
{
    setObjectName(QStringLiteral("CommandForm"));
    Edt_Comd = new TRichEdit(this);
    Edt_Comd->setObjectName(QStringLiteral("Edt_Comd"));
    Edt_Comd->setScrollBars(TScrollStyle::None);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(Edt_Comd);

    PMMemo = new TPopupMenu(QStringLiteral("PMMemo"), this);
    PMOpen = PMMemo->add(QStringLiteral("PMOpen"), QStringLiteral("開く(&O)..."), {},
                         [this](QObject *s) { PMOpenClick(s); });
    PMHistory = PMMemo->add(QStringLiteral("PMHistory"), QStringLiteral("開き直す(&R)"));
    PMMemo->attachTo(Edt_Comd);
}

TCommandForm::~TCommandForm() = default;

void TCommandForm::BuildCompactHistoryMenu(const QStringList &list, int maxHistory)
{
    PMHistory->clear();
    int i = 0;
    for (const HistoryMenuItem &h : historyMenuItems(list, maxHistory)) {
        TMenuItem *item = PMHistory->add(QStringLiteral("PMHistory%1").arg(i++), h.caption);
        item->setEnabled(h.enabled);
        if (!h.placeholder) {
            item->setProperty("path", h.path);
            item->setOnClick([this](QObject *s) { PMOpenClick(s); });
        }
    }
}

void TCommandForm::setClientHeight(int height)
{
    const QMargins m = layout()->contentsMargins();
    setFixedHeight(height + m.top() + m.bottom());
    Edt_Comd->setFixedHeight(height);
}

void TCommandForm::PMOpenClick(QObject *sender)
{
    LastKey = 0;
    Loading = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{Loading};
    if (sender && sender->objectName() == QLatin1String("PMOpen"))
        Host.OpenWithDialog();
    else
        Host.HistoryItemClick(sender);
    Edt_Comd->setSelStart(0);
    Edt_Comd->ScrollCaret();
}
