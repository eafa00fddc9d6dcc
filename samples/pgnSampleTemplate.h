#pragma once

// The sample report: its template, built in code, and the user data set that feeds it. The sample
// program writes the template (sample.qtm) and the prepared report (sample.qpg) from it; tests build
// the same template.
//
// One A4 page without margins: a page header (title, a coloured shape, a picture), a group over the
// chapters of the data set (a new page for every chapter after the first) with a group over their
// sections inside, each an outline entry, a master-data band with a link per record, a section
// footer with the record count and the sum of the amounts, and a page footer with "Page N of M".

#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "platform/Canvas.h"
#include "rtl/DateTime.h"
#include "rtl/Variant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace pgnsample {

// The user name of the data set, as the template's expressions name it.
inline const QString kDataSetName = QStringLiteral("Items");
// The anchor the "#details" link points at; the section kDetailsSection begins there.
inline const QString kAnchor = QStringLiteral("details");
inline const QString kDetailsSection = QStringLiteral("Details");
// The colour of the shape in the page header.
inline constexpr TAlphaColor kShapeColor = static_cast<TAlphaColor>(0xFF3366CC);

struct TSampleRecord
{
    QString Chapter;
    QString About; // a line on the chapter
    QString Section;
    QString Item;
    QString Link;
    rtl::Variant Amount; // Null: the record has no amount
};

// The records, in order: chapters and their sections follow each other, so the groups need no
// sorting.
inline const std::vector<TSampleRecord>& sampleRecords()
{
    static const std::vector<TSampleRecord> records = [] {
        std::vector<TSampleRecord> r;
        const QString overview = QStringLiteral("Overview");
        const QString aboutOverview = QStringLiteral("What this sample shows and where its links lead.");
        const QString start = QStringLiteral("Start here");
        r.push_back({overview, aboutOverview, start,
                     QStringLiteral("This report was built by the band engine from samples/sample.qtm."), QString(),
                     rtl::Variant::null()});
        r.push_back({overview, aboutOverview, start, QStringLiteral("Go to page 2"), QStringLiteral("@2"),
                     rtl::Variant::null()});
        r.push_back({overview, aboutOverview, start, QStringLiteral("Go to the details"), QStringLiteral("#") + kAnchor,
                     rtl::Variant::null()});
        r.push_back({overview, aboutOverview, start, QStringLiteral("Visit https://example.org"),
                     QStringLiteral("https://example.org"), rtl::Variant::null()});
        const QString chapter1 = QStringLiteral("Chapter 1");
        const QString about1 = QStringLiteral("Ten rows in two sections, each with its count and total.");
        for (int i = 1; i <= 10; ++i)
            r.push_back({chapter1, about1, i <= 5 ? QStringLiteral("Section 1.1") : QStringLiteral("Section 1.2"),
                         QStringLiteral("Row %1").arg(i), QString(), rtl::Variant(i * 10)});
        const QString chapter2 = QStringLiteral("Chapter 2");
        const QString about2 = QStringLiteral("The section the anchor link points at.");
        for (int i = 11; i <= 15; ++i)
            r.push_back({chapter2, about2, kDetailsSection, QStringLiteral("Row %1").arg(i), QString(),
                         rtl::Variant(i * 10)});
        r.push_back({chapter2, about2, kDetailsSection, QStringLiteral("Back to page 1"), QStringLiteral("@1"),
                     rtl::Variant::null()});
        return r;
    }();
    return records;
}

// A user data set over sampleRecords(): fields Chapter, About, Section, Item, Link and Amount; the
// record number picks the record. The caller owns it; it is in the data-set registry under
// kDataSetName while it lives, so a template read from a file finds it.
inline std::unique_ptr<TpgnUserDataSet> makeSampleDataSet()
{
    auto ds = std::make_unique<TpgnUserDataSet>(nullptr);
    ds->SetName(kDataSetName);
    rtl::StringList fields;
    for (const char* f : {"Chapter", "About", "Section", "Item", "Link", "Amount"})
        fields.Add(QString::fromLatin1(f));
    ds->SetFields(fields);
    ds->SetRangeEnd(reCount);
    ds->SetRangeEndCount(static_cast<int>(sampleRecords().size()));
    TpgnUserDataSet* self = ds.get();
    ds->SetOnGetValue([self](const QString& Name, rtl::Variant& Value) {
        const auto& records = sampleRecords();
        const int n = self->RecNo();
        if (n < 0 || n >= static_cast<int>(records.size()))
            return;
        const TSampleRecord& r = records[static_cast<size_t>(n)];
        auto is = [&](const char* Field) { return Name.compare(QLatin1String(Field), Qt::CaseInsensitive) == 0; };
        if (is("Chapter"))
            Value = r.Chapter;
        else if (is("About"))
            Value = r.About;
        else if (is("Section"))
            Value = r.Section;
        else if (is("Item"))
            Value = r.Item;
        else if (is("Link"))
            Value = r.Link;
        else if (is("Amount"))
            Value = r.Amount;
    });
    return ds;
}

namespace detail {

inline TpgnMemoView* addMemo(TpgnBand* Band, const QString& Name, double Left, double Top, double Width,
                             const QString& Text)
{
    auto* memo = new TpgnMemoView(Band);
    memo->SetName(Name);
    memo->SetBounds(Left, Top, Width, 20);
    memo->SetText(Text);
    return memo;
}

template <class T> T* addBand(TpgnReportPage* Page, const QString& Name, double Top, double Height)
{
    auto* band = new T(Page);
    band->SetName(Name);
    band->SetBounds(0, Top, 718, Height);
    return band;
}

// "Items."Field"": a field of the sample's data set in an expression.
inline QString field(const char* Name)
{
    return kDataSetName + QStringLiteral(".\"") + QString::fromLatin1(Name) + QLatin1Char('"');
}

} // namespace detail

// Fills an empty report with the sample's template over DataSet (from makeSampleDataSet()). Dates
// and texts are fixed, so the template is written the same way every time.
inline void buildSampleTemplate(TpgnReport& Report, TpgnUserDataSet* DataSet)
{
    using namespace detail;
    // The data page every loaded report gets, so that what is read back is written the same way.
    Report.CheckDataPage();
    Report.DataSets()->Add(DataSet);
    Report.EnabledDataSets()->Add(DataSet);
    // Records without an amount show nothing and count in no sum.
    Report.EngineOptions()->SetConvertNulls(false);
    TpgnReportOptions& options = *Report.ReportOptions();
    // No report name: the viewer's caption stays its own.
    options.SetAuthor(QStringLiteral("Paginor"));
    const rtl::TDateTime made = rtl::EncodeDate(2026, 12, 13);
    options.SetCreateDate(made);
    options.SetLastChange(made);

    // A4 portrait without margins: positions on the paper are those of the template.
    auto* page = new TpgnReportPage(&Report);
    page->SetName(QStringLiteral("Page1"));
    page->SetPaperSize(9);

    auto* header = addBand<TpgnPageHeader>(page, QStringLiteral("PageHeader1"), 0, 80);
    addMemo(header, QStringLiteral("Title"), 0, 10, 400, QStringLiteral("Sample report, page [Page#]"));
    auto* shape = new TpgnShapeView(header);
    shape->SetName(QStringLiteral("Shape1"));
    shape->SetBounds(450, 10, 120, 50);
    shape->SetColor(kShapeColor);
    auto* picture = new TpgnPictureView(header);
    picture->SetName(QStringLiteral("Picture1"));
    picture->SetBounds(600, 10, 64, 48);
    TBitmap bitmap(16, 12);
    bitmap.Clear(static_cast<TAlphaColor>(0xFFE0A020));
    picture->SetPicture(&bitmap);

    // A new page for every chapter after the first; chapters and their sections are outline
    // entries, the sections nested in their chapters.
    auto* chapterHeader = addBand<TpgnGroupHeader>(page, QStringLiteral("GroupHeader1"), 100, 140);
    chapterHeader->SetCondition(field("Chapter"));
    chapterHeader->SetOutlineText(field("Chapter"));
    chapterHeader->SetStartNewPage(true);
    TpgnMemoView* chapter =
        addMemo(chapterHeader, QStringLiteral("Chapter"), 0, 20, 500, QLatin1Char('[') + field("Chapter") + QLatin1Char(']'));
    chapter->Font()->SetStyle(TFontStyles({fsBold}));
    addMemo(chapterHeader, QStringLiteral("About"), 0, 60, 700, QLatin1Char('[') + field("About") + QLatin1Char(']'));

    auto* sectionHeader = addBand<TpgnGroupHeader>(page, QStringLiteral("GroupHeader2"), 260, 24);
    sectionHeader->SetCondition(field("Section"));
    sectionHeader->SetOutlineText(field("Section"));
    TpgnMemoView* section =
        addMemo(sectionHeader, QStringLiteral("Section"), 0, 2, 500, QLatin1Char('[') + field("Section") + QLatin1Char(']'));
    section->Font()->SetStyle(TFontStyles({fsItalic}));

    // One row per record; the link comes from the data.
    auto* data = addBand<TpgnMasterData>(page, QStringLiteral("MasterData1"), 300, 24);
    data->SetDataSet(DataSet);
    TpgnMemoView* item =
        addMemo(data, QStringLiteral("Item"), 20, 2, 480, QLatin1Char('[') + field("Item") + QLatin1Char(']'));
    item->SetURL(QLatin1Char('[') + field("Link") + QLatin1Char(']'));
    TpgnMemoView* amount =
        addMemo(data, QStringLiteral("Amount"), 520, 2, 100, QLatin1Char('[') + field("Amount") + QLatin1Char(']'));
    amount->SetHAlign(haRight);

    // The footer of the innermost group: each section's count and total.
    auto* footer = addBand<TpgnGroupFooter>(page, QStringLiteral("GroupFooter1"), 340, 30);
    addMemo(footer, QStringLiteral("Count"), 20, 4, 500,
            QStringLiteral("[COUNT(MasterData1)] rows, total [SUM(<") + field("Amount") + QStringLiteral(">)]"));

    auto* pageFooter = addBand<TpgnPageFooter>(page, QStringLiteral("PageFooter1"), 1000, 30);
    addMemo(pageFooter, QStringLiteral("PageNo"), 0, 5, 300, QStringLiteral("Page [Page#] of [TotalPages#]"));
}

// What the host adds while the report is built: the anchor kAnchor at the top of the header of the
// section kDetailsSection, set as the header is prepared (the prepared pages take the engine's
// current Y).
inline void installSampleAnchor(TpgnReport& Report, TpgnUserDataSet* DataSet)
{
    Report.SetOnBeforePrint([&Report, DataSet](TpgnReportComponent* Sender) {
        if (!Sender || Sender->Name() != QLatin1String("GroupHeader2"))
            return;
        const auto& records = sampleRecords();
        const int n = DataSet->RecNo();
        if (n < 0 || n >= static_cast<int>(records.size()) ||
            records[static_cast<size_t>(n)].Section != kDetailsSection)
            return;
        if (auto* pages = dynamic_cast<TpgnPreviewPages*>(Report.PreviewPages()))
            pages->AddAnchor(kAnchor);
    });
}

} // namespace pgnsample
