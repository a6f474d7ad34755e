// Find and replace-all through the dialogs' code paths on the text control,
// against QString doing the same work on the same text.
#include "bench/BenchData.h"
#include "platform/MessageBox.h"
#include "platform/richedit/RichEdit.h"
#include "search/ExcForm.h"
#include "search/FindForm.h"
#include "search/SearchHost.h"
#include "settings/TextConfig.h"

#include <QComboBox>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

// Two characters that occur about once in every five lines, in the letter
// case of the document; searched with the dialog's defaults (case folded).
const QString FindPattern = QStringLiteral("Qt");
// The replace-all document: the first lines of the shared document (about
// 10 MB) with one marker at the end of each of its 100,000 lines.
constexpr int ReplaceLines = 100000;
const QString Marker = QStringLiteral("★置");
const QString Replacement = QStringLiteral("☆換え");

const QString &replaceDocument()
{
    static const QString text = [] {
        const QString &all = benchdata::documentText();
        QString out;
        out.reserve(all.size() / 4);
        qsizetype from = 0;
        for (int line = 0; line < ReplaceLines; ++line) {
            const qsizetype end = all.indexOf(QStringLiteral("\r\n"), from);
            out += QStringView(all).mid(from, end - from);
            out += Marker;
            out += QStringLiteral("\r\n");
            from = end + 2;
        }
        return out;
    }();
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

void BM_ReplaceAll_Control(benchmark::State &state)
{
    Yes answers;
    Host host;
    TExcForm form(host, host.config, &host.main);
    form.CB_FindText->setEditText(Marker);
    form.cb_ExcText->setEditText(Replacement);
    for (auto _ : state) {
        state.PauseTiming();
        host.RTMain.setText(replaceDocument());
        state.ResumeTiming();
        form.btn_AllExcClick();
    }
    state.counters["replaced"] = double(form.ReplaceCount);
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
