/*
 * Looks for a modal window from a zero-delay timer that sets itself again until one is active or
 * the tries run out.
 */
#include "ModalDriver.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

void poll(std::function<void(QWidget *)> action, int triesLeft)
{
    QTimer::singleShot(0, qApp, [action = std::move(action), triesLeft]() mutable {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Runs inside the modal window's own event loop, so action can close it.
            action(modal);
            return;
        }
        if (triesLeft <= 0) {
            ADD_FAILURE() << "no modal window came";
            return;
        }
        poll(std::move(action), triesLeft - 1);
    });
}

} // namespace

void onNextModal(std::function<void(QWidget *modal)> action)
{
    poll(std::move(action), 10000);
}
