#pragma once

// Shared by the suites that compile and run whole scripts.

#include "script/kt_iinterpreter.h"

#include <gtest/gtest.h>

namespace scripttest {

// Compiles a text of one syntax into the script as it is (nothing cleared first).
inline bool compileText(TktScript& script, const char* syntax, const char* text)
{
    script.SetSyntaxType(QString::fromLatin1(syntax));
    script.Lines().SetText(QString::fromUtf8(text));
    return script.Compile();
}

// The same; a failure names the compiler's message and position.
inline void compileOrFail(TktScript& script, const char* syntax, const char* text)
{
    ASSERT_TRUE(compileText(script, syntax, text))
        << script.ErrorMsg().toStdString() << " at " << script.ErrorPos().toStdString();
}

} // namespace scripttest
