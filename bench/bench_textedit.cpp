// The text control on a 50 MB CP932 document wrapped at 80 half-width
// columns, against QPlainTextEdit doing the same work.
#include "bench/BenchData.h"
#include "bench/BenchMemory.h"
#include "editor/DocumentRules.h"
#include "document/CodePage.h"
#include "document/DocumentFile.h"
#include "textview/TextEdit.h"
#include "document/FileSystem.h"
#include "document/RecoveryJournal.h"
#include "platform/FreedMemory.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFontMetricsF>
#include <QImage>
#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace {

constexpr int wrapColumns = 80;

// A size in pixels keeps the widths independent of the screen's DPI, and without kerning a
// character's advance does not depend on its neighbours.
QFont benchFont()
{
    QFont f(QStringLiteral("IPAGothic"));
    f.setPixelSize(16);
    f.setKerning(false);
    return f;
}

// The width in pixels of that many spaces, rounded up so that a fractional advance does not cost
// the last column. With an 8-pixel space, 80 columns give 640 and 79 give 632.
int wrapWidth(int columns)
{
    return int(std::ceil(columns * QFontMetricsF(benchFont()).horizontalAdvance(QChar(u' '))));
}

void setupControl(TextEdit &edit, int columns)
{
    edit.setFont(benchFont());
    edit.resize(800, 600);
    edit.setWordWrap(true);
    // The left edge is at 3, so the right edge is 3 plus the wrap width; with 640 pixels of text
    // that is 643.
    edit.setRect(3, 0, 3 + wrapWidth(columns), 600);
}

// The character must be a lower-case letter, since the key code is its distance from 'a' added to
// Key_A: 'c' gives Key_A + 2, which is Key_C. sendEvent returns only after the widget has handled
// the key, so a timed call includes that work.
void typeKey(QWidget &w, char c)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
    QCoreApplication::sendEvent(&w, &press);
}

// Typing goes on line after line: every 64th key is Enter, so the typed line
// stays as long as a real one.
void typeNext(QWidget &w, int &typed)
{
    // The count goes up before the test, so calls 1 to 63 type a letter and call 64 types Enter.
    // The caller keeps the count between calls.
    if (++typed % 64 == 0) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(&w, &press);
    } else {
        typeKey(w, 'a');
    }
}

// ---- open ----------------------------------------------------------------

void BM_Open_Control(benchmark::State &state)
{
    const QByteArray &bytes = benchdata::cp932Document();
    cp932::decode(QByteArrayView(bytes).first(1)); // code tables built once, not timed
    // Memory the earlier cases (and iterations) freed goes back to the
    // system first: reused, it would hide what the document holds.
    returnFreedMemory();
    const double rssBefore = benchmemory::residentMiB();
    qsizetype rows = 0;
    double rssHeld = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        returnFreedMemory();
        benchmemory::resetPeakResident();
        const double rssStart = benchmemory::residentMiB();
        state.ResumeTiming();
        {
            TextEdit edit;
            setupControl(edit, wrapColumns);
            edit.setText(decodeDocument(bytes).text);
            rows = edit.lines().count();
            benchmark::DoNotOptimize(rows);
            state.PauseTiming();
            rssHeld = benchmemory::residentMiB() - rssBefore;
            state.ResumeTiming();
        }
        state.PauseTiming();
        peak = std::max(peak, benchmemory::peakResidentMiB() - rssStart);
        state.ResumeTiming();
    }
    state.counters["screen_lines"] = double(rows);
    state.counters["file_MiB"] = double(bytes.size()) / (1024.0 * 1024.0);
    state.counters["held_MiB"] = rssHeld; // resident growth with the document held
    // The most the open needed at once, above what was resident before it
    // (the file's bytes are resident throughout, as after a read).
    state.counters["peak_MiB"] = peak;
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
// A large text is decoded, cut into lines and wrapped on several threads:
// the time is the wall clock (what the user waits), CPU the whole process's.
BENCHMARK(BM_Open_Control)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// QPlainTextEdit with every block laid out at the control's wrap width.
std::unique_ptr<QPlainTextEdit> laidOutPlainTextEdit(const QString &text)
{
    auto edit = std::make_unique<QPlainTextEdit>();
    edit->setFont(benchFont());
    // It wraps only at its viewport's width: make the viewport that wide.
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Frame, scroll bars and document margin would each take pixels from the text, and the lines
    // would then wrap at fewer columns than in the control.
    edit->setFrameStyle(QFrame::NoFrame);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->document()->setDocumentMargin(0);
    // With this attribute show() makes the widget visible to Qt, with its geometry applied, but
    // puts no window on the screen.
    edit->setAttribute(Qt::WA_DontShowOnScreen);
    edit->resize(wrapWidth(wrapColumns), 600);
    edit->show();
    edit->setPlainText(text);
    QTextDocument *doc = edit->document();
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    // QPlainTextEdit lays out blocks only when they are needed. Without this walk, most of the
    // wrapping would be missing from the time and from the screen line count.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        layout->blockBoundingRect(b); // lays the block out
    return edit;
}

// Widgets shared by several cases live until the application object goes,
// not past it (a widget must not outlive QApplication).
TextEdit *control = nullptr;

void deleteSharedWidgets()
{
    delete control;
    control = nullptr;
}

void registerCleanup()
{
    // The initialiser of a local static runs once, so the routine is added a single time although
    // both shared widgets ask for it.
    static const bool registered = [] {
        qAddPostRoutine(deleteSharedWidgets);
        return true;
    }();
    (void)registered;
}

// Each baseline case lays out a document of its own, as its first step:
// one shared with the cases before it measured what they had left (the
// keys typed at its end, a heap the earlier documents had cut up), so its
// figure changed with which cases ran before it and how long they ran.
// The freed memory of the cases before goes back to the system first, so
// that the new document's pieces are not laid among their leftovers.
std::unique_ptr<QPlainTextEdit> freshPlainTextEdit()
{
    returnFreedMemory();
    return laidOutPlainTextEdit(benchdata::documentText());
}

void BM_Open_PlainTextEdit(benchmark::State &state)
{
    const QByteArray &bytes = benchdata::cp932Document();
    cp932::decode(QByteArrayView(bytes).first(1));
    int lines = 0;
    for (auto _ : state) {
        // The widget goes at the end of the pass, inside the timed loop, so its destruction counts
        // here as it does for the control.
        auto edit = laidOutPlainTextEdit(decodeDocument(bytes).text);
        lines = edit->document()->lineCount();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["screen_lines"] = lines;
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
// Fixes the case at one pass; otherwise the library chooses the number of passes itself.
BENCHMARK(BM_Open_PlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- typing at the end ---------------------------------------------------

TextEdit &sharedControl()
{
    if (!control) {
        registerCleanup();
        control = new TextEdit;
        setupControl(*control, wrapColumns);
        control->setText(benchdata::documentText());
    }
    return *control;
}

void BM_TypeAtEnd_Control(benchmark::State &state)
{
    TextEdit &edit = sharedControl();
    const QString original = edit.text();
    // Doubling the limit leaves room for the typed keys, which a text already at its maximum
    // length would refuse.
    edit.setMaxLength(edit.textLength() * 2);
    edit.setSelStart(-1);
    qsizetype count = 0;
    int typed = 0;
    for (auto _ : state) {
        typeNext(edit, typed);
        // Reading the count after every key makes the control's line table answer for the new text
        // within the same timed step.
        count = edit.lines().count();
        benchmark::DoNotOptimize(count);
    }
    state.counters["screen_lines"] = double(count);
    // The control is shared, and the library may call this function several times with different
    // pass counts, so the typed text is taken out again.
    edit.setText(original);
}
BENCHMARK(BM_TypeAtEnd_Control)->Unit(benchmark::kMicrosecond);

void BM_TypeAtEnd_PlainTextEdit(benchmark::State &state)
{
    const auto own = freshPlainTextEdit();
    QPlainTextEdit &edit = *own;
    edit.moveCursor(QTextCursor::End);
    int count = 0;
    int typed = 0;
    for (auto _ : state) {
        typeNext(edit, typed);
        count = edit.document()->lineCount();
        benchmark::DoNotOptimize(count);
    }
    state.counters["screen_lines"] = count;
}
BENCHMARK(BM_TypeAtEnd_PlainTextEdit)->Unit(benchmark::kMicrosecond);

// BM_TypeAtEnd_Control with the recovery journal following the control as
// the main window has it, its base the document's file. What its timer does
// is done after every fifth key (a fast typist's pace against its half
// second), so the key's share of each write is timed too; the thread's
// writes and syncs run beside it. Counts the journal's bytes per 1,000 keys.
void BM_TypeAtEnd_Journal(benchmark::State &state)
{
    TextEdit &edit = sharedControl();
    const QString original = edit.text();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.txt"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(benchdata::cp932Document());
    }
    auto journal = std::make_unique<RecoveryJournal>(dir.filePath(QStringLiteral("journals")));
    QDir().mkpath(dir.filePath(QStringLiteral("journals")));
    journal->follow(edit.document());
    QObject::connect(&edit, &TextEdit::selectionChanged, journal.get(),
                     [&] { journal->recordSelection(edit.anchorPosition(), edit.caretPosition()); });
    journal->reset({encodeFileName(path), DocumentEncoding::Cp932, qint64(benchdata::cp932Document().size()),
                    fileStatus(path).modifiedNs});
    edit.setMaxLength(edit.textLength() * 2);
    edit.setSelStart(-1);
    // The first key starts the journal (its file, the base file's checksum).
    int typed = 0;
    typeNext(edit, typed);
    journal->flush();
    const quint64 before = journal->bytesWritten();
    qsizetype count = 0;
    qint64 keys = 0;
    for (auto _ : state) {
        typeNext(edit, typed);
        if (++keys % 5 == 0)
            journal->write();
        count = edit.lines().count();
        benchmark::DoNotOptimize(count);
    }
    journal->flush();
    state.counters["screen_lines"] = double(count);
    state.counters["journal_bytes_per_1000_keys"] = double(journal->bytesWritten() - before) * 1000.0 / double(keys);
    state.counters["journal_bytes_at_start"] = double(before);
    journal->end();
    journal->flush();
    journal.reset();
    edit.setText(original);
}
BENCHMARK(BM_TypeAtEnd_Journal)->Unit(benchmark::kMicrosecond);

// ---- line queries ----------------------------------------------------------

constexpr int queries = 100000;

// Random queries over a whole document cost what its tables' memory costs to
// reach: five fresh documents, laid out alike in one process, one after the
// other, took 102 to 129 ms for the baseline's queries, the heap and the
// machine's other work placing and slowing them differently each time. So
// each repetition queries a document of its own, laid out whole before the
// timing starts, and the figure to compare is the least of five
// (the "_min" line): the one least disturbed.
double leastOf(const std::vector<double> &figures)
{
    return figures.empty() ? 0.0 : *std::min_element(figures.begin(), figures.end());
}

void BM_LineQueries_Control(benchmark::State &state)
{
    returnFreedMemory();
    TextEdit edit;
    setupControl(edit, wrapColumns);
    edit.setText(benchdata::documentText());
    std::mt19937_64 rng(42);
    const qsizetype length = edit.textLength();
    const qsizetype lines = edit.lines().count();
    std::vector<qsizetype> pos(queries), line(queries);
    for (int i = 0; i < queries; ++i) {
        pos[size_t(i)] = qsizetype(rng() % quint64(length));
        line[size_t(i)] = qsizetype(rng() % quint64(lines));
    }
    for (auto _ : state) {
        qsizetype sum = 0;
        for (int i = 0; i < queries; ++i) {
            sum += edit.lineFromChar(pos[size_t(i)]);
            sum += edit.lineIndex(line[size_t(i)]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * queries * 2);
}
BENCHMARK(BM_LineQueries_Control)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", leastOf)->ReportAggregatesOnly(true);

void BM_LineQueries_PlainTextEdit(benchmark::State &state)
{
    const auto own = freshPlainTextEdit();
    QTextDocument *doc = own->document();
    std::mt19937_64 rng(42);
    const int length = doc->characterCount();
    const int lines = doc->lineCount();
    std::vector<int> pos(queries), line(queries);
    for (int i = 0; i < queries; ++i) {
        pos[size_t(i)] = int(rng() % quint64(length));
        line[size_t(i)] = int(rng() % quint64(lines));
    }
    for (auto _ : state) {
        qsizetype sum = 0;
        for (int i = 0; i < queries; ++i) {
            const QTextBlock b = doc->findBlock(pos[size_t(i)]);
            sum += b.firstLineNumber() + b.layout()->lineCount();
            sum += doc->findBlockByLineNumber(line[size_t(i)]).position();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * queries * 2);
}
BENCHMARK(BM_LineQueries_PlainTextEdit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", leastOf)->ReportAggregatesOnly(true);

// ---- re-wrapping --------------------------------------------------------------

void BM_Rewrap_Control(benchmark::State &state)
{
    TextEdit &edit = sharedControl();
    int columns = wrapColumns;
    qsizetype rows = 0;
    for (auto _ : state) {
        // Switches between 79 and 80 columns, starting with 79, so the width differs from the
        // previous one in every pass and the text really has to be wrapped again.
        columns = columns == wrapColumns ? wrapColumns - 1 : wrapColumns;
        edit.setRect(3, 0, 3 + wrapWidth(columns), 600);
        rows = edit.lines().count();
        benchmark::DoNotOptimize(rows);
    }
    // After an odd number of passes the control is left at 79 columns; other cases share it and
    // expect 80.
    edit.setRect(3, 0, 3 + wrapWidth(wrapColumns), 600);
    state.counters["screen_lines"] = double(rows);
    state.SetBytesProcessed(state.iterations() * benchdata::cp932Document().size());
}
BENCHMARK(BM_Rewrap_Control)->Unit(benchmark::kMillisecond);

// ---- one long line ---------------------------------------------------------------

// A 10 MB line: the document's first 10 MB with every break made two spaces.
const QByteArray &longLineBytes()
{
    static const QByteArray bytes = [] {
        QByteArray b = benchdata::cp932Document().first(10 * 1024 * 1024);
        // Two bytes replace two, so the size stays 10,485,760. A CP932 trail byte is 0x40 or
        // higher, so the pair CR LF cannot match inside a double-byte character.
        b.replace("\r\n", "  ");
        return b;
    }();
    return bytes;
}

// The reported time covers the whole pass. The stopwatch splits it into opening, one key in the
// middle and the first line queries after that key; the counters show the last pass.
void BM_Open_LongLine_Control(benchmark::State &state)
{
    const QByteArray &bytes = longLineBytes();
    cp932::decode(QByteArrayView(bytes).first(1));
    double openMs = 0, typeMs = 0, queryMs = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        TextEdit edit;
        setupControl(edit, wrapColumns);
        edit.setMaxLength(maxLengthAfter(bytes.size())); // what the program allows after an open
        QElapsedTimer t;
        t.start();
        edit.setText(decodeDocument(bytes).text);
        // Nanoseconds divided by 1e6 are milliseconds: 2,500,000 ns give 2.5.
        openMs = double(t.nsecsElapsed()) / 1e6;
        edit.setSelStart(edit.textLength() / 2);
        const qsizetype before = edit.textLength();
        t.restart();
        typeKey(edit, 'a');
        typeMs = double(t.nsecsElapsed()) / 1e6;
        // A refused key would return quickly and look like a good time, so the length must have
        // grown by exactly one. After SkipWithError the loop has to be left.
        if (edit.textLength() != before + 1) {
            state.SkipWithError("the typed key was not inserted");
            break;
        }
        // Restarted after the check, so that the queries are timed alone. They are the first to
        // ask for rows since the key changed the line.
        t.restart();
        rows = edit.lines().count();
        benchmark::DoNotOptimize(edit.lineFromChar(-1));
        benchmark::DoNotOptimize(edit.lineIndex(rows / 3));
        queryMs = double(t.nsecsElapsed()) / 1e6;
    }
    state.counters["open_ms"] = openMs;
    state.counters["type_ms"] = typeMs;
    state.counters["first_query_ms"] = queryMs;
    state.counters["screen_lines"] = double(rows);
}
BENCHMARK(BM_Open_LongLine_Control)->Unit(benchmark::kMillisecond);

// A key typed in the middle of the 10 MB line, wrapping on: against
// BM_TypeAtEnd_Control, a key at the end of the 50 MB document.
void BM_Type_LongLine_Wrap(benchmark::State &state)
{
    TextEdit edit;
    setupControl(edit, wrapColumns);
    edit.setText(decodeDocument(longLineBytes()).text);
    // Set after the text, because the limit is worked out from its length; the pass count is not
    // known in advance, so the room is generous.
    edit.setMaxLength(edit.textLength() * 2);
    edit.setSelStart(edit.textLength() / 2);
    const qsizetype before = edit.textLength();
    qsizetype typed = 0;
    for (auto _ : state) {
        typeKey(edit, 'a');
        ++typed;
    }
    // Checked once after the loop, to keep the test out of the timing. typeKey sends letters only,
    // so each key must add exactly one character.
    if (edit.textLength() != before + typed)
        state.SkipWithError("a typed key was not inserted");
    state.counters["screen_lines"] = double(edit.lines().count());
}
BENCHMARK(BM_Type_LongLine_Wrap)->Unit(benchmark::kMicrosecond);

// ---- painting -------------------------------------------------------------

// The whole window painted. Afresh: every row laid out and painted, the
// control keeping no row of an earlier paint (setting the text colour drops
// them), as after a scroll by a page. Kept: painted again with nothing
// changed (a repaint of the whole view after a focus or a window change), the
// rows kept from the paint before drawn without being laid out again.
enum class Rows { Afresh, Kept };
void paintControl(benchmark::State &state, TextEdit &edit, Rows rows)
{
    QImage image(edit.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const QColor color = edit.textColor();
    for (auto _ : state) {
        if (rows == Rows::Afresh)
            edit.setTextColor(color);
        edit.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Uses the font and size of setupControl but sets no text rectangle, since without wrapping there
// is no column width to match.
void setupUnwrapped(TextEdit &edit)
{
    edit.setFont(benchFont());
    edit.resize(800, 600);
    edit.setWordWrap(false);
}

// The window of ordinary lines: the document's start.
void setupPage(TextEdit &edit)
{
    setupUnwrapped(edit);
    const QString &text = benchdata::documentText();
    edit.setText(text.left(text.indexOf(u'\n', 100000) + 1));
    edit.setSelStart(50000);
    edit.scrollCaret();
}

void BM_Paint_Page(benchmark::State &state)
{
    TextEdit edit;
    setupPage(edit);
    paintControl(state, edit, Rows::Afresh);
}
BENCHMARK(BM_Paint_Page)->Unit(benchmark::kMicrosecond);

void BM_Paint_Page_Kept(benchmark::State &state)
{
    TextEdit edit;
    setupPage(edit);
    paintControl(state, edit, Rows::Kept);
}
BENCHMARK(BM_Paint_Page_Kept)->Unit(benchmark::kMicrosecond);

// The 10 MB line with wrapping off, the window in its middle, where the
// caret is: against BM_Paint_Page.
void BM_Paint_LongLine_NoWrap(benchmark::State &state)
{
    TextEdit edit;
    setupUnwrapped(edit);
    edit.setText(decodeDocument(longLineBytes()).text);
    edit.setSelStart(edit.textLength() / 2);
    edit.scrollCaret();
    paintControl(state, edit, Rows::Afresh);
    state.counters["h_offset"] = edit.horizontalScrollBar()->value();
}
BENCHMARK(BM_Paint_LongLine_NoWrap)->Unit(benchmark::kMicrosecond);

// ---- a key, a blink, a resize until their paint --------------------------

// Counts the paint events a widget gets and the area they repaint.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) : widget(widget) { widget->installEventFilter(this); }
    ~PaintCounter() override { widget->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                area += double(r.width()) * r.height();
        }
        return false;
    }
    QWidget *widget;
    qint64 paints = 0;
    double area = 0;
};

// Delivers the repaints a change asked for (and a resize's events from the
// window system), as the next turn of the event loop would.
void paintPending()
{
    QCoreApplication::processEvents();
}

// A shown, focused window: the caret is painted and blinks.
bool showFocused(QWidget &window, QWidget &focus)
{
    window.show();
    QApplication::setActiveWindow(&window);
    focus.setFocus();
    paintPending();
    return focus.hasFocus();
}

// A key at the end of the 50 MB document, then the paint it causes.
void BM_KeyToPaint_Control(benchmark::State &state)
{
    TextEdit edit;
    setupControl(edit, wrapColumns);
    edit.setText(benchdata::documentText());
    edit.setMaxLength(edit.textLength() * 2);
    edit.setSelStart(-1);
    edit.scrollCaret();
    if (!showFocused(edit, edit)) {
        state.SkipWithError("the control has no focus");
        return;
    }
    PaintCounter counter(edit.viewport());
    const qsizetype lengthBefore = edit.textLength();
    int typed = 0;
    for (auto _ : state) {
        typeNext(edit, typed);
        paintPending();
    }
    if (edit.textLength() <= lengthBefore)
        state.SkipWithError("the keys were not typed");
    state.counters["paints_per_key"] = double(counter.paints) / double(state.iterations());
    state.counters["px_per_key"] = counter.area / double(state.iterations());
    state.counters["view_px"] = double(edit.viewport()->width()) * edit.viewport()->height();
}
BENCHMARK(BM_KeyToPaint_Control)->Unit(benchmark::kMicrosecond);

void BM_KeyToPaint_PlainTextEdit(benchmark::State &state)
{
    auto edit = freshPlainTextEdit();
    edit->setAttribute(Qt::WA_DontShowOnScreen, false);
    edit->resize(800, 600);
    edit->moveCursor(QTextCursor::End);
    edit->ensureCursorVisible();
    if (!showFocused(*edit, *edit)) {
        state.SkipWithError("the edit has no focus");
        return;
    }
    PaintCounter counter(edit->viewport());
    int typed = 0;
    for (auto _ : state) {
        typeNext(*edit, typed);
        paintPending();
    }
    state.counters["paints_per_key"] = double(counter.paints) / double(state.iterations());
    state.counters["px_per_key"] = counter.area / double(state.iterations());
    state.counters["view_px"] = double(edit->viewport()->width()) * edit->viewport()->height();
}
BENCHMARK(BM_KeyToPaint_PlainTextEdit)->Unit(benchmark::kMicrosecond);

// One blink of the caret on the window of BM_Paint_Page: the timer's event
// and the paint it causes (the CPU time: the wait for the timer is idle).
void BM_CaretBlink_Control(benchmark::State &state)
{
    const int flashBefore = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(2); // a blink every millisecond
    {
        TextEdit edit;
        setupPage(edit);
        if (!showFocused(edit, edit)) {
            state.SkipWithError("the control has no focus");
            QApplication::setCursorFlashTime(flashBefore);
            return;
        }
        PaintCounter counter(edit.viewport());
        for (auto _ : state) {
            const qint64 before = counter.paints;
            while (counter.paints == before)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        state.counters["px_per_blink"] = counter.area / double(counter.paints);
    }
    QApplication::setCursorFlashTime(flashBefore);
}
BENCHMARK(BM_CaretBlink_Control)->Unit(benchmark::kMicrosecond);

// A width change on the 50 MB document, wrapping at the window's width,
// until the window's rows are shown.
// The 50 MB document wrapped in a shown window, scrolled to its middle.
bool showWrappedForResize(TextEdit &edit, benchmark::State &state)
{
    // What earlier cases freed goes back first: the wrap's tables are not
    // laid among their leftovers, so the case measures the same work
    // whatever ran before it.
    returnFreedMemory();
    edit.setFont(benchFont());
    edit.resize(wrapWidth(wrapColumns), 600);
    edit.setWordWrap(true);
    edit.setText(benchdata::documentText());
    edit.setSelStart(edit.textLength() / 2);
    edit.scrollCaret();
    if (!showFocused(edit, edit)) {
        state.SkipWithError("the control has no focus");
        return false;
    }
    return true;
}

void BM_Resize_Control(benchmark::State &state)
{
    TextEdit edit;
    if (!showWrappedForResize(edit, state))
        return;
    PaintCounter counter(edit.viewport());
    const int cell = int(std::ceil(QFontMetricsF(benchFont()).horizontalAdvance(QChar(u' '))));
    int step = 0;
    for (auto _ : state) {
        const qint64 before = counter.paints;
        edit.resize(wrapWidth(wrapColumns) - (++step % 2) * cell, 600);
        paintPending();
        if (counter.paints == before) {
            state.SkipWithError("the resize was not painted");
            break;
        }
    }
    state.counters["screen_lines"] = double(edit.lines().count());
}
// The wall clock (a re-wrap runs on several threads), CPU the whole process's.
BENCHMARK(BM_Resize_Control)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The same width change until every row of the document is wrapped again
// (the rows in view first, then the rest from the event loop); the slices
// it took as a counter.
void BM_ResizeSettled_Control(benchmark::State &state)
{
    TextEdit edit;
    if (!showWrappedForResize(edit, state))
        return;
    const int cell = int(std::ceil(QFontMetricsF(benchFont()).horizontalAdvance(QChar(u' '))));
    int step = 0;
    qint64 turns = 0;
    for (auto _ : state) {
        edit.resize(wrapWidth(wrapColumns) - (++step % 2) * cell, 600);
        paintPending();
        for (++turns; edit.screenLinesPending(); ++turns)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["turns"] = double(turns) / double(state.iterations());
    state.counters["screen_lines"] = double(edit.lines().count());
}
BENCHMARK(BM_ResizeSettled_Control)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace
