// The report's value look-up, expression evaluation and expression cache.

#include "model/pgnClass.h"
#include "model/pgnClassReport.h"
#include "model/pgnExpressionCache.h"
#include "model/pgnRes.h"
#include "model/pgnVariables.h"
#include "rtl/FormatSettings.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"
#include "tests/support/EngineStandIns.h"
#include "tests/support/FormatPins.h"
#include "tests/support/Raised.h"

#include "tests/support/QtPrinters.h"

#include "tests/support/VariantPrinter.h"

#include <gtest/gtest.h>

#include <QHash>

#include <memory>
#include <ostream>

namespace {

using rtl::Variant;
using testsupport::raised;

class ReportCalc : public ::testing::Test
{
protected:
    ReportCalc() : settings(testsupport::pointSettings())
    {
        ktInitialize();
        pgnModelInitialize();
        const testsupport::TScopedStandInSlots standIns;
        report = std::make_unique<TpgnReport>(nullptr);
    }

    testsupport::TRecordingEngine& engine() { return static_cast<testsupport::TRecordingEngine&>(*report->Engine()); }
    testsupport::TPagesStandIn& pages() { return static_cast<testsupport::TPagesStandIn&>(*report->PreviewPages()); }
    TpgnExpressionCache& cache() { return *report->ExpressionCache(); }
    // Errors() is not const, hence the cast.
    QStringList errors() const { return const_cast<TpgnReport&>(*report).Errors().toQStringList(); }

    // A user data set of the report, known to it under the user name Name, answering from Values.
    TpgnUserDataSet* addDataSet(const QString& Name)
    {
        // Owned by the report and added to its DataSets. It answers only fields present in Values
        // and otherwise leaves the value untouched.
        auto* ds = new TpgnUserDataSet(report.get());
        ds->SetName(Name);
        ds->SetOnGetValue([this](const QString& Field, Variant& Value) {
            if (Values.contains(Field))
                Value = Values.value(Field);
        });
        report->DataSets()->Add(ds);
        return ds;
    }

    static QString text(const char* Key) { return pgnResources().Get(QString::fromLatin1(Key)); }

    rtl::ScopedFormatSettings settings;
    std::unique_ptr<TpgnReport> report;
    // Field values shared by every data set made by addDataSet.
    QHash<QString, Variant> Values;
};

// ---- plain names ----

TEST_F(ReportCalc, PlainNamesAnswerWithoutCompiling)
{
    addDataSet("Customers");
    Values["Amount"] = 12.5;
    Values["Name"] = QStringLiteral("Smith");
    // The engine gives Line, Line# and TotalPages#; the pages give Page (logical 2), Page#
    // (current page 4 plus one, so 5) and TotalPages (logical 7).
    engine().SetCurLine(3);
    engine().SetCurLineThrough(17);
    engine().SetTotalPages(9);
    engine().SetStartDate(46000);
    engine().SetStartTime(0.5);
    pages().SetCurPage(4);
    pages().LogicalPageNo = 2;
    pages().LogicalTotalPages = 7;
    // CopyName# is answered from the global variable CopyName0.
    pgnGlobalVariables().SetVariable("CopyName0", QStringLiteral("Original"));
    pgnGlobalVariables().SetVariable("SharedOne", 41);
    report->Variables()->SetVariable("Rate", 3);
    // Product and Quoted hold expressions and are compiled to 6 and "abc"; texts holding line
    // breaks are answered as they stand.
    report->Variables()->SetVariable("Product", QStringLiteral("2*3"));
    report->Variables()->SetVariable("Quoted", QStringLiteral("'abc'"));
    report->Variables()->SetVariable("Lines", QStringLiteral("one\r\ntwo"));
    report->Variables()->SetVariable("LfLines", QStringLiteral("1+\n1"));
    report->Script()->AddVariable("ScriptVar", "Integer", 5);

    struct Case
    {
        const char* Expr;
        Variant Expected;
    };
    const Case cases[] = {
        {"Customers.\"Amount\"", 12.5},
        {"customers.\"Name\"", QStringLiteral("Smith")},
        {"Date", Variant::fromDate(46000)},
        {"Time", Variant::fromDate(0.5)},
        {"Page", 2},
        {"Page#", 5},
        {"page#", 5},
        {"TotalPages", 7},
        {"TotalPages#", 9},
        {"Line", 3},
        {"Line#", 17},
        {"CopyName#", QStringLiteral("Original")},
        {"Rate", 3},
        {"Product", 6},
        {"Quoted", QStringLiteral("abc")},
        {"Lines", QStringLiteral("one\r\ntwo")},
        {"LfLines", QStringLiteral("1+\n1")},
        {"SharedOne", 41},
        {"ScriptVar", 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(report->Calc(QString::fromLatin1(c.Expr)), c.Expected) << c.Expr;
    // Only the two variables holding expressions reached the compiler.
    EXPECT_EQ(cache().Count(), 2);
    EXPECT_TRUE(errors().isEmpty());
    // Global variables outlive the report, so they are removed here.
    pgnGlobalVariables().DeleteVariable("SharedOne");
    pgnGlobalVariables().DeleteVariable("CopyName0");
}

TEST_F(ReportCalc, SourcesAreAskedInOrder)
{
    // A report variable named like a system variable, the host and a data field: the earlier wins.
    addDataSet("D");
    Values["F"] = 1;
    // The report's Line variable loses to the engine's Line, 2, and the data field answers before
    // both.
    report->Variables()->SetVariable("Line", 100);
    report->Variables()->SetVariable("Host", 100);
    engine().SetCurLine(2);
    QStringList asked;
    // OnGetValue hears only names nothing earlier answered; a Null it sets still counts as the
    // answer, so the Host variable's 100 is never used.
    report->SetOnGetValue([&](const QString& Name, Variant& Value) {
        asked << Name;
        if (Name == "Host")
            Value = Variant::null(); // Null answers too
    });
    // Asked last, with the report as Sender, for names no earlier source knew.
    report->SetOnNewGetValue([&](rtl::Persistent* Sender, const QString& Name, Variant& Value) {
        EXPECT_EQ(Sender, report.get());
        if (Name == "Late")
            Value = QStringLiteral("late");
    });
    EXPECT_EQ(report->Calc("D.\"F\""), Variant(1));
    EXPECT_EQ(report->Calc("Line"), Variant(2));
    EXPECT_EQ(report->Calc("Host"), Variant::null());
    EXPECT_EQ(report->Calc("Late"), Variant(QStringLiteral("late")));
    EXPECT_EQ(asked, QStringList({"Host", "Late"}));

    // Procedures and methods of the script are no values: the text is compiled and called.
    report->Script()->Lines().SetText("function Seven: Integer; begin Result := 7 end; begin end.");
    ASSERT_TRUE(report->Script()->Compile());
    Variant v;
    // A script function is no plain value, so DoGetValue fails and Calc compiles the name and
    // calls it.
    EXPECT_FALSE(report->DoGetValue("Seven", v));
    EXPECT_EQ(report->Calc("Seven"), Variant(7));
}

TEST_F(ReportCalc, NullFieldsFollowConvertNulls)
{
    struct Typed : TpgnUserDataSet
    {
        using TpgnUserDataSet::TpgnUserDataSet;
        TpgnFieldType GetFieldType(const QString& Index) override
        {
            // Any field other than N and S is boolean; the data set answers no values, so every
            // field is null.
            return Index == "N" ? fftNumeric : Index == "S" ? fftString : fftBoolean;
        }
    };
    auto* typed = new Typed(report.get());
    typed->SetName("Typed");
    report->DataSets()->Add(typed);

    // With ConvertNulls on, null numeric fields give 0, strings empty text and booleans false;
    // turned off, all give Null.
    EXPECT_EQ(report->Calc("Typed.\"N\""), Variant(0));
    EXPECT_EQ(report->Calc("Typed.\"S\""), Variant(QString()));
    EXPECT_EQ(report->Calc("Typed.\"B\""), Variant(false));
    report->EngineOptions()->SetConvertNulls(false);
    for (const char* f : {"Typed.\"N\"", "Typed.\"S\"", "Typed.\"B\""})
        EXPECT_EQ(report->Calc(f), Variant::null()) << f;
}

TEST_F(ReportCalc, DataSetNameAndField)
{
    auto* ds = addDataSet("Customers");
    struct Case
    {
        const char* Text;
        TpgnDataSet* DataSet;
        const char* Field;
    };
    // The text splits at the first point followed by a quote and loses its last character whatever
    // it is; names match in any letter case, and anything else gives no data set and empty field.
    const Case cases[] = {
        {"Customers.\"Amount\"", ds, "Amount"},
        {"CUSTOMERS.\"A.\"B\"", ds, "A.\"B"},   // split at the first point and quote
        {"Customers.\"Amount'", ds, "Amount"},   // the last character goes, whatever it is
        {"Customers.\"", ds, ""},
        {"Others.\"Amount\"", nullptr, ""},
        {"Customers.Amount", nullptr, ""},
        {"<Customers.\"Amount\"> * 2", nullptr, ""},
    };
    for (const Case& c : cases) {
        // Sentinel out values, never dereferenced, show that the call overwrites both even when
        // nothing matches.
        TpgnDataSet* found = reinterpret_cast<TpgnDataSet*>(1);
        QString field = "x";
        report->GetDatasetAndField(QString::fromLatin1(c.Text), found, field);
        EXPECT_EQ(found, c.DataSet) << c.Text;
        EXPECT_EQ(field, QString::fromLatin1(c.Field)) << c.Text;
    }
    // A data set the report does not hold is no data field: the compiler reports the name.
    EXPECT_EQ(raised([&] { report->Calc("Others.\"Amount\""); }).left(38),
              "Exception: Error in expression 'Others");
}

TEST_F(ReportCalc, DataSetLookUps)
{
    auto* user = addDataSet("Customers");
    auto* db = new TpgnCustomDBDataSet(report.get());
    db->SetName("Orders");
    report->DataSets()->Add(db);
    auto* outside = new TpgnUserDataSet(report.get());
    outside->SetName("Outside");

    EXPECT_EQ(report->GetDataset("customers"), user);
    // Outside is owned by the report but not in DataSets, so look-up by name does not find it.
    EXPECT_EQ(report->GetDataset("Outside"), nullptr);
    EXPECT_EQ(report->GetAlias(nullptr), "");
    EXPECT_EQ(report->GetAlias(db), "Orders");
    EXPECT_EQ(report->GetAlias(outside), "(dataset is not included in Report.DataSets)");

    rtl::StringList list;
    list.Add("stale");
    // The stale entry goes, and each line's object is its data set.
    report->GetDataSetList(list);
    EXPECT_EQ(list.toQStringList(), QStringList({"Customers", "Orders"}));
    EXPECT_EQ(list.Objects(1), db);
    // With true only Orders, the TpgnCustomDBDataSet, is listed.
    report->GetDataSetList(list, true);
    EXPECT_EQ(list.toQStringList(), QStringList({"Orders"}));

    // The enabled list of the report, or the registry's enabled data sets.
    report->EngineOptions()->SetUseGlobalDataSetList(false);
    report->EnabledDataSets()->Add(db);
    report->GetActiveDataSetList(list);
    EXPECT_EQ(list.toQStringList(), QStringList({"Orders"}));
    report->EngineOptions()->SetUseGlobalDataSetList(true);
    outside->SetEnabled(false);
    report->GetActiveDataSetList(list);
    EXPECT_TRUE(list.toQStringList().contains("Customers"));
    EXPECT_TRUE(list.toQStringList().contains("Orders"));
    EXPECT_FALSE(list.toQStringList().contains("Outside"));
}

TEST_F(ReportCalc, WithoutEngineOrPagesTheNamesThatNeedThemRaise)
{
    TpgnReport bare(nullptr);
    ASSERT_EQ(bare.Engine(), nullptr);
    ASSERT_EQ(bare.PreviewPages(), nullptr);
    EXPECT_EQ(raised([&] { bare.Calc("Line"); }), "Exception: The report has no band engine to answer Line");
    EXPECT_EQ(raised([&] { bare.Calc("Page#"); }), "Exception: The report has no prepared pages to answer Page#");
    EXPECT_EQ(bare.Calc("1+1"), Variant(2));
}

// ---- the expression cache ----

TEST_F(ReportCalc, EachExpressionIsCompiledOnceIntoItsOwnFunction)
{
    report->Script()->AddVariable("a", "Integer", 2);
    report->Script()->AddVariable("b", "Integer", 3);
    EXPECT_EQ(report->Calc("a+b"), Variant(5));
    // Each new expression becomes a function named qtmf plus a counter, and the cache's script
    // holds only the latest text.
    EXPECT_EQ(cache().Script()->Lines().Text(),
              "function qtmf0: Variant; begin Result := a+b end; begin end.\n");
    EXPECT_EQ(report->Calc("a*b"), Variant(6));
    EXPECT_EQ(cache().Script()->Lines().Text(),
              "function qtmf1: Variant; begin Result := a*b end; begin end.\n");
    // The first is called again, not compiled: the script text stays that of the second.
    report->Script()->SetVariables("a", 10);
    // The cached function reads the new variable value, and nothing is recompiled.
    EXPECT_EQ(report->Calc("a+b"), Variant(13));
    EXPECT_EQ(cache().Count(), 2);
    EXPECT_EQ(cache().Script()->Lines().Text(),
              "function qtmf1: Variant; begin Result := a*b end; begin end.\n");
    // Clearing forgets them; numbering starts again.
    cache().Clear();
    // After Clear the counter starts again at qtmf0.
    EXPECT_EQ(report->Calc("a-b"), Variant(7));
    EXPECT_EQ(cache().Script()->Lines().Text(),
              "function qtmf0: Variant; begin Result := a-b end; begin end.\n");
}

TEST_F(ReportCalc, GeneratedFunctionsInEverySyntax)
{
    const QString e = "x + 1";
    // Language names match in any letter case; an unknown language yields a null string.
    EXPECT_EQ(TpgnExpressionCache::FunctionText("PascalScript", "qtmf3", e),
              "function qtmf3: Variant; begin Result := x + 1 end; begin end.");
    EXPECT_EQ(TpgnExpressionCache::FunctionText("c++script", "qtmf3", e), "Variant qtmf3() { return x + 1; } {}");
    EXPECT_EQ(TpgnExpressionCache::FunctionText("BasicScript", "qtmf3", e),
              "function qtmf3\r\nreturn x + 1\r\nend function");
    EXPECT_EQ(TpgnExpressionCache::FunctionText("JSCRIPT", "qtmf3", e), "function qtmf3() { return x + 1; }");
    EXPECT_TRUE(TpgnExpressionCache::FunctionText("Other", "qtmf3", e).isNull());

    // Each syntax evaluates through its own function.
    for (const char* language : {"PascalScript", "C++Script", "BasicScript", "JScript"}) {
        report->SetScriptLanguage(QString::fromLatin1(language));
        cache().Clear();
        // Both the report and the cache are switched, after Clear, so no function of another
        // syntax is reused.
        cache().SetScriptLanguage(QString::fromLatin1(language));
        EXPECT_EQ(report->Calc("6 * 7"), Variant(42)) << language;
    }
}

TEST_F(ReportCalc, AFailingExpressionIsRecordedRaisedAndRetried)
{
    report->SetCurObject("Memo1");
    const QString first = raised([&] { report->Calc("x+"); });
    // The raised text is the current object, then the expression, then the compiler's message.
    ASSERT_TRUE(first.startsWith("Exception: Memo1: Error in expression 'x+': ")) << first.toStdString();
    const QString compilerMsg = first.mid(QString("Exception: Memo1: Error in expression 'x+': ").size());
    EXPECT_FALSE(compilerMsg.isEmpty());
    EXPECT_EQ(errors(), QStringList({"Memo1: Error in expression 'x+': " + compilerMsg}));
    // A failed compile is not cached, and its number is not used up.
    EXPECT_EQ(cache().Count(), 0);

    // Nothing was kept: the next call compiles and fails again, and the next good text takes
    // the number the failure did not use.
    EXPECT_EQ(raised([&] { report->Calc("x+"); }), first);
    EXPECT_EQ(report->Calc("1+2"), Variant(3));
    EXPECT_EQ(cache().Script()->Lines().Text(),
              "function qtmf0: Variant; begin Result := 1+2 end; begin end.\n");

    // Without a current object the bare message; from the designer its own text and no record.
    report->SetCurObject(QString());
    report->Errors().Clear();
    EXPECT_EQ(raised([&] { report->Calc("y+"); }), "Exception: Error in expression 'y+': " + compilerMsg);
    EXPECT_EQ(errors(), QStringList({"Error in expression 'y+': " + compilerMsg}));
    report->Errors().Clear();
    report->SetCurObject("Memo1");
    // From the designer the raised text carries its own lead-in, no object prefix, and nothing is
    // recorded.
    EXPECT_EQ(raised([&] { report->Calc("y+", nullptr, TpgnReport::ccDesigner); }),
              "Exception: clErrorInExpError in expression 'y+': " + compilerMsg);
    EXPECT_TRUE(errors().isEmpty());

    // The report goes on working.
    EXPECT_EQ(report->Calc("2*5"), Variant(10));
}

TEST_F(ReportCalc, RunTimeErrorsAndDivisionByZero)
{
    EXPECT_EQ(raised([&] { report->Calc("1/0"); }), "Exception: Floating point division by zero");
    EXPECT_EQ(errors(), QStringList({"Floating point division by zero"}));
    report->Errors().Clear();
    // Only floating division by zero becomes Null with no record; integer div by zero still
    // raises.
    report->EngineOptions()->SetIgnoreDevByZero(true);
    EXPECT_EQ(report->Calc("1/0"), Variant::null());
    EXPECT_TRUE(errors().isEmpty());
    // Only that error is ignored.
    EXPECT_EQ(raised([&] { report->Calc("1 div 0"); }), "Exception: Division by zero");
}

TEST_F(ReportCalc, LetterCaseInsideQuotesAlwaysCounts)
{
    report->Script()->AddVariable("a", "Integer", 1);
    report->Script()->AddVariable("b", "Integer", 2);
    EXPECT_FALSE(report->CaseSensitive());
    EXPECT_EQ(report->Calc("a+b"), Variant(3));
    EXPECT_EQ(report->Calc("A+B"), Variant(3));
    // Outside quotes letter case is ignored, so "A+B" reuses the entry of "a+b"; the quoted texts
    // make three more entries, five in all.
    EXPECT_EQ(cache().Count(), 1);
    EXPECT_EQ(report->Calc("'abc'"), Variant(QStringLiteral("abc")));
    EXPECT_EQ(report->Calc("'ABC'"), Variant(QStringLiteral("ABC")));
    EXPECT_EQ(report->Calc("'it''s' + IntToStr(a)"), Variant(QStringLiteral("it's1")));
    EXPECT_EQ(report->Calc("'IT''s' + IntToStr(A)"), Variant(QStringLiteral("IT's1")));
    EXPECT_EQ(cache().Count(), 5);

    report->SetCaseSensitive(true);
    EXPECT_TRUE(report->CaseSensitive());
    EXPECT_EQ(report->Calc("a+B"), Variant(3));
    // Once case-sensitive, "a+B" is a new entry, and the entries stay strictly sorted under the
    // case-sensitive Compare.
    EXPECT_EQ(cache().Count(), 6);
    for (int i = 1; i < cache().Count(); ++i)
        EXPECT_LT(TpgnExpressionCache::Compare(cache().Expressions(i - 1), cache().Expressions(i), true), 0);

    struct Case
    {
        const char* A;
        const char* B;
        bool Equal;
    };
    // Only single-quoted parts keep their case; double quotes protect nothing, and a single quote
    // inside them opens no string.
    const Case cases[] = {
        {"a+b", "A+B", true},     {"'a'+b", "'A'+b", false}, {"x'a'y", "X'a'Y", true},
        {"x'a'y", "x'A'y", false}, {"\"a\"b", "\"a\"B", true}, {"\"a'\"b", "\"a'\"B", true},
        {"'a\"'b", "'a\"'B", true}, {"ab", "abc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TpgnExpressionCache::Compare(QString::fromLatin1(c.A), QString::fromLatin1(c.B), false) == 0,
                  c.Equal)
            << c.A << " / " << c.B;
}

// ---- report variables ----

TEST_F(ReportCalc, VariablesThatReachThemselvesAreAnErrorAndTheReportGoesOn)
{
    // Each case sets up a chain of variables that leads back to itself; the message quotes the
    // text of the variable that was asked for.
    const QString prefix = text("clExprError") + " '";
    const QString suffix = "': " + text("clCirRefNotAllow");
    struct Case
    {
        QStringList Names;
        QStringList Texts;
        const char* Asked;
        QString Message;
    };
    const Case cases[] = {
        {{"A"}, {"A"}, "A", prefix + "A" + suffix},
        {{"A", "B"}, {"B", "A"}, "A", prefix + "B" + suffix},
        {{"A", "B", "C"}, {"B", "C", "A"}, "B", prefix + "C" + suffix},
        {{"A"}, {"Get('A')"}, "A", prefix + "Get('A')" + suffix},
    };
    for (const Case& c : cases) {
        report->Variables()->Clear();
        report->Errors().Clear();
        for (int i = 0; i < c.Names.size(); ++i)
            report->Variables()->SetVariable(c.Names[i], c.Texts[i]);
        report->PrepareScript();
        report->SetCurObject("Memo1");
        EXPECT_EQ(raised([&] { report->Calc(QString::fromLatin1(c.Asked)); }), "Exception: Memo1: " + c.Message)
            << c.Asked;
        EXPECT_EQ(errors(), QStringList({"Memo1: " + c.Message})) << c.Asked;
        // Asking again fails the same way, and other texts still evaluate.
        EXPECT_EQ(raised([&] { report->Calc(QString::fromLatin1(c.Asked)); }), "Exception: Memo1: " + c.Message);
        // The failure leaves the report usable for other expressions.
        EXPECT_EQ(report->Calc("3*3"), Variant(9));
    }
    // A variable may be reached twice when neither reaches itself.
    report->Variables()->Clear();
    // A is reached twice (B is 2+2, 4, and C is 4*2, 8) without a cycle, so C gives 8.
    report->Variables()->SetVariable("A", QStringLiteral("2"));
    report->Variables()->SetVariable("B", QStringLiteral("<A> + <A>"));
    report->Variables()->SetVariable("C", QStringLiteral("<B> * <A>"));
    EXPECT_EQ(report->Calc("C"), Variant(8));
}

TEST_F(ReportCalc, NumbersSavedAsTextAnswerTheNumber)
{
    struct Case
    {
        bool Comma;
        const char* Text;
        Variant Expected;
    };
    const Case cases[] = {
        {true, "1,5", 1.5},      {true, "-0,25", -0.25}, {true, "12", 12},
        {true, "2*3", 6},        {true, "3000000000", Variant(int64_t(3000000000))},
        {false, "1.5", 1.5},     {false, "-7", -7},      {false, "2*3", 6},
    };
    for (const Case& c : cases) {
        rtl::ScopedFormatSettings pin(c.Comma ? testsupport::commaSettings() : testsupport::pointSettings());
        report->Variables()->SetVariable("V", QString::fromLatin1(c.Text));
        EXPECT_EQ(report->Calc("V"), c.Expected) << c.Text;
    }
    // Such numbers never reach the compiler.
    cache().Clear();
    {
        rtl::ScopedFormatSettings pin(testsupport::commaSettings());
        report->Variables()->SetVariable("V", QStringLiteral("1,5"));
        EXPECT_EQ(report->Calc("V"), Variant(1.5));
        // A text read as a number never reaches the compiler, so the cache stays empty.
        EXPECT_EQ(cache().Count(), 0);
    }
    // Under a point separator "1,5" is no number and keeps failing as an expression.
    report->Variables()->SetVariable("V", QStringLiteral("1,5"));
    // Under a point separator "1,5" is compiled, fails and raises each time.
    EXPECT_TRUE(raised([&] { report->Calc("V"); }).startsWith("Exception: Error in expression '1,5': "));
}

} // namespace
