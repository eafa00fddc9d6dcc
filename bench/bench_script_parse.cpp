// Script text to intermediate code: a generated 10,000-line program in each built-in syntax.
#include "script/kt_iilparser.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"

#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// repeatBlock adds kLines / block.size() blocks, so with the ten-line blocks below the body is
// exactly 10,000 lines; a block size that does not divide kLines would give fewer lines, never
// more.
constexpr int kLines = 10000;

// Each block is ten lines of typical statements, repeated until the program has kLines lines.
QString repeatBlock(const QString& head, const QStringList& block, const QString& tail)
{
    QString text = head;
    // Lines are joined with CRLF and each block ends with one too, so consecutive blocks never
    // share a line.
    for (int i = 0; i < kLines / block.size(); ++i)
        text += block.join("\r\n") + "\r\n";
    // The tail follows the last block unchanged; Basic and JScript pass an empty one.
    return text + tail;
}

QString pascalText()
{
    return repeatBlock("var i, a, b: Integer; s: String;\r\nbegin\r\n",
                       {"  a := a + 1;", "  if a > 10 then b := a * 2 else b := a div 2;",
                        "  for i := 1 to 10 do s := s + 'x';", "  while b > 0 do b := b - 1;",
                        "  case a of 1: b := 1; 2..5: b := 2 else b := 3 end;", "  Inc(a);",
                        "  repeat a := a - 1 until a < 0;", "  try b := 1 finally b := 2 end;",
                        "  s := Copy(s, 1, 3) + IntToStr(a);", "  // comment line"},
                       "end.\r\n");
}

QString cppText()
{
    return repeatBlock("int i, a, b; string s;\r\n{\r\n",
                       {"  a = a + 1;", "  if (a > 10) b = a * 2; else b = a / 2;",
                        "  for (i = 1; i <= 10; i++) s = s + \"x\";", "  while (b > 0) b--;",
                        "  switch (a) { case 1: b = 1; case 2, 3: b = 2; default: b = 3; }", "  Inc(a);",
                        "  do { a = a - 1; } while (a >= 0);", "  try { b = 1; } finally { b = 2; }",
                        "  s = Copy(s, 1, 3) + IntToStr(a);", "  // comment line"},
                       "}\r\n");
}

QString basicText()
{
    // Every block closes what it opens (While with Wend, Select Case with End Select), so any
    // number of repeats still parses; the If line holds two statements joined by a colon.
    return repeatBlock("Dim i, a, b, s\r\n",
                       {"a = a + 1", "If a > 10 Then b = a * 2 : s = s & \"x\"", "While b > 0", "  b = b - 1",
                        "Wend", "s = Copy(s, 1, 3) & IntToStr(a)", "Select Case a", "Case 1, 2: b = 1",
                        "End Select", "' comment line"},
                       "");
}

QString jscriptText()
{
    return repeatBlock("var i, a, b, s;\r\n",
                       {"a = a + 1;", "if (a > 10) b = a * 2; else b = a / 2;",
                        "for (i = 1; i <= 10; i++) s = s + \"x\";", "while (b > 0) b--;",
                        "switch (a) { case 1: b = 1; default: b = 3; }", "Inc(a)",
                        "do { a = a - 1; } while (a >= 0);", "try { b = 1; } finally { b = 2; }",
                        "s = Copy(s, 1, 3) + IntToStr(a)", "// comment line"},
                       "");
}

void BM_ParseScript(benchmark::State& state, const char* language, QString (*makeText)())
{
    ktInitialize();
    // The text is built once, before the timing loop, so only parsing is measured.
    const QString text = makeText();
    for (auto _ : state) {
        // A fresh script and parser on each iteration keep one parse from reusing the previous
        // one's state.
        TktScript script;
        TktILParser parser(&script);
        parser.SelectLanguage(QString::fromLatin1(language));
        // On failure the benchmark is marked skipped with the message and position, and the loop
        // ends at once.
        if (!parser.MakeILScript(text)) {
            state.SkipWithError((script.ErrorMsg() + " at " + script.ErrorPos()).toUtf8().constData());
            break;
        }
        benchmark::DoNotOptimize(parser.ILScript().Root());
    }
    // Counts newlines in the whole text: Pascal and C++ give 2 head lines + 10,000 + 1 tail line =
    // 10,003, and Basic and JScript give 1 + 10,000 = 10,001.
    state.counters["lines"] = static_cast<double>(text.count('\n'));
}

} // namespace

BENCHMARK_CAPTURE(BM_ParseScript, PascalScript, "PascalScript", pascalText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseScript, CppScript, "C++Script", cppText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseScript, BasicScript, "BasicScript", basicText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseScript, JScript, "JScript", jscriptText)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
