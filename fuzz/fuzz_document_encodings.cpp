// Documents: any file decodes, in the encoding it is detected as, to a text
// that encodes back to exactly its bytes; an edited text saved in any of the
// encodings reads back (detection included) as the same text, or the save
// reports the loss first.
#include "FuzzBytes.h"
#include "document/DocumentFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const DecodedDocument doc = decodeDocument(bytes);
    fuzzExpect(detectEncoding(bytes) == doc.encoding, "detection and decoding agree");
    EncodeReport report;
    fuzzExpect(encodeDocument(doc.text, doc.encoding, &report) == bytes, "decode then encode gives the bytes back");
    fuzzExpect(report.ok(), "an untouched document reports nothing");

    FuzzBytes in(data, size);
    QString changed = doc.text;
    for (int n = int(in.below(4)); n > 0 && !in.done(); --n) {
        const qsizetype at = qsizetype(in.below(quint32(changed.size() + 1)));
        const qsizetype removed = qsizetype(in.below(4));
        QString insert = in.below(2) ? in.text(3) : QString(QChar(char16_t(in.number())));
        changed.replace(at, removed, insert);
    }
    for (const DocumentEncoding encoding : {DocumentEncoding::Cp932, DocumentEncoding::Utf8, DocumentEncoding::Utf8Bom}) {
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
