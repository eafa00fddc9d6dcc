// Stored intermediate code, read as outside input: the input is read with SetILCode and, when it
// compiles, runs under the watchdog.

#include "fuzz/ScriptWatchdog.h"
#include "rtl/Exception.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_isysrtti.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return fuzzscript::initialize();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > fuzzscript::maxInput)
        return 0;
    QByteArray input(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    fuzzscript::Watched code(QStringLiteral("PascalScript"), QString());
    bool ok = false;
    try {
        ok = code.Script.SetILCode(buffer);
    } catch (const rtl::Exception&) {
        return 0;
    }
    if (ok)
        code.Run();
    return 0;
}
