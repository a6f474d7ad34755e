#include "platform/TaskList.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <xcb/xcb.h>

namespace {

constexpr char ListedProperty[] = "listedOnTaskList";

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(qstrlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// _NET_WM_STATE_SKIP_TASKBAR on or off; the window's other states stay
// (Qt keeps, when it maps a window, the states it does not manage itself).
void writeSkipTaskbar(QWidget *window, bool skip)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *c = x11->connection();
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t state = internAtom(c, "_NET_WM_STATE");
    const xcb_atom_t skipAtom = internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipAtom == XCB_ATOM_NONE)
        return;
    QList<xcb_atom_t> atoms;
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (r && r->format == 32 && r->type == XCB_ATOM_ATOM) {
        const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(r));
        for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
            atoms.append(data[i]);
    }
    free(r);
    const bool had = atoms.contains(skipAtom);
    if (skip && !had)
        atoms.append(skipAtom);
    if (!skip)
        atoms.removeAll(skipAtom);
    if (skip != had)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            quint32(atoms.size()), atoms.constData());

    // A mapped window's state belongs to the window manager: it is asked.
    if (window->isVisible()) {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = id;
        m.type = state;
        m.data.data32[0] = skip ? 1 : 0; // add or remove
        m.data.data32[1] = skipAtom;
        m.data.data32[3] = 1; // from an application
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&m));
    }
    xcb_flush(c);
}

// Applies the rule to each top-level window as it is shown: the show event
// comes before the window is mapped, so the window manager reads the state
// with the window's first appearance.
class TaskListRuleFilter : public QObject
{
public:
    QPointer<QObject> context;
    std::function<bool(const QWidget *)> rule;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && context && rule)
                setListedOnTaskList(w, rule(w));
        }
        return QObject::eventFilter(watched, event);
    }
};

QPointer<TaskListRuleFilter> ruleFilter;

} // namespace

void setListedOnTaskList(QWidget *window, bool listed)
{
    if (!window)
        return;
    window->setProperty(ListedProperty, listed);
    writeSkipTaskbar(window, !listed);
}

bool listedOnTaskList(const QWidget *window)
{
    const QVariant v = window ? window->property(ListedProperty) : QVariant();
    return !v.isValid() || v.toBool();
}

void setTaskListRule(QObject *context, std::function<bool(const QWidget *window)> listed)
{
    if (!qApp)
        return;
    if (!ruleFilter) {
        ruleFilter = new TaskListRuleFilter;
        ruleFilter->setParent(qApp);
        qApp->installEventFilter(ruleFilter);
    }
    ruleFilter->context = context;
    ruleFilter->rule = std::move(listed);
}
