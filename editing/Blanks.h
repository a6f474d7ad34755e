#pragma once

#include <QString>

// The text without blanks and control characters at either end.
QString trimBlanks(const QString &text);
