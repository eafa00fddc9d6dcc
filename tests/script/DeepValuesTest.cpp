// Script values nested or shared without limit: freed and compared without recursion, in time
// linear in their distinct arrays. Each program runs compiled from its text and again from its
// intermediate code.

#include "rtl/Variant.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/Raised.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>

using rtl::Variant;

namespace {

// A million levels in an optimised build; the sanitizers' build runs the interpreter about ten
// times slower and overflowed its stack from 200,000 levels.
#ifdef NDEBUG
constexpr int kFreeDepth = 1000000;
#else
constexpr int kFreeDepth = 200000;
#endif

class DeepValuesTest : public ::testing::Test
{
protected:
    void SetUp() override { ktInitialize(); }

    // Runs the PascalScript program compiled from its text and then from its intermediate code,
    // handing each script to Check after Execute.
    static void runBothWays(const QString& text, const std::function<void(TktScript&)>& check)
    {
        run(text, false, check);
        run(text, true, check);
    }

    static void run(const QString& text, bool fromIntermediateCode,
                    const std::function<void(TktScript&)>& check)
    {
        if (!fromIntermediateCode) {
            SCOPED_TRACE("from the text");
            TktScript script;
            script.AddRTTI();
            const QByteArray utf8 = text.toUtf8();
            scripttest::compileOrFail(script, "PascalScript", utf8.constData());
            script.Execute();
            check(script);
            return;
        }
        SCOPED_TRACE("from the intermediate code");
        TktScript source;
        source.SetSyntaxType(QStringLiteral("PascalScript"));
        source.Lines().SetText(text);
        QByteArray il;
        QBuffer out(&il);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(source.GetILCode(out)) << source.ErrorMsg().toStdString();
        TktScript script;
        script.AddRTTI();
        QBuffer in(&il);
        in.open(QIODevice::ReadOnly);
        ASSERT_TRUE(script.SetILCode(in)) << script.ErrorMsg().toStdString();
        script.Execute();
        check(script);
    }
};

} // namespace

TEST_F(DeepValuesTest, NestedArraysAreFreedAtAnyDepth)
{
    // Freed by the last assignment (compiled from the text), and when the script goes (from the
    // intermediate code).
    const QString build = QStringLiteral("var v, w: Variant; i: Integer; begin v := 0; for i := 1 to %1 do "
                                         "begin w := VarArrayCreate([0, 0], 12); w[0] := v; v := w; end; ")
                              .arg(kFreeDepth);
    run(build + QStringLiteral("v := 0; end."), false,
        [](TktScript& script) { EXPECT_EQ(script.Variables(QStringLiteral("v")), Variant(0)); });
    run(build + QStringLiteral("w := 0; end."), true,
        [](TktScript& script) { EXPECT_EQ(script.Variables(QStringLiteral("v")).arrayDimCount(), 1); });
}

TEST_F(DeepValuesTest, DeepChainsCompareWithoutRecursion)
{
    // Two chains of 100,000 levels built apart (differing leaves are VariantTest's).
    runBothWays(QStringLiteral("var v, w, x: Variant; i: Integer; s: Boolean; begin "
                               "v := 0; x := 0; for i := 1 to 100000 do begin "
                               "w := VarArrayCreate([0, 0], 12); w[0] := v; v := w; "
                               "w := VarArrayCreate([0, 0], 12); w[0] := x; x := w; end; "
                               "s := v = x; end."),
                [](TktScript& script) {
                    EXPECT_EQ(script.Variables(QStringLiteral("s")), Variant(true));
                    EXPECT_EQ(script.Evaluate(QStringLiteral("v <> x")), Variant(false));
                });
}

TEST_F(DeepValuesTest, SharedArraysCompareInLinearTime)
{
    // Each of 40 levels holds the array below twice: 2^40 paths through 40 arrays. The left side
    // shares its first half with the right, the right holds a number where the left holds an array:
    // no equality question, answered at once.
    auto doubled = [](const char* bottom) {
        return QStringLiteral("var v, u, x, y: Variant; i: Integer; s, t: Boolean; begin "
                              "v := VarArrayCreate([0, 1], 12); x := VarArrayCreate([0, 1], 12); %1 "
                              "for i := 1 to 40 do begin "
                              "u := VarArrayCreate([0, 1], 12); u[0] := v; u[1] := v; v := u; "
                              "y := VarArrayCreate([0, 1], 12); y[0] := x; y[1] := x; x := y; end; ")
            .arg(QLatin1String(bottom));
    };
    runBothWays(doubled("") + QStringLiteral("u := v; u[1] := 5; try s := v = u; except "
                                             "u := ExceptionClassName + ': ' + ExceptionMessage; end; end."),
                [](TktScript& script) {
                    EXPECT_EQ(script.Variables(QStringLiteral("u")),
                              Variant("EVariantInvalidOpError: Invalid variant operation"));
                });
    // Two such values built apart (nothing shared between them) are equal, and so is one whose first
    // half is shared; neither is when a single element deep down differs.
    runBothWays(doubled("") + QStringLiteral("s := v = x; u := v; u[1] := x[1]; t := v = u; end."),
                [](TktScript& script) {
                    EXPECT_EQ(script.Variables(QStringLiteral("s")), Variant(true));
                    EXPECT_EQ(script.Variables(QStringLiteral("t")), Variant(true));
                    EXPECT_EQ(script.Evaluate(QStringLiteral("x = v")), Variant(true));
                });
    runBothWays(doubled("x[1] := 'deep';") +
                    QStringLiteral("s := v = x; u := v; u[1] := x[1]; t := v <> u; end."),
                [](TktScript& script) {
                    EXPECT_EQ(script.Variables(QStringLiteral("s")), Variant(false));
                    EXPECT_EQ(script.Variables(QStringLiteral("t")), Variant(true));
                });
}
