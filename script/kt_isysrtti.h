#pragma once

// The built-in library every script starts with: base type names, True/False/nil/Null, the
// array and string indexing helpers, the exception variables of try/except, the global functions
// and the variant type codes. Always the first binding module.

#include "script/kt_iinterpreterModules.h"

#include <QString>

#include <functional>

class TktSysFunctions : public TktRTTIModule
{
public:
    explicit TktSysFunctions(TktScript* AScript);

    // Categories of the functions (shown by the contents tree).
    const QString& CatConv() const { return FCatConv; }
    const QString& CatDate() const { return FCatDate; }
    const QString& CatFormat() const { return FCatFormat; }
    const QString& CatMath() const { return FCatMath; }
    const QString& CatOther() const { return FCatOther; }
    const QString& CatStr() const { return FCatStr; }

private:
    // One handler per group; each compares the upper-case name with the names it serves.
    rtl::Variant CallMethod1(TktInstance, TktClassRef, const QString& MethodName, TktMethodHelper* Caller);
    rtl::Variant CallMethod2(TktInstance, TktClassRef, const QString& MethodName, TktMethodHelper* Caller);
    rtl::Variant CallMethod3(TktInstance, TktClassRef, const QString& MethodName, TktMethodHelper* Caller);
    rtl::Variant CallMethod4(TktInstance, TktClassRef, const QString& MethodName, TktMethodHelper* Caller);
    rtl::Variant CallMethod5(TktInstance, TktClassRef, const QString& MethodName, TktMethodHelper* Caller);
    rtl::Variant CallMethod6(TktInstance, TktClassRef, const QString& MethodName, TktMethodHelper* Caller);
    rtl::Variant CallMethod7(TktInstance, TktClassRef, const QString& MethodName, TktMethodHelper* Caller);

    QString FCatConv = QStringLiteral("ctConv");
    QString FCatDate = QStringLiteral("ctDate");
    QString FCatFormat = QStringLiteral("ctFormat");
    QString FCatMath = QStringLiteral("ctMath");
    QString FCatOther = QStringLiteral("ctOther");
    QString FCatStr = QStringLiteral("ctString");
};

// Where the scripts' ShowMessage goes. The engine core has no GUI: the default writes the text
// to stderr; a GUI host sets a hook that shows a message box.
using TktShowMessageHook = std::function<void(const QString& Msg)>;
TktShowMessageHook& ktShowMessageHook();

// The text routines of the built-in library, on 1-based positions as scripts count them, clipped
// the way the run-time library clips them (never an error for positions outside the text).
namespace ktSys {
QString Copy(const QString& S, int64_t From, int64_t Count);
int Pos(const QString& SubStr, const QString& S); // 0 when absent or SubStr is empty
QString Delete(const QString& S, int64_t From, int64_t Count);
QString Insert(const QString& Source, const QString& S, int64_t Position);
// Removes the characters up to and including the blank (codes 0..32) at both ends.
QString Trim(const QString& S);
// Lower case, then upper case for the first character and every character after a blank.
QString NameCase(const QString& S);
// Case-insensitive: negative, 0 or positive.
int CompareText(const QString& S1, const QString& S2);
// Up to and including the last '/' or '\'; empty when there is none.
QString ExtractFilePath(const QString& FileName);
} // namespace ktSys
