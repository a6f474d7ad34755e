// The recovery journal's reader: a journal of edits the input chooses, cut
// at a byte or with a byte changed where the input says, reads back as the
// state after its last whole record, never as anything else; and any bytes
// at all read without harm to a text whose caret lies inside it.
#include "FuzzBytes.h"
#include "document/JournalFormat.h"
#include "document/TextStore.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    // Any bytes (a base file that is the input itself).
    const auto asFile = [&](const QByteArray &) { return std::optional<QByteArray>(input.toByteArray()); };
    const journal::Contents any = journal::read(input, asFile);
    fuzzExpect(any.wholeBytes <= input.size(), "whole bytes lie inside the journal");
    fuzzExpect(any.view.caret >= 0 && any.view.caret <= TextStore::positionsOf(any.text), "the caret lies in the text");

    // A journal the input writes.
    FuzzBytes in(data, size);
    TextStore store;
    store.setText(QString());
    QByteArray bytes = journal::header() + journal::startRecord({}, journal::Base::Empty, 0, 0, 0);
    std::vector<qsizetype> ends{bytes.size()};
    std::vector<QString> texts{QString()};
    for (int n = int(in.below(12)); n > 0 && !in.done(); --n) {
        const quint32 kind = in.below(8);
        if (kind == 0) {
            const QString text = in.text(8);
            bytes += journal::textRecord(text);
            store.setText(text);
        } else if (kind == 1) {
            bytes += journal::viewRecord({qint64(in.number()), qint64(in.number()), in.below(2) == 1, 0});
        } else {
            const qsizetype total = store.positions();
            qsizetype from = qsizetype(in.below(quint32(total + 1)));
            qsizetype to = std::min<qsizetype>(total, from + qsizetype(in.below(4)));
            QString raw = in.text(6);
            store.widenToBreaks(from, to, raw);
            store.replace(from, to, raw);
            bytes += journal::editRecord(from, to, raw);
        }
        ends.push_back(bytes.size());
        texts.push_back(store.text());
    }
    const qsizetype cut = qsizetype(in.below(quint32(bytes.size() + 1)));
    QByteArray damaged = bytes.first(cut);
    const bool flip = in.below(2) == 1 && cut > 0;
    qsizetype flipped = -1;
    if (flip) {
        flipped = qsizetype(in.below(quint32(cut)));
        damaged[flipped] = char(damaged[flipped] ^ (1 + in.below(255)));
    }
    const journal::Contents c = journal::read(damaged);
    // The last record wholly before the cut and the damage.
    const qsizetype limit = flip ? flipped : cut;
    qsizetype whole = -1;
    for (qsizetype i = 0; i < qsizetype(ends.size()); ++i)
        if (ends[size_t(i)] <= limit)
            whole = i;
    if (whole >= 0) {
        fuzzExpect(c.started, "a whole start record starts the journal");
        // Every record before the damage is whole, so it is read.
        fuzzExpect(c.wholeBytes >= ends[size_t(whole)], "every whole record before the damage is read");
        bool matches = false;
        for (qsizetype i = 0; i < qsizetype(ends.size()); ++i)
            if (ends[size_t(i)] == c.wholeBytes)
                matches = texts[size_t(i)] == c.text;
        fuzzExpect(matches, "the text is the state after a whole record", c.text);
        if (!flip)
            fuzzExpect(c.wholeBytes == ends[size_t(whole)] && c.text == texts[size_t(whole)],
                       "a cut gives the last whole state", c.text);
    }
    return 0;
}
