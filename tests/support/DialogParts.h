#pragma once

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

// A window's control found by its object name, as a screen reader or a test
// tool finds it: the windows keep their controls to themselves.
template<typename Control>
Control *part(const QObject &window, const char *name)
{
    Control *c = window.findChild<Control *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << "no control named " << name;
    return c;
}
