#pragma once

// Templates built in code for the band engine: a report that prepares silently, A4 pages with
// margins of 10 mm, bands across the printable width, objects in rows of such bands, data sets
// answering from a table, a report owning a data set of its own, a build that shows the bands a test
// lists, the bands and texts stored on prepared pages, and a prepared page drawn on white as the
// preview draws it, or with no clip.

#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnClassView.h"
#include "platform/Canvas.h"
#include "tests/support/ComponentStreams.h"
#include "tests/support/UnclippedCanvas.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The printable area of an A4 page with margins of 10 mm, in report pixels.
inline constexpr double kA4PrintableHeight = 277 * pg01cm;
inline constexpr double kA4PrintableWidth = 190 * pg01cm;

// A report that asks nobody anything while it prepares and may be prepared off the main thread.
inline std::unique_ptr<TpgnReport> silentReport()
{
    auto report = std::make_unique<TpgnReport>(nullptr);
    report->EngineOptions()->SetNewSilentMode(simSilent);
    report->EngineOptions()->SetEnableThreadSafe(true);
    return report;
}

// An A4 page of Report with margins of 10 mm on every side.
inline TpgnReportPage* addA4Page(TpgnReport* Report, const QString& Name = QStringLiteral("Page1"))
{
    auto* page = new TpgnReportPage(Report);
    page->SetName(Name);
    page->SetSizeAndDimensions(9, 210, 297);
    page->SetLeftMargin(10);
    page->SetRightMargin(10);
    page->SetTopMargin(10);
    page->SetBottomMargin(10);
    return page;
}

// A band tree's list as the engine links it: the bands of Bands, in order.
inline TpgnBandLinks bandLinks(std::initializer_list<TpgnBand*> Bands)
{
    TpgnBandLinks links;
    for (TpgnBand* band : Bands)
        links.emplace_back(band);
    return links;
}

// The bands a band tree's list reads now (nullptr for one freed).
inline std::vector<TpgnBand*> linkedBands(const TpgnBandLinks& Links)
{
    std::vector<TpgnBand*> bands;
    for (const rtl::Link<TpgnBand>& link : Links)
        bands.push_back(link.Get());
    return bands;
}

// A band of class T across the printable width of an A4 page with margins of 10 mm.
template <class T> T* addBand(TpgnReportPage* Page, const QString& Name, double Height, double Top)
{
    auto* band = new T(Page);
    band->SetName(Name);
    band->SetBounds(0, Top, kA4PrintableWidth, Height);
    return band;
}

// Objects side by side in rows of master-data bands ("Row0", "Row1", ...) across the printable
// width of an A4 page with margins of 10 mm, Gap report pixels apart and from their band's edges.
class BandRows
{
public:
    BandRows(TpgnReportPage* Page, double Gap) : FPage(Page), FGap(Gap) {}

    // Where the next object of Width x Height goes: at the right of the last row, or in a new band
    // below it when the row is full; the band grows to hold it. Its band and its left and top in
    // the band.
    struct Place
    {
        TpgnBand* Band;
        double Left, Top;
    };
    Place Next(double Width, double Height)
    {
        if (FRows.empty() || FRowRight + Width + FGap > kA4PrintableWidth) {
            const double top = FRows.empty() ? 0 : FRows.back()->Top() + FRows.back()->Height();
            FRows.push_back(addBand<TpgnMasterData>(FPage, QStringLiteral("Row%1").arg(FRows.size()), 0, top));
            FRowRight = 0;
        }
        TpgnBand* band = FRows.back();
        band->SetHeight(std::max(band->Height(), Height + 2 * FGap));
        const Place place{band, FRowRight + FGap, FGap};
        FRowRight += Width + FGap;
        return place;
    }

    const std::vector<TpgnBand*>& Bands() const { return FRows; }

private:
    TpgnReportPage* FPage;
    double FGap;
    std::vector<TpgnBand*> FRows;
    double FRowRight = 0;
};

// Names DataSet Name (its user name too) and gives it one record per row of Values: field F of
// record r answers Values[r][Fields.indexOf(F)], and nothing outside the table.
inline void answerFromTable(TpgnUserDataSet* DataSet, const QString& Name, const QStringList& Fields,
                            std::vector<QStringList> Values)
{
    DataSet->SetName(Name);
    DataSet->SetUserName(Name);
    DataSet->SetFields(rtl::StringList(Fields));
    DataSet->SetRangeEnd(reCount);
    DataSet->SetRangeEndCount(static_cast<int>(Values.size()));
    DataSet->SetOnNewGetValue(
        [DataSet, Fields, Values = std::move(Values)](rtl::Persistent*, const QString& Field, rtl::Variant& Value) {
            const int r = DataSet->RecNo();
            const int f = static_cast<int>(Fields.indexOf(Field));
            if (r >= 0 && r < static_cast<int>(Values.size()) && f >= 0)
                Value = rtl::Variant(Values[static_cast<size_t>(r)][f]);
        });
}

// A report that owns a data set "Rows" (in its data page, as the designer puts it) listed and bound
// to a master band whose text shows the field Name; the records are Prefix-1 to Prefix-Count.
// Loaded, it reads Template (saved from such a report) and answers the Rows it finds there.
struct TOwnRowsReport
{
    std::unique_ptr<TpgnReport> Report = silentReport();
    TpgnUserDataSet* Rows = nullptr;

    TOwnRowsReport(const QString& Prefix, int Count, const QByteArray& Template = QByteArray())
    {
        if (Template.isEmpty()) {
            Report->CheckDataPage();
            Rows = new TpgnUserDataSet(Report->FindObject(QStringLiteral("Data")));
            Rows->SetName(QStringLiteral("Rows"));
            Report->DataSets()->Add(Rows);
            TpgnReportPage* page = addA4Page(Report.get());
            auto* band = addBand<TpgnMasterData>(page, QStringLiteral("RowsBand"), 20, 0);
            band->SetDataSet(Rows);
            auto* text = new TpgnMemoView(band);
            text->SetName(QStringLiteral("RowText"));
            text->SetBounds(0, 0, 300, 20);
            text->SetText(QStringLiteral("[Rows.\"Name\"]"));
        } else {
            loadXml(*Report, Template);
            Rows = dynamic_cast<TpgnUserDataSet*>(Report->FindObject(QStringLiteral("Rows")));
        }
        std::vector<QStringList> records;
        for (int i = 1; i <= Count; ++i)
            records.push_back({QStringLiteral("%1-%2").arg(Prefix).arg(i)});
        if (Rows)
            answerFromTable(Rows, QStringLiteral("Rows"), {QStringLiteral("Name")}, records);
    }

    // What a build prints: its records in order.
    static std::string records(const QString& Prefix, int Count)
    {
        QStringList r;
        for (int i = 1; i <= Count; ++i)
            r << QStringLiteral("%1-%2").arg(Prefix).arg(i);
        return r.join(QLatin1Char(',')).toStdString();
    }
};

// Prepares Report by hand: each page shows the bands Bands lists for it, in that order, instead of
// its band tree. False when the report has no engine or the engine stopped.
inline bool buildShowing(TpgnReport& Report, std::map<TpgnPage*, std::vector<TpgnBand*>> Bands)
{
    TpgnCustomEngine* engine = Report.Engine();
    if (!engine)
        return false;
    Report.SetOnManualBuild([engine, Bands = std::move(Bands)](TpgnPage* Page) {
        if (const auto shown = Bands.find(Page); shown != Bands.end())
            for (TpgnBand* band : shown->second)
                engine->ShowBand(band);
    });
    return engine->Run();
}

// The bands stored on prepared page Index, in order (none when there is no such page).
inline std::vector<TpgnBand*> storedBands(TpgnPreviewPages* Pages, int Index)
{
    std::vector<TpgnBand*> result;
    TpgnReportPage* page = Pages->GetPage(Index);
    if (!page)
        return result;
    for (TpgnComponent* c : page->Objects())
        if (auto* band = dynamic_cast<TpgnBand*>(c))
            result.push_back(band);
    return result;
}

// What a report printed: per page, the texts of its stored objects in order, "|" between pages.
inline QString printedTexts(TpgnReport& Report)
{
    auto* pages = dynamic_cast<TpgnPreviewPages*>(Report.PreviewPages());
    QStringList result;
    for (int i = 0; pages && i < pages->Count(); ++i) {
        QStringList texts;
        for (TpgnBand* band : storedBands(pages, i))
            for (TpgnComponent* o : band->Objects())
                if (auto* memo = dynamic_cast<TpgnCustomMemoView*>(o))
                    texts << memo->GetText().trimmed();
        result << texts.join(QLatin1Char(','));
    }
    return result.join(QLatin1Char('|'));
}

// A white image as large as page Index of the store at Scale.
inline QImage blankPageImage(TpgnPreviewPages* Pages, int Index, double Scale)
{
    const QPoint size = Pages->GetPageSize(Index);
    QImage image(static_cast<int>(size.x() * Scale), static_cast<int>(size.y() * Scale),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Page Index of the store drawn at Scale on white, the paper's corner at (0, 0).
inline QImage pageImage(TpgnPreviewPages* Pages, int Index, double Scale)
{
    QImage image = blankPageImage(Pages, Index, Scale);
    platform::PainterCanvas canvas(image);
    Pages->DrawPage(Index, canvas, Scale, Scale, 0, 0);
    return image;
}

// Page Index drawn as pageImage draws it, on a canvas that ignores every clip: what each object
// draws when nothing is cut.
inline QImage unclippedPageImage(TpgnPreviewPages* Pages, int Index, double Scale)
{
    QImage image = blankPageImage(Pages, Index, Scale);
    UnclippedCanvas canvas(image);
    Pages->DrawPageDirect(Index, canvas, Scale, Scale, 0, 0);
    return image;
}

// The strip Margin pixels above and below the bottom of View's box, drawn at scale 1 on white; with
// a box Extra pixels taller when Extra is given. Background, frame sides and shadow are left out
// (made transparent), since a taller box moves them; the text rectangle stays where they put it.
// A split text's part whose strip is the same either way has no line its box cuts.
inline QImage boxBottomImage(TpgnView& View, double Margin, double Extra = 0)
{
    const double height = View.Height();
    const TAlphaColor color = View.Color();
    TpgnFrame frame;
    frame.Assign(View.Frame());
    View.SetColor(0);
    View.Frame()->SetColor(0);
    View.Frame()->SetShadowColor(0);
    QImage image(static_cast<int>(View.Width()) + 20, static_cast<int>(2 * Margin),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    View.SetHeight(height + Extra);
    {
        platform::PainterCanvas canvas(image);
        View.Draw(canvas, 1, 1, 10 - View.AbsLeft(), Margin - View.AbsTop() - height);
    }
    View.SetHeight(height);
    View.Frame()->Assign(&frame);
    View.SetColor(color);
    return image;
}

} // namespace testsupport
