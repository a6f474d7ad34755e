// Detection on real Japanese text: manual pages in every encoding.
#include "document/CodePage.h"
#include "document/DocumentFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <iconv.h>
#include <map>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The whole text in the encoding, as glibc iconv writes it; none when it
// cannot hold the text.
std::optional<QByteArray> convert(const QString &text, const char *to)
{
    // The source is named with its byte order, so iconv takes a leading U+FEFF as text and not as
    // a mark.
    iconv_t cd = iconv_open(to, "UTF-16LE");
    if (cd == iconv_t(-1))
        return std::nullopt;
    // Eight bytes a unit cover ISO-2022-JP at its worst, where a two-byte character stands between
    // two three-byte escape sequences.
    QByteArray out(text.size() * 8 + 16, Qt::Uninitialized);
    char *ip = reinterpret_cast<char *>(const_cast<ushort *>(text.utf16()));
    size_t il = size_t(text.size()) * 2;
    char *op = out.data();
    size_t ol = size_t(out.size());
    // The flush matters for ISO-2022-JP: it writes the sequence that returns to ASCII at the end,
    // without which the bytes would be incomplete.
    const bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && iconv(cd, nullptr, nullptr, &op, &ol) != size_t(-1);
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.resize(op - out.data());
    return out;
}

std::optional<QString> decodeWithIconv(const QByteArray &bytes, const char *from)
{
    iconv_t cd = iconv_open("UTF-16LE", from);
    // Room for one UTF-16 unit per input byte, which none of the encodings in forms exceeds.
    QByteArray out(bytes.size() * 2 + 16, Qt::Uninitialized);
    char *ip = const_cast<char *>(bytes.data());
    size_t il = size_t(bytes.size());
    char *op = out.data();
    size_t ol = size_t(out.size());
    const bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1);
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    // The constructor copies the units, so the text outlives the buffer.
    return QString(reinterpret_cast<const QChar *>(out.constData()), (op - out.data()) / 2);
}

struct Form
{
    const char *label;
    DocumentEncoding encoding;
    const char *iconvName;
    // Put in front of the converted bytes, because iconv writes no mark for UTF-16LE and UTF-16BE.
    // Empty for the other forms.
    QByteArray mark;
};

const Form forms[] = {
    {"Shift-JIS", DocumentEncoding::Cp932, "CP932", {}},
    {"EUC-JP", DocumentEncoding::EucJp, "EUC-JP-MS", {}},
    {"JIS", DocumentEncoding::Jis, "ISO-2022-JP", {}},
    {"UTF-8", DocumentEncoding::Utf8, "UTF-8", {}},
    {"UTF-16LE", DocumentEncoding::Utf16Le, "UTF-16LE", QByteArray("\xFF\xFE")},
    {"UTF-16BE", DocumentEncoding::Utf16Be, "UTF-16BE", QByteArray("\xFE\xFF")},
};

// Each file counted is either right or named in wrong, so files equals right plus the length of
// wrong. The smallest size stays -1 until a file is counted.
struct Tally
{
    int files = 0, right = 0;
    qsizetype smallest = -1;
    QStringList wrong;
};

// Detects every file of the folder in every form; prints the table.
std::map<QString, Tally> detectFolder(const QString &folder, qsizetype minimumBytes)
{
    std::map<QString, Tally> tallies;
    const QStringList names = QDir(folder).entryList({u"*.txt"_s}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile file(folder + u'/' + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray utf8 = file.readAll();
        const QString text = QString::fromUtf8(utf8);
        // Only a file that comes back from QString byte for byte can serve as the reference;
        // others and empty ones are passed over.
        if (text.toUtf8() != utf8 || text.size() == 0)
            continue;
        for (const Form &form : forms) {
            const std::optional<QByteArray> converted = convert(text, form.iconvName);
            if (!converted)
                continue; // a character the encoding cannot hold
            const QByteArray bytes = form.mark + *converted;
            // The limit applies to the converted bytes, so a page may count in one form and not in
            // another: 120 kanji are 240 bytes in Shift-JIS but 360 in UTF-8.
            if (bytes.size() < minimumBytes)
                continue;
            Tally &t = tallies[QString::fromLatin1(form.label)];
            ++t.files;
            if (t.smallest < 0 || bytes.size() < t.smallest)
                t.smallest = bytes.size();
            const DecodedDocument doc = decodeDocument(bytes);
            // What glibc reads, but as the code page's own characters (the
            // aliases of duplicate codes stand for theirs).
            const QString expected = decodeWithIconv(*converted, form.iconvName).value_or(QString());
            // Three things must hold: the encoding is recognised, the text matches iconv's, and
            // encoding it again gives the same bytes. The last uses the text with its aliases,
            // since toStandard would lose which duplicate code was read.
            const bool right = doc.encoding == form.encoding && cp932::toStandard(doc.text) == expected
                               && encodeDocument(doc.text, doc.encoding) == bytes;
            if (right)
                ++t.right;
            else
                t.wrong << name;
        }
    }
    std::printf("%-10s %6s %6s %9s\n", "encoding", "files", "right", "smallest");
    for (const Form &form : forms) {
        // Indexing creates an empty tally for a form that counted no file, so the returned map has
        // every label and the at() in the caller finds it.
        const Tally &t = tallies[QString::fromLatin1(form.label)];
        std::printf("%-10s %6d %6d %9lld\n", form.label, t.files, t.right, static_cast<long long>(t.smallest));
    }
    return tallies;
}

} // namespace

TEST(Detection, EveryManualPageExcerptInEveryEncodingIsDetectedAndReadBack)
{
    const QString folder = qEnvironmentVariable("HEDIT_SOURCE_DIR") + u"/tests/document/detection-corpus"_s;
    const std::map<QString, Tally> tallies = detectFolder(folder, 0);
    for (const Form &form : forms) {
        const Tally &t = tallies.at(QString::fromLatin1(form.label));
        // Without a minimum, an empty or missing folder would pass below as 0 right of 0.
        EXPECT_GE(t.files, 50) << form.label;
        EXPECT_EQ(t.right, t.files) << form.label << ": " << t.wrong.join(u' ').toStdString();
    }
}

// The whole package, where HEDIT_DETECTION_FOLDER names a folder of its pages
// unpacked to UTF-8 .txt files; files under 300 bytes are left out.
TEST(Detection, AFolderOfManualPagesWhenGiven)
{
    const QString folder = qEnvironmentVariable("HEDIT_DETECTION_FOLDER");
    // A variable set to an empty string is treated like one that is not set.
    if (folder.isEmpty())
        GTEST_SKIP() << "HEDIT_DETECTION_FOLDER is not set";
    const std::map<QString, Tally> tallies = detectFolder(folder, 300);
    for (const auto &[label, t] : tallies)
        EXPECT_EQ(t.right, t.files) << label.toStdString() << ": " << t.wrong.join(u' ').toStdString();
}
