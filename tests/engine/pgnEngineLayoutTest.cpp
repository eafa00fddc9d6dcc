// Page layout and band output of the band engine: page geometry, page and column breaks, the
// bands printed at fixed places, stretching and shifting, splitting, keeping together and
// suppressed repeated values. Pages are built by a host callback that shows bands one by one,
// so every band lands exactly where the layout rules put it; text is measured with fixed
// advances, so heights are exact.
#include "engine/pgnEngine.h"
#include "engine/pgnEngineInit.h"
#include "engine/pgnHeaderList.h"
#include "engine/pgnPreviewPages.h"

#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnClassView.h"
#include "platform/TextMeasurer.h"
#include "rtl/Exception.h"
#include "script/kt_init.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A4 with margins of 10 mm: the printable area in report pixels.
const double kPageHeight = testsupport::kA4PrintableHeight;
const double kPageWidth = testsupport::kA4PrintableWidth;

// One band as stored on a prepared page, with the texts and bounds of its objects.
struct StoredObject
{
    QString Class;
    double Left, Top, Width, Height;
    QString Text;
};
struct StoredBand
{
    QString Class;
    double Left, Top, Height;
    std::vector<StoredObject> Objects;
};

// A report of one A4 page with 10 mm margins, built by a host callback (the test's Body) with an
// engine of its own; text objects measure every line 20 pixels high.
struct Layout
{
    Layout() : Measurer(std::make_shared<testsupport::FixedTextMeasurer>(10, 20)), Scoped(Measurer)
    {
        ktInitialize();
        pgnEngineInitialize();
        Report = testsupport::silentReport();
        Report->EngineOptions()->SetPrintIfEmpty(true);
        Page = testsupport::addA4Page(Report.get());
        Engine = dynamic_cast<TpgnEngine*>(Report->Engine());
        if (!Engine) {
            OwnEngine = std::make_unique<TpgnEngine>(Report.get());
            Engine = OwnEngine.get();
            Pages()->SetEngine(Engine);
        }
    }
    ~Layout()
    {
        if (OwnEngine && Pages())
            Pages()->SetEngine(nullptr);
    }

    TpgnPreviewPages* Pages() const { return dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()); }

    template <class T> T* Band(const QString& Name, double Height, double Top = 0)
    {
        return testsupport::addBand<T>(Page, Name, Height, Top);
    }
    template <class T = TpgnShapeView> T* View(TpgnComponent* Parent, const QString& Name, double Left, double Top,
                                               double Width, double Height)
    {
        auto* view = new T(Parent);
        view->SetName(Name);
        view->SetBounds(Left, Top, Width, Height);
        return view;
    }
    TpgnMemoView* Memo(TpgnComponent* Parent, const QString& Name, double Left, double Top, double Width,
                       double Height, const QString& Text)
    {
        auto* memo = View<TpgnMemoView>(Parent, Name, Left, Top, Width, Height);
        memo->SetText(Text);
        return memo;
    }

    // The lines "L1" to "L100".
    static QStringList HundredLines()
    {
        QStringList lines;
        for (int i = 1; i <= 100; ++i)
            lines << QStringLiteral("L%1").arg(i);
        return lines;
    }
    // Lets Band stretch and split, and gives it a text of the hundred lines that grows to its
    // actual height.
    TpgnMemoView* SplittingText(TpgnBand* Band)
    {
        Band->SetAllowSplit(true);
        Band->SetStretched(true);
        TpgnMemoView* memo = Memo(Band, QStringLiteral("Memo1"), 0, 0, 200, 20, HundredLines().join(QLatin1Char('\n')));
        memo->SetStretchMode(smActualHeight);
        return memo;
    }

    // Builds the report with Body as the host's page builder; the result of the run.
    bool Build(const std::function<void(TpgnEngine&)>& Body)
    {
        Report->SetOnManualBuild([this, Body](TpgnPage*) { Body(*Engine); });
        return Engine->Run();
    }
    // Builds the report by walking its band tree.
    bool BuildTree() { return Engine->Run(); }

    int PageCount() { return Pages()->Count(); }
    std::vector<StoredBand> Stored(int Index)
    {
        std::vector<StoredBand> result;
        for (TpgnBand* band : testsupport::storedBands(Pages(), Index)) {
            StoredBand b{band->ClassName(), band->Left(), band->Top(), band->Height(), {}};
            for (TpgnComponent* o : band->Objects()) {
                QString text;
                if (auto* t = dynamic_cast<IpgnTextObject*>(o))
                    text = t->GetText().trimmed();
                b.Objects.push_back({o->ClassName(), o->Left(), o->Top(), o->Width(), o->Height(), text});
            }
            result.push_back(std::move(b));
        }
        return result;
    }
    // The stored bands of one class on a page.
    std::vector<StoredBand> Stored(int Index, const QString& Class)
    {
        std::vector<StoredBand> result;
        for (StoredBand& b : Stored(Index))
            if (b.Class == Class)
                result.push_back(std::move(b));
        return result;
    }

    std::shared_ptr<testsupport::FixedTextMeasurer> Measurer;
    platform::ScopedTextMeasurer Scoped;
    std::unique_ptr<TpgnReport> Report;
    TpgnReportPage* Page = nullptr;
    TpgnEngine* Engine = nullptr;
    std::unique_ptr<TpgnEngine> OwnEngine;
};

// ---- the header list ----

TEST(HeaderList, KeepsItemsInOrderAndRemovesTheFirstOfABand)
{
    TpgnReport report(nullptr);
    auto* page = new TpgnReportPage(&report);
    auto* a = new TpgnHeader(page);
    auto* b = new TpgnGroupHeader(page);
    TpgnHeaderList list;
    list.AddItem(a, 0, false);
    list.AddItem(nullptr, 0, false);
    list.AddItem(b, 12.5, true);
    list.AddItem(a, 30, false);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Items(1)->Band.Get(), nullptr);
    EXPECT_EQ(list.Items(2)->Left, 12.5);
    EXPECT_TRUE(list.Items(2)->IsInKeepList);

    list.RemoveItem(a);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(0)->Band.Get(), nullptr);
    EXPECT_EQ(list.Items(2)->Band.Get(), a);
    EXPECT_EQ(list.Items(2)->Left, 30);
    list.RemoveItem(new TpgnFooter(page)); // not listed: nothing happens
    EXPECT_EQ(list.Count(), 3);
    // A band freed while it is listed (by a host's event during a build) leaves its item empty.
    delete b;
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(1)->Band.Get(), nullptr);
    EXPECT_EQ(list.Items(1)->Left, 12.5);
    EXPECT_EQ(list.Items(2)->Band.Get(), a);

    EXPECT_THROW(list.Items(3), rtl::EListError);
    EXPECT_THROW(list.Items(-1), rtl::EListError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// ---- page geometry ----

TEST(EngineLayout, PageGeometryHeaderFooterHeightsAndFreeSpace)
{
    Layout L;
    auto* header = L.Band<TpgnPageHeader>(QStringLiteral("PageHeader1"), 100);
    auto* child = L.Band<TpgnChild>(QStringLiteral("Child1"), 15, 200);
    header->SetChild(child);
    L.Band<TpgnColumnHeader>(QStringLiteral("ColumnHeader1"), 10, 300);
    L.Band<TpgnColumnFooter>(QStringLiteral("ColumnFooter1"), 5, 900);
    L.Band<TpgnPageFooter>(QStringLiteral("PageFooter1"), 40, 1000);

    double pageHeight = 0, pageWidth = 0, headerHeight = 0, footerHeight = 0, freeSpace = 0, curY = 0;
    ASSERT_TRUE(L.Build([&](TpgnEngine& E) {
        pageHeight = E.GetPageHeight();
        pageWidth = E.PageWidth();
        headerHeight = E.HeaderHeight();
        footerHeight = E.FooterHeight();
        freeSpace = E.FreeSpace();
        curY = E.CurY();
    }));
    EXPECT_DOUBLE_EQ(pageHeight, kPageHeight);
    EXPECT_NEAR(pageHeight, 1046.92981, 1e-5);
    EXPECT_DOUBLE_EQ(pageWidth, kPageWidth);
    EXPECT_EQ(headerHeight, 125);
    EXPECT_EQ(footerHeight, 45);
    // Page header, its child and the column header are printed before the host's bands.
    EXPECT_EQ(curY, 125);
    EXPECT_DOUBLE_EQ(freeSpace, kPageHeight - 45 - 125);
}

TEST(EngineLayout, EndlessPageNeverBreaksAndTakesTheHeightOfItsContent)
{
    Layout L;
    L.Page->SetEndlessHeight(true);
    L.Band<TpgnPageHeader>(QStringLiteral("PageHeader1"), 40);
    auto* row = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    L.Band<TpgnReportSummary>(QStringLiteral("ReportSummary1"), 30, 200);
    L.Band<TpgnPageFooter>(QStringLiteral("PageFooter1"), 40, 1000);

    double freeSpace = 0, pageHeight = 0;
    ASSERT_TRUE(L.Build([&](TpgnEngine& E) {
        freeSpace = E.FreeSpace();
        for (int i = 0; i < 120; ++i)
            E.ShowBand(row);
        pageHeight = E.GetPageHeight();
    }));
    EXPECT_EQ(freeSpace, 1000000);
    EXPECT_EQ(pageHeight, 40 + 40 + 2400); // the footer's height plus CurY
    ASSERT_EQ(L.PageCount(), 1);
    // The summary follows the rows and the footer the summary; the page ends below the footer.
    const auto summaries = L.Stored(0, QStringLiteral("TpgnReportSummary"));
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_DOUBLE_EQ(summaries[0].Top, 2440);
    const auto footers = L.Stored(0, QStringLiteral("TpgnPageFooter"));
    ASSERT_EQ(footers.size(), 1u);
    EXPECT_DOUBLE_EQ(footers[0].Top, 2470);
    TpgnReportPage* prepared = L.Pages()->GetPage(0);
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(prepared->PaperSize(), 256);
    EXPECT_NEAR(prepared->PaperHeight(), 2510 / pg01cm + 20, 1e-6);
    EXPECT_NEAR(prepared->PaperWidth(), 210, 1e-6);
}

TEST(EngineLayout, EveryCopyOfAnEndlessPageKeepsItsOwnHeight)
{
    Layout L;
    L.Page->SetEndlessHeight(true);
    L.Page->SetPageCount(2);
    auto* row = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    int copy = 0;
    ASSERT_TRUE(L.Build([&](TpgnEngine& E) {
        const int rows = ++copy == 1 ? 10 : 30;
        for (int i = 0; i < rows; ++i)
            E.ShowBand(row);
    }));
    ASSERT_EQ(L.PageCount(), 2);
    const double heights[] = {200 / pg01cm + 20, 600 / pg01cm + 20};
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        TpgnReportPage* prepared = L.Pages()->GetPage(p);
        ASSERT_NE(prepared, nullptr);
        EXPECT_EQ(prepared->PaperSize(), 256);
        EXPECT_NEAR(prepared->PaperHeight(), heights[p], 1e-6);
    }
}

TEST(EngineLayout, PageBreakOnAnEndlessPageGivesEachPageTheHeightOfItsContent)
{
    Layout L;
    L.Page->SetEndlessHeight(true);
    auto* row = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    L.Band<TpgnPageFooter>(QStringLiteral("PageFooter1"), 40, 1000);
    ASSERT_TRUE(L.Build([&](TpgnEngine& E) {
        for (int i = 0; i < 10; ++i)
            E.ShowBand(row);
        E.NewPage();
        for (int i = 0; i < 30; ++i)
            E.ShowBand(row);
    }));
    ASSERT_EQ(L.PageCount(), 2);
    const double content[] = {200, 600};
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const auto footers = L.Stored(p, QStringLiteral("TpgnPageFooter"));
        ASSERT_EQ(footers.size(), 1u);
        EXPECT_EQ(footers[0].Top, content[p]);
        TpgnReportPage* prepared = L.Pages()->GetPage(p);
        ASSERT_NE(prepared, nullptr);
        EXPECT_EQ(prepared->PaperSize(), 256);
        // Content, footer and margins: no room is left below the footer.
        EXPECT_NEAR(prepared->PaperHeight(), (content[p] + 40) / pg01cm + 20, 1e-6);
    }
}

TEST(EngineLayout, PageOperationsOutsideABuildDoNothing)
{
    // A script may call them from a dialog before the report is built.
    Layout L;
    auto* row = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    L.Band<TpgnPageFooter>(QStringLiteral("PageFooter1"), 40, 1000);
    L.Engine->ShowBand(row);
    L.Engine->ShowBand(TpgnPageFooter::staticClassInfo());
    L.Engine->NewColumn();
    L.Engine->NewPage();
    L.Engine->EndPage();
    EXPECT_EQ(L.Engine->HeaderHeight(), 0);
    EXPECT_EQ(L.Engine->FooterHeight(), 0);
    EXPECT_EQ(L.PageCount(), 0);
    EXPECT_EQ(row->Top(), 100);
}

// ---- pages ----

TEST(EngineLayout, RowsFillPagesBetweenHeaderAndFooter)
{
    Layout L;
    L.Band<TpgnPageHeader>(QStringLiteral("PageHeader1"), 40);
    auto* row = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    L.Memo(row, QStringLiteral("Memo1"), 0, 0, 200, 20, QStringLiteral("row"));
    L.Band<TpgnPageFooter>(QStringLiteral("PageFooter1"), 40, 1000);

    ASSERT_TRUE(L.Build([&](TpgnEngine& E) {
        for (int i = 0; i < 120; ++i)
            E.ShowBand(row);
    }));
    ASSERT_EQ(L.PageCount(), 3);
    const int expectedRows[] = {48, 48, 24};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const auto headers = L.Stored(p, QStringLiteral("TpgnPageHeader"));
        ASSERT_EQ(headers.size(), 1u);
        EXPECT_EQ(headers[0].Top, 0);
        const auto rows = L.Stored(p, QStringLiteral("TpgnMasterData"));
        ASSERT_EQ(static_cast<int>(rows.size()), expectedRows[p]);
        for (size_t r = 0; r < rows.size(); ++r)
            ASSERT_NEAR(rows[r].Top, 40 + 20.0 * r, 1e-4);
        EXPECT_EQ(rows[0].Objects.at(0).Text, QStringLiteral("row"));
        const auto footers = L.Stored(p, QStringLiteral("TpgnPageFooter"));
        ASSERT_EQ(footers.size(), 1u);
        EXPECT_NEAR(footers[0].Top, 1006.92981, 1e-4);
    }
    // The template is left as it was.
    EXPECT_EQ(row->Top(), 100);
    EXPECT_EQ(row->Height(), 20);
}

TEST(EngineLayout, InvisibleBandTakesNoRoomAndPrintsItsChildOnlyWhenAsked)
{
    struct Case
    {
        bool Visible, PrintChildIfInvisible;
        bool BandStored, ChildStored;
        double NextTop;
    };
    const Case cases[] = {
        {true, false, true, true, 50},
        {false, false, false, false, 0},
        {false, true, false, true, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Visible << c.PrintChildIfInvisible);
        Layout L;
        auto* band = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 30);
        band->SetVisible(c.Visible);
        band->SetPrintChildIfInvisible(c.PrintChildIfInvisible);
        auto* child = L.Band<TpgnChild>(QStringLiteral("Child1"), 20, 100);
        band->SetChild(child);
        auto* next = L.Band<TpgnDetailData>(QStringLiteral("DetailData1"), 10, 200);
        ASSERT_TRUE(L.Build([&](TpgnEngine& E) {
            E.ShowBand(band);
            E.ShowBand(next);
        }));
        EXPECT_EQ(L.Stored(0, QStringLiteral("TpgnMasterData")).size(), c.BandStored ? 1u : 0u);
        EXPECT_EQ(L.Stored(0, QStringLiteral("TpgnChild")).size(), c.ChildStored ? 1u : 0u);
        ASSERT_EQ(L.Stored(0, QStringLiteral("TpgnDetailData")).size(), 1u);
        EXPECT_EQ(L.Stored(0, QStringLiteral("TpgnDetailData"))[0].Top, c.NextTop);
    }
}

TEST(EngineLayout, FirstAndLastPageFlagsOfPageHeaderAndFooter)
{
    struct Case
    {
        bool HeaderOnFirst, FooterOnFirst, FooterOnLast;
        bool Header0, Footer0, Footer1;
    };
    const Case cases[] = {
        {true, true, true, true, true, true},
        {false, true, true, false, true, true},
        {true, false, true, true, false, true},
        {true, true, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.HeaderOnFirst << c.FooterOnFirst << c.FooterOnLast);
        Layout L;
        auto* header = L.Band<TpgnPageHeader>(QStringLiteral("PageHeader1"), 40);
        header->SetPrintOnFirstPage(c.HeaderOnFirst);
        auto* row = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
        auto* footer = L.Band<TpgnPageFooter>(QStringLiteral("PageFooter1"), 40, 1000);
        footer->SetPrintOnFirstPage(c.FooterOnFirst);
        footer->SetPrintOnLastPage(c.FooterOnLast);
        ASSERT_TRUE(L.Build([&](TpgnEngine& E) {
            for (int i = 0; i < 60; ++i)
                E.ShowBand(row);
        }));
        ASSERT_EQ(L.PageCount(), 2);
        EXPECT_EQ(L.Stored(0, QStringLiteral("TpgnPageHeader")).size(), c.Header0 ? 1u : 0u);
        EXPECT_EQ(L.Stored(1, QStringLiteral("TpgnPageHeader")).size(), 1u);
        EXPECT_EQ(L.Stored(0, QStringLiteral("TpgnPageFooter")).size(), c.Footer0 ? 1u : 0u);
        EXPECT_EQ(L.Stored(1, QStringLiteral("TpgnPageFooter")).size(), c.Footer1 ? 1u : 0u);
        // Without the header on the first page the rows start at its top.
        EXPECT_EQ(L.Stored(0, QStringLiteral("TpgnMasterData")).at(0).Top, c.Header0 ? 40 : 0);
    }
}

TEST(EngineLayout, TitleOnceSummaryOnTheLastPageAndStartNewPage)
{
    for (const bool titleFirst : {true, false}) {
        SCOPED_TRACE(titleFirst);
        Layout L;
        L.Page->SetTitleBeforeHeader(titleFirst);
        L.Band<TpgnReportTitle>(QStringLiteral("ReportTitle1"), 30);
        L.Band<TpgnPageHeader>(QStringLiteral("PageHeader1"), 40, 50);
        auto* row = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
        auto* footer = L.Band<TpgnFooter>(QStringLiteral("Footer1"), 25, 150);
        footer->SetStartNewPage(true);
        L.Band<TpgnReportSummary>(QStringLiteral("ReportSummary1"), 35, 200);

        ASSERT_TRUE(L.Build([&](TpgnEngine& E) {
            row->SetLineN(1); // a data band at its first record does not break
            row->SetStartNewPage(true);
            E.ShowBand(row);
            row->SetStartNewPage(false);
            E.ShowBand(row);
            E.ShowBand(footer);
        }));
        ASSERT_EQ(L.PageCount(), 2);
        const auto page0 = L.Stored(0);
        ASSERT_GE(page0.size(), 4u);
        EXPECT_EQ(page0[0].Class, titleFirst ? QStringLiteral("TpgnReportTitle") : QStringLiteral("TpgnPageHeader"));
        EXPECT_EQ(page0[1].Class, titleFirst ? QStringLiteral("TpgnPageHeader") : QStringLiteral("TpgnReportTitle"));
        EXPECT_EQ(page0[1].Top, titleFirst ? 30 : 40);
        EXPECT_EQ(L.Stored(0, QStringLiteral("TpgnMasterData")).at(0).Top, 70);
        EXPECT_EQ(L.Stored(0, QStringLiteral("TpgnMasterData")).at(1).Top, 90);
        // The title prints once.
        EXPECT_TRUE(L.Stored(1, QStringLiteral("TpgnReportTitle")).empty());
        // The footer with StartNewPage opens page 2, below the page header; the summary follows.
        ASSERT_EQ(L.Stored(1, QStringLiteral("TpgnFooter")).size(), 1u);
        EXPECT_EQ(L.Stored(1, QStringLiteral("TpgnFooter"))[0].Top, 40);
        EXPECT_TRUE(L.Stored(0, QStringLiteral("TpgnReportSummary")).empty());
        ASSERT_EQ(L.Stored(1, QStringLiteral("TpgnReportSummary")).size(), 1u);
        EXPECT_EQ(L.Stored(1, QStringLiteral("TpgnReportSummary"))[0].Top, 65);
    }
}

TEST(EngineLayout, PageContinuingThePreviousOneLeavesRoomForItsFooter)
{
    Layout L;
    auto* row1 = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    L.Band<TpgnPageFooter>(QStringLiteral("PageFooter1"), 40, 1000);
    auto* page2 = new TpgnReportPage(L.Report.get());
    page2->SetName(QStringLiteral("Page2"));
    page2->SetSizeAndDimensions(9, 210, 297);
    page2->SetLeftMargin(10);
    page2->SetRightMargin(10);
    page2->SetTopMargin(10);
    page2->SetBottomMargin(10);
    page2->SetPrintOnPreviousPage(true);
    auto* row2 = new TpgnChild(page2);
    row2->SetName(QStringLiteral("Child1"));
    row2->SetBounds(0, 100, kPageWidth, 20);

    L.Report->SetOnManualBuild([&](TpgnPage* Page) {
        if (Page == L.Page) {
            for (int i = 0; i < 10; ++i)
                L.Engine->ShowBand(row1);
        } else {
            // 1,046.93 - 40 (the first page's footer) - 200: room for 40 rows, not 42.
            for (int i = 0; i < 41; ++i)
                L.Engine->ShowBand(row2);
        }
    });
    ASSERT_TRUE(L.Engine->Run());
    ASSERT_EQ(L.PageCount(), 2);
    const auto rows = L.Stored(0, QStringLiteral("TpgnChild"));
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(rows[0].Top, 200);
    EXPECT_EQ(L.Stored(0, QStringLiteral("TpgnPageFooter")).size(), 1u);
    ASSERT_EQ(L.Stored(1, QStringLiteral("TpgnChild")).size(), 1u);
    EXPECT_EQ(L.Stored(1, QStringLiteral("TpgnChild"))[0].Top, 0);
}

// ---- columns ----

TEST(EngineLayout, PageColumnsBreakToTheNextColumnThenToANewPage)
{
    struct Case
    {
        int Columns;
        int Rows;
        int Pages;
        int ColumnsOnFirstPage;
    };
    // A column holds (1046.93 - 10) / 20 = 51 rows below its column header.
    const Case cases[] = {{0, 52, 2, 1}, {1, 52, 2, 1}, {3, 3 * 51, 1, 3}, {3, 3 * 51 + 1, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Columns << " columns, " << c.Rows << " rows");
        Layout L;
        L.Page->SetColumns(c.Columns);
        L.Band<TpgnColumnHeader>(QStringLiteral("ColumnHeader1"), 10);
        auto* row = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
        ASSERT_TRUE(L.Build([&](TpgnEngine& E) {
            for (int i = 0; i < c.Rows; ++i)
                E.ShowBand(row);
        }));
        ASSERT_EQ(L.PageCount(), c.Pages);
        const auto headers = L.Stored(0, QStringLiteral("TpgnColumnHeader"));
        ASSERT_EQ(static_cast<int>(headers.size()), c.ColumnsOnFirstPage);
        const auto rows = L.Stored(0, QStringLiteral("TpgnMasterData"));
        for (int col = 0; col < c.ColumnsOnFirstPage; ++col) {
            const double left = c.Columns > 1 ? L.Page->ColumnPositions().Strings(col).toDouble() * pg01cm : 0;
            EXPECT_NEAR(headers[col].Left, left, 1e-6);
            EXPECT_EQ(headers[col].Top, 0);
            // The first row of each column starts below the column header.
            const StoredBand& first = rows.at(static_cast<size_t>(col) * 51);
            EXPECT_NEAR(first.Left, left, 1e-6);
            EXPECT_EQ(first.Top, 10);
        }
    }
}

TEST(EngineLayout, ColumnFootersCloseEveryColumnAndOverlaysLieUnderOrOverThePage)
{
    for (const bool onTop : {false, true}) {
        SCOPED_TRACE(onTop);
        Layout L;
        L.Page->SetColumns(2);
        auto* overlay = L.Band<TpgnOverlay>(QStringLiteral("Overlay1"), 50);
        overlay->SetPrintOnTop(onTop);
        auto* row = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
        L.Band<TpgnColumnFooter>(QStringLiteral("ColumnFooter1"), 10, 200);
        // A column holds 51 rows above its footer: 102 on the first page, 8 on the second.
        ASSERT_TRUE(L.Build([&](TpgnEngine& E) {
            for (int i = 0; i < 110; ++i)
                E.ShowBand(row);
        }));
        ASSERT_EQ(L.PageCount(), 2);
        const double secondColumn = L.Page->ColumnPositions().Strings(1).toDouble() * pg01cm;
        const auto footers0 = L.Stored(0, QStringLiteral("TpgnColumnFooter"));
        ASSERT_EQ(footers0.size(), 2u);
        EXPECT_EQ(footers0[0].Top, 1020);
        EXPECT_EQ(footers0[0].Left, 0);
        EXPECT_EQ(footers0[1].Top, 1020);
        EXPECT_NEAR(footers0[1].Left, secondColumn, 1e-6);
        const auto footers1 = L.Stored(1, QStringLiteral("TpgnColumnFooter"));
        ASSERT_EQ(footers1.size(), 1u);
        EXPECT_EQ(footers1[0].Top, 160);
        for (int p = 0; p < 2; ++p) {
            const auto stored = L.Stored(p);
            const StoredBand& expected = onTop ? stored.back() : stored.front();
            EXPECT_EQ(expected.Class, QStringLiteral("TpgnOverlay"));
            EXPECT_EQ(expected.Top, 0);
            EXPECT_EQ(L.Stored(p, QStringLiteral("TpgnOverlay")).size(), 1u);
        }
    }
}

// ---- stretching and shifting ----

TEST(EngineLayout, StretchingGrowsTheBandAndShiftsObjectsByTheirShiftModes)
{
    Layout L;
    auto* band = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    band->SetStretched(true);
    const QString threeLines = QStringLiteral("a\nb\nc");
    const auto stretching = [&](const QString& Name, double Left, const QString& Text) {
        TpgnMemoView* m = L.Memo(band, Name, Left, 0, 100, 20, Text);
        m->SetStretchMode(smActualHeight);
        return m;
    };
    const auto shape = [&](const QString& Name, double Left, double Top, TpgnShiftMode Mode) {
        TpgnShapeView* s = L.View(band, Name, Left, Top, 100, 10);
        s->SetShiftMode(Mode);
        return s;
    };
    // Three lines need 3 x 20 + 4 + 2 gaps: 66, so the text grows by 46; one line grows by 6.
    stretching(QStringLiteral("M1"), 0, threeLines);
    shape(QStringLiteral("A"), 0, 30, smAlways);
    stretching(QStringLiteral("M2"), 200, QStringLiteral("a"));
    shape(QStringLiteral("B"), 200, 40, smWhenOverlapped);
    stretching(QStringLiteral("M3"), 400, threeLines);
    shape(QStringLiteral("C"), 400, 30, smWhenOverlapped);
    shape(QStringLiteral("D"), 400, 50, smAlways);
    stretching(QStringLiteral("M4"), 600, threeLines);
    shape(QStringLiteral("E"), 600, 30, smDontShift);
    shape(QStringLiteral("F"), 600, 50, smAlways);
    auto* next = L.Band<TpgnChild>(QStringLiteral("Child1"), 20, 300);

    ASSERT_TRUE(L.Build([&](TpgnEngine& E) {
        E.ShowBand(band);
        E.ShowBand(next);
    }));
    const auto bands = L.Stored(0);
    ASSERT_EQ(bands.size(), 2u);
    const StoredBand& b = bands[0];
    struct Expect
    {
        double Left, Top, Height;
    };
    const Expect expected[] = {
        {0, 0, 66},   {0, 76, 10},                    // smAlways: down by 46
        {200, 0, 26}, {200, 40, 10},                  // not overlapped: stays
        {400, 0, 66}, {400, 66, 10}, {400, 86, 10},   // overlapped: just below; its child by 36
        {600, 0, 66}, {600, 30, 10}, {600, 96, 10},   // stays, but passes the 46 on
    };
    ASSERT_EQ(b.Objects.size(), std::size(expected));
    for (size_t i = 0; i < b.Objects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b.Objects[i].Left, expected[i].Left);
        EXPECT_NEAR(b.Objects[i].Top, expected[i].Top, 1e-4);
        EXPECT_NEAR(b.Objects[i].Height, expected[i].Height, 1e-4);
    }
    // The band takes the lowest bottom; the next band follows it.
    EXPECT_NEAR(b.Height, 106, 1e-4);
    EXPECT_NEAR(bands[1].Top, 106, 1e-4);
    // The template is restored.
    EXPECT_EQ(band->Height(), 20);
    EXPECT_EQ(band->Objects()[1]->Top(), 30);
    EXPECT_EQ(band->Objects()[0]->Height(), 20);
}

TEST(EngineLayout, FailingExpressionLeavesTheTemplateAsItWas)
{
    // The first text is evaluated and grown before the second one fails.
    for (const bool secondFails : {true, false}) {
        SCOPED_TRACE(secondFails);
        Layout L;
        auto* band = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
        band->SetStretched(true);
        TpgnMemoView* first = L.Memo(band, QStringLiteral("Memo1"), 0, 0, 100, 20, QStringLiteral("[1+1]\nb\nc"));
        first->SetStretchMode(smActualHeight);
        TpgnMemoView* second = L.Memo(band, QStringLiteral("Memo2"), 0, 30, 100, 20,
                                      secondFails ? QStringLiteral("[NoSuchThing]") : QStringLiteral("x"));
        bool result = true;
        try {
            result = L.Report->PrepareScript() && L.Build([&](TpgnEngine& E) { E.ShowBand(band); });
        } catch (const rtl::Exception&) {
            result = false;
        }
        EXPECT_EQ(result, !secondFails);
        EXPECT_EQ(first->GetText().trimmed(), QStringLiteral("[1+1]\r\nb\r\nc"));
        EXPECT_EQ(first->Height(), 20);
        EXPECT_EQ(second->Top(), 30);
        EXPECT_EQ(band->Height(), 20);
    }
}

TEST(EngineLayout, GrowingCrossTabCellsOnEveryRow)
{
    // The cells a vertical band adds to a row are freed after the row: the next row must not
    // move objects through a shift tree that still holds them.
    Layout L;
    auto* master = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 0);
    master->SetRowCount(2);
    master->SetStretched(true);
    TpgnMemoView* cell = L.Memo(master, QStringLiteral("Cell"), 60, 0, 30, 20, QStringLiteral("c[Line]"));
    cell->SetStretchMode(smActualHeight);
    auto* columns = L.Band<TpgnMasterData>(QStringLiteral("Columns"), 100, 0);
    columns->SetVertical(true);
    columns->SetBounds(50, 0, 100, 100);
    columns->SetRowCount(3);
    ASSERT_TRUE(L.Report->PrepareScript());
    ASSERT_TRUE(L.BuildTree()) << L.Report->Errors().Text().toStdString();
    ASSERT_EQ(L.PageCount(), 1);
    const auto rows = L.Stored(0, QStringLiteral("TpgnMasterData"));
    ASSERT_EQ(rows.size(), 2u);
    // "cN" is one line: 20 + 4 + 2 gaps high.
    EXPECT_EQ(rows[0].Height, 26);
    EXPECT_EQ(rows[1].Top, 26);
    for (const StoredBand& row : rows) {
        QStringList texts;
        for (const StoredObject& o : row.Objects)
            texts << o.Text;
        EXPECT_EQ(texts.join(QLatin1Char(' ')), QStringLiteral("c1 c2 c3"));
    }
    EXPECT_EQ(cell->Height(), 20);
}

// ---- splitting ----

TEST(EngineLayout, PictureInASplittableBandEndsWholeOnTheNextPage)
{
    // Each new page has 1046.93 - 100 - 40 = 906.93 free: a 1,000 pixel picture never fits a
    // part and must not add pages without end.
    Layout L;
    L.Band<TpgnPageHeader>(QStringLiteral("PageHeader1"), 100);
    auto* band = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 1000, 200);
    band->SetAllowSplit(true);
    L.View<TpgnPictureView>(band, QStringLiteral("Picture1"), 0, 0, 300, 1000);
    L.Band<TpgnPageFooter>(QStringLiteral("PageFooter1"), 40, 1300);

    double freeSpace = 0;
    ASSERT_TRUE(L.Build([&](TpgnEngine& E) {
        freeSpace = E.FreeSpace();
        E.ShowBand(band);
    }));
    EXPECT_NEAR(freeSpace, 906.92981, 1e-5);
    ASSERT_EQ(L.PageCount(), 2);
    const auto second = L.Stored(1, QStringLiteral("TpgnMasterData"));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].Top, 100);
    EXPECT_EQ(second[0].Height, 1000);
    ASSERT_EQ(second[0].Objects.size(), 1u);
    EXPECT_EQ(second[0].Objects[0].Top, 0);
    EXPECT_EQ(second[0].Objects[0].Height, 1000);
    // Nothing of it is on the first page.
    for (const StoredBand& b : L.Stored(0, QStringLiteral("TpgnMasterData")))
        EXPECT_TRUE(b.Objects.empty());
    // The band gets its objects back.
    EXPECT_EQ(band->Objects().size(), 1u);
    EXPECT_EQ(band->Objects()[0]->Top(), 0);
}

TEST(EngineLayout, BandTallerThanAnyPageIsSplitAndATallObjectJoinsWhole)
{
    Layout L;
    L.Band<TpgnPageHeader>(QStringLiteral("PageHeader1"), 100);
    auto* band = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 1100, 200);
    L.View(band, QStringLiteral("Shape1"), 0, 0, 300, 1100);
    L.Band<TpgnPageFooter>(QStringLiteral("PageFooter1"), 40, 1400);
    ASSERT_TRUE(L.Build([&](TpgnEngine& E) { E.ShowBand(band); }));
    ASSERT_EQ(L.PageCount(), 1);
    const auto rows = L.Stored(0, QStringLiteral("TpgnMasterData"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Top, 100);
    ASSERT_EQ(rows[0].Objects.size(), 1u);
    EXPECT_EQ(rows[0].Objects[0].Height, 1100);
}

TEST(EngineLayout, SplittableTextContinuesBelowThePageHeaderOfTheNextPage)
{
    Layout L;
    L.Band<TpgnPageHeader>(QStringLiteral("PageHeader1"), 40);
    auto* band = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    TpgnMemoView* memo = L.SplittingText(band);
    // A 12 pt font with a line spacing of 4 lays lines 20 pixels apart, as the measurer does.
    memo->Font()->SetSize(12);
    memo->SetParentFont(false);
    memo->SetLineSpacing(4);
    L.View(band, QStringLiteral("Shape1"), 300, 0, 50, 10);
    L.Band<TpgnPageFooter>(QStringLiteral("PageFooter1"), 40, 1300);

    ASSERT_TRUE(L.Build([&](TpgnEngine& E) { E.ShowBand(band); }));
    ASSERT_EQ(L.PageCount(), 3);
    // 100 lines need 2,006 pixels; each page has 966.93 free below the header. The last part
    // takes what its four lines need: 4 x 20, 4 and the gaps above and below.
    const double free = kPageHeight - 80;
    struct Part
    {
        int FirstLine, LastLine;
        double Height;
    };
    const Part parts[] = {{1, 48, free}, {49, 96, free}, {97, 100, 4 * 20 + 4 + 2}};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const auto rows = L.Stored(p, QStringLiteral("TpgnMasterData"));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].Top, 40);
        EXPECT_NEAR(rows[0].Height, parts[p].Height, 1e-4);
        const StoredObject* text = nullptr;
        for (const StoredObject& o : rows[0].Objects)
            if (o.Class == QStringLiteral("TpgnMemoView"))
                text = &o;
        ASSERT_NE(text, nullptr);
        const QStringList got = text->Text.split(QRegularExpression(QStringLiteral("\r?\n")));
        EXPECT_EQ(got.first(), QStringLiteral("L%1").arg(parts[p].FirstLine));
        EXPECT_EQ(got.last(), QStringLiteral("L%1").arg(parts[p].LastLine));
        EXPECT_EQ(text->Top, 0);
        // The small shape beside the text goes with the first part.
        EXPECT_EQ(rows[0].Objects.size(), p == 0 ? 2u : 1u);
    }
}

TEST(EngineLayout, CancellingStopsSplittingBetweenParts)
{
    Layout L;
    auto* band = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    TpgnMemoView* memo = L.SplittingText(band);
    const QStringList lines = Layout::HundredLines();
    auto* footer = L.Band<TpgnPageFooter>(QStringLiteral("PageFooter1"), 40, 1300);
    // Cancel is pressed while the first page's footer prints, after the first part.
    L.Report->SetOnBeforePrint([&](TpgnReportComponent* C) {
        if (C == footer)
            L.Report->SetTerminated(true);
    });
    L.Build([&](TpgnEngine& E) { E.ShowBand(band); });
    EXPECT_EQ(L.PageCount(), 2);
    EXPECT_TRUE(L.Stored(1, QStringLiteral("TpgnMasterData")).empty());
    // The band and its text are whole again.
    ASSERT_EQ(band->Objects().size(), 1u);
    EXPECT_EQ(memo->GetText().trimmed(), lines.join(QStringLiteral("\r\n")));
    EXPECT_EQ(memo->Height(), 20);
}

// One part of a split text object as a prepared page stores it: its page, its text, its box and
// the height its text needs laid out alone.
struct SplitPart
{
    int Page;
    QString Text;
    double Box;
    double Needs;
};

// Splits Text, in a text object Width wide that grows to its actual height, over pages of 100 x
// PaperHeight mm with margins of 5 mm (113.39 pixels of room each at 40 mm) in a band that
// stretches and splits; the parts in page order. Lines are 20 pixels apart in the platform's
// drawing and in the layout's.
std::vector<SplitPart> splitOnSmallPages(double Width, bool Tags, const QString& Text,
                                         double PaperHeight = 40)
{
    Layout L;
    L.Page->SetSizeAndDimensions(256, 100, PaperHeight);
    for (auto setMargin : {&TpgnReportPage::SetLeftMargin, &TpgnReportPage::SetRightMargin,
                           &TpgnReportPage::SetTopMargin, &TpgnReportPage::SetBottomMargin})
        (L.Page->*setMargin)(5);
    auto* band = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 0);
    band->SetAllowSplit(true);
    band->SetStretched(true);
    TpgnMemoView* memo = L.Memo(band, QStringLiteral("Memo1"), 0, 0, Width, 20, Text);
    memo->SetStretchMode(smActualHeight);
    memo->SetAllowHTMLTags(Tags);
    memo->Font()->SetSize(12);
    memo->SetParentFont(false);
    memo->SetLineSpacing(4);
    std::vector<SplitPart> parts;
    if (!L.Build([&](TpgnEngine& E) { E.ShowBand(band); }))
        return parts;
    for (int p = 0; p < L.PageCount(); ++p)
        for (TpgnBand* stored : testsupport::storedBands(L.Pages(), p))
            for (TpgnComponent* o : stored->Objects())
                if (auto* part = dynamic_cast<TpgnMemoView*>(o))
                    parts.push_back({p, part->Text(), part->Height(), part->CalcHeight()});
    return parts;
}

// A text with tags split between the words of a wrapped paragraph: each part's last line holds
// as many words drawn alone as where the split counted it, so no word falls below its box, and
// the parts hold the text once.
TEST(EngineLayout, SplitTaggedParagraphPartsLayOutWithinTheirBoxes)
{
    const QString text = QStringLiteral("word ").repeated(40);
    for (int width = 100; width < 200; ++width) {
        SCOPED_TRACE(width);
        const std::vector<SplitPart> parts = splitOnSmallPages(width, true, text);
        ASSERT_GT(parts.size(), 1u);
        QString joined;
        for (const SplitPart& part : parts) {
            EXPECT_LE(part.Needs, part.Box) << part.Text.toStdString();
            joined += QString(part.Text).remove(QStringLiteral("\r\n"));
        }
        EXPECT_EQ(joined, text);
    }
}

// Split texts of 2 to 40 lines, plain and with tags: every part's box holds the height the
// part's text needs, the last part's included.
TEST(EngineLayout, EverySplitPartGetsABoxHoldingItsText)
{
    for (const bool tags : {false, true})
        for (int count = 2; count <= 40; ++count) {
            SCOPED_TRACE(QStringLiteral("%1 lines%2").arg(count).arg(tags ? " tags" : "").toStdString());
            QStringList lines;
            for (int k = 1; k <= count; ++k)
                lines << QStringLiteral("line %1 gjpqy").arg(k);
            const std::vector<SplitPart> parts = splitOnSmallPages(200, tags, lines.join(QStringLiteral("\r\n")));
            QStringList got;
            for (const SplitPart& part : parts) {
                EXPECT_LE(part.Needs, part.Box) << part.Text.toStdString();
                got << part.Text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            }
            EXPECT_EQ(got, lines);
        }
}

// Texts of 1 to 24 lines on pages whose 102.5 pixels of room hold five lines of 20 and the gaps
// with half a pixel to spare, plain and with tags: the pages made are those the lines need; the
// last part ends on the page its lines fill although the height saved for the text (the whole
// height less the boxes before) reaches further.
TEST(EngineLayout, ATextFillingItsPagesExactlyMakesNoPageMore)
{
    const double paperHeight = 102.5 / pg01cm + 10;
    for (const bool tags : {false, true})
        for (int count = 1; count <= 24; ++count) {
            SCOPED_TRACE(QStringLiteral("%1 lines%2").arg(count).arg(tags ? " tags" : "").toStdString());
            QStringList lines;
            for (int k = 1; k <= count; ++k)
                lines << QStringLiteral("line %1").arg(k);
            const std::vector<SplitPart> parts =
                splitOnSmallPages(200, tags, lines.join(QStringLiteral("\r\n")), paperHeight);
            const int pages = (count + 4) / 5;
            ASSERT_EQ(parts.size(), static_cast<size_t>(pages));
            for (int p = 0; p < pages; ++p) {
                EXPECT_EQ(parts[static_cast<size_t>(p)].Page, p);
                EXPECT_EQ(
                    parts[static_cast<size_t>(p)].Text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
                    lines.mid(p * 5, 5));
            }
            // A part that takes a page's room fills it; the last one its lines and measuring's 4,
            // as far as the room reaches.
            if (pages > 1) {
                EXPECT_NEAR(parts.front().Box, 102.5, 1e-4);
            }
            const int last = count - (pages - 1) * 5;
            EXPECT_NEAR(parts.back().Box, std::min(102.5, last * 20.0 + 4 + 2), 1e-4);
        }
}

// ---- keeping together ----

TEST(EngineLayout, KeptChildMovesWithItsBandUnlessTheBlockIsTallerThanAPage)
{
    struct Case
    {
        double ChildHeight;
        bool MovesWhole;
    };
    const Case cases[] = {{100, true}, {1040, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ChildHeight);
        Layout L;
        auto* row = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
        row->SetRowCount(50); // 1,000 of 1,046.93 used
        auto* footer = L.Band<TpgnFooter>(QStringLiteral("Footer1"), 20, 200);
        auto* child = L.Band<TpgnChild>(QStringLiteral("Child1"), c.ChildHeight, 300);
        footer->SetChild(child);
        footer->SetKeepChild(true);
        ASSERT_TRUE(L.BuildTree());
        ASSERT_EQ(L.PageCount(), 2);
        EXPECT_EQ(L.Stored(0, QStringLiteral("TpgnMasterData")).size(), 50u);
        const auto footer0 = L.Stored(0, QStringLiteral("TpgnFooter"));
        const auto footer1 = L.Stored(1, QStringLiteral("TpgnFooter"));
        const auto child1 = L.Stored(1, QStringLiteral("TpgnChild"));
        ASSERT_EQ(child1.size(), 1u);
        if (c.MovesWhole) {
            EXPECT_TRUE(footer0.empty());
            ASSERT_EQ(footer1.size(), 1u);
            EXPECT_EQ(footer1[0].Top, 0);
            EXPECT_EQ(child1[0].Top, 20);
        } else {
            ASSERT_EQ(footer0.size(), 1u);
            EXPECT_EQ(footer0[0].Top, 1000);
            EXPECT_TRUE(footer1.empty());
            EXPECT_EQ(child1[0].Top, 0);
        }
    }
}

TEST(EngineLayout, KeptMasterRecordStartsOnTheNextPageWithItsDetails)
{
    Layout L;
    auto* master = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    master->SetRowCount(2);
    master->SetKeepTogether(true);
    auto* detail = L.Band<TpgnDetailData>(QStringLiteral("DetailData1"), 20, 200);
    detail->SetRowCount(30);
    ASSERT_TRUE(L.BuildTree());
    // The second master would start at 620 and its details end at 1,240.
    ASSERT_EQ(L.PageCount(), 2);
    EXPECT_EQ(L.Stored(0, QStringLiteral("TpgnMasterData")).size(), 1u);
    EXPECT_EQ(L.Stored(0, QStringLiteral("TpgnDetailData")).size(), 30u);
    const auto masters1 = L.Stored(1, QStringLiteral("TpgnMasterData"));
    ASSERT_EQ(masters1.size(), 1u);
    EXPECT_EQ(masters1[0].Top, 0);
    const auto details1 = L.Stored(1, QStringLiteral("TpgnDetailData"));
    ASSERT_EQ(details1.size(), 30u);
    for (size_t i = 0; i < details1.size(); ++i)
        ASSERT_EQ(details1[i].Top, 20 + 20.0 * i);
}

// ---- repeated headers and suppressed values ----

TEST(EngineLayout, ReprintedHeaderAndSuppressedValuesReappearOnANewPage)
{
    Layout L;
    auto* header = L.Band<TpgnHeader>(QStringLiteral("Header1"), 30);
    header->SetReprintOnNewPage(true);
    auto* row = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    TpgnMemoView* memo = L.Memo(row, QStringLiteral("Memo1"), 0, 0, 200, 20, QStringLiteral("same"));
    memo->SetSuppressRepeated(true);
    ASSERT_TRUE(L.Build([&](TpgnEngine& E) {
        E.ShowBand(header);
        E.AddToHeaderList(header);
        for (int i = 0; i < 60; ++i)
            E.ShowBand(row);
        E.RemoveFromHeaderList(header);
    }));
    ASSERT_EQ(L.PageCount(), 2);
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const auto headers = L.Stored(p, QStringLiteral("TpgnHeader"));
        ASSERT_EQ(headers.size(), 1u);
        EXPECT_EQ(headers[0].Top, 0);
        const auto rows = L.Stored(p, QStringLiteral("TpgnMasterData"));
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows[0].Top, 30);
        EXPECT_EQ(rows[0].Objects.at(0).Text, QStringLiteral("same"));
        EXPECT_EQ(rows[1].Objects.at(0).Text, QString());
    }
    // 50 rows fit below the header on the first page.
    EXPECT_EQ(L.Stored(0, QStringLiteral("TpgnMasterData")).size(), 50u);
}

TEST(EngineLayout, RepeatedHeaderThatCausesTheBreakPrintsOnceOnTheNewPage)
{
    Layout L;
    auto* header = L.Band<TpgnHeader>(QStringLiteral("Header1"), 30);
    header->SetReprintOnNewPage(true);
    auto* row = L.Band<TpgnMasterData>(QStringLiteral("MasterData1"), 20, 100);
    ASSERT_TRUE(L.Build([&](TpgnEngine& E) {
        for (int i = 0; i < 51; ++i) // 1,020 used: the header does not fit below
            E.ShowBand(row);
        E.AddToHeaderList(header);
        E.ShowBand(header);
        E.ShowBand(row);
    }));
    ASSERT_EQ(L.PageCount(), 2);
    EXPECT_TRUE(L.Stored(0, QStringLiteral("TpgnHeader")).empty());
    const auto headers = L.Stored(1, QStringLiteral("TpgnHeader"));
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].Top, 0);
    ASSERT_EQ(L.Stored(1, QStringLiteral("TpgnMasterData")).size(), 1u);
    EXPECT_EQ(L.Stored(1, QStringLiteral("TpgnMasterData"))[0].Top, 30);
}

} // namespace
