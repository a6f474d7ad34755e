// Documents of every shape go through the control and come back byte for
// byte: decode, hold in the control (wrapped or not, copied to another
// control), take the text back and encode.
#include "document/DocumentFile.h"
#include "textview/TextEdit.h"

#include <gtest/gtest.h>

namespace {

struct FileCase
{
    const char *name;
    QByteArray bytes;
};

QByteArray allBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b += char(i);
    for (int i = 255; i >= 0; --i)
        b += char(i);
    return b;
}

std::vector<FileCase> fileCases()
{
    return {
        {"shift_jis_with_5c_trail_byte", QByteArray("\x95\x5C\x8E\xA6\r\n\x83\x5C\x83\x74\x83\x67\r\n", 14)},
        {"half_width_kana", QByteArray("\xB1\xB2\xB3 abc\r\n\xDE\xDF")},
        {"nec_and_ibm_extensions", QByteArray("\x87\x40\x87\x54\r\n\xFA\x40\xFA\x55\r\n\xED\x40\xEE\xFC\r\n")},
        {"mixed_breaks_no_final_break", QByteArray("a\r\nb\nc\rd\n\re")},
        {"nul_bytes", QByteArray("a\0b\0\0c\r\n", 8)},
        {"lone_lead_bytes", QByteArray("abc\x81\r\n\x82 x\x9F")},
        {"binary", allBytes()},
        {"utf8_without_mark", QByteArray("\xE6\x84\x9F\xE3\x81\x98 utf-8\n\xF0\x9F\x98\x80\n")},
        {"utf8_with_mark", QByteArray("\xEF\xBB\xBF\xE6\x84\x9F\xE3\x81\x98\r\nx")},
        {"empty", QByteArray()},
        {"only_breaks", QByteArray("\r\n\r\n\n\r")},
    };
}

class FileRoundTrip : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileRoundTrip, untouchedDocumentGivesBackTheSameBytes)
{
    const QByteArray &bytes = GetParam().bytes;
    const DecodedDocument doc = decodeDocument(bytes);
    for (bool wrap : {false, true}) {
        TextEdit edit;
        edit.resize(200, 200);
        edit.setWordWrap(wrap);
        edit.setRect(3, 0, 40, 200); // a narrow rectangle: many soft wraps
        edit.setText(doc.text);
        EXPECT_EQ(encodeDocument(edit.text(), doc.encoding), bytes) << "wrap " << wrap;

        TextEdit copy;
        copy.setWordWrap(true);
        copy.lines().assign(edit.lines());
        EXPECT_EQ(encodeDocument(copy.text(), doc.encoding), bytes) << "assigned, wrap " << wrap;

        // An edit undone leaves the document as it was.
        edit.setSelStart(edit.textLength() / 2);
        edit.setSelText(QStringLiteral("挿入"));
        edit.undo();
        EXPECT_EQ(encodeDocument(edit.text(), doc.encoding), bytes) << "edited and undone, wrap " << wrap;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, FileRoundTrip, ::testing::ValuesIn(fileCases()),
                         [](const ::testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

TEST(FileRoundTrip, escapesCountOnePositionEach)
{
    // 0xFF and a lone lead byte become one escape each: one position.
    const DecodedDocument doc = decodeDocument(QByteArray("a\xFF\x81"));
    TextEdit edit;
    edit.setText(doc.text);
    EXPECT_EQ(edit.textLength(), 3);
    EXPECT_EQ(edit.lines()[0].size(), 3);
}

} // namespace
