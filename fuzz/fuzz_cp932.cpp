// CP932: any bytes decode to a text that encodes back to exactly those bytes;
// an edited text encodes to bytes that decode to the same text, or the
// encoder reports the loss.
#include "FuzzBytes.h"
#include "document/CodePage.h"

namespace {

// Edits of the decoded text: units removed, and text from other bytes of the
// input (or any unit at all) put in, wherever the input says, surrogate
// pairs split included.
QString edited(QString text, FuzzBytes &in)
{
    for (int n = int(in.below(4)); n > 0 && !in.done(); --n) {
        const qsizetype at = qsizetype(in.below(quint32(text.size() + 1)));
        const qsizetype removed = qsizetype(in.below(4));
        QString insert;
        switch (in.below(3)) {
        case 0: {
            const std::size_t wanted = in.below(5);
            const std::size_t k = std::min(in.restSize(), wanted);
            insert = cp932::decode(QByteArrayView(in.rest(), qsizetype(k)));
            for (std::size_t i = 0; i < k; ++i)
                in.byte();
            break;
        }
        case 1: insert = in.text(3); break;
        default: insert = QChar(char16_t(in.number())); break;
        }
        text.replace(at, removed, insert);
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QString text = cp932::decode(bytes);
    EncodeReport report;
    fuzzExpect(cp932::encode(text, &report) == bytes, "decode then encode gives the bytes back");
    fuzzExpect(report.ok(), "an untouched text reports nothing");
    fuzzExpect(cp932::byteLength(text) == qsizetype(size), "byteLength");

    FuzzBytes in(data, size);
    const QString changed = edited(text, in);
    const QByteArray written = cp932::encode(changed, &report);
    fuzzExpect(cp932::byteLength(changed) == written.size(), "byteLength of the edited text");
    const QString back = cp932::decode(written);
    if (report.ok())
        fuzzExpect(back == changed, "what is not reported reads back as it was");
    if (report.lost() == 0) {
        // Look-alikes read back as the character they look like, one for one.
        fuzzExpect(back.size() == changed.size(), "look-alikes read back one for one");
        for (qsizetype i = 0; i < back.size(); ++i) {
            if (back[i] == changed[i])
                continue;
            EncodeReport one;
            cp932::encode(QStringView(changed).mid(i, 1), &one);
            fuzzExpect(one.lookAlikes == 1, "only a look-alike reads back as another character", QString::number(i));
        }
    }
    const qsizetype most = qsizetype(in.below(64));
    const QStringView cut = cp932::cutToBytes(changed, most);
    fuzzExpect(cp932::byteLength(cut) <= most, "a cut fits its bytes");
    const qsizetype k = cut.size();
    fuzzExpect(k == 0 || k == changed.size() || !(changed[k - 1].isHighSurrogate() && changed[k].isLowSurrogate()),
               "a cut does not split a surrogate pair");
    return 0;
}
