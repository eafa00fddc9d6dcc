// The band engine end to end: templates built in code over user data sets, prepared by the
// report, and read back from the prepared pages. The page is A4 with margins of 10 mm, so the
// printable height is 277 × 3.77953; text is measured with fixed advances, so heights are exact.
#include "engine/pgnEngine.h"
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"

#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassDialog.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnClassView.h"
#include "model/pgnRes.h"
#include "model/pgnVariables.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/TextMeasurer.h"
#include "rtl/Exception.h"
#include "script/kt_init.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/FormatPins.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <ostream>
#include <memory>
#include <vector>

namespace {

// Lists of texts compare as one readable line.
std::string J(const QStringList& List)
{
    // Joining with " | " turns a mismatch into one string that gtest prints whole, so the expected
    // and the actual list can be read side by side; an empty list becomes an empty string.
    return List.join(QStringLiteral(" | ")).toStdString();
}

const double kEnginePageHeight = testsupport::kA4PrintableHeight;
// Used to give bands created from class info the full printable width.
const double kEnginePageWidth = testsupport::kA4PrintableWidth;

// A text object as stored on a prepared page: its band's class and top, its own top and text.
struct StoredText
{
    // Class name of the stored band, such as TpgnMasterData, which the two-argument Texts filters
    // on.
    QString Band;
    // Top of the stored band on its prepared page; the memo's own offset inside the band is not
    // added, so every text of one band shares this value.
    double BandTop;
    QString Name;
    // Text as the prepared page holds it, with surrounding whitespace trimmed.
    QString Text;
};

// A report of A4 pages with margins of 10 mm over user data sets held in memory.
class EngineTest : public ::testing::Test
{
public:
    // Members initialize in declaration order, so Measurer exists before Scoped installs it, and
    // the format settings from pointSettings hold for the fixture's whole life.
    EngineTest()
        : Settings(testsupport::pointSettings()),
          Measurer(std::make_shared<testsupport::FixedTextMeasurer>(10, 20)),
          Scoped(Measurer)
    {
        // Both initializers run before silentReport creates the report the tests use.
        ktInitialize();
        pgnEngineInitialize();
        // Tests that need other engine options or a clean slate replace this report with a fresh
        // one and then re-add Page.
        Report = testsupport::silentReport();
        // The templates live in code with host events on their data sets: no snapshot reload.
        Report->EngineOptions()->SetDestroyForms(false);
        // Every test starts with one page named Page1; Band() puts bands on it unless it is given
        // another page.
        Page = AddPage(QStringLiteral("Page1"));
    }

    // Pages come from the shared helper, so each added page has the same paper and margins as
    // Page1.
    TpgnReportPage* AddPage(const QString& Name) { return testsupport::addA4Page(Report.get(), Name); }

    // A user data set of Rows records; Values(field, record index) answers the fields.
    TpgnUserDataSet* AddDataSet(const QString& Name, const QStringList& Fields, int Rows,
                                std::function<rtl::Variant(const QString&, int)> Values)
    {
        // Created with the report as owner, and registered in the report's data set list at the
        // end of this helper.
        auto* ds = new TpgnUserDataSet(Report.get());
        ds->SetName(Name);
        ds->SetFields(rtl::StringList(Fields));
        // reCount together with RangeEndCount ends the set after exactly Rows records; with 0 the
        // set is empty, which MasterWithoutDetailRecords relies on.
        ds->SetRangeEnd(reCount);
        ds->SetRangeEndCount(Rows);
        // Values gets the field name and the record index read at the moment of each request, for
        // example Row 0 while the first record is current.
        ds->SetOnNewGetValue([ds, Values](rtl::Persistent*, const QString& Field, rtl::Variant& Value) {
            Value = Values(Field, ds->RecNo());
        });
        Report->DataSets()->Add(ds);
        return ds;
    }

    // Adds a band of class T named Name at Top with Height on page On, or on the fixture's Page
    // when On is null.
    template <class T> T* Band(const QString& Name, double Height, double Top, TpgnReportPage* On = nullptr)
    {
        return testsupport::addBand<T>(On ? On : Page, Name, Height, Top);
    }

    // By default a memo is 300 wide and 20 high at the parent's origin, matching the 20-high bands
    // most tests use.
    TpgnMemoView* Memo(TpgnComponent* Parent, const QString& Name, const QString& Text, double Left = 0,
                       double Top = 0, double Width = 300, double Height = 20)
    {
        // Parent owns the new memo, so callers may drop the returned pointer when they need no
        // handle.
        auto* memo = new TpgnMemoView(Parent);
        memo->SetName(Name);
        memo->SetBounds(Left, Top, Width, Height);
        memo->SetText(Text);
        return memo;
    }

    // A list of Rows rows 20 high at the top of the page, each showing its line number.
    TpgnMasterData* NumberedList(int Rows)
    {
        // Its top of 0 puts it above the bands that the keep tests add at 100 and below.
        auto* list = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 0);
        // RowCount gives rows without a data set; [Line] then prints 1 up to Rows.
        list->SetRowCount(Rows);
        Memo(list, QStringLiteral("L"), QStringLiteral("[Line]"));
        return list;
    }

    // Returns false on arrangement errors, a refused dialog, cancellation or a failing data set;
    // tests print Errors().Text() when they assert true.
    bool Prepare() { return Report->PrepareReport(); }

    // Prepared pages are reached through the engine's own class, which offers GetPage,
    // SourcePages, Outline and drawing.
    TpgnPreviewPages* Pages() const { return dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()); }
    int PageCount() { return Pages()->Count(); }

    // Every text object stored on prepared page Index, in order.
    std::vector<StoredText> Texts(int Index)
    {
        std::vector<StoredText> result;
        // storedBands yields the bands of prepared page Index; only memo objects are collected, in
        // band order and then in object order.
        for (TpgnBand* band : testsupport::storedBands(Pages(), Index))
            for (TpgnComponent* o : band->Objects())
                if (auto* memo = dynamic_cast<TpgnCustomMemoView*>(o))
                    result.push_back({band->ClassName(), band->Top(), memo->Name(), memo->GetText().trimmed()});
        return result;
    }
    // The stored texts of one band class on page Index.
    std::vector<StoredText> Texts(int Index, const QString& BandClass)
    {
        // Filters the full list by exact class-name string, so only bands whose ClassName equals
        // BandClass are kept.
        std::vector<StoredText> result;
        for (StoredText& t : Texts(Index))
            if (t.Band == BandClass)
                result.push_back(std::move(t));
        return result;
    }
    // "text@top" for every stored text of page Index, in order.
    QStringList Lines(int Index)
    {
        QStringList result;
        for (const StoredText& t : Texts(Index))
            result << t.Text + QLatin1Char('@') + QString::number(t.BandTop, 'f', 2);
        return result;
    }

    // Declared first, so it is destroyed last, after the report and the measurer.
    rtl::ScopedFormatSettings Settings;
    std::shared_ptr<testsupport::FixedTextMeasurer> Measurer;
    // Installs Measurer for the fixture's life. Being declared after Measurer, it is built after
    // it and destroyed before it.
    platform::ScopedTextMeasurer Scoped;
    // Declared after Scoped, so the report is destroyed while the measurer is still installed.
    std::unique_ptr<TpgnReport> Report;
    // Raw pointer into the current report's pages; it is re-assigned whenever a test clears or
    // replaces the report.
    TpgnReportPage* Page = nullptr;
};

// ---- lists over pages ----

TEST_F(EngineTest, ListBreaksIntoPagesBetweenHeaderAndFooter)
{
    // A 40-high header and a 40-high footer leave 966.93 for rows, so 48 rows of 20 fit on each
    // page: 120 rows split into 48, 48 and 24 over three pages.
    auto* header = Band<TpgnPageHeader>(QStringLiteral("PageHeader1"), 40, 0);
    Memo(header, QStringLiteral("Head"), QStringLiteral("Title"));
    // The template top of 100 only orders the bands; on each prepared page the rows start right
    // under the header at 40.
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    master->SetRowCount(120);
    Memo(master, QStringLiteral("Row"), QStringLiteral("[Line]"));
    // Placed at 300 in the template, yet stored at the page bottom, at 1046.93 - 40.
    auto* footer = Band<TpgnPageFooter>(QStringLiteral("PageFooter1"), 40, 300);
    // [Page#] is resolved when the page is stored; [TotalPages#] is still unknown then and stays
    // as written.
    Memo(footer, QStringLiteral("Foot"), QStringLiteral("Page [Page#] of [TotalPages#]"));

    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    ASSERT_EQ(PageCount(), 3);

    // 48 rows on each of the first two pages and the remaining 24 on the last.
    const int rowsPerPage[] = {48, 48, 24};
    // Line numbers run on across pages, so page 2 starts at 49 and page 3 at 97.
    int line = 1;
    for (int p = 0; p < 3; ++p) {
        const std::vector<StoredText> rows = Texts(p, QStringLiteral("TpgnMasterData"));
        ASSERT_EQ(static_cast<int>(rows.size()), rowsPerPage[p]) << "page " << p;
        for (size_t i = 0; i < rows.size(); ++i, ++line) {
            // Row i of each page sits i * 20 below the header's bottom at 40.
            EXPECT_NEAR(rows[i].BandTop, 40 + 20.0 * static_cast<double>(i), 0.0001);
            EXPECT_EQ(rows[i].Text, QString::number(line));
        }
        const std::vector<StoredText> foot = Texts(p, QStringLiteral("TpgnPageFooter"));
        ASSERT_EQ(foot.size(), 1u);
        EXPECT_NEAR(foot[0].BandTop, kEnginePageHeight - 40, 0.0001);
        // The stored text keeps [TotalPages#] literally; only drawing turns it into the count.
        EXPECT_EQ(foot[0].Text, QStringLiteral("Page %1 of [TotalPages#]").arg(p + 1));
        const std::vector<StoredText> head = Texts(p, QStringLiteral("TpgnPageHeader"));
        ASSERT_EQ(head.size(), 1u);
        EXPECT_NEAR(head[0].BandTop, 0, 0.0001);
    }

    // Drawn, the total is known (a copy number draws straight onto the canvas).
    testsupport::RecordingCanvas canvas(Measurer);
    // A nonzero copy number makes the draw resolve the total; it is set back to 0 right after the
    // one page is drawn.
    Pages()->SetCopyNo(1);
    Pages()->DrawPage(0, canvas, 1, 1, 0, 0);
    Pages()->SetCopyNo(0);
    // The canvas log quotes the drawn strings, so the check looks for the quoted "Page 1 of 3".
    EXPECT_TRUE(canvas.log().join(QLatin1Char('\n')).contains(QStringLiteral("\"Page 1 of 3\"")))
        << canvas.log().join(QLatin1Char('\n')).toStdString();
}

TEST_F(EngineTest, DoublePassKnowsTheTotalInTheSecondPassOnly)
{
    // Each pass rebuilds the report from scratch, so nothing from the single-pass run carries into
    // the double-pass run.
    for (const bool doublePass : {false, true}) {
        // Clear empties the report, and its prepared pages are cleared too, so Page must be added
        // again before building.
        Report->Clear();
        Report->PreviewPages()->Clear();
        Page = AddPage(QStringLiteral("Page1"));
        Band<TpgnPageHeader>(QStringLiteral("PageHeader1"), 40, 0);
        auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
        master->SetRowCount(120);
        Memo(master, QStringLiteral("Row"), QStringLiteral("[Line]"));
        auto* footer = Band<TpgnPageFooter>(QStringLiteral("PageFooter1"), 40, 300);
        // Get('TotalPages#') reads the variable at evaluation time: 0 in a single pass, and 3 in
        // the second of two passes.
        Memo(footer, QStringLiteral("Foot"), QStringLiteral("[Get('TotalPages#')]"));
        Report->EngineOptions()->SetDoublePass(doublePass);

        ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
        ASSERT_EQ(PageCount(), 3) << doublePass;
        for (int p = 0; p < 3; ++p) {
            const std::vector<StoredText> foot = Texts(p, QStringLiteral("TpgnPageFooter"));
            ASSERT_EQ(foot.size(), 1u);
            // With double pass every footer shows 3, the first page's included, because the count
            // comes from the earlier pass.
            EXPECT_EQ(foot[0].Text, doublePass ? QStringLiteral("3") : QStringLiteral("0")) << p;
            // The rows split into 48, 48 and 24 in both modes.
            EXPECT_EQ(Texts(p, QStringLiteral("TpgnMasterData")).size(), p < 2 ? 48u : 24u);
        }
        // A single-pass build also ends with FinalPass true, and Running is false once
        // PrepareReport returns.
        EXPECT_TRUE(Report->Engine()->FinalPass());
        EXPECT_FALSE(Report->Engine()->Running());
    }
}

// ---- groups and aggregates ----

class EngineGroups : public EngineTest
{
protected:
    // DS of (Grp, Amount): (A, 10), (A, 20), (B, 30).
    TpgnUserDataSet* AddAmounts(const QStringList& Groups = {"A", "A", "B"},
                                const std::vector<int>& Amounts = {10, 20, 30})
    {
        // The record count follows the Groups list, three records with the defaults.
        return AddDataSet(QStringLiteral("DS"), {QStringLiteral("Grp"), QStringLiteral("Amount")},
                          static_cast<int>(Groups.size()), [Groups, Amounts](const QString& Field, int Row) {
                              // Indices outside the records answer an empty variant.
                              if (Row < 0 || Row >= Groups.size())
                                  return rtl::Variant();
                              // Any field other than Grp is answered from Amounts.
                              if (Field == QLatin1String("Grp"))
                                  return rtl::Variant(Groups[Row]);
                              return rtl::Variant(Amounts[static_cast<size_t>(Row)]);
                          });
    }
};

TEST_F(EngineGroups, GroupHeadersFootersAndSummaryWithAggregates)
{
    // Records (A,10), (A,20) and (B,30). Group A sums 30 over 2 rows with an average of 15; group
    // B has 30 over 1 row; the whole report gives 60, average 20, minimum 10, maximum 30 and count
    // 3.
    TpgnUserDataSet* ds = AddAmounts();
    auto* groupHeader = Band<TpgnGroupHeader>(QStringLiteral("GroupHeader1"), 20, 0);
    // The condition is an expression; a new group starts when its value changes between records.
    groupHeader->SetCondition(QStringLiteral("DS.\"Grp\""));
    Memo(groupHeader, QStringLiteral("GrpName"), QStringLiteral("[DS.\"Grp\"]"));
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    master->SetDataSet(ds);
    Memo(master, QStringLiteral("Amount"), QStringLiteral("[<DS.\"Amount\">]"));
    auto* groupFooter = Band<TpgnGroupFooter>(QStringLiteral("GroupFooter1"), 20, 200);
    // COUNT takes the data band's name, while SUM and AVG take the field; in the group footer they
    // cover that group only, which gives "30 2 15" for A.
    Memo(groupFooter, QStringLiteral("GrpSum"),
         QStringLiteral("[SUM(<DS.\"Amount\">)] [COUNT(MasterData1)] [AVG(<DS.\"Amount\">)]"));
    auto* summary = Band<TpgnReportSummary>(QStringLiteral("ReportSummary1"), 20, 300);
    // The summary's aggregates run over all three records and are not reset per group.
    Memo(summary, QStringLiteral("Total"),
         QStringLiteral("[SUM(<DS.\"Amount\">)] [AVG(<DS.\"Amount\">)] [MIN(<DS.\"Amount\">)] [MAX(<DS.\"Amount\">)] "
                        "[COUNT(MasterData1)]"));

    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    ASSERT_EQ(PageCount(), 1);
    // All eight bands follow one another 20 apart, from 0 to 140, because every template band is
    // 20 high.
    EXPECT_EQ(J(Lines(0)), J(QStringList({"A@0.00", "10@20.00", "20@40.00", "30 2 15@60.00", "B@80.00", "30@100.00",
                                     "30 1 30@120.00", "60 20 10 30 3@140.00"})));
}

TEST_F(EngineGroups, FooterHiddenForAGroupOfOneRecord)
{
    TpgnUserDataSet* ds = AddAmounts();
    auto* groupHeader = Band<TpgnGroupHeader>(QStringLiteral("GroupHeader1"), 20, 0);
    groupHeader->SetCondition(QStringLiteral("DS.\"Grp\""));
    Memo(groupHeader, QStringLiteral("GrpName"), QStringLiteral("[DS.\"Grp\"]"));
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    master->SetDataSet(ds);
    Memo(master, QStringLiteral("Amount"), QStringLiteral("[<DS.\"Amount\">]"));
    auto* groupFooter = Band<TpgnGroupFooter>(QStringLiteral("GroupFooter1"), 20, 200);
    // Group B holds one record, so it gets no footer, while A's two-record group still shows its
    // sum of 30.
    groupFooter->SetHideIfSingleDataRecord(true);
    Memo(groupFooter, QStringLiteral("GrpSum"), QStringLiteral("[SUM(<DS.\"Amount\">)]"));

    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    EXPECT_EQ(J(Lines(0)), J(QStringList({"A@0.00", "10@20.00", "20@40.00", "30@60.00", "B@80.00", "30@100.00"})));
}

TEST_F(EngineGroups, NestedGroupsBreakFromTheOuterLevelInward)
{
    // Records (x,1), (x,1), (x,2) and (y,2): the outer group breaks once, from x to y, and the
    // inner group breaks from 1 to 2 and again at y, although B stays 2 there.
    TpgnUserDataSet* ds = AddDataSet(
        QStringLiteral("DS"), {QStringLiteral("A"), QStringLiteral("B")}, 4, [](const QString& Field, int Row) {
            static const char* a[] = {"x", "x", "x", "y"};
            static const char* b[] = {"1", "1", "2", "2"};
            if (Row < 0 || Row > 3)
                return rtl::Variant();
            return rtl::Variant(QString::fromLatin1(Field == QLatin1String("A") ? a[Row] : b[Row]));
        });
    auto* outer = Band<TpgnGroupHeader>(QStringLiteral("Outer"), 20, 0);
    outer->SetCondition(QStringLiteral("DS.\"A\""));
    // The markers <, <<, >> and > only label each band in the output.
    Memo(outer, QStringLiteral("OuterText"), QStringLiteral("<[DS.\"A\"]"));
    auto* inner = Band<TpgnGroupHeader>(QStringLiteral("Inner"), 20, 50);
    inner->SetCondition(QStringLiteral("DS.\"B\""));
    Memo(inner, QStringLiteral("InnerText"), QStringLiteral("<<[DS.\"B\"]"));
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    master->SetDataSet(ds);
    // Each data row prints A and then B, for example x1.
    Memo(master, QStringLiteral("Row"), QStringLiteral("[DS.\"A\"][DS.\"B\"]"));
    auto* innerFooter = Band<TpgnGroupFooter>(QStringLiteral("InnerFooter"), 20, 150);
    // Footers read the values of their group's last record: after x1 and x1 the inner footer
    // prints 1>>.
    Memo(innerFooter, QStringLiteral("InnerEnd"), QStringLiteral("[DS.\"B\"]>>"));
    auto* outerFooter = Band<TpgnGroupFooter>(QStringLiteral("OuterFooter"), 20, 200);
    Memo(outerFooter, QStringLiteral("OuterEnd"), QStringLiteral("[DS.\"A\"]>"));

    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    QStringList texts;
    for (const StoredText& t : Texts(0))
        texts << t.Text;
    // At y the outer break first closes the inner group (2>>, then x>) and then reopens it (<y,
    // <<2), although B did not change.
    EXPECT_EQ(J(texts), J(QStringList({"<x", "<<1", "x1", "x1", "1>>", "<<2", "x2", "2>>", "x>", "<y", "<<2", "y2",
                                  "2>>", "y>"})));
}

// ---- data sets the report holds ----

// A data set in the report's tree gives its band its records in every build, whoever owns it, also
// when the build saves the report aside and loads it back afterwards (DestroyForms), and stays where
// it was.
TEST_F(EngineTest, AReportsDataSetGivesItsRowsInEveryBuildWhateverOwnsIt)
{
    // The data set is owned by the report, by the report's Data page, or by no component, in which
    // case the test holds it.
    enum class Owner
    {
        Report,
        DataPage,
        Nobody
    };
    // Each owner is tried with the build saving and reloading the report (true) and with the
    // report kept (false), six runs in all.
    for (const bool destroyForms : {true, false})
        for (const Owner owner : {Owner::Report, Owner::DataPage, Owner::Nobody}) {
            SCOPED_TRACE(testing::Message() << "DestroyForms " << destroyForms << ", owner " << static_cast<int>(owner));
            // A fresh report per run, so no data set of an earlier run stays registered.
            Report = testsupport::silentReport();
            Report->EngineOptions()->SetDestroyForms(destroyForms);
            Page = AddPage(QStringLiteral("Page1"));
            // Lives until the end of this loop body, which runs Report.reset() first, so the
            // report never outlives it.
            std::unique_ptr<TpgnUserDataSet> hosts; // the host's own, beside the report
            TpgnUserDataSet* ds = nullptr;
            if (owner == Owner::Report) {
                ds = new TpgnUserDataSet(Report.get());
            } else if (owner == Owner::DataPage) {
                // Called before FindObject looks up the Data page as the new set's owner.
                Report->CheckDataPage();
                ds = new TpgnUserDataSet(Report->FindObject(QStringLiteral("Data")));
            } else {
                hosts = std::make_unique<TpgnUserDataSet>(nullptr);
                ds = hosts.get();
            }
            // Owner and parent name are taken before any build, so the checks below can show the
            // builds left them unchanged.
            const rtl::Component* ownerBefore = ds->Owner();
            const QString parentBefore = ds->Parent() ? ds->Parent()->Name() : QString();
            // answerFromTable names the set DS and gives it field N with the three records 1, 2
            // and 3.
            testsupport::answerFromTable(ds, QStringLiteral("DS"), {QStringLiteral("N")},
                                         {{QStringLiteral("1")}, {QStringLiteral("2")}, {QStringLiteral("3")}});
            Report->DataSets()->Add(ds);
            auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 0);
            master->SetDataSet(ds);
            Memo(master, QStringLiteral("Row"), QStringLiteral("[DS.\"N\"]"));

            // Two builds in a row: the second must still give three rows, also after the first
            // build reloaded the report.
            for (int build = 1; build <= 2; ++build) {
                ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
                ASSERT_EQ(PageCount(), 1) << build;
                QStringList rows;
                for (const StoredText& t : Texts(0, QStringLiteral("TpgnMasterData")))
                    rows << t.Text;
                EXPECT_EQ(J(rows), J(QStringList({"1", "2", "3"}))) << build;
                EXPECT_EQ(ds->Owner(), ownerBefore) << build;
                EXPECT_EQ(ds->Parent() ? ds->Parent()->Name() : QString(), parentBefore) << build;
            }
            Report.reset(); // before the host's data set goes
        }
}

// ---- report and page repetition ----

TEST_F(EngineTest, ReportDataSetRepeatsAllReportPagesPerRecord)
{
    // Two records, A and B; as the report's data set they make both report pages print once per
    // record.
    TpgnUserDataSet* ds2 = AddDataSet(QStringLiteral("DS2"), {QStringLiteral("Name")}, 2,
                                      [](const QString&, int Row) {
                                          return rtl::Variant(Row == 0 ? QStringLiteral("A") : QStringLiteral("B"));
                                      });
    Report->SetDataSet(ds2);
    auto* h1 = Band<TpgnPageHeader>(QStringLiteral("PageHeader1"), 20, 0);
    Memo(h1, QStringLiteral("H1"), QStringLiteral("P1 [DS2.\"Name\"]"));
    TpgnReportPage* page2 = AddPage(QStringLiteral("Page2"));
    auto* h2 = Band<TpgnPageHeader>(QStringLiteral("PageHeader2"), 20, 0, page2);
    Memo(h2, QStringLiteral("H2"), QStringLiteral("P2 [DS2.\"Name\"]"));

    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    QStringList heads;
    for (int p = 0; p < PageCount(); ++p)
        for (const StoredText& t : Texts(p))
            heads << t.Text;
    // Page1 and then Page2 for record A, then both again for record B.
    EXPECT_EQ(J(heads), J(QStringList({"P1 A", "P2 A", "P1 B", "P2 B"})));
}

// A row that starts a new page belongs to it: it reads the new page's number, and its events,
// the host's and the script's, run after the page's header, with a vertical band on the page as
// without one, with or without a page header, with the report reloaded by the build or kept.
TEST_F(EngineTest, ARowStartingANewPageReadsItsNumberAfterThePageHeader)
{
    // Printed separates pages with | and the texts of one page with commas.
    struct Case
    {
        bool Vertical, Header;
        const char* Printed; // the texts of each page
        const char* Events;  // the page header's and the row's, as the host's event sees them
    };
    // Every row starts a page, so each case has three pages; s is the page the script read, and it
    // matches p, the page the row's own text reads.
    const Case cases[] = {
        {false, false, "row 1 p1 s1|row 2 p2 s2|row 3 p3 s3", "row p1|row p2|row p3"},
        {false, true, "ph1,row 1 p1 s1|ph2,row 2 p2 s2|ph3,row 3 p3 s3", "ph p1|row p1|ph p2|row p2|ph p3|row p3"},
        {true, false, "row 1 p1 s1,c1,c2|row 2 p2 s2,c1,c2|row 3 p3 s3,c1,c2", "row p1|row p2|row p3"},
        {true, true, "ph1,row 1 p1 s1,c1,c2|ph2,row 2 p2 s2,c1,c2|ph3,row 3 p3 s3,c1,c2",
         "ph p1|row p1|ph p2|row p2|ph p3|row p3"},
    };
    // Each case runs with DestroyForms off and on, eight runs in all.
    for (const Case& c : cases)
        for (const bool reload : {false, true}) {
            SCOPED_TRACE(testing::Message() << (c.Vertical ? "vertical band" : "no vertical band")
                                            << (c.Header ? ", page header" : "") << (reload ? ", reloaded" : ", kept"));
            // A fresh report per run, so the script and events of the previous run are gone.
            Report = testsupport::silentReport();
            Report->EngineOptions()->SetDestroyForms(reload);
            Page = AddPage(QStringLiteral("Page1"));
            if (c.Header)
                Memo(Band<TpgnPageHeader>(QStringLiteral("PageHeader1"), 20, 0), QStringLiteral("PH"),
                     QStringLiteral("ph[Page#]"));
            auto* rows = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
            rows->SetRowCount(3);
            // Each of the three rows starts a new page, and the first row does not leave an empty
            // page before it.
            rows->SetStartNewPage(true);
            // A width of 200 keeps the row text clear of the cell placed at 300.
            Memo(rows, QStringLiteral("Row"), QStringLiteral("row [Line#] p[Page#]"), 0, 0, 200);
            if (c.Vertical) {
                // A vertical band of two records at x 300; with it each row also prints cells c1
                // and c2.
                auto* columns = Band<TpgnMasterData>(QStringLiteral("Columns1"), 0, 0);
                columns->SetVertical(true);
                columns->SetBounds(300, 0, 50, 400);
                columns->SetRowCount(2);
                // The cell belongs to the row band but lies in the vertical band's span from 300
                // to 350.
                Memo(rows, QStringLiteral("Cell"), QStringLiteral("c[Line]"), 300, 0, 40);
            }
            // The script's event adds the page number it reads to the row's text.
            Report->SetScriptLanguage(QStringLiteral("PascalScript"));
            // RowBefore rewrites Row's text at print time; Report.Calc('Page#') there gives the
            // page number the script sees.
            Report->ScriptText()->SetText(QStringLiteral(
                "procedure RowBefore(Sender: TObject);\n"
                "begin Row.Text := 'row [Line#] p[Page#] s' + IntToStr(Report.Calc('Page#')); end;\n"
                "begin end."));
            // The script event is bound to the band MasterData1, while the text it sets belongs to
            // the memo Row.
            rows->SetOnBeforePrint(QStringLiteral("RowBefore"));
            QStringList events;
            // The host event hears every component's before-print; only the page header's and the
            // row band's are recorded, each with the page number read at that moment.
            Report->SetOnBeforePrint([&](TpgnReportComponent* Sender) {
                const QString page = QStringLiteral(" p") + Report->Calc(QStringLiteral("Page#")).toString();
                if (Sender->Name() == QLatin1String("PageHeader1"))
                    events << QStringLiteral("ph") + page;
                else if (Sender->Name() == QLatin1String("MasterData1"))
                    events << QStringLiteral("row") + page;
            });

            ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
            // printedTexts joins pages with | and texts with commas, the same format as Printed.
            EXPECT_EQ(testsupport::printedTexts(*Report).toStdString(), c.Printed);
            EXPECT_EQ(events.join(QLatin1Char('|')).toStdString(), c.Events);
        }
}

TEST_F(EngineTest, PageCopiesFromPageCountAndPageDataSet)
{
    auto* header = Band<TpgnPageHeader>(QStringLiteral("PageHeader1"), 20, 0);
    Memo(header, QStringLiteral("H"), QStringLiteral("copy [Page#]"));
    // With no data set, a page count of 3 repeats the page three times, and the header shows each
    // copy's page number.
    Page->SetPageCount(3);
    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    ASSERT_EQ(PageCount(), 3);
    EXPECT_EQ(Texts(2)[0].Text, QStringLiteral("copy 3"));

    // Set back to 1, so the number of copies then comes from the data set's two records.
    Page->SetPageCount(1);
    TpgnUserDataSet* ds = AddDataSet(QStringLiteral("Copies"), {QStringLiteral("N")}, 2,
                                     [](const QString&, int Row) { return rtl::Variant(Row + 10); });
    Page->SetDataSet(ds);
    // At left 400 the memo sits beside H in the same header as its second memo.
    Memo(header, QStringLiteral("N"), QStringLiteral("[Copies.\"N\"]"), 400);
    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    ASSERT_EQ(PageCount(), 2);
    // The second copy's second text is the second record's value, 1 + 10.
    EXPECT_EQ(Texts(1)[1].Text, QStringLiteral("11"));
}

TEST_F(EngineTest, RegisteredObjectsHearOfEveryDataRecord)
{
    // A component that records the name of every sender that notifies it.
    struct Listener : TpgnComponent
    {
        using TpgnComponent::TpgnComponent;
        void OnNotify(TpgnComponent* Sender) override { Heard << Sender->Name(); }
        QStringList Heard;
    };
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 0);
    master->SetRowCount(2);
    auto* detail = Band<TpgnDetailData>(QStringLiteral("DetailData1"), 20, 50);
    detail->SetRowCount(1);
    // The listener has no owner; the test holds it on the stack.
    Listener listener(nullptr);
    // Preparing the script empties the list: objects register after it.
    Report->SetOnAfterScriptCompile([&](rtl::Persistent*) { Report->Engine()->NotifyList().emplace_back(&listener); });

    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    // Two master rows, each with one detail row, interleave: master, detail, master, detail.
    EXPECT_EQ(J(listener.Heard), J(QStringList({"MasterData1", "DetailData1", "MasterData1", "DetailData1"})));
    // The listener is a local that goes at the end of the test, before the report does, so it
    // leaves the list first.
    Report->Engine()->NotifyList().clear();
}

TEST_F(EngineTest, ObjectsPlacedOnThePageAppearOnEachCopyAtTheirPlace)
{
    // Under a 40-high header, 50 rows of 20 fit on page 1 (1006.93 / 20), and the last 10 rows go
    // to page 2.
    Band<TpgnPageHeader>(QStringLiteral("PageHeader1"), 40, 0);
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    master->SetRowCount(60);
    // The memo is placed on the page itself, not on a band, at 400,500.
    TpgnMemoView* stamp = Memo(Page, QStringLiteral("Stamp"), QStringLiteral("page [Page#]"), 400, 500, 200, 20);

    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    ASSERT_EQ(PageCount(), 2);
    for (int p = 0; p < 2; ++p) {
        // Stored objects are bands; the stamp is found among their children, so its place is the
        // band position plus its own offset.
        TpgnReportPage* page = Pages()->GetPage(p);
        QStringList stamps;
        for (TpgnComponent* c : page->Objects())
            for (TpgnComponent* o : c->Objects())
                if (o->Name() == QLatin1String("Stamp"))
                    stamps << static_cast<TpgnCustomMemoView*>(o)->GetText().trimmed() + QLatin1Char('@') +
                                  QString::number(c->Left() + o->Left()) + QLatin1Char(',') +
                                  QString::number(c->Top() + o->Top());
        // Once per copy of the report page: on the page it starts.
        EXPECT_EQ(J(stamps), J(p == 0 ? QStringList({"page 1@400,500"}) : QStringList())) << p;
    }
    // The object is back on its page, in its place among the page's children.
    EXPECT_EQ(stamp->Parent(), Page);
    // It comes back as the page's last child, after the header and the master.
    EXPECT_EQ(Page->Objects().back(), stamp);
    // Header, master and stamp: the build left no other child on the page.
    EXPECT_EQ(Page->Objects().size(), 3u);
}

// ---- checks before a run ----

TEST_F(EngineTest, SameDataSetForReportPageOrBandFails)
{
    struct Case
    {
        const char* Name;
        bool Report, Page, Band;
        const char* Error;
    };
    // Each case uses the one set in two of the three places; the check fails before any page is
    // made.
    const Case cases[] = {
        {"report and page", true, true, false, "Cannot use the same dataset for Report.DataSet and Page.DataSet"},
        {"report and band", true, false, true, "Cannot use the same dataset for Report.DataSet and Band.DataSet"},
        {"page and band", false, true, true, "Cannot use the same dataset for Page.DataSet and Band.DataSet"},
    };
    // Two records whose fields all read 1; they never print because each build stops.
    TpgnUserDataSet* ds = AddDataSet(QStringLiteral("DS"), {QStringLiteral("F")}, 2,
                                     [](const QString&, int) { return rtl::Variant(1); });
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    Memo(master, QStringLiteral("Row"), QStringLiteral("row"));
    for (const Case& c : cases) {
        // The unused place is set to null, so only the case's two uses remain.
        Report->SetDataSet(c.Report ? ds : nullptr);
        Page->SetDataSet(c.Page ? ds : nullptr);
        master->SetDataSet(c.Band ? ds : nullptr);
        EXPECT_FALSE(Prepare()) << c.Name;
        // Exactly one error per case.
        EXPECT_EQ(J(Report->Errors().toQStringList()), J(QStringList({QString::fromLatin1(c.Error)}))) << c.Name;
        EXPECT_EQ(PageCount(), 0) << c.Name;
        EXPECT_FALSE(Report->Engine()->Running());
    }
}

TEST_F(EngineTest, BandsThatCannotBeArrangedAreReportedOneLineEach)
{
    // A band to create from its class info, with a name and a top.
    struct BandSpec
    {
        const rtl::ClassInfo& Class;
        const char* Name;
        double Top;
    };
    struct Case
    {
        const char* What;
        std::vector<BandSpec> Bands;
        QStringList Errors;
    };
    // Each case holds only its listed bands, and each fails arrangement, so nothing prints.
    const Case cases[] = {
        {"detail without master",
         {{TpgnDetailData::staticClassInfo(), "DetailData1", 0}},
         {"Incorrect band position: DetailData1"}},
        {"subdetail directly under a master",
         {{TpgnMasterData::staticClassInfo(), "MasterData1", 0},
          {TpgnSubdetailData::staticClassInfo(), "SubdetailData1", 50}},
         {"Incorrect band position: SubdetailData1"}},
        {"group without data band",
         {{TpgnMasterData::staticClassInfo(), "MasterData1", 0},
          {TpgnGroupHeader::staticClassInfo(), "GroupHeader1", 50}},
         {"No data band for the group GroupHeader1"}},
        {"group footer without header",
         {{TpgnMasterData::staticClassInfo(), "MasterData1", 0},
          {TpgnGroupFooter::staticClassInfo(), "GroupFooter1", 50}},
         {"No group header for GroupFooter1"}},
        {"header and footer without data band",
         {{TpgnHeader::staticClassInfo(), "Header1", 0}, {TpgnFooter::staticClassInfo(), "Footer1", 50}},
         // The report keeps its errors sorted.
         {"Unconnected header/footer Footer1", "Unconnected header/footer Header1"}},
    };
    for (const Case& c : cases) {
        // Clear drops the previous case's page and bands, so each case stands alone.
        Report->Clear();
        Page = AddPage(QStringLiteral("Page1"));
        for (const BandSpec& b : c.Bands) {
            // Creates a band of the listed class on Page through its class info.
            auto* band = static_cast<TpgnBand*>(b.Class.Create(Page));
            band->SetName(QString::fromLatin1(b.Name));
            band->SetBounds(0, b.Top, kEnginePageWidth, 20);
            // Data bands get one row, so rows alone cannot explain a failure.
            if (auto* data = dynamic_cast<TpgnDataBand*>(band))
                data->SetRowCount(1);
        }
        EXPECT_FALSE(Prepare()) << c.What;
        // Compared as lists, without joining, so the order counts: Footer1's error comes before
        // Header1's.
        EXPECT_EQ(Report->Errors().toQStringList(), c.Errors) << c.What;
        EXPECT_EQ(PageCount(), 0) << c.What;
    }
}

TEST_F(EngineTest, TreeConnectsHeadersGroupsAndDetailLevels)
{
    // Header above a group header above the master: groups are connected first, so the header
    // still belongs to the master. The detail and its footer follow the master.
    auto* header = Band<TpgnHeader>(QStringLiteral("Header1"), 20, 0);
    auto* group = Band<TpgnGroupHeader>(QStringLiteral("GroupHeader1"), 20, 30);
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 60);
    auto* detail = Band<TpgnDetailData>(QStringLiteral("DetailData1"), 20, 90);
    auto* detailFooter = Band<TpgnFooter>(QStringLiteral("Footer1"), 20, 120);
    auto* groupFooter = Band<TpgnGroupFooter>(QStringLiteral("GroupFooter1"), 20, 150);
    auto* master2 = Band<TpgnMasterData>(QStringLiteral("MasterData2"), 20, 180);
    // Same position as MasterData2: left out, and not reported.
    auto* twin = Band<TpgnDetailData>(QStringLiteral("Twin"), 20, 180.004);
    // Only the data bands get rows; the header, the group and the footers take none.
    master->SetRowCount(1);
    detail->SetRowCount(1);
    master2->SetRowCount(1);
    twin->SetRowCount(1);

    // PreparePage collects arrangement errors here rather than in the report's list.
    rtl::StringList errors;
    TpgnEngine engine(Report.get());
    // Only the page's band tree is built; nothing is printed.
    engine.PreparePage(Page, errors, false);
    EXPECT_EQ(errors.Count(), 0) << errors.Text().toStdString();
    // The page's top level holds the two master bands; the detail hangs below MasterData1 instead.
    EXPECT_EQ(testsupport::linkedBands(Page->SubBands()), (std::vector<TpgnBand*>{master, master2}));
    EXPECT_EQ(master->Header(), header);
    EXPECT_EQ(master->Group(), group);
    // The group's own list holds the group header itself.
    EXPECT_EQ(testsupport::linkedBands(group->SubBands()), std::vector<TpgnBand*>{group});
    EXPECT_EQ(group->Footer(), groupFooter);
    EXPECT_EQ(testsupport::linkedBands(master->SubBands()), std::vector<TpgnBand*>{detail});
    EXPECT_EQ(detail->Footer(), detailFooter);
    EXPECT_TRUE(master2->SubBands().empty());
    EXPECT_TRUE(twin->SubBands().empty());
}

TEST_F(EngineTest, ShiftTreeLinksEachObjectToTheNearestObjectsAboveIt)
{
    // Boxes given as left, top, width, height: A 0,0,100,20; B 0,30,50,20; C 0,60,100,20; D
    // 200,30,100,20; E 80,10,100,20.
    auto* band = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 100, 0);
    TpgnMemoView* a = Memo(band, QStringLiteral("A"), QString(), 0, 0, 100, 20);
    TpgnMemoView* b = Memo(band, QStringLiteral("B"), QString(), 0, 30, 50, 20);
    TpgnMemoView* c = Memo(band, QStringLiteral("C"), QString(), 0, 60, 100, 20);
    TpgnMemoView* d = Memo(band, QStringLiteral("D"), QString(), 200, 30, 100, 20);
    // Overlaps A, so it is no child of A; nothing above it.
    TpgnMemoView* e = Memo(band, QStringLiteral("E"), QString(), 80, 10, 100, 20);

    TpgnEngine engine(Report.get());
    engine.PrepareShiftTree(band);
    using List = std::vector<TpgnReportComponent*>;
    // A, E and D have no object above them in their horizontal span, so they hang from the band.
    EXPECT_EQ(band->ShiftChildren(), (List{a, e, d}));
    // B lies below A within A's span from 0 to 100.
    EXPECT_EQ(a->ShiftChildren(), (List{b}));
    EXPECT_EQ(b->ShiftChildren(), (List{c}));
    // E spans 80 to 180, which overlaps C's span from 0 to 100, and E's bottom at 30 lies above
    // C's top at 60.
    EXPECT_EQ(e->ShiftChildren(), (List{c}));
    EXPECT_TRUE(c->ShiftChildren().empty());
    EXPECT_TRUE(d->ShiftChildren().empty());

    // Built once: a second call keeps the tree.
    a->SetTop(500);
    engine.PrepareShiftTree(band);
    // A now lies at 500, below B, yet the link from A to B stays as first built.
    EXPECT_EQ(a->ShiftChildren(), (List{b}));
}

TEST_F(EngineTest, CellsGivenToAVerticalBandLeaveTheRowsShiftTree)
{
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 60, 0);
    master->SetRowCount(1);
    // Name at 0 to 40 lies left of the vertical band's span from 50 to 150; Cell at 60 to 90 lies
    // inside it.
    TpgnMemoView* name = Memo(master, QStringLiteral("Name"), QString(), 0, 0, 40, 20);
    TpgnMemoView* cell = Memo(master, QStringLiteral("Cell"), QString(), 60, 30, 30, 20);
    auto* columns = Band<TpgnMasterData>(QStringLiteral("Columns"), 0, 0);
    columns->SetVertical(true);
    columns->SetBounds(50, 0, 100, 100);
    columns->SetRowCount(1);

    rtl::StringList errors;
    TpgnEngine engine(Report.get());
    engine.PreparePage(Page, errors, false);
    engine.PreparePage(Page, errors, true);
    EXPECT_EQ(errors.Count(), 0);
    EXPECT_TRUE(master->HasVBands());
    // The cell now belongs to the vertical band but still names its row band; its left is relative
    // to the vertical band, 60 - 50 = 10.
    EXPECT_EQ(cell->Parent(), columns);
    EXPECT_EQ(cell->OriginalBand(), master);
    EXPECT_DOUBLE_EQ(cell->Left(), 10);
    // Only Name stays in the row's shift tree.
    EXPECT_EQ(master->ShiftChildren(), std::vector<TpgnReportComponent*>{name});
    EXPECT_EQ(columns->ShiftChildren(), std::vector<TpgnReportComponent*>{cell});
    EXPECT_EQ(testsupport::linkedBands(Page->VSubBands()), std::vector<TpgnBand*>{columns});
}

TEST_F(EngineTest, DetailWithoutMasterEndsThePreparationWithTheErrorText)
{
    // A detail band with no master above it fails arrangement.
    auto* detail = Band<TpgnDetailData>(QStringLiteral("DetailData1"), 20, 0);
    detail->SetRowCount(2);
    Memo(detail, QStringLiteral("Row"), QStringLiteral("row"));
    // In this silent mode errors appear as message boxes; the hook below collects each text and
    // answers OK.
    Report->EngineOptions()->SetNewSilentMode(simMessageBoxes);
    QStringList shown;
    platform::ScopedMessageBoxHook hook([&](const platform::MessageBoxRequest& Request) {
        shown << Request.Text;
        return mrOk;
    });
    EXPECT_FALSE(Prepare());
    EXPECT_EQ(PageCount(), 0);
    // One box: the heading line, CR LF, the error and a trailing newline.
    EXPECT_EQ(J(shown), J(QStringList({"The following error(s) have occured:\r\nIncorrect band position: DetailData1\n"})));
}

// ---- dialogs ----

TEST_F(EngineTest, DialogsCancelledBuildNothingWithoutError)
{
    Band<TpgnPageHeader>(QStringLiteral("PageHeader1"), 20, 0);
    // The dialog page is created with the report as its owner.
    auto* dialog = new TpgnDialogPage(Report.get());
    dialog->SetName(QStringLiteral("Dialog1"));
    // Any child makes the dialog worth showing.
    new TpgnUserDataSet(dialog);

    int shown = 0;
    Report->Engine()->SetOnRunDialog([&](TpgnDialogPage* Page) {
        ++shown;
        EXPECT_EQ(Page, dialog);
        // Cancelling stops the build with no page and no error.
        Page->SetModalResult(mrCancel);
    });
    EXPECT_FALSE(Prepare());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(PageCount(), 0);
    EXPECT_EQ(Report->Errors().Count(), 0);

    // Same report with a new handler: OK lets the build go on to the one page the header gives.
    Report->Engine()->SetOnRunDialog([&](TpgnDialogPage* Page) {
        ++shown;
        Page->SetModalResult(mrOk);
    });
    EXPECT_TRUE(Prepare());
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(PageCount(), 1);
}

TEST_F(EngineTest, ScriptOnRunDialogsDecides)
{
    Band<TpgnPageHeader>(QStringLiteral("PageHeader1"), 20, 0);
    // The script's RunDialogs sets Result to False, and OnRunDialogs names it as the procedure to
    // call.
    Report->ScriptText()->SetText(QStringLiteral("procedure RunDialogs(var Result: Boolean);\n"
                                                 "begin\n  Result := False;\nend;\n\nbegin\nend."));
    Report->SetOnRunDialogs(QStringLiteral("RunDialogs"));
    // A False result stops the build like a cancelled dialog: no pages and no errors.
    EXPECT_FALSE(Prepare());
    EXPECT_EQ(PageCount(), 0);
    EXPECT_EQ(Report->Errors().Count(), 0) << Report->Errors().Text().toStdString();
}

// ---- details, drill-down, columns and headers ----

TEST_F(EngineTest, MasterWithoutDetailRecordsIsLeftOutUnlessAskedFor)
{
    // Two master rows over a detail band whose data set has no records.
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 0);
    master->SetRowCount(2);
    Memo(master, QStringLiteral("M"), QStringLiteral("m[Line]"));
    TpgnUserDataSet* empty = AddDataSet(QStringLiteral("Empty"), {QStringLiteral("F")}, 0,
                                        [](const QString&, int) { return rtl::Variant(); });
    auto* detail = Band<TpgnDetailData>(QStringLiteral("DetailData1"), 20, 50);
    detail->SetDataSet(empty);
    Memo(detail, QStringLiteral("D"), QStringLiteral("d"));

    // By default a master row whose detail is empty is not printed, so page 0 holds no texts.
    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    EXPECT_TRUE(Texts(0).empty());

    // Now both rows print, at 0 and 20, although the detail prints nothing.
    master->SetPrintIfDetailEmpty(true);
    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    EXPECT_EQ(J(Lines(0)), J(QStringList({"m1@0.00", "m2@20.00"})));

    // A page with nothing to show is left out unless empty pages are wanted.
    master->SetPrintIfDetailEmpty(false);
    // With nothing printed and PrintIfEmpty off, no page is stored; once the rows print again one
    // page results.
    Report->EngineOptions()->SetPrintIfEmpty(false);
    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    EXPECT_EQ(PageCount(), 0);
    master->SetPrintIfDetailEmpty(true);
    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    EXPECT_EQ(PageCount(), 1);
}

TEST_F(EngineGroups, DrillDownGroupsShowOnlyTheirHeaderUntilExpanded)
{
    // Groups A and B; only their headers show until a group is expanded.
    TpgnUserDataSet* ds = AddAmounts();
    auto* groupHeader = Band<TpgnGroupHeader>(QStringLiteral("GroupHeader1"), 20, 0);
    groupHeader->SetCondition(QStringLiteral("DS.\"Grp\""));
    groupHeader->SetDrillDown(true);
    Memo(groupHeader, QStringLiteral("GrpName"), QStringLiteral("[DS.\"Grp\"]"));
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    master->SetDataSet(ds);
    Memo(master, QStringLiteral("Amount"), QStringLiteral("[<DS.\"Amount\">]"));
    auto* groupFooter = Band<TpgnGroupFooter>(QStringLiteral("GroupFooter1"), 20, 200);
    Memo(groupFooter, QStringLiteral("GrpSum"), QStringLiteral("=[SUM(<DS.\"Amount\">)]"));

    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    EXPECT_EQ(J(Lines(0)), J(QStringList({"A@0.00", "B@20.00"})));
    // The header's drill name after the build is its name and a number, GroupHeader1.2, with B as
    // the second group.
    EXPECT_EQ(groupHeader->DrillName(), QStringLiteral("GroupHeader1.2"));

    // Putting B's drill name in DrillState expands B, so its row and footer follow its header.
    Report->DrillState().Add(QStringLiteral("GroupHeader1.2"));
    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    EXPECT_EQ(J(Lines(0)), J(QStringList({"A@0.00", "B@20.00", "30@40.00", "=30@60.00"})));

    // Expanded unless named.
    groupHeader->SetExpandDrillDown(true);
    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    // With ExpandDrillDown, the named group B now stays closed while A opens.
    EXPECT_EQ(J(Lines(0)), J(QStringList({"A@0.00", "10@20.00", "20@40.00", "=30@60.00", "B@80.00"})));
}

TEST_F(EngineTest, MultiColumnDataBandFillsRowsAcross)
{
    // Five rows in two columns of 300 with a gap of 10: the second column starts at 310, rows fill
    // left to right, and the fifth row starts a third line at 40.
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 0);
    master->SetRowCount(5);
    master->SetColumns(2);
    master->SetColumnWidth(300);
    master->SetColumnGap(10);
    Memo(master, QStringLiteral("Cell"), QStringLiteral("[Line]"), 0, 0, 100, 20);
    auto* footer = Band<TpgnFooter>(QStringLiteral("Footer1"), 20, 50);
    Memo(footer, QStringLiteral("End"), QStringLiteral("end"));

    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    TpgnReportPage* page = Pages()->GetPage(0);
    ASSERT_NE(page, nullptr);
    QStringList placed;
    // The page's stored objects are the bands, so their positions show the column placement.
    for (TpgnComponent* c : page->Objects())
        placed << QString::number(c->Left()) + QLatin1Char(',') + QString::number(c->Top());
    // The footer follows the last line of rows, at 60 in the first column.
    EXPECT_EQ(J(placed), J(QStringList({"0,0", "310,0", "0,20", "310,20", "0,40", "0,60"})));
    EXPECT_EQ(Texts(0).back().Text, QStringLiteral("end"));
}

TEST_F(EngineTest, DataHeaderRepeatsOnEveryNewPage)
{
    // A 30-high header that prints again on every new page.
    auto* header = Band<TpgnHeader>(QStringLiteral("Header1"), 30, 0);
    header->SetReprintOnNewPage(true);
    Memo(header, QStringLiteral("H"), QStringLiteral("head"));
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 50);
    master->SetRowCount(60);
    Memo(master, QStringLiteral("Row"), QStringLiteral("[Line]"));

    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    ASSERT_EQ(PageCount(), 2);
    // 1046.93 - 30 leaves room for 50 rows on the first page.
    for (int p = 0; p < 2; ++p) {
        const std::vector<StoredText> texts = Texts(p);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0].Text, QStringLiteral("head")) << p;
        EXPECT_NEAR(texts[0].BandTop, 0, 0.0001);
        EXPECT_NEAR(texts[1].BandTop, 30, 0.0001);
    }
    // The second page then begins with row 51 right under the repeated header.
    EXPECT_EQ(Texts(0, QStringLiteral("TpgnMasterData")).size(), 50u);
    EXPECT_EQ(Texts(1, QStringLiteral("TpgnMasterData")).front().Text, QStringLiteral("51"));
}

TEST_F(EngineTest, KeptHeaderMovesWithItsFirstRecord)
{
    // 51 rows of 20 leave 26.93 pixels on the first page.
    NumberedList(51);
    // Header2, 20 high, still fits at 1020 because 1040 stays under 1046.93, but MasterData2's
    // first row does not fit.
    auto* header = Band<TpgnHeader>(QStringLiteral("Header2"), 20, 100);
    Memo(header, QStringLiteral("H"), QStringLiteral("head"));
    auto* second = Band<TpgnMasterData>(QStringLiteral("MasterData2"), 20, 150);
    second->SetRowCount(2);
    Memo(second, QStringLiteral("R"), QStringLiteral("r[Line]"));
    // A 40-high footer after MasterData2's two rows.
    auto* footer = Band<TpgnFooter>(QStringLiteral("Footer2"), 40, 200);
    Memo(footer, QStringLiteral("F"), QStringLiteral("foot"));

    // Without keeping, the header stays alone at the end of the first page.
    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    ASSERT_EQ(PageCount(), 2);
    // mid(50) skips the first 50 rows of page 1.
    EXPECT_EQ(J(Lines(0).mid(50)), J(QStringList({"51@1000.00", "head@1020.00"})));
    EXPECT_EQ(J(Lines(1)), J(QStringList({"r1@0.00", "r2@20.00", "foot@40.00"})));

    // Kept with its first record, it starts the second page.
    second->SetKeepHeader(true);
    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    ASSERT_EQ(PageCount(), 2);
    // The header has left page 1, which now ends with row 51 at 1000.
    EXPECT_EQ(J(Lines(0).mid(49)), J(QStringList({"50@980.00", "51@1000.00"})));
    EXPECT_EQ(J(Lines(1)), J(QStringList({"head@0.00", "r1@20.00", "r2@40.00", "foot@60.00"})));
}

TEST_F(EngineTest, KeptFooterTakesTheLastRecordAlong)
{
    // 51 rows take 1020 of 1046.93 and leave 26.93, too little for the 40-high footer.
    TpgnMasterData* list = NumberedList(51);
    auto* footer = Band<TpgnFooter>(QStringLiteral("Footer1"), 40, 100);
    Memo(footer, QStringLiteral("F"), QStringLiteral("foot"));

    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    ASSERT_EQ(PageCount(), 2);
    EXPECT_EQ(Lines(0).size(), 51);
    // Without keeping, the footer stands alone at the top of page 2.
    EXPECT_EQ(J(Lines(1)), J(QStringList({"foot@0.00"})));

    // Keeping the footer with its band moves row 51 along with it, so page 1 holds 50 rows.
    list->SetKeepFooter(true);
    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    ASSERT_EQ(PageCount(), 2);
    EXPECT_EQ(Lines(0).size(), 50);
    EXPECT_EQ(J(Lines(1)), J(QStringList({"51@0.00", "foot@20.00"})));
}

TEST_F(EngineGroups, GroupsStartingNewPagesLeaveNoEmptyFirstPage)
{
    // Groups A with two records and B with one.
    TpgnUserDataSet* ds = AddAmounts();
    auto* groupHeader = Band<TpgnGroupHeader>(QStringLiteral("GroupHeader1"), 20, 0);
    groupHeader->SetCondition(QStringLiteral("DS.\"Grp\""));
    // Each group starts a new page, yet the first group does not, since nothing is printed before
    // it.
    groupHeader->SetStartNewPage(true);
    Memo(groupHeader, QStringLiteral("GrpName"), QStringLiteral("[DS.\"Grp\"]"));
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    master->SetDataSet(ds);
    Memo(master, QStringLiteral("Amount"), QStringLiteral("[<DS.\"Amount\">]"));

    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    ASSERT_EQ(PageCount(), 2);
    EXPECT_EQ(J(Lines(0)), J(QStringList({"A@0.00", "10@20.00", "20@40.00"})));
    EXPECT_EQ(J(Lines(1)), J(QStringList({"B@0.00", "30@20.00"})));
}

TEST_F(EngineGroups, OutlineNestsDataRowsUnderTheirGroup)
{
    TpgnUserDataSet* ds = AddAmounts();
    // Outline texts are expressions: a quoted string for the page, then the group value and the
    // row amount.
    Page->SetOutlineText(QStringLiteral("'Report'"));
    auto* groupHeader = Band<TpgnGroupHeader>(QStringLiteral("GroupHeader1"), 20, 0);
    groupHeader->SetCondition(QStringLiteral("DS.\"Grp\""));
    groupHeader->SetOutlineText(QStringLiteral("DS.\"Grp\""));
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    master->SetDataSet(ds);
    master->SetOutlineText(QStringLiteral("<DS.\"Amount\">"));
    // An invisible band adds no level of its own.
    auto* hidden = Band<TpgnDetailData>(QStringLiteral("DetailData1"), 20, 150);
    hidden->SetRowCount(1);
    hidden->SetVisible(false);
    hidden->SetOutlineText(QStringLiteral("'hidden'"));

    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    // The outline is read after the build through its cursor.
    TpgnCustomOutline* outline = Pages()->Outline();
    // Each entry with its children, depth-first.
    std::function<QStringList(int)> walk = [&](int Depth) {
        QStringList result;
        const int count = outline->Count();
        for (int i = 0; i < count; ++i) {
            QString text;
            int page = -1, top = -1;
            // GetItem fills the text, page and top of item i at the current level.
            outline->GetItem(i, text, page, top);
            result << QString(Depth * 2, QLatin1Char(' ')) + text + QLatin1Char('@') + QString::number(top);
            // Stepping down into item i and back up restores the level for the next sibling.
            outline->LevelDown(i);
            result << walk(Depth + 1);
            outline->LevelUp();
        }
        return result;
    };
    outline->LevelRoot();
    // Rows sit under their group at their band tops, 20 apart, and the hidden detail's text
    // appears nowhere.
    EXPECT_EQ(J(walk(0)), J(QStringList({"Report@0", "  A@0", "    10@20", "    20@40", "  B@60", "    30@80"})));
}

// ---- cross-tab cells ----

class EngineCrossTab : public EngineTest
{
protected:
    // Rows of MasterData1 across columns of a vertical master band ColumnWidth wide; the cell
    // shows the column's record number.
    TpgnBand* Build(double ColumnWidth)
    {
        // Two rows, each with a name and a cell at 60; the vertical band starts at 50, so the cell
        // lies 10 into each column.
        auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 0);
        master->SetRowCount(2);
        Memo(master, QStringLiteral("Name"), QStringLiteral("row [Line]"), 0, 0, 50, 20);
        Memo(master, QStringLiteral("Cell"), QStringLiteral("c[Line]"), 60, 0, 30, 20);
        auto* columns = Band<TpgnMasterData>(QStringLiteral("Columns"), 0, 0);
        columns->SetVertical(true);
        columns->SetBounds(50, 0, ColumnWidth, 100);
        // Three column records.
        static_cast<TpgnDataBand*>(columns)->SetRowCount(3);
        return master;
    }
    // "text@left,top" of every object stored on page Index.
    QStringList Cells(int Index)
    {
        QStringList result;
        TpgnReportPage* page = Pages()->GetPage(Index);
        if (!page)
            return result;
        // Each position is the band's position plus the object's offset.
        for (TpgnComponent* c : page->Objects())
            for (TpgnComponent* o : c->Objects())
                if (auto* memo = dynamic_cast<TpgnCustomMemoView*>(o))
                    result << memo->GetText().trimmed() + QLatin1Char('@') + QString::number(c->Left() + o->Left()) +
                                  QLatin1Char(',') + QString::number(c->Top() + o->Top());
        return result;
    }
};

TEST_F(EngineCrossTab, CellsRepeatOncePerVerticalRecord)
{
    // Columns 100 wide give cells at 10, 110 and 210 on each row, all on one page.
    Build(100);
    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    ASSERT_EQ(PageCount(), 1);
    EXPECT_EQ(J(Cells(0)), J(QStringList({"row 1@0,0", "c1@10,0", "c2@110,0", "c3@210,0", "row 2@0,20", "c1@10,20",
                                     "c2@110,20", "c3@210,20"})));
}

TEST_F(EngineCrossTab, ColumnsBeyondThePageWidthGoOnTheNextPage)
{
    // With columns 300 wide the third column's cells would start 600 past the first and do not fit
    // across the printable width, so they go to a second page at the first column's place.
    Build(300);
    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    ASSERT_EQ(PageCount(), 2);
    EXPECT_EQ(J(Cells(0)), J(QStringList({"row 1@0,0", "c1@10,0", "c2@310,0", "row 2@0,20", "c1@10,20", "c2@310,20"})));
    EXPECT_EQ(J(Cells(1)), J(QStringList({"c3@10,0", "c3@10,20"})));
}

// ---- subreports ----

TEST_F(EngineTest, SubreportPrintsItsPageBelowItsPlaceAndTheOutputGoesOnAfterIt)
{
    // A 40-high master at top 0, with the subreport lying inside it from 20 down.
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 40, 0);
    master->SetRowCount(1);
    Memo(master, QStringLiteral("M"), QStringLiteral("master"));
    auto* footer = Band<TpgnFooter>(QStringLiteral("Footer1"), 20, 100);
    Memo(footer, QStringLiteral("F"), QStringLiteral("end"));
    TpgnReportPage* page2 = AddPage(QStringLiteral("Page2"));
    // The subreport is created as a child of the master band and prints Page2 at its place.
    auto* sub = new TpgnSubreport(master);
    sub->SetName(QStringLiteral("Subreport1"));
    sub->SetBounds(100, 20, 200, 20);
    sub->SetPage(page2);
    auto* subMaster = Band<TpgnMasterData>(QStringLiteral("MasterData2"), 20, 0, page2);
    subMaster->SetRowCount(2);
    Memo(subMaster, QStringLiteral("S"), QStringLiteral("s[Line]"));

    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    // Page2 yields no page of its own; the first page is the only one.
    ASSERT_EQ(PageCount(), 1);
    QStringList placed;
    TpgnReportPage* page = Pages()->GetPage(0);
    for (TpgnComponent* c : page->Objects())
        for (TpgnComponent* o : c->Objects())
            if (auto* memo = dynamic_cast<TpgnCustomMemoView*>(o))
                placed << memo->GetText().trimmed() + QLatin1Char('@') + QString::number(c->Left()) +
                              QLatin1Char(',') + QString::number(c->Top());
    // Subreport rows start at its place, 100,20, and stack 20 apart; the footer comes at 60, after
    // the subreport's last row rather than at the master's bottom of 40.
    EXPECT_EQ(J(placed), J(QStringList({"master@0,0", "s1@100,20", "s2@100,40", "end@0,60"})));
}

TEST_F(EngineTest, SubreportPrintedOnItsBandJoinsTheBand)
{
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 0);
    master->SetRowCount(1);
    // Stretched, so the band can grow to take in the subreport's rows.
    master->SetStretched(true);
    Memo(master, QStringLiteral("M"), QStringLiteral("master"), 0, 0, 90, 20);
    TpgnReportPage* page2 = AddPage(QStringLiteral("Page2"));
    auto* sub = new TpgnSubreport(master);
    sub->SetName(QStringLiteral("Subreport1"));
    sub->SetBounds(100, 0, 200, 20);
    // With PrintOnParent the subreport's output becomes part of the master band rather than bands
    // of its own.
    sub->SetPrintOnParent(true);
    sub->SetPage(page2);
    auto* subMaster = Band<TpgnMasterData>(QStringLiteral("MasterData2"), 20, 0, page2);
    subMaster->SetRowCount(2);
    Memo(subMaster, QStringLiteral("S"), QStringLiteral("s[Line]"));
    auto* after = Band<TpgnFooter>(QStringLiteral("Footer1"), 20, 100);
    Memo(after, QStringLiteral("F"), QStringLiteral("end"));

    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    QStringList placed;
    TpgnReportPage* page = Pages()->GetPage(0);
    for (TpgnComponent* c : page->Objects())
        for (TpgnComponent* o : c->Objects())
            if (auto* memo = dynamic_cast<TpgnCustomMemoView*>(o))
                placed << memo->GetText().trimmed() + QLatin1Char('@') + QString::number(c->Top() + o->Top()) +
                              QLatin1Char(',') + QString::number(o->Left());
    // Listed as text@top,left: the subreport rows sit inside the band at left 100 with tops 0 and
    // 20, the band grows to 40, and the footer follows at 40.
    EXPECT_EQ(J(placed), J(QStringList({"master@0,0", "s1@0,100", "s2@20,100", "end@40,0"})));
    // The band holds only its own objects again.
    EXPECT_EQ(master->Objects().size(), 2u);
}

TEST_F(EngineTest, SubreportCycleEndsTheBuildWithAnError)
{
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 0);
    master->SetRowCount(1);
    TpgnReportPage* page2 = AddPage(QStringLiteral("Page2"));
    auto* sub1 = new TpgnSubreport(master);
    sub1->SetName(QStringLiteral("Subreport1"));
    sub1->SetBounds(0, 0, 100, 20);
    sub1->SetPage(page2);
    // Page2 prints itself again.
    auto* inner = Band<TpgnMasterData>(QStringLiteral("MasterData2"), 20, 0, page2);
    inner->SetRowCount(1);
    auto* sub2 = new TpgnSubreport(inner);
    sub2->SetName(QStringLiteral("Subreport2"));
    sub2->SetBounds(0, 0, 100, 20);
    sub2->SetPage(page2);

    // The cycle is caught both when the subreports print bands of their own and when they print on
    // their parent.
    for (const bool onParent : {false, true}) {
        sub1->SetPrintOnParent(onParent);
        sub2->SetPrintOnParent(onParent);
        EXPECT_FALSE(Prepare()) << onParent;
        // One error: the resource text for circular references followed by the subreport that
        // closes the cycle.
        EXPECT_EQ(Report->Errors().toQStringList(),
                  QStringList({pgnResources().Get(QStringLiteral("clCirRefNotAllow")) + QStringLiteral(" Subreport2")}))
            << onParent;
        EXPECT_FALSE(Report->Engine()->Running());
    }
    // Two subreports naming one page: the model lets go of such a page only for the last one.
    sub1->SetPage(nullptr);
    sub2->SetPage(nullptr);
}

// ---- endless pages ----

TEST_F(EngineTest, EndlessPageCopiesEachKeepTheirOwnSize)
{
    // With endless height each stored page takes the height of its content plus margins.
    Page->SetEndlessHeight(true);
    TpgnUserDataSet* pageData = AddDataSet(QStringLiteral("Copies"), {QStringLiteral("N")}, 2,
                                           [](const QString&, int Row) { return rtl::Variant(Row); });
    Page->SetDataSet(pageData);
    TpgnUserDataSet* rows = AddDataSet(QStringLiteral("Rows"), {QStringLiteral("R")}, 3,
                                       [](const QString&, int Row) { return rtl::Variant(Row + 1); });
    // The first copy lists 3 rows, the second 6.
    rows->SetOnFirst([rows, pageData](rtl::Persistent*) { rows->SetRangeEndCount(pageData->RecNo() == 0 ? 3 : 6); });
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 0);
    master->SetDataSet(rows);
    Memo(master, QStringLiteral("R"), QStringLiteral("[Rows.\"R\"]"));

    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    ASSERT_EQ(PageCount(), 2);
    // Both margins together, in the same pixel units as the row heights.
    const double margins = 20 * pg01cm;
    for (int p = 0; p < 2; ++p) {
        // 3 rows of 20 give 60 for the first copy, and 6 rows give 120 for the second.
        const double content = (p == 0 ? 3 : 6) * 20.0;
        TpgnReportPage* page = Pages()->GetPage(p);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->PaperSize(), 256) << p;
        // Height in paper units: content plus margins divided by pg01cm; the width stays 210.
        EXPECT_NEAR(page->PaperHeight(), (content + margins) / pg01cm, 1e-6) << p;
        EXPECT_NEAR(page->PaperWidth(), 210, 1e-6) << p;
        // The page size in pixels is that height converted back and rounded.
        EXPECT_EQ(Pages()->GetPageSize(p).y(), static_cast<int>(std::nearbyint((content + margins) / pg01cm * pg01cm)))
            << p;
    }
}

TEST_F(EngineTest, EndlessPageOfOneCopyTakesItsSizeOnTheSourcePage)
{
    Page->SetEndlessHeight(true);
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 0);
    // 80 rows of 20 give 1600, more than one printable height, yet the result is still one page.
    master->SetRowCount(80);
    Memo(master, QStringLiteral("R"), QStringLiteral("[Line]"));

    ASSERT_TRUE(Prepare()) << Report->Errors().Text().toStdString();
    ASSERT_EQ(PageCount(), 1);
    // With a single copy the size is written on the source page of prepared page 0.
    TpgnReportPage* source = Pages()->SourcePages(0);
    EXPECT_EQ(source->PaperSize(), 256);
    EXPECT_NEAR(source->PaperHeight(), (1600 + 20 * pg01cm) / pg01cm, 1e-6);
    EXPECT_EQ(Texts(0).size(), 80u);
}

// ---- cancelling and bad input ----

TEST_F(EngineTest, CancellingDuringTheFirstPageCopyStopsBeforeTheNext)
{
    // Three page copies would be built; the host cancels at the first before-print event it gets.
    TpgnUserDataSet* pageData = AddDataSet(QStringLiteral("Copies"), {QStringLiteral("N")}, 3,
                                           [](const QString&, int Row) { return rtl::Variant(Row); });
    Page->SetDataSet(pageData);
    auto* header = Band<TpgnPageHeader>(QStringLiteral("PageHeader1"), 20, 0);
    Memo(header, QStringLiteral("H"), QStringLiteral("copy"));
    Report->SetOnBeforePrint([this](TpgnReportComponent*) { Report->SetTerminated(true); });

    // The result is not checked; only what was built before the cancel is.
    Prepare();
    // The first copy is stored; the second and third never start.
    EXPECT_EQ(PageCount(), 1);
    EXPECT_FALSE(Report->Engine()->Running());
}

// A cancel that comes before an event procedure starts holds: the procedure does not start (it
// would clear the script's stop), here for every row after the host cancelled on the first.
TEST_F(EngineTest, ACancelledBuildStartsNoMoreEventProcedures)
{
    // Before raises the report variable Ran by one each time it runs.
    Report->ScriptText()->SetText(QStringLiteral("procedure Before(Sender: TpgnComponent);\n"
                                                 "begin\n  Set('Ran', Get('Ran') + 1);\nend;\n\nbegin\n\nend."));
    Report->Variables()->SetVariable(QStringLiteral("Ran"), rtl::Variant(0));
    auto* master = Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 0);
    master->SetRowCount(3);
    // Both the script's Before and the host's event fire for memo R, once per row.
    Memo(master, QStringLiteral("R"), QStringLiteral("row"))->SetOnBeforePrint(QStringLiteral("Before"));
    int hostCalls = 0;
    bool cancel = false;
    // The host event counts only R and, when cancel is set, terminates on its first call.
    Report->SetOnBeforePrint([&](TpgnReportComponent* c) {
        if (c->Name() != QLatin1String("R"))
            return;
        ++hostCalls;
        if (cancel)
            Report->SetTerminated(true);
    });
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "not cancelled");
        cancel = cancelled;
        hostCalls = 0;
        Report->Variables()->SetVariable(QStringLiteral("Ran"), rtl::Variant(0));
        Prepare();
        // Cancelled, the host runs once and the script not at all; otherwise each runs three
        // times.
        EXPECT_EQ(hostCalls, cancelled ? 1 : 3);
        EXPECT_EQ(Report->Variables()->GetVariable(QStringLiteral("Ran")), rtl::Variant(cancelled ? 0 : 3));
    }
}

TEST_F(EngineTest, BadInputEndsInTheErrorListNotInACrash)
{
    // Setup builds the template, Builds is Prepare's expected result, and Error is the start of
    // the first error line, or empty when no error is expected.
    struct Case
    {
        const char* What;
        std::function<void(EngineTest&)> Setup;
        bool Builds;
        QString Error;
    };
    const Case cases[] = {
        {"failing expression",
         [](EngineTest& T) {
             auto* master = T.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 0);
             master->SetRowCount(2);
             // The incomplete expression fails when evaluated, and the error line begins with the
             // memo's name.
             T.Memo(master, QStringLiteral("Bad"), QStringLiteral("[1 +]"));
         },
         false, QStringLiteral("Bad: ")},
        {"unknown group condition",
         [](EngineTest& T) {
             auto* group = T.Band<TpgnGroupHeader>(QStringLiteral("GroupHeader1"), 20, 0);
             // An unknown name in the condition fails with the group header's name.
             group->SetCondition(QStringLiteral("NoSuchThing"));
             auto* master = T.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 50);
             master->SetRowCount(2);
         },
         false, QStringLiteral("GroupHeader1: ")},
        {"data set that is not there",
         [](EngineTest& T) {
             auto* master = T.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 0);
             // Names a data set the report does not have.
             master->SetDataSetName(QStringLiteral("Missing"));
             T.Memo(master, QStringLiteral("Row"), QStringLiteral("row"));
         },
         // Only the report's lists fail a build with a missing name: the band reads nil and
         // prints nothing.
         true, QString()},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty report with a new Page1.
        Report->Clear();
        Page = AddPage(QStringLiteral("Page1"));
        c.Setup(*this);
        EXPECT_EQ(Prepare(), c.Builds) << c.What;
        if (c.Error.isEmpty()) {
            EXPECT_EQ(Report->Errors().Count(), 0) << c.What;
        } else {
            ASSERT_GE(Report->Errors().Count(), 1) << c.What;
            // Only the prefix is checked, so the message after the name may vary.
            EXPECT_TRUE(Report->Errors().Strings(0).startsWith(c.Error))
                << c.What << ": " << Report->Errors().Text().toStdString();
        }
        // No case leaves the engine running.
        EXPECT_FALSE(Report->Engine()->Running()) << c.What;
    }
}

TEST_F(EngineTest, DataSetFailingAtTheEndStillEndsTheRun)
{
    // A data set whose closing throws.
    struct Failing : TpgnUserDataSet
    {
        using TpgnUserDataSet::TpgnUserDataSet;
        // The throw comes when the set is finalized at the end of the build.
        void Finalize() override { throw rtl::Exception(QStringLiteral("cannot close")); }
    };
    auto* ds = new Failing(Report.get());
    ds->SetName(QStringLiteral("Closing"));
    Report->DataSets()->Add(ds);
    auto* header = Band<TpgnPageHeader>(QStringLiteral("PageHeader1"), 20, 0);
    Memo(header, QStringLiteral("H"), QStringLiteral("head"));

    // The store tells the end of the build when it finishes.
    Report->EngineOptions()->SetEnableThreadSafe(false);
    int stops = 0;
    // Counts progress-stop notifications; one is expected even though closing fails.
    Report->SetOnProgressStop([&](TpgnReport*, TpgnProgressType, int) { ++stops; });

    // The thrown message becomes the only error, and the build returns false.
    EXPECT_FALSE(Prepare());
    EXPECT_EQ(J(Report->Errors().toQStringList()), J(QStringList({"cannot close"})));
    EXPECT_FALSE(Report->Engine()->Running());
    EXPECT_EQ(stops, 1);
    // The page made before the failure is kept.
    EXPECT_EQ(PageCount(), 1);
}

} // namespace
