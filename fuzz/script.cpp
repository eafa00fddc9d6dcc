// The script engine in one syntax (PGN_FUZZ_SYNTAX): the input is a script text. It is compiled,
// its intermediate code is read back into a second script, which runs under a watchdog; then the
// input's last line is evaluated as an expression.
//
// Oracle: the intermediate code of a text that compiles, read back, compiles too.

#include "fuzz/FuzzSupport.h"
#include "fuzz/ScriptWatchdog.h"
#include "rtl/Exception.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_isysrtti.h"

#include <QBuffer>

#include <cstdio>
#include <cstdlib>

#ifndef PGN_FUZZ_SYNTAX
#error "PGN_FUZZ_SYNTAX names the syntax"
#endif

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return fuzzscript::initialize();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > fuzzscript::maxInput)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    const QString syntax = QStringLiteral(PGN_FUZZ_SYNTAX);

    // The text as written, and its intermediate code.
    QByteArray il;
    bool compiled = false;
    {
        fuzzscript::Watched source(syntax, text);
        try {
            compiled = source.Script.Compile();
        } catch (const rtl::Exception&) {
            return 0;
        }
        if (std::getenv("PGN_FUZZ_VERBOSE"))
            std::fprintf(stderr, "compile: %s %s\n", compiled ? "ok" : qPrintable(source.Script.ErrorMsg()),
                         qPrintable(source.Script.ErrorPos()));
        if (!compiled)
            return 0;
        QBuffer buffer(&il);
        buffer.open(QIODevice::WriteOnly);
        source.Script.Lines().SetText(text);
        fuzzsupport::check(source.Script.GetILCode(buffer), "a compiled text gives no intermediate code",
                           source.Script.ErrorMsg());
    }

    // The intermediate code read back compiles alike, and runs.
    fuzzscript::Watched copy(syntax, text);
    {
        QBuffer buffer(&il);
        buffer.open(QIODevice::ReadOnly);
        bool ok = false;
        try {
            ok = copy.Script.SetILCode(buffer);
        } catch (const rtl::Exception& e) {
            fuzzsupport::fail("intermediate code read back raises", e.message());
        }
        fuzzsupport::check(ok, "intermediate code read back does not compile",
                           copy.Script.ErrorMsg() + QLatin1Char('\n') + QString::fromUtf8(il.left(2000)));
    }
    copy.Run();

    // The last line as an expression, seen from the script after its run (long lines are left to
    // the compiler: they would only be compiled once more).
    const QString trimmed = text.trimmed();
    const QString lastLine = trimmed.mid(trimmed.lastIndexOf(QLatin1Char('\n')) + 1);
    if (lastLine.size() <= 256)
        copy.Evaluate(lastLine);
    return 0;
}
