// Decoding and encoding a 50 MB CP932 document: plain iconv against the
// table-driven code page.
#include "bench/BenchData.h"
#include "document/CodePage.h"

#include <benchmark/benchmark.h>

#include <iconv.h>

namespace {

void BM_Decode_Iconv(benchmark::State &state)
{
    const QByteArray &bytes = benchdata::cp932Document();
    // The explicit LE form writes no byte order mark and matches QString's memory layout on a
    // little-endian machine.
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == iconv_t(-1)) {
        state.SkipWithError("iconv has no CP932");
        return;
    }
    for (auto _ : state) {
        // One UTF-16 unit per input byte is the upper bound, since a CP932 character of one or two
        // bytes becomes a single unit. The allocation is part of the measured time, as it is in
        // the control's case.
        QString text(bytes.size(), Qt::Uninitialized);
        // The descriptor is reused by every iteration; null buffers put it back into its initial
        // state.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char *in = const_cast<char *>(bytes.data());
        size_t inLeft = size_t(bytes.size());
        char *out = reinterpret_cast<char *>(text.data());
        size_t outLeft = size_t(text.size()) * 2;
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1)) {
            state.SkipWithError("iconv refused the document");
            // Leaves the timing loop but not the function, so the descriptor is still closed.
            break;
        }
        // outLeft counts bytes, two to a unit. For one ASCII letter and one kanji, 3 bytes in, the
        // buffer has 6 bytes, 4 are written, and 3 - 2 / 2 leaves 2 units.
        text.resize(text.size() - qsizetype(outLeft / 2));
        benchmark::DoNotOptimize(text.constData());
    }
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
// Wall clock and the whole process's CPU, as for the control's decode and
// open, which run on several threads.
BENCHMARK(BM_Decode_Iconv)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_Decode_Control(benchmark::State &state)
{
    // Building the shared document happens here on first use, outside the timed loop.
    const QByteArray &bytes = benchdata::cp932Document();
    cp932::decode(QByteArrayView(bytes).first(1)); // the tables are built once, not timed
    for (auto _ : state) {
        QString text = cp932::decode(bytes);
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Decode_Control)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_Encode_Iconv(benchmark::State &state)
{
    const QString &text = benchdata::documentText();
    iconv_t cd = iconv_open("CP932", "UTF-16LE");
    if (cd == iconv_t(-1)) {
        state.SkipWithError("iconv has no CP932");
        return;
    }
    for (auto _ : state) {
        // A UTF-16 unit takes at most two bytes in CP932, so the output cannot outgrow this
        // buffer.
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // iconv's interface wants a non-const input pointer, though it only reads through it.
        char *in = reinterpret_cast<char *>(const_cast<QChar *>(text.constData()));
        size_t inLeft = size_t(text.size()) * 2;
        char *out = bytes.data();
        size_t outLeft = size_t(bytes.size());
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1)) {
            state.SkipWithError("iconv refused the text");
            break;
        }
        // Here outLeft needs no halving, because the buffer is counted in bytes already.
        bytes.resize(bytes.size() - qsizetype(outLeft));
        benchmark::DoNotOptimize(bytes.constData());
    }
    iconv_close(cd);
    // Items are UTF-16 units, so the encoding rates are per unit while the decoding rates are per
    // CP932 byte; the two are not directly comparable.
    state.SetItemsProcessed(state.iterations() * text.size());
}
// Both encoding cases keep the library's default clock, so they compare with each other but not
// with the decoding cases' wall-clock times.
BENCHMARK(BM_Encode_Iconv)->Unit(benchmark::kMillisecond);

void BM_Encode_Control(benchmark::State &state)
{
    const QString &text = benchdata::documentText();
    for (auto _ : state) {
        QByteArray bytes = cp932::encode(text);
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_Encode_Control)->Unit(benchmark::kMillisecond);

} // namespace
