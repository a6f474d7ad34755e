// Find, continued find (F3) and replace-all through the dialogs' code paths
// on the text control, against QString doing the same work on the same text.
#include "bench/BenchData.h"
#include "bench/BenchMemory.h"
#include "editor/MainForm.h"
#include "platform/MessageBox.h"
#include "platform/richedit/RichEdit.h"
#include "search/ExcForm.h"
#include "search/FindForm.h"
#include "search/SearchHost.h"
#include "settings/TextConfig.h"
#include "tests/support/MainFormSetupForTests.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

// Two characters that occur about once in every five lines, in the letter
// case of the document; searched with the dialog's defaults (case folded).
const QString FindPattern = QStringLiteral("Qt");
// The continued steps of BM_FindNext_*.
constexpr int NextSteps = 100000;
// The shared document (about 50 MB, 500,000 lines) with one marker at the
// end of every `every`-th line.
const QString Marker = QStringLiteral("★置");
const QString Replacement = QStringLiteral("☆換え");

QString markedDocument(int every)
{
    const QString &all = benchdata::documentText();
    QString out;
    out.reserve(all.size() + all.size() / 100);
    qsizetype from = 0;
    for (int line = 0; line < benchdata::documentLines; ++line) {
        const qsizetype end = all.indexOf(QStringLiteral("\r\n"), from);
        out += QStringView(all).mid(from, end - from);
        if (line % every == every - 1)
            out += Marker;
        out += QStringLiteral("\r\n");
        from = end + 2;
    }
    return out;
}

// Replace-all: 100,000 markers.
const QString &replaceDocument()
{
    static const QString text = markedDocument(5);
    return text;
}

// Continued steps: 125,000 markers, so that 100,000 steps after the first
// find all find one, about as far apart as the replace-all markers.
const QString &stepDocument()
{
    static const QString text = markedDocument(4);
    return text;
}

// Answers every box: Yes to questions, OK to reports.
class Yes : public MessageBoxService
{
public:
    Yes() { setMessageBoxes(this); }
    ~Yes() override { setMessageBoxes(nullptr); }
    MessageAnswer show(QWidget *, const QString &, const QString &, MessageIcon,
                       MessageButtons buttons) override
    {
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
    }
};

// The main window's part: the caret model follows the selection's start.
// Word wrap is on, at the control's edge.
class Host : public SearchHost
{
public:
    TTextConfig config;
    QWidget main;
    TRichEdit RTMain{&main};
    TRichEdit Edt_Comd;

    Host()
    {
        main.resize(800, 600);
        RTMain.resize(800, 600);
        RTMain.setWordWrap(true);
        QObject::connect(&RTMain, &TRichEdit::selectionChanged, &main,
                         [this] { updateCaretStatus(&RTMain); });
    }
    QWidget *mainWindow() override { return &main; }
    TRichEdit *mainEditor() override { return &RTMain; }
    TRichEdit *compactEditor() override { return &Edt_Comd; }
    void resetLastKey() override {}
    void updateCaretStatus(TRichEdit *e) override
    {
        const qint64 p = e->SelStart();
        const qint64 line = e->LineFromChar(p);
        config.SetCaretColumn(p - e->LineIndex(line));
        config.SetCaretLine(line);
    }
    void keepCaretVisible(TRichEdit *) override {}
    void markModified() override {}
};

void BM_FindAll_Control(benchmark::State &state)
{
    Yes answers;
    Host host;
    host.RTMain.setText(benchdata::documentText());
    TFindForm form(host, host.config, &host.main);
    form.CB_FindText->setEditText(FindPattern);
    qint64 found = 0;
    for (auto _ : state) {
        form.setNewSearchState();
        host.RTMain.setSelStart(0);
        found = 0;
        form.Btn_FindClick();
        if (host.RTMain.SelLength() == 0)
            break;
        do {
            ++found;
            form.SaveOptions();
        } while (form.FindNext() >= 0);
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_FindAll_Control)->Unit(benchmark::kMillisecond);

void BM_FindAll_QString(benchmark::State &state)
{
    const QString &text = benchdata::documentText();
    qint64 found = 0;
    for (auto _ : state) {
        found = 0;
        for (qsizetype p = text.indexOf(FindPattern); p >= 0;
             p = text.indexOf(FindPattern, p + FindPattern.size()))
            ++found;
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_FindAll_QString)->Unit(benchmark::kMillisecond);

// F3 in the main window, step after step, with the window's own caret model,
// status bar and scrolling; word wrap on at the window's edge.
void BM_FindNext_Control(benchmark::State &state)
{
    Yes answers;
    QTemporaryDir dir;
    TTextConfig config;
    config.SetWordWrap(true);
    TMainForm window(config, mainFormSetupIn(dir));
    window.resize(800, 600);
    window.show();
    window.RTMain->setText(stepDocument());
    TFindForm form(window, config, &window);
    FindForm = &form;
    form.CB_FindText->setEditText(Marker);
    qint64 steps = 0;
    for (auto _ : state) {
        form.setNewSearchState();
        window.RTMain->setSelStart(0);
        form.Btn_FindClick();
        for (steps = 0; steps < NextSteps; ++steps)
            window.MMNextFindClick();
    }
    state.counters["steps"] = double(steps);
    state.counters["at"] = double(window.RTMain->SelStart());
    FindForm = nullptr;
}
BENCHMARK(BM_FindNext_Control)->Unit(benchmark::kMillisecond);

void BM_FindNext_QString(benchmark::State &state)
{
    const QString &text = stepDocument();
    qsizetype p = 0;
    for (auto _ : state) {
        p = text.indexOf(Marker, 0);
        for (int step = 0; step < NextSteps && p >= 0; ++step)
            p = text.indexOf(Marker, p + Marker.size());
        benchmark::DoNotOptimize(p);
    }
    state.counters["steps"] = double(NextSteps);
    state.counters["at"] = double(p);
}
BENCHMARK(BM_FindNext_QString)->Unit(benchmark::kMillisecond);

void BM_ReplaceAll_Control(benchmark::State &state)
{
    Yes answers;
    Host host;
    TExcForm form(host, host.config, &host.main);
    form.CB_FindText->setEditText(Marker);
    form.cb_ExcText->setEditText(Replacement);
    double docMiB = 0, kept = 0, keptAfterUndo = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A text of the control's own, as after an open.
        QString own = replaceDocument();
        own.detach();
        docMiB = double(own.size()) * 2 / (1024.0 * 1024.0);
        host.RTMain.setText(std::move(own));
        const double before = benchmemory::residentMiB();
        benchmemory::resetPeakResident();
        state.ResumeTiming();
        form.btn_AllExcClick();
        state.PauseTiming();
        kept = benchmemory::residentMiB() - before;
        peak = benchmemory::peakResidentMiB() - before;
        host.RTMain.Undo();
        keptAfterUndo = benchmemory::residentMiB() - before;
        state.ResumeTiming();
    }
    state.counters["replaced"] = double(form.ReplaceCount);
    state.counters["document_MiB"] = docMiB;
    // Memory held beyond the document before the replacement: after it
    // (its undo included), at its peak, and after undoing it.
    state.counters["kept_MiB"] = kept;
    state.counters["peak_MiB"] = peak;
    state.counters["kept_after_undo_MiB"] = keptAfterUndo;
}
BENCHMARK(BM_ReplaceAll_Control)->Unit(benchmark::kMillisecond);

void BM_ReplaceAll_QString(benchmark::State &state)
{
    const QString &source = replaceDocument();
    const qint64 replaced = source.count(Marker);
    for (auto _ : state) {
        state.PauseTiming();
        QString text = source;
        text.detach();
        state.ResumeTiming();
        text.replace(Marker, Replacement);
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["replaced"] = double(replaced);
}
BENCHMARK(BM_ReplaceAll_QString)->Unit(benchmark::kMillisecond);

} // namespace
