/*
 * Holds the rules of both dialogs as plain functions that keep no state: how a mark is written,
 * shortened, compared and read back, which numbers and keys are accepted, and where the windows
 * open. markEntry and markLineNumber belong together, since the reader relies on the blank the
 * writer puts after the number. Both number readers share readWhole and differ in their limit and
 * in how they treat a minus sign.
 */
#include "navigation/NavigationRules.h"

#include "editing/Blanks.h"
#include "platform/PlatformError.h"

#include <limits>

QString markEntry(qint64 lineNumber, const QString &lineText)
{
    return QString::number(lineNumber) + QStringLiteral(" - ") + lineText;
}

QString markCaption(const QString &entry, qsizetype maxCharacters)
{
    if (entry.size() <= maxCharacters)
        return entry;
    // A negative limit counts as zero and gives an empty caption.
    qsizetype cut = qMax<qsizetype>(maxCharacters, 0);
    // "12 - " followed by a character made of a surrogate pair is 7 units. A limit of 6 would end
    // on the first half, so 5 are kept.
    if (cut > 0 && entry[cut - 1].isHighSurrogate())
        --cut;
    return entry.left(cut);
}

bool hasMark(const QStringList &marks, const QString &entry)
{
    for (const QString &m : marks)
        if (m.compare(entry, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

// Decimal digits with an optional sign, nothing else.
bool readWhole(const QString &digits, qint64 limit, qint64 &value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < digits.size() && (digits[i] == u'+' || digits[i] == u'-')) {
        negative = digits[i] == u'-';
        ++i;
    }
    // An empty text or a sign alone is no number.
    if (i == digits.size())
        return false;
    qint64 v = 0;
    for (; i < digits.size(); ++i) {
        const char16_t c = digits[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        const qint64 d = c - u'0';
        // Tested before multiplying, so v cannot overflow. With limit 2147483647 and v =
        // 214748364, a next digit of 7 passes, while 8 lowers the bound to 214748363 and fails.
        if (v > (limit - d) / 10)
            return false;
        v = v * 10 + d;
    }
    value = negative ? -v : v;
    return true;
}

} // namespace

qint64 markLineNumber(const QString &entry)
{
    const qsizetype blank = entry.indexOf(u' ');
    // An entry without a blank is read as a whole.
    const QString number = trimBlanks(blank < 0 ? entry : entry.left(blank));
    qint64 value = 0;
    if (!readWhole(number, std::numeric_limits<qint64>::max(), value))
        throw PlatformError(QStringLiteral("マークの行番号「%1」を読めません。").arg(number));
    return value;
}

qint32 lineNumberOf(const QString &text)
{
    const QString number = trimBlanks(text);
    qint64 value = 0;
    // A sign is read, so "+7" gives 7, but "-5" is refused here. The limit makes the cast below
    // exact.
    if (!readWhole(number, std::numeric_limits<qint32>::max(), value) || value < 0)
        throw PlatformError(
            QStringLiteral("「%1」は行番号として使えません。\r\n"
                           "0 から 2147483647 までの数字で入力してください。")
                .arg(number));
    return qint32(value);
}

bool isLineNumberKey(QChar c)
{
    return c == u'\b' || (c >= u'0' && c <= u'9');
}

QPoint jumpDialogPlace(const QPoint &mainTopLeft)
{
    return mainTopLeft + QPoint(50, 50);
}

QPoint markDialogPlace(const QPoint &mainTopLeft, int jumpDialogWidth)
{
    // With the main window at (100, 80) and a width of 128, this gives (278, 130).
    return mainTopLeft + QPoint(jumpDialogWidth + 50, 50);
}
