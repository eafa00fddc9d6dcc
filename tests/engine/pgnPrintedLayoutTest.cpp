// Paper shows what the preview shows. For every family the machine has (tools/setup.sh installs
// DejaVu and the URW base fonts, which Qt lists under two foundries), text objects at sizes from
// 7 to 24 points, plain and with tags, wrapped and not, and single-line texts of automatic width,
// are built into pages that split them, printed through the print path into a PDF at the
// printer's resolution, and drawn as the preview draws its pages at zoom 1, 1.5 and 2 into PDFs of
// the screen's resolution times the zoom. Read back with pdftotext, every word stands in all of
// them in the same place (within half a point), inside its object's box, and every word of every
// part is on its page. Beside them, a few texts whose lines must break in the same places in all
// of these views, each against a truth of its own.
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"

#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "platform/Canvas.h"
#include "script/kt_init.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/FontFamilies.h"
#include "tests/support/PagePdfs.h"
#include "tests/support/PdfWords.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTextOption>

#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::describeWord;

constexpr double kLayoutPxToPt = 72.0 / 96.0;
constexpr double kLayoutMmToPt = 72.0 / 25.4;
// The page's margins, in millimetres.
constexpr double kLayoutMargin = 10;
const double kLayoutSizes[] = {7, 8, 9, 10, 11, 12, 14, 18, 24};

// One text object of the report: its font size, whether it reads tags, wraps, or takes the width
// its line needs.
struct LayoutSample
{
    double Size;
    bool Tags;
    bool Wrap;
    bool AutoWidth;
};

// Numbered lines with kerning pairs, ligatures, descenders and punctuation; wrapped, lines long
// enough to wrap at every size in 16 cm, the second ending in a list of numbers without blanks,
// which wraps at its commas; unwrapped, short enough for the box; with tags, some words bold,
// italic or underlined. An automatic width gets one line.
QString layoutSampleText(int Index, const LayoutSample& S)
{
    const QString phrase = S.Tags ? QStringLiteral("<b>office</b> AVATAR <i>fluffy</i> gjpq Tomorrow, <u>12,50</u> "
                                                   "the quick brown fox; Wolf & Tay. ")
                                  : QStringLiteral("office AVATAR fluffy gjpq Tomorrow, 12,50 the quick brown fox; "
                                                   "Wolf & Tay. ");
    const QString id = QStringLiteral("S%1").arg(Index, 3, 10, QLatin1Char('0'));
    if (S.AutoWidth)
        return id + QStringLiteral(" Total 12,50 office AVATAR");
    QStringList lines;
    for (int k = 1; k <= 5; ++k) {
        QString line = QStringLiteral("%1-%2 ").arg(id).arg(k);
        if (S.Wrap)
            line += phrase.repeated(k == 1 ? 1 : 4) +
                    (k == 2 ? QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20") : QString());
        else
            line += S.Tags ? QStringLiteral("<b>office</b> AVATAR <i>gjpq</i> To") : QStringLiteral("office AVATAR gjpq To");
        lines << line.trimmed();
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString withoutTags(QString Text)
{
    static const QRegularExpression tag(QStringLiteral("</?(b|i|u)>"));
    return Text.remove(tag);
}

// The words a text shows, as pdftotext reads them back.
QStringList shownWords(const QString& Text)
{
    return withoutTags(Text).normalized(QString::NormalizationForm_KC).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                             Qt::SkipEmptyParts);
}

// A report on A4 pages with margins of 10 mm: one band a sample, each holding one text object
// 16 cm wide (or of automatic width) in Family that grows to its actual height and splits.
struct LayoutReport
{
    explicit LayoutReport(const QString& Family)
    {
        ktInitialize();
        pgnEngineInitialize();
        Report = testsupport::silentReport();
        Page = testsupport::addA4Page(Report.get());
        for (const bool autoWidth : {false, true})
            for (const double size : kLayoutSizes)
                for (const bool tags : {false, true})
                    for (const bool wrap : {true, false}) {
                        if (autoWidth && !wrap)
                            continue;
                        const LayoutSample s{size, tags, wrap, autoWidth};
                        const int index = static_cast<int>(Samples.size());
                        auto* band = testsupport::addBand<TpgnMasterData>(
                            Page, QStringLiteral("Band%1").arg(index), 20, 30.0 * index);
                        band->SetAllowSplit(true);
                        band->SetStretched(true);
                        auto* memo = new TpgnMemoView(band);
                        memo->SetName(QStringLiteral("Memo%1").arg(index));
                        memo->SetBounds(0, 0, autoWidth ? 20 : 160 * pg01cm, 20);
                        memo->SetStretchMode(smActualHeight);
                        memo->SetAllowExpressions(false);
                        memo->SetAllowHTMLTags(tags);
                        memo->SetWordWrap(wrap);
                        memo->SetAutoWidth(autoWidth);
                        memo->SetParentFont(false);
                        memo->Font()->SetName(Family);
                        memo->Font()->SetSize(static_cast<float>(size));
                        memo->SetText(layoutSampleText(index, s));
                        Samples.push_back(s);
                        Bands.push_back(band);
                    }
    }

    bool Build() { return testsupport::buildShowing(*Report, {{Page, Bands}}); }

    TpgnPreviewPages* Pages() const { return dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()); }

    std::unique_ptr<TpgnReport> Report;
    TpgnReportPage* Page = nullptr;
    std::vector<LayoutSample> Samples;
    std::vector<TpgnBand*> Bands;
};

// The same words, in the same order, on the same sheets, within half a point of each other.
void expectSameWords(const std::vector<testsupport::PdfWord>& Got, const std::vector<testsupport::PdfWord>& Expected,
                     const std::string& What)
{
    ASSERT_EQ(Got.size(), Expected.size()) << What;
    int wrong = 0;
    for (std::size_t i = 0; i < Got.size() && wrong < 10; ++i) {
        const testsupport::PdfWord& g = Got[i];
        const testsupport::PdfWord& e = Expected[i];
        const bool same = g.Text == e.Text && g.Page == e.Page && std::abs(g.XMin - e.XMin) <= 0.5 &&
                          std::abs(g.YMin - e.YMin) <= 0.5;
        if (!same) {
            ++wrong;
            ADD_FAILURE() << What << ": word " << i << ' ' << describeWord(g) << ", the preview has " << describeWord(e);
        }
    }
}

// Every stored part shows its words on its page, in order, each inside the part's box (half a
// point to spare for pdftotext's boxes, which are the font's height around the baseline). Pieces
// counts the words that read back in pieces.
void expectWordsInTheirBoxes(LayoutReport& R, const std::vector<testsupport::PdfWord>& Words, const std::string& What,
                             int& Pieces)
{
    std::size_t next = 0;
    int wrong = 0;
    TpgnPreviewPages& pages = *R.Pages();
    for (int p = 0; p < pages.GetCount() && wrong < 10; ++p) {
        for (TpgnBand* band : testsupport::storedBands(&pages, p)) {
            for (TpgnComponent* o : band->Objects()) {
                auto* part = dynamic_cast<TpgnMemoView*>(o);
                if (!part)
                    continue;
                const double left = kLayoutMargin * kLayoutMmToPt + part->AbsLeft() * kLayoutPxToPt;
                const double top = kLayoutMargin * kLayoutMmToPt + part->AbsTop() * kLayoutPxToPt;
                const double right = left + part->Width() * kLayoutPxToPt;
                const double bottom = top + part->Height() * kLayoutPxToPt;
                for (const QString& expected : shownWords(part->Text())) {
                    if (next >= Words.size()) {
                        ADD_FAILURE() << What << ": \"" << expected.toStdString() << "\" of page " << p + 1
                                      << " is on no page";
                        return;
                    }
                    // A word its lines break inside (a list of numbers, at its commas) reads back
                    // as a word a line.
                    const std::size_t first = next++;
                    QString read = Words[first].Text;
                    while (read != expected && next < Words.size() && expected.startsWith(read + Words[next].Text))
                        read += Words[next++].Text;
                    if (read != expected || Words[first].Page != p) {
                        ADD_FAILURE() << What << ": " << describeWord(Words[first]) << " where \""
                                      << expected.toStdString() << "\" of page " << p + 1 << " was due";
                        return;
                    }
                    Pieces += next - first > 1 ? 1 : 0;
                    // Plain text breaks a list between its items, and a line it fills holds more
                    // than one.
                    for (std::size_t i = first; i + 1 < next && !part->AllowHTMLTags(); ++i)
                        if (!Words[i].Text.endsWith(QLatin1Char(',')) || (i > first && Words[i].Text.count(u',') < 2))
                            ADD_FAILURE() << What << ": " << describeWord(Words[i]) << " of \""
                                          << expected.toStdString() << "\" ends inside an item or holds one alone";
                    for (std::size_t i = first; i < next; ++i) {
                        const testsupport::PdfWord& w = Words[i];
                        if (w.XMin < left - 0.5 || w.XMax > right + 0.5 || w.YMin < top - 0.5 ||
                            w.YMax > bottom + 0.5) {
                            ++wrong;
                            ADD_FAILURE() << What << ": " << describeWord(w) << " to " << w.XMax << ',' << w.YMax
                                          << " lies outside its box " << left << ',' << top << " to " << right
                                          << ',' << bottom;
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(next, Words.size()) << What << ": words drawn that no part holds";
}

// The families the machine has that draw Latin text, each foundry Qt lists apart, without Qt's
// generic names.
std::vector<std::string> latinFamilies()
{
    std::vector<std::string> families;
    for (const QString& family : testsupport::familiesToTest(QFontDatabase::Latin)) {
        if (family == QStringLiteral("Sans Serif") || family == QStringLiteral("Serif") ||
            family == QStringLiteral("Monospace") || QFontDatabase::isPrivateFamily(family))
            continue;
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol))
            continue;
        families.push_back(family.toStdString());
    }
    if (families.empty())
        families.push_back("DejaVu Sans"); // skipped below when missing
    return families;
}

class PrintedLayout : public testing::TestWithParam<std::string>
{
};

} // namespace

TEST_P(PrintedLayout, PaperAndEveryZoomShowTheWordsThePreviewPlaces)
{
    const QString family = QString::fromStdString(GetParam());
    if (!QFontDatabase::hasFamily(family))
        GTEST_SKIP() << GetParam() << " is not installed";
    LayoutReport report(family);
    ASSERT_TRUE(report.Build());
    ASSERT_GT(report.Pages()->GetCount(), 1);

    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    ASSERT_TRUE(testsupport::printToPdf(*report.Report, printed));
    const QString atOne = dir.filePath(QStringLiteral("zoom1.pdf"));
    testsupport::drawAsPreview(*report.Pages(), 1, atOne);
    const std::vector<testsupport::PdfWord> preview = testsupport::pdfWords(atOne);
    ASSERT_FALSE(preview.empty());
    int pieces = 0;
    expectWordsInTheirBoxes(report, preview, GetParam() + " preview", pieces);
    // The lists of numbers wrap at some sizes.
    EXPECT_GT(pieces, 0);
    expectSameWords(testsupport::pdfWords(printed), preview, GetParam() + " printed");
    for (const double zoom : {1.5, 2.0}) {
        const QString file = dir.filePath(QStringLiteral("zoom%1.pdf").arg(zoom));
        testsupport::drawAsPreview(*report.Pages(), zoom, file);
        expectSameWords(testsupport::pdfWords(file), preview, GetParam() + " zoom " + std::to_string(zoom));
    }
}

INSTANTIATE_TEST_SUITE_P(EngineLayout, PrintedLayout, testing::ValuesIn(latinFamilies()),
                         [](const testing::TestParamInfo<std::string>& Info) {
                             std::string name;
                             for (const char c : Info.param)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name + std::to_string(Info.index);
                         });

namespace {

// One text object of the report below, the lines it must show and whether each line's first
// word must start at the text rectangle's left.
struct LineSample
{
    const char* Text;
    double Width;
    TpgnHAlign Align;
    QStringList Lines;
    bool StartsLeft;
};

// The lines pdftotext reads inside a box (points, on the first sheet): the words whose tops lie
// within a point of each other make a line, joined by blanks; Lefts gets each line's left.
QStringList linesInBox(const std::vector<testsupport::PdfWord>& Words, const QRectF& Box, std::vector<double>& Lefts,
                       std::vector<double>& Rights)
{
    QStringList lines;
    double top = 0;
    Lefts.clear();
    Rights.clear();
    for (const testsupport::PdfWord& w : Words) {
        if (w.Page != 0 || !Box.contains(QPointF((w.XMin + w.XMax) / 2, (w.YMin + w.YMax) / 2)))
            continue;
        if (lines.isEmpty() || std::abs(w.YMin - top) > 1) {
            lines << w.Text;
            Lefts.push_back(w.XMin);
            Rights.push_back(w.XMax);
            top = w.YMin;
        } else {
            lines.back() += QLatin1Char(' ') + w.Text;
            Rights.back() = w.XMax;
        }
    }
    return lines;
}

} // namespace

// A line that fits its text rectangle exactly breaks there at every zoom and on paper, whatever
// the alignment: "3704 0044 0532" and the blank after it, 6.75 em of Liberation Serif at 13 pt,
// fill the 117 pixels of a box 120 wide. At zoom 1 the rich-text layout took the rectangle's
// width from its edges on the page, a 32-bit float apart, which fell a bit short of 117 for an
// object a tenth of a pixel from the margin. A number too wide for its line breaks after its
// hyphen, and no line of a justified text starts with the blanks it wrapped at. Truths of their
// own: Qt's layout of the text gives the IBAN's lines, each line holding a blank lies inside its
// box, and a line of a text aligned left or justified starts at the rectangle's left.
TEST(PrintedLines, LinesBreakAlikeAtEveryZoomAndOnPaper)
{
    const QString family = QStringLiteral("Liberation Serif");
    if (!QFontDatabase::hasFamily(family))
        GTEST_SKIP() << "Liberation Serif is not installed";
    const QString iban = QStringLiteral("IBAN DE89 3704 0044 0532 0130 00");
    const QStringList ibanLines{QStringLiteral("IBAN DE89"), QStringLiteral("3704 0044 0532"),
                                QStringLiteral("0130 00")};
    const LineSample samples[] = {
        {"IBAN DE89 3704 0044 0532 0130 00", 120, haBlock, ibanLines, true},
        {"IBAN DE89 3704 0044 0532 0130 00", 120, haLeft, ibanLines, true},
        {"IBAN DE89 3704 0044 0532 0130 00", 120, haRight, ibanLines, false},
        {"IBAN DE89 3704 0044 0532 0130 00", 120, haCenter, ibanLines, false},
        {"4711-0815", 60, haBlock, {QStringLiteral("4711-"), QStringLiteral("0815")}, true},
        {"Paid     in     full     today", 60, haBlock,
         {QStringLiteral("Paid"), QStringLiteral("in"), QStringLiteral("full"), QStringLiteral("today")}, true},
    };

    // Qt's own layout of the IBAN, unhinted, in the 117 pixels of text rectangle.
    QFont qtFont(family);
    qtFont.setPixelSize(1);
    qtFont.setPointSizeF(13);
    qtFont.setHintingPreference(QFont::PreferNoHinting);
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(3780); // 96 dots per inch
    device.setDotsPerMeterY(3780);
    QTextLayout qtLayout(iban, qtFont, &device);
    QTextOption option;
    option.setUseDesignMetrics(true);
    qtLayout.setTextOption(option);
    qtLayout.beginLayout();
    QStringList qtLines;
    for (QTextLine line = qtLayout.createLine(); line.isValid(); line = qtLayout.createLine()) {
        line.setLineWidth(117);
        qtLines << iban.mid(line.textStart(), line.textLength()).trimmed();
    }
    qtLayout.endLayout();
    EXPECT_EQ(qtLines, ibanLines);

    ktInitialize();
    pgnEngineInitialize();
    auto report = testsupport::silentReport();
    TpgnReportPage* page = testsupport::addA4Page(report.get());
    std::vector<TpgnBand*> bands;
    for (const LineSample& s : samples) {
        const int index = static_cast<int>(bands.size());
        auto* band =
            testsupport::addBand<TpgnMasterData>(page, QStringLiteral("Band%1").arg(index), 110, 110.0 * index);
        auto* memo = new TpgnMemoView(band);
        memo->SetName(QStringLiteral("Memo%1").arg(index));
        memo->SetBounds(0.1, 0, s.Width, 100);
        memo->SetAllowExpressions(false);
        memo->SetHAlign(s.Align);
        memo->SetParentFont(false);
        memo->Font()->SetName(family);
        memo->Font()->SetSize(13);
        memo->SetText(QString::fromLatin1(s.Text));
        bands.push_back(band);
    }
    ASSERT_TRUE(testsupport::buildShowing(*report, {{page, bands}}));
    auto* pages = dynamic_cast<TpgnPreviewPages*>(report->PreviewPages());
    ASSERT_NE(pages, nullptr);
    // Each object's box on the sheet, in points (the stored page goes once it is drawn).
    std::vector<QRectF> boxes;
    for (TpgnBand* band : testsupport::storedBands(pages, 0)) {
        ASSERT_EQ(band->Objects().size(), 1u);
        const TpgnView* memo = dynamic_cast<const TpgnView*>(band->Objects().front());
        ASSERT_NE(memo, nullptr);
        boxes.emplace_back(kLayoutMargin * kLayoutMmToPt + memo->AbsLeft() * kLayoutPxToPt,
                           kLayoutMargin * kLayoutMmToPt + memo->AbsTop() * kLayoutPxToPt,
                           memo->Width() * kLayoutPxToPt, memo->Height() * kLayoutPxToPt);
    }
    ASSERT_EQ(boxes.size(), std::size(samples));

    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    ASSERT_TRUE(testsupport::printToPdf(*report, printed));
    std::vector<std::pair<std::string, QString>> views{{"paper", printed}};
    for (const double zoom : {1.0, 1.5, 2.0}) {
        const QString file = dir.filePath(QStringLiteral("zoom%1.pdf").arg(zoom));
        testsupport::drawAsPreview(*pages, zoom, file);
        views.emplace_back("zoom " + std::to_string(zoom), file);
    }
    for (const auto& [view, file] : views) {
        const std::vector<testsupport::PdfWord> words = testsupport::pdfWords(file);
        for (std::size_t k = 0; k < std::size(samples); ++k) {
            const LineSample& s = samples[k];
            const QRectF& box = boxes[k];
            const std::string what = view + ": " + s.Text + " aligned " + std::to_string(s.Align);
            std::vector<double> lefts;
            std::vector<double> rights;
            EXPECT_EQ(linesInBox(words, box, lefts, rights), s.Lines) << what;
            // The text rectangle: GapX (2 pixels) in from the left, a pixel less from the right.
            const double textLeft = box.left() + 2 * kLayoutPxToPt;
            const double textRight = box.right() - 1 * kLayoutPxToPt;
            for (std::size_t l = 0; l < lefts.size() && l < static_cast<std::size_t>(s.Lines.size()); ++l) {
                if (s.Lines[static_cast<qsizetype>(l)].contains(QLatin1Char(' '))) {
                    EXPECT_TRUE(lefts[l] >= textLeft - 0.5 && rights[l] <= textRight + 0.5)
                        << what << " line " << l << " from " << lefts[l] << " to " << rights[l];
                }
                if (s.StartsLeft) {
                    EXPECT_NEAR(lefts[l], textLeft, 0.5) << what << " line " << l;
                }
            }
        }
    }
}
