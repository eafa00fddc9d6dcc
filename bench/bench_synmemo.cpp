// The code editor on a generated PascalScript of 50,000 lines (about 2 MB): procedures, strings,
// all three comment forms and a target word on every 250th line. Measures replacing the text
// until the first paint, one keystroke (typing, Return, Backspace) at the end with a synchronous
// paint, a search from line 1 that misses, and replacing the 200 targets one by one. The resident
// memory after 32 edits (a full undo list) is reported as counters.

#include "bench/BenchMain.h"
#include "designer/editor/kt_synmemo.h"
#include "platform/Canvas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <memory>

namespace {

constexpr int kLines = 50000;

QStringList Script()
{
    QStringList lines;
    lines.reserve(kLines);
    int procedure = 0;
    while (lines.size() < kLines) {
        const int n = lines.size();
        switch (n % 10) {
        case 0: lines << QStringLiteral("procedure Handler%1(Sender: TpgnComponent);").arg(++procedure); break;
        case 1: lines << QStringLiteral("var Total, Count: Integer; { counters of the page %1 }").arg(n); break;
        case 2: lines << QStringLiteral("begin"); break;
        case 3: lines << QStringLiteral("  // add the row's amount to the running total of the band"); break;
        case 4: lines << QStringLiteral("  Total := Total + <Data.\"Amount\"> * %1;").arg(n % 97); break;
        case 5: lines << QStringLiteral("  Memo%1.Text := 'Total: ' + IntToStr(Total) + ' items';").arg(n % 50); break;
        case 6: lines << QStringLiteral("  (* a block comment that spans"); break;
        case 7: lines << QStringLiteral("     two lines of the script *) if Count > 0 then Inc(Count);"); break;
        case 8: lines << QStringLiteral("  while Count < 10 do Count := Count + 1;"); break;
        case 9: lines << QStringLiteral("end;"); break;
        }
        if (lines.size() % 250 == 0)
            lines.last() = QStringLiteral("  Target := Target + 1; // target line %1").arg(lines.size());
    }
    return lines;
}

const QStringList& TheScript()
{
    static const QStringList lines = Script();
    return lines;
}

struct Editor
{
    QWidget host;
    TktSyntaxMemo* memo;
    QImage image{800, 600, QImage::Format_ARGB32_Premultiplied};

    Editor()
    {
        host.resize(800, 600);
        memo = new TktSyntaxMemo(&host);
        memo->resize(800, 600);
    }
    void paint()
    {
        platform::PainterCanvas canvas(image);
        memo->Paint(canvas);
    }
    void key(int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString& Text = QString())
    {
        QKeyEvent event(QEvent::KeyPress, Key, Mods, Text);
        QCoreApplication::sendEvent(memo, &event);
    }
};

double ResidentMB(const char* Field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(Field))
            return line.mid(qstrlen(Field)).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

void BM_SetLinesUntilFirstPaint(benchmark::State& state)
{
    Editor e;
    const QStringList& lines = TheScript();
    for (auto _ : state) {
        e.memo->SetLines(lines);
        e.paint();
    }
    int chars = 0;
    for (const QString& l : lines)
        chars += l.size() + 1;
    state.counters["chars"] = chars;
}
BENCHMARK(BM_SetLinesUntilFirstPaint)->Unit(benchmark::kMillisecond);

// 0: typing a letter, 1: Return, 2: Backspace; each at the end of the text and painted.
void BM_KeyAtTheEnd(benchmark::State& state)
{
    Editor e;
    e.memo->SetLines(TheScript());
    e.key(Qt::Key_End, Qt::ControlModifier);
    const int kind = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (kind == 0) {
            e.key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        } else if (kind == 1) {
            e.key(Qt::Key_Return);
        } else {
            state.PauseTiming();
            e.key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            state.ResumeTiming();
            e.key(Qt::Key_Backspace);
        }
        e.paint();
    }
    state.counters["undo"] = e.memo->UndoCount();
}
BENCHMARK(BM_KeyAtTheEnd)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_FindThatMisses(benchmark::State& state)
{
    Editor e;
    e.memo->SetLines(TheScript());
    for (auto _ : state) {
        e.memo->SetPos(1, 1);
        if (e.memo->Find(QStringLiteral("NOWHERE")))
            state.SkipWithError("found");
    }
}
BENCHMARK(BM_FindThatMisses)->Unit(benchmark::kMillisecond);

void BM_ReplaceTheTargets(benchmark::State& state)
{
    Editor e;
    int replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.memo->SetLines(TheScript());
        replaced = 0;
        state.ResumeTiming();
        while (e.memo->Find(QStringLiteral("target :="))) {
            for (int i = 0; i < 6; ++i)
                e.key(Qt::Key_Right, Qt::ShiftModifier);
            e.memo->SetSelText(QStringLiteral("Result"));
            ++replaced;
        }
    }
    state.counters["replaced"] = replaced;
}
BENCHMARK(BM_ReplaceTheTargets)->Unit(benchmark::kMillisecond)->Iterations(3);

// Resident memory with the text loaded, then after 32 edits spread over the text: the undo list
// shares unchanged lines, so it costs a list of references per entry, not a copy of the text.
void BM_MemoryWithFullUndo(benchmark::State& state)
{
    for (auto _ : state) {
        Editor e;
        e.memo->SetLines(TheScript());
        e.paint();
        const double loaded = ResidentMB("VmRSS:");
        for (int i = 0; i < 32; ++i) {
            e.memo->SetPos(3, 1 + i * 1500);
            e.key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        }
        e.paint();
        state.counters["loaded_MB"] = loaded;
        state.counters["undo_entries"] = e.memo->UndoCount();
        state.counters["with_undo_MB"] = ResidentMB("VmRSS:");
        state.counters["peak_MB"] = ResidentMB("VmHWM:");
    }
}
BENCHMARK(BM_MemoryWithFullUndo)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runBenchmarks<QApplication>(argc, argv);
}
