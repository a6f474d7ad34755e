#pragma once

#include <QString>

// Plain-text clipboard. Setting replaces every other format on the clipboard.
bool clipboardHasText();
QString clipboardText();
void setClipboardText(const QString &text);
