// The text control against a plain string, with undo: the model test's
// edits, chosen by the input (see EditModelRun).
#include "EditModel.h"
#include "FuzzBytes.h"

#include <QApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the process ends without tearing Qt down.
    static int count = *argc;
    new QApplication(count, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzBytes in(data, size);
    const quint32 kind = in.number();
    const int columns = int(kind % 3) * 6; // 0: no wrap
    const bool restyles = (kind / 3) % 2 != 0; // and rows that wait to be wrapped again
    const qsizetype blockUnits = 1 + qsizetype(in.below(40));
    EditModelRun run([&in] { return in.number(); }, columns, blockUnits, 0, restyles);
    fuzzExpect(run.check().empty(), "after loading", QString::fromStdString(run.check()));
    for (int step = 0; step < 48 && !in.done(); ++step) {
        run.step();
        const std::string difference = run.check();
        fuzzExpect(difference.empty(), run.lastStep.c_str(), QString::fromStdString(difference));
    }
    return 0;
}
