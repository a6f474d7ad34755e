#pragma once

#include <QString>

#include <functional>

// How often the file was written or put in place (a rename onto its name)
// while f ran, as the system reports it to a watch on its folder.
int replacementsDuring(const QString &file, const std::function<void()> &f);
