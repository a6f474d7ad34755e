// Documents: any file decodes, in the encoding it is detected as, to a text
// that encodes back to exactly its bytes, and so does EUC-JP whatever the
// bytes; a reopen in a chosen encoding gives a text only where it would be
// saved back as the bytes; an edited text saved in any of the encodings reads
// back (detection included) as the same text, or the save reports the loss
// first.
#include "FuzzBytes.h"
#include "document/DocumentFile.h"

namespace {
const DocumentEncoding allEncodings[] = {DocumentEncoding::Cp932, DocumentEncoding::Utf8, DocumentEncoding::Utf8Bom,
                                         DocumentEncoding::EucJp, DocumentEncoding::Jis, DocumentEncoding::Utf16Le,
                                         DocumentEncoding::Utf16Be};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const DecodedDocument doc = decodeDocument(bytes);
    fuzzExpect(detectEncoding(bytes) == doc.encoding, "detection and decoding agree");
    EncodeReport report;
    fuzzExpect(encodeDocument(doc.text, doc.encoding, &report) == bytes, "decode then encode gives the bytes back");
    fuzzExpect(report.ok(), "an untouched document reports nothing");
    fuzzExpect(eucjp::encode(eucjp::decode(bytes), &report) == bytes && report.ok(), "EUC-JP gives any bytes back");
    const QString asJis = jis::decode(bytes);
    fuzzExpect(asJis.size() <= bytes.size(), "JIS decodes to no more units than bytes");
    if (jis::keepsBytes(bytes))
        fuzzExpect(jis::encode(asJis) == bytes, "a JIS file in its form is written back as it was");
    for (const DocumentEncoding encoding : allEncodings) {
        const std::optional<QString> reopened = decodeDocumentAs(bytes, encoding);
        if (!reopened)
            continue;
        const QByteArray written = encodeDocument(*reopened, encoding, &report);
        if (report.ok())
            fuzzExpect(written == bytes, "a reopen saved untouched gives the bytes back, in encoding", QString::number(int(encoding)));
    }

    FuzzBytes in(data, size);
    QString changed = doc.text;
    for (int n = int(in.below(4)); n > 0 && !in.done(); --n) {
        const qsizetype at = qsizetype(in.below(quint32(changed.size() + 1)));
        const qsizetype removed = qsizetype(in.below(4));
        QString insert = in.below(2) ? in.text(3) : QString(QChar(char16_t(in.number())));
        changed.replace(at, removed, insert);
    }
    for (const DocumentEncoding encoding : allEncodings) {
        const QByteArray written = encodeDocument(changed, encoding, &report);
        const QString back = decodeDocument(written).text;
        const QString name = QString::number(int(encoding));
        if (report.ok())
            fuzzExpect(back == changed, "what is not reported reads back as it was, in encoding", name);
        if (report.lost() == 0)
            fuzzExpect(back.size() == changed.size(), "look-alikes read back one for one, in encoding", name);
    }
    return 0;
}
