/*
 * Builds the built-in library that every script starts with and runs its functions. The
 * constructor registers the base type names, the constants, the two helper objects, the exception
 * variables, each declaration in kFunctions and the variant type codes with the script. Each
 * declaration is bound to one of seven handlers by its Handler number. At call time a handler
 * looks up the method name in a hash built once from the declaration texts, then switches on the
 * resulting FuncId. Arguments are read with GetVParam, and var parameters are written back with
 * SetVParam. The random generator and the ShowMessage hook are function-local statics, so every
 * module in the process shares them.
 */
#include "script/kt_isysrtti.h"

#include "script/kt_iinterpreter.h"

#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/MemoryBudget.h"
#include "rtl/Rounding.h"

#include <QHash>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <limits>

using rtl::Variant;

namespace {

// Every built-in function, so the handlers can switch on the name once it is looked up.
enum FuncId
{
    // The value idOf returns for a name that is not in the table. Every handler's default branch
    // turns it into Variant(0).
    fnNone,
    fnIntToStr,
    fnFloatToStr,
    fnDateToStr,
    fnTimeToStr,
    fnDateTimeToStr,
    fnBoolToStr,
    fnVarToStr,
    fnStrToInt,
    fnStrToInt64,
    fnStrToFloat,
    fnStrToDate,
    fnStrToTime,
    fnStrToDateTime,
    fnStrToBool,
    fnFormat,
    fnFormatFloat,
    fnFormatDateTime,
    fnFormatMaskText,
    fnEncodeDate,
    fnDecodeDate,
    fnEncodeTime,
    fnDecodeTime,
    fnDate,
    fnTime,
    fnNow,
    fnDayOfWeek,
    fnIsLeapYear,
    fnDaysInMonth,
    fnLength,
    fnCopy,
    fnPos,
    fnDelete,
    fnDeleteStr,
    fnInsert,
    fnUppercase,
    fnLowercase,
    fnTrim,
    fnNameCase,
    fnCompareText,
    fnChr,
    fnOrd,
    fnSetLength,
    // fnRound through fnLn must stay contiguous and in one block. CallMethod6 rejects ids outside
    // that span before it reads an argument, so a math function placed elsewhere would silently
    // return 0.
    fnRound,
    fnTrunc,
    fnInt,
    fnFrac,
    fnSqrt,
    fnAbs,
    fnSin,
    fnCos,
    fnArcTan,
    fnTan,
    fnExp,
    fnLn,
    fnPi,
    fnInc,
    fnDec,
    fnRaiseException,
    fnShowMessage,
    fnRandomize,
    fnRandom,
    fnValidInt,
    fnValidFloat,
    fnValidDate,
    fnExtractFilePath,
    fnVarArrayCreate,
    fnVarType,
};

// One registration entry: the function's id, its handler group, its contents-tree category and the
// declaration text given to AddMethod.
struct FuncDecl
{
    FuncId Id;
    // The constructor picks the handler as handlers[Handler - 1]. The number must name the handler
    // whose switch has a case for Id; otherwise the call falls into that handler's default branch
    // and yields 0.
    int Handler; // 1..7
    const char* Category;
    // This text is also where functionIds reads the function name: the word after the first blank.
    const char* Syntax;
};

// The functions in registration order, with their declarations as registered.
const FuncDecl kFunctions[] = {
    {fnIntToStr, 1, "ctConv", "function IntToStr(i: Integer): String"},
    {fnFloatToStr, 1, "ctConv", "function FloatToStr(e: Extended): String"},
    {fnDateToStr, 1, "ctConv", "function DateToStr(e: Extended): String"},
    {fnTimeToStr, 1, "ctConv", "function TimeToStr(e: Extended): String"},
    {fnDateTimeToStr, 1, "ctConv", "function DateTimeToStr(e: Extended): String"},
    {fnBoolToStr, 1, "ctConv", "function BoolToStr(B: Boolean): string;"},
    {fnVarToStr, 7, "ctConv", "function VarToStr(v: Variant): String"},
    {fnStrToInt, 2, "ctConv", "function StrToInt(s: String): Integer"},
    {fnStrToInt64, 2, "ctConv", "function StrToInt64(s: String): Int64"},
    {fnStrToFloat, 2, "ctConv", "function StrToFloat(s: String): Extended"},
    {fnStrToDate, 2, "ctConv", "function StrToDate(s: String): Extended"},
    {fnStrToTime, 2, "ctConv", "function StrToTime(s: String): Extended"},
    {fnStrToDateTime, 2, "ctConv", "function StrToDateTime(s: String): Extended"},
    {fnStrToBool, 2, "ctConv", "function StrToBool(const S: string): Boolean;"},
    {fnFormat, 3, "ctFormat", "function Format(Fmt: String; Args: array): String"},
    {fnFormatFloat, 3, "ctFormat", "function FormatFloat(Fmt: String; Value: Extended): String"},
    {fnFormatDateTime, 3, "ctFormat", "function FormatDateTime(Fmt: String; DateTime: TDateTime): String"},
    {fnFormatMaskText, 3, "ctFormat", "function FormatMaskText(EditMask: string; Value: string): string"},
    {fnEncodeDate, 4, "ctDate", "function EncodeDate(Year, Month, Day: Word): TDateTime"},
    {fnDecodeDate, 4, "ctDate", "procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)"},
    {fnEncodeTime, 4, "ctDate", "function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime"},
    {fnDecodeTime, 4, "ctDate", "procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)"},
    {fnDate, 4, "ctDate", "function Date: TDateTime"},
    {fnTime, 4, "ctDate", "function Time: TDateTime"},
    {fnNow, 4, "ctDate", "function Now: TDateTime"},
    {fnDayOfWeek, 4, "ctDate", "function DayOfWeek(aDate: TDateTime): Integer"},
    {fnIsLeapYear, 4, "ctDate", "function IsLeapYear(Year: Word): Boolean"},
    {fnDaysInMonth, 4, "ctDate", "function DaysInMonth(nYear, nMonth: Integer): Integer"},
    {fnLength, 5, "ctString", "function Length(s: Variant): Integer"},
    {fnCopy, 5, "ctString", "function Copy(s: String; from, count: Integer): String"},
    {fnPos, 5, "ctString", "function Pos(substr, s: String): Integer"},
    {fnDelete, 5, "ctString", "procedure Delete(var s: String; from, count: Integer)"},
    {fnDeleteStr, 5, "ctString", "procedure DeleteStr(var s: String; from, count: Integer)"},
    {fnInsert, 5, "ctString", "procedure Insert(s: String; var s2: String; pos: Integer)"},
    {fnUppercase, 5, "ctString", "function Uppercase(s: String): String"},
    {fnLowercase, 5, "ctString", "function Lowercase(s: String): String"},
    {fnTrim, 5, "ctString", "function Trim(s: String): String"},
    {fnNameCase, 5, "ctString", "function NameCase(s: String): String"},
    {fnCompareText, 5, "ctString", "function CompareText(s, s1: String): Integer"},
    {fnChr, 5, "ctString", "function Chr(i: Integer): Char"},
    {fnOrd, 5, "ctString", "function Ord(ch: Char): Integer"},
    {fnSetLength, 5, "ctString", "procedure SetLength(var S: Variant; L: Integer)"},
    {fnRound, 6, "ctMath", "function Round(e: Extended): Integer"},
    {fnTrunc, 6, "ctMath", "function Trunc(e: Extended): Integer"},
    {fnInt, 6, "ctMath", "function Int(e: Extended): Integer"},
    {fnFrac, 6, "ctMath", "function Frac(X: Extended): Extended"},
    {fnSqrt, 6, "ctMath", "function Sqrt(e: Extended): Extended"},
    {fnAbs, 6, "ctMath", "function Abs(e: Extended): Extended"},
    {fnSin, 6, "ctMath", "function Sin(e: Extended): Extended"},
    {fnCos, 6, "ctMath", "function Cos(e: Extended): Extended"},
    {fnArcTan, 6, "ctMath", "function ArcTan(X: Extended): Extended"},
    {fnTan, 6, "ctMath", "function Tan(X: Extended): Extended"},
    {fnExp, 6, "ctMath", "function Exp(X: Extended): Extended"},
    {fnLn, 6, "ctMath", "function Ln(X: Extended): Extended"},
    {fnPi, 6, "ctMath", "function Pi: Extended"},
    {fnInc, 7, "ctOther", "procedure Inc(var i: Integer; incr: Integer = 1)"},
    {fnDec, 7, "ctOther", "procedure Dec(var i: Integer; decr: Integer = 1)"},
    {fnRaiseException, 7, "ctOther", "procedure RaiseException(Param: String)"},
    {fnShowMessage, 7, "ctOther", "procedure ShowMessage(Msg: Variant)"},
    {fnRandomize, 7, "ctOther", "procedure Randomize"},
    {fnRandom, 7, "ctOther", "function Random: Extended"},
    {fnValidInt, 7, "ctOther", "function ValidInt(cInt: String): Boolean"},
    {fnValidFloat, 7, "ctOther", "function ValidFloat(cFlt: String): Boolean"},
    {fnValidDate, 7, "ctOther", "function ValidDate(cDate: String): Boolean"},
    {fnExtractFilePath, 7, "ctOther", "function ExtractFilePath(const FileName: string): string;"},
    {fnVarArrayCreate, 7, "ctOther", "function VarArrayCreate(Bounds: Array; Typ: Integer): Variant"},
    {fnVarType, 7, "ctOther", "function VarType(V: Variant): Integer"},
};

struct NamedInt
{
    const char* Name;
    int Value;
};

// Each name is registered as an Integer constant carrying the rtl variant code. These come after
// the functions.
const NamedInt kVarTypeCodes[] = {
    {"varEmpty", rtl::varEmpty},       {"varNull", rtl::varNull},         {"varSmallint", rtl::varSmallint},
    {"varInteger", rtl::varInteger},   {"varSingle", rtl::varSingle},     {"varDouble", rtl::varDouble},
    {"varCurrency", rtl::varCurrency}, {"varDate", rtl::varDate},         {"varOleStr", rtl::varOleStr},
    {"varDispatch", rtl::varDispatch}, {"varError", rtl::varError},       {"varBoolean", rtl::varBoolean},
    {"varVariant", rtl::varVariant},   {"varUnknown", rtl::varUnknown},   {"varShortInt", rtl::varShortInt},
    {"varByte", rtl::varByte},         {"varWord", rtl::varWord},         {"varLongWord", rtl::varLongWord},
    {"varInt64", rtl::varInt64},       {"varStrArg", rtl::varStrArg},     {"varString", rtl::varString},
    {"varAny", rtl::varAny},           {"varTypeMask", rtl::varTypeMask}, {"varArray", rtl::varArray},
    {"varByRef", rtl::varByRef},
};

struct NamedType
{
    const char* Name;
    TktVarType Typ;
};

// Several script type names share one TktVarType. For example, the date and time types are plain
// floats, and Pointer is a Variant.
const NamedType kTypes[] = {
    {"Byte", fvtInt},
    {"Word", fvtInt},
    {"Integer", fvtInt},
    {"Longint", fvtInt},
    {"Cardinal", fvtInt},
    {"TColor", fvtInt},
    {"TAlphaColor", fvtInt},
    {"Int64", fvtInt64},
    {"Boolean", fvtBool},
    {"Real", fvtFloat},
    {"Single", fvtFloat},
    {"Double", fvtFloat},
    {"Extended", fvtFloat},
    {"Currency", fvtFloat},
    {"TDate", fvtFloat},
    {"TTime", fvtFloat},
    {"TDateTime", fvtFloat},
    {"Char", fvtChar},
    {"String", fvtString},
    {"Variant", fvtVariant},
    {"Pointer", fvtVariant},
    {"Array", fvtArray},
    {"Constructor", fvtConstructor},
};

// Upper-case name -> function, built once.
const QHash<QString, FuncId>& functionIds()
{
    // The immediately invoked lambda fills the table on the first call only. The static
    // initialisation runs once even if several threads call this at the same time.
    static const QHash<QString, FuncId> ids = [] {
        QHash<QString, FuncId> h;
        for (const FuncDecl& f : kFunctions) {
            const QString syntax = QString::fromLatin1(f.Syntax);
            // The name starts just after the first blank. For "function IntToStr(i: Integer):
            // String", start is 9, and the scan stops at '(', giving "IntToStr". For "function
            // Date: TDateTime" it stops at ':'. For "procedure Randomize" it stops at the end of
            // the text.
            const qsizetype start = syntax.indexOf(u' ') + 1;
            qsizetype end = start;
            while (end < syntax.size() && (syntax[end].isLetterOrNumber() || syntax[end] == u'_'))
                ++end;
            // The key is stored in upper case so it matches the upper-case MethodName the handlers
            // receive. A repeated name would keep only the last id.
            h.insert(syntax.mid(start, end - start).toUpper(), f.Id);
        }
        return h;
    }();
    return ids;
}

// Expects a name already in upper case. A mixed-case or unknown name gives fnNone.
FuncId idOf(const QString& UpperName)
{
    return functionIds().value(UpperName, fnNone);
}

// The exception carries the class name "ERangeError", which is what a script's ExceptionClassName
// would report.
[[noreturn]] void rangeError()
{
    throw rtl::Exception(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
}

// Every argument of the math functions is multiplied by 1.0 first, so integers and numeric texts
// become floats.
double floatArg(const Variant& V)
{
    // For example, the integer 3 becomes 3.0 before it reaches the C math functions.
    return rtl::varMul(V, Variant(1.0)).toDouble();
}

// A float result: NaN means an invalid operation, an infinity an overflow.
Variant checkedFloat(double Value)
{
    if (std::isnan(Value))
        throw rtl::EInvalidOp();
    if (std::isinf(Value))
        throw rtl::EOverflow();
    return Variant(Value);
}

// A float to a 32-bit integer; outside the range is a range check error.
int32_t toInt32Checked(double Value)
{
    // The NaN test is needed because every comparison with NaN is false, so NaN would pass the
    // range checks. Callers pass integral values from roundHalfEven or trunc. For example, 3e9
    // raises a range error, while 2147483647.0 converts exactly.
    if (std::isnan(Value) || Value < -2147483648.0 || Value > 2147483647.0)
        rangeError();
    return static_cast<int32_t>(Value);
}

QRandomGenerator& randomGenerator()
{
    // A fixed seed until Randomize, so runs repeat unless a script asks otherwise.
    static QRandomGenerator generator(0u);
    return generator;
}

} // namespace

// ---- Text routines ----

namespace ktSys {

// A From below 1 is raised to 1 without shortening Count, so Copy('abcdef', 0, 2) gives 'ab'. A
// From past the end or a Count of 0 or less gives an empty text.
QString Copy(const QString& S, int64_t From, int64_t Count)
{
    const int64_t len = S.size();
    if (From < 1)
        From = 1;
    if (From > len || Count <= 0)
        return QString();
    // Count is clipped to the characters left. For Copy('abcdef', 5, 10), n = min(10, 6 - 5 + 1) =
    // 2, giving 'ef'.
    const int64_t n = std::min(Count, len - From + 1);
    return S.mid(static_cast<qsizetype>(From - 1), static_cast<qsizetype>(n));
}

// The search is case-sensitive. indexOf returns -1 when the text is absent, so adding 1 yields 0;
// a match at index 0 yields position 1.
int Pos(const QString& SubStr, const QString& S)
{
    if (SubStr.isEmpty())
        return 0;
    return static_cast<int>(S.indexOf(SubStr, 0, Qt::CaseSensitive) + 1);
}

// Unlike Copy, a From below 1 is not clipped: any From outside 1..len, or a Count of 0 or less,
// returns S unchanged. Delete('abcdef', 2, 3) removes 'bcd' and gives 'aef'.
QString Delete(const QString& S, int64_t From, int64_t Count)
{
    const int64_t len = S.size();
    if (From < 1 || From > len || Count <= 0)
        return S;
    const int64_t n = std::min(Count, len - From + 1);
    QString result = S;
    result.remove(static_cast<qsizetype>(From - 1), static_cast<qsizetype>(n));
    return result;
}

// Source goes into S at a position clamped to 1..len+1. Insert('x', 'abc', 0) gives 'xabc', and
// Insert('x', 'abc', 10) gives 'abcx'.
QString Insert(const QString& Source, const QString& S, int64_t Position)
{
    const int64_t len = S.size();
    if (Position < 1)
        Position = 1;
    if (Position > len + 1)
        Position = len + 1;
    // The combined length is checked against the memory budget before the copy grows. The sum is
    // formed in 64 bits so it cannot wrap.
    rtl::checkStringAllocation(static_cast<uint64_t>(S.size()) + static_cast<uint64_t>(Source.size()));
    QString result = S;
    result.insert(static_cast<qsizetype>(Position - 1), Source);
    return result;
}

QString Trim(const QString& S)
{
    qsizetype b = 0;
    qsizetype e = S.size();
    // Tab, CR and LF fall within the codes 0..32, but other Unicode spaces are kept. An all-blank
    // text ends with b == e and gives an empty result.
    while (b < e && S[b].unicode() <= 32)
        ++b;
    while (e > b && S[e - 1].unicode() <= 32)
        --e;
    return S.mid(b, e - b);
}

QString NameCase(const QString& S)
{
    // Only the space character starts a new word, not a tab or other punctuation. 'jOHN smith'
    // gives 'John Smith', and "o'neil" gives "O'neil".
    QString result = S.toLower();
    for (qsizetype i = 0; i < result.size(); ++i)
        if (i == 0 || result[i - 1] == u' ')
            result[i] = result[i].toUpper();
    return result;
}

int CompareText(const QString& S1, const QString& S2)
{
    // Both texts are lowered first, then compared with the locale's ordering. The result can
    // therefore vary with the system locale, and only its sign is meaningful.
    return QString::localeAwareCompare(S1.toLower(), S2.toLower());
}

QString ExtractFilePath(const QString& FileName)
{
    // Whichever separator comes later wins. For 'C:\dir/f.txt', '/' is at index 6, giving
    // 'C:\dir/'. With neither separator, both searches give -1 and left(0) is empty.
    const qsizetype i = std::max(FileName.lastIndexOf(u'/'), FileName.lastIndexOf(u'\\'));
    return FileName.left(i + 1);
}

} // namespace ktSys

// Returned by reference so a host can replace or clear it. An empty function is checked at the
// call site and then ShowMessage does nothing.
TktShowMessageHook& ktShowMessageHook()
{
    static TktShowMessageHook hook = [](const QString& Msg) {
        // The text is converted to the local 8-bit encoding before it is written, then followed by
        // a newline.
        std::fputs(Msg.toLocal8Bit().constData(), stderr);
        std::fputc('\n', stderr);
    };
    return hook;
}

// ---- The module ----

TktSysFunctions::TktSysFunctions(TktScript* AScript) : TktRTTIModule(AScript)
{
    // The type names are registered before the constants, variables and declarations that name
    // them.
    TktScript* s = FScript;
    for (const NamedType& t : kTypes)
        s->AddType(QString::fromLatin1(t.Name), t.Typ);

    s->AddConst(QStringLiteral("True"), QStringLiteral("Boolean"), Variant(true));
    s->AddConst(QStringLiteral("False"), QStringLiteral("Boolean"), Variant(false));
    // nil is the integer 0, while Null is an empty Variant.
    s->AddConst(QStringLiteral("nil"), QStringLiteral("Variant"), Variant(0));
    s->AddConst(QStringLiteral("Null"), QStringLiteral("Variant"), Variant());
    s->Add(QStringLiteral("__StringHelper"), std::make_unique<TktStringHelper>());
    s->Add(QStringLiteral("__ArrayHelper"),
           std::make_unique<TktArrayHelper>(QStringLiteral("__ArrayHelper"), -1, fvtVariant, QString()));
    // Both exception variables start as empty texts.
    s->AddVariable(QStringLiteral("ExceptionClassName"), QStringLiteral("String"), Variant(QString()));
    s->AddVariable(QStringLiteral("ExceptionMessage"), QStringLiteral("String"), Variant(QString()));

    // Kept in CallMethod1..7 order so that handlers[f.Handler - 1] gives group n its nth handler.
    const TktCallMethodNewEvent handlers[] = {
        MethodHandler(&TktSysFunctions::CallMethod1), MethodHandler(&TktSysFunctions::CallMethod2),
        MethodHandler(&TktSysFunctions::CallMethod3), MethodHandler(&TktSysFunctions::CallMethod4),
        MethodHandler(&TktSysFunctions::CallMethod5), MethodHandler(&TktSysFunctions::CallMethod6),
        MethodHandler(&TktSysFunctions::CallMethod7),
    };
    for (const FuncDecl& f : kFunctions) {
        s->AddMethod(QString::fromLatin1(f.Syntax), handlers[f.Handler - 1], QString::fromLatin1(f.Category),
                     QString());
    }

    // The variant type codes are registered last, after all functions.
    for (const NamedInt& c : kVarTypeCodes)
        s->AddConst(QString::fromLatin1(c.Name), QStringLiteral("Integer"), Variant(c.Value));
}

// The instance and class arguments are ignored; only the name and the caller's parameters are
// used.
Variant TktSysFunctions::CallMethod1(TktInstance, TktClassRef, const QString& MethodName,
                                     TktMethodHelper* Caller)
{
    switch (idOf(MethodName)) {
    case fnIntToStr: return rtl::IntToStr(Caller->GetVParam(0).toInt64());
    case fnFloatToStr: return rtl::FloatToStr(Caller->GetVParam(0).toDouble());
    case fnDateToStr: return rtl::DateToStr(Caller->GetVParam(0).toDouble());
    case fnTimeToStr: return rtl::TimeToStr(Caller->GetVParam(0).toDouble());
    case fnDateTimeToStr: return rtl::DateTimeToStr(Caller->GetVParam(0).toDouble());
    // Gives the texts "-1" and "0", not "True" and "False".
    case fnBoolToStr: return Caller->GetVParam(0).toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    default: return Variant(0);
    }
}

// The date and time parsers wrap their result with fromDate, so VarType reports a date rather than
// a plain float.
Variant TktSysFunctions::CallMethod2(TktInstance, TktClassRef, const QString& MethodName,
                                     TktMethodHelper* Caller)
{
    switch (idOf(MethodName)) {
    case fnStrToInt: return Variant(rtl::StrToInt(Caller->GetVParam(0).toString()));
    case fnStrToInt64: return Variant(rtl::StrToInt64(Caller->GetVParam(0).toString()));
    case fnStrToFloat: return Variant(rtl::StrToFloat(Caller->GetVParam(0).toString()));
    case fnStrToDate: return Variant::fromDate(rtl::StrToDate(Caller->GetVParam(0).toString()));
    case fnStrToTime: return Variant::fromDate(rtl::StrToTime(Caller->GetVParam(0).toString()));
    case fnStrToDateTime: return Variant::fromDate(rtl::StrToDateTime(Caller->GetVParam(0).toString()));
    // The parameter's text is turned back into a Variant and converted with the Variant's own
    // text-to-boolean rules.
    case fnStrToBool: return Variant(Variant(Caller->GetVParam(0).toString()).toBool());
    default: return Variant(0);
    }
}

Variant TktSysFunctions::CallMethod3(TktInstance, TktClassRef, const QString& MethodName,
                                     TktMethodHelper* Caller)
{
    switch (idOf(MethodName)) {
    case fnFormat: {
        // The Args array goes through var records and back into a vector of Variants, so Format
        // receives a flat sequence of arguments.
        const std::vector<Variant> args = VarRecsToVariants(VariantToVarRec(Caller->GetVParam(1)));
        return rtl::Format(Caller->GetVParam(0).toString(), std::span<const Variant>(args));
    }
    case fnFormatFloat:
        return rtl::FormatFloat(Caller->GetVParam(0).toString(), floatArg(Caller->GetVParam(1)));
    case fnFormatDateTime:
        return rtl::FormatDateTime(Caller->GetVParam(0).toString(), Caller->GetVParam(1).toDouble());
    case fnFormatMaskText:
        return rtl::FormatMaskText(Caller->GetVParam(0).toString(), Caller->GetVParam(1).toString());
    default: return Variant(0);
    }
}

Variant TktSysFunctions::CallMethod4(TktInstance, TktClassRef, const QString& MethodName,
                                     TktMethodHelper* Caller)
{
    switch (idOf(MethodName)) {
    case fnEncodeDate:
        return Variant::fromDate(rtl::EncodeDate(Caller->GetVParam(0).toInt(), Caller->GetVParam(1).toInt(),
                                                 Caller->GetVParam(2).toInt()));
    case fnDecodeDate: {
        // DecodeDate fills the three var parameters in order: 1 is the year, 2 the month and 3 the
        // day. It returns 0.
        int y = 0, m = 0, d = 0;
        rtl::DecodeDate(Caller->GetVParam(0).toDouble(), y, m, d);
        Caller->SetVParam(1, Variant(y));
        Caller->SetVParam(2, Variant(m));
        Caller->SetVParam(3, Variant(d));
        return Variant(0);
    }
    case fnEncodeTime:
        return Variant::fromDate(rtl::EncodeTime(Caller->GetVParam(0).toInt(), Caller->GetVParam(1).toInt(),
                                                 Caller->GetVParam(2).toInt(), Caller->GetVParam(3).toInt()));
    case fnDecodeTime: {
        // DecodeTime fills the var parameters 1..4 with the hour, minute, second and millisecond.
        int h = 0, n = 0, sec = 0, ms = 0;
        rtl::DecodeTime(Caller->GetVParam(0).toDouble(), h, n, sec, ms);
        Caller->SetVParam(1, Variant(h));
        Caller->SetVParam(2, Variant(n));
        Caller->SetVParam(3, Variant(sec));
        Caller->SetVParam(4, Variant(ms));
        return Variant(0);
    }
    case fnDate: return Variant::fromDate(rtl::Date());
    case fnTime: return Variant::fromDate(rtl::Time());
    case fnNow: return Variant::fromDate(rtl::Now());
    case fnDayOfWeek: return Variant(rtl::DayOfWeek(Caller->GetVParam(0).toDouble()));
    case fnIsLeapYear: return Variant(rtl::IsLeapYear(Caller->GetVParam(0).toInt()));
    case fnDaysInMonth: {
        // Twelve day counts, one more for a leap February; 0 for a month outside 1..12.
        static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const int year = Caller->GetVParam(0).toInt();
        const int month = Caller->GetVParam(1).toInt();
        if (month < 1 || month > 12)
            return Variant(0);
        // For DaysInMonth(2024, 2), days[1] is 28, plus 1 if IsLeapYear(2024). Any year gives 31
        // for month 1.
        return Variant(days[month - 1] + (month == 2 && rtl::IsLeapYear(year) ? 1 : 0));
    }
    default: return Variant(0);
    }
}

Variant TktSysFunctions::CallMethod5(TktInstance, TktClassRef, const QString& MethodName,
                                     TktMethodHelper* Caller)
{
    switch (idOf(MethodName)) {
    // An array answers with its element count. Anything else is measured as text, so Length(12345)
    // is 5.
    case fnLength: {
        const Variant v = Caller->GetVParam(0);
        if (v.isArray())
            return Variant(v.arrayLength());
        return Variant(static_cast<int32_t>(rtl::varToStr(v).size()));
    }
    case fnCopy:
        return ktSys::Copy(Caller->GetVParam(0).toString(), Caller->GetVParam(1).toInt64(),
                           Caller->GetVParam(2).toInt64());
    case fnPos: return Variant(ktSys::Pos(Caller->GetVParam(0).toString(), Caller->GetVParam(1).toString()));
    // Delete and DeleteStr share one path. The shortened text is written back into var parameter
    // 0.
    case fnDelete:
    case fnDeleteStr:
        Caller->SetVParam(0, ktSys::Delete(Caller->GetVParam(0).toString(), Caller->GetVParam(1).toInt64(),
                                           Caller->GetVParam(2).toInt64()));
        return Variant(0);
    case fnInsert:
        // The source is parameter 0 and the target var parameter is 1, so the result goes back
        // into parameter 1.
        Caller->SetVParam(1, ktSys::Insert(Caller->GetVParam(0).toString(), Caller->GetVParam(1).toString(),
                                           Caller->GetVParam(2).toInt64()));
        return Variant(0);
    case fnUppercase: return Caller->GetVParam(0).toString().toUpper();
    case fnLowercase: return Caller->GetVParam(0).toString().toLower();
    case fnTrim: return ktSys::Trim(Caller->GetVParam(0).toString());
    case fnNameCase: return ktSys::NameCase(Caller->GetVParam(0).toString());
    case fnCompareText:
        return Variant(ktSys::CompareText(Caller->GetVParam(0).toString(), Caller->GetVParam(1).toString()));
    case fnChr: {
        const int64_t code = Caller->GetVParam(0).toInt64();
        // Only one UTF-16 unit can be produced. Chr(65) gives 'A', while 70000 or -1 raise a range
        // error.
        if (code < 0 || code > 0xFFFF)
            rangeError();
        return QString(QChar(static_cast<char16_t>(code)));
    }
    case fnOrd: {
        // The empty text has no first character: its code is 0.
        const QString s = Caller->GetVParam(0).toString();
        return Variant(s.isEmpty() ? 0 : static_cast<int32_t>(s[0].unicode()));
    }
    case fnSetLength: {
        Variant v = Caller->GetVParam(0);
        // The length must fit 0..2147483647 before either kind of resize.
        const int64_t len = Caller->GetVParam(1).toInt64();
        if (len < 0 || len > std::numeric_limits<int32_t>::max())
            rangeError();
        if (v.isString()) {
            // The new length is checked against the memory budget before the string is resized.
            rtl::checkStringAllocation(static_cast<uint64_t>(len));
            // New characters are blanks, so the text never holds undefined characters.
            QString s = v.stringValue();
            // Lengthening pads with blanks; a shorter length truncates the text.
            s.resize(static_cast<qsizetype>(len), u' ');
            Caller->SetVParam(0, s);
        } else if (v.isArray()) {
            // The array receives len - 1, so SetLength(a, 5) passes 4. A variant that is neither a
            // string nor an array is left unchanged.
            v.arrayRedim(static_cast<int>(len) - 1);
            Caller->SetVParam(0, v);
        }
        return Variant(0);
    }
    default: return Variant(0);
    }
}

Variant TktSysFunctions::CallMethod6(TktInstance, TktClassRef, const QString& MethodName,
                                     TktMethodHelper* Caller)
{
    const FuncId id = idOf(MethodName);
    // Pi is answered before any argument is read, because it has no parameter.
    if (id == fnPi)
        return Variant(3.141592653589793);
    if (id < fnRound || id > fnLn)
        return Variant(0);
    const double x = floatArg(Caller->GetVParam(0));
    switch (id) {
    // Rounds half to even, so 2.5 gives 2 and 3.5 gives 4. A result outside the 32-bit range
    // raises a range error.
    case fnRound: return Variant(toInt32Checked(rtl::roundHalfEven(x)));
    case fnTrunc: return Variant(toInt32Checked(std::trunc(x)));
    // Int keeps the float result: Int(-2.7) gives -2.0, and Frac(-2.7) gives about -0.7.
    case fnInt: return Variant(std::trunc(x));
    case fnFrac: return Variant(x - std::trunc(x));
    // Sqrt(-1) yields NaN, which checkedFloat raises as EInvalidOp.
    case fnSqrt: return checkedFloat(std::sqrt(x));
    case fnAbs: return Variant(std::fabs(x));
    case fnSin: return checkedFloat(std::sin(x));
    case fnCos: return checkedFloat(std::cos(x));
    // ArcTan is the one function in this group whose result does not go through checkedFloat.
    case fnArcTan: return Variant(std::atan(x));
    // Tan is computed as sin over cos and then checked. An infinite argument gives NaN and raises
    // EInvalidOp.
    case fnTan: return checkedFloat(std::sin(x) / std::cos(x));
    case fnExp: return checkedFloat(std::exp(x));
    case fnLn:
        // Zero is raised as EZeroDivide explicitly; log(0) would otherwise be -infinity and report
        // EOverflow. A negative argument gives NaN and raises EInvalidOp.
        if (x == 0.0)
            throw rtl::EZeroDivide();
        return checkedFloat(std::log(x));
    default: return Variant(0);
    }
}

Variant TktSysFunctions::CallMethod7(TktInstance, TktClassRef, const QString& MethodName,
                                     TktMethodHelper* Caller)
{
    switch (idOf(MethodName)) {
    case fnVarToStr: return rtl::varToStr(Caller->GetVParam(0));
    case fnInc:
    case fnDec: {
        // An omitted step arrives as the declared default, 1. The step is used as passed, by
        // variant arithmetic: a float variable moves by a fraction and a Null step gives Null.
        const Variant step = Caller->GetVParam(1);
        const Variant v = Caller->GetVParam(0);
        // The name is looked up again to choose the direction. For example, Inc(i) adds the
        // default step, varAdd(i, 1).
        Caller->SetVParam(0, idOf(MethodName) == fnInc ? rtl::varAdd(v, step) : rtl::varSub(v, step));
        return Variant(0);
    }
    // The message is the argument converted to text.
    case fnRaiseException: throw rtl::Exception(rtl::varToStr(Caller->GetVParam(0)));
    case fnShowMessage:
        if (const TktShowMessageHook& hook = ktShowMessageHook())
            hook(rtl::varToStr(Caller->GetVParam(0)));
        return Variant(0);
    // Reseeds the shared generator from the system source. Every later Random in the process then
    // follows the new sequence.
    case fnRandomize: randomGenerator().seed(QRandomGenerator::system()->generate()); return Variant(0);
    // generateDouble returns a value in [0, 1).
    case fnRandom: return Variant(randomGenerator().generateDouble());
    // True only when the text parses. For example, '12' is valid and '1.5' is passed to
    // TryStrToInt as it is.
    case fnValidInt: return Variant(rtl::TryStrToInt(rtl::varToStr(Caller->GetVParam(0))).has_value());
    case fnValidFloat: return Variant(rtl::TryStrToFloat(rtl::varToStr(Caller->GetVParam(0))).has_value());
    case fnValidDate: {
        const Variant v = Caller->GetVParam(0);
        // A date variant is first formatted with DateToStr so it can be parsed back. Other values
        // are tested through their text.
        const QString text = v.isDate() ? rtl::DateToStr(v.doubleValue()) : rtl::varToStr(v);
        return Variant(rtl::TryStrToDate(text).has_value());
    }
    case fnExtractFilePath: return ktSys::ExtractFilePath(rtl::varToStr(Caller->GetVParam(0)));
    case fnVarArrayCreate: {
        const Variant bounds = Caller->GetVParam(0);
        // The bounds must be a one-dimensional array; anything else raises
        // EVariantArrayCreateError.
        if (!bounds.isArray() || bounds.arrayDimCount() != 1)
            throw rtl::EVariantArrayCreateError();
        // Low and high bound of each dimension, read in place (the array may be large).
        const int count = bounds.arrayLength();
        // The count must be even and between 2 and 6, so the array gets 1 to 3 dimensions. [0, 9]
        // gives one dimension of 0..9, and [1, 3, 1, 4] gives two.
        if (count == 0 || count % 2 != 0 || count > 6)
            throw rtl::EVariantArrayCreateError();
        // Bounds are read from the array's own low bound, so an array not starting at 0 still
        // pairs its elements correctly.
        const int low = bounds.arrayLowBound(1);
        std::vector<rtl::VarArrayBound> dims;
        for (int i = 0; i < count; i += 2)
            dims.push_back(
                rtl::VarArrayBound{bounds.arrayGet(low + i).toInt(), bounds.arrayGet(low + i + 1).toInt()});
        // Parameter 1 gives the element type code, for example the constant varVariant.
        return Variant::createArray(std::span<const rtl::VarArrayBound>(dims), Caller->GetVParam(1).toInt());
    }
    // Reports the raw variant code, which scripts compare with the registered var* constants.
    case fnVarType: return Variant(Caller->GetVParam(0).varType());
    default: return Variant(0);
    }
}
