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
#include "tests/support/InkImages.h"
#include "tests/support/NumberTexts.h"
#include "tests/support/PagePdfs.h"
#include "tests/support/PdfWords.h"
#include "tests/support/UnclippedCanvas.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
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
// word must start at the text rectangle's left; in Size points, reading tags or not (tags or not,
// the rich-text layout draws it unless it is aligned left, right or centred without tags); and
// whether every line but the last must end at the text rectangle's right edge (justified).
struct LineSample
{
    const char* Text;
    double Width;
    TpgnHAlign Align;
    QStringList Lines;
    bool StartsLeft;
    float Size = 13;
    bool Tags = false;
    bool Flush = false;
};

// The lines pdftotext reads inside a box (points, on sheet Page): the words whose tops lie within
// a point of each other make a line, joined by blanks; Lefts and Rights get each line's ends.
QStringList linesInBox(const std::vector<testsupport::PdfWord>& Words, const QRectF& Box, std::vector<double>& Lefts,
                       std::vector<double>& Rights, int Page = 0)
{
    QStringList lines;
    double top = 0;
    Lefts.clear();
    Rights.clear();
    for (const testsupport::PdfWord& w : Words) {
        if (w.Page != Page || !Box.contains(QPointF((w.XMin + w.XMax) / 2, (w.YMin + w.YMax) / 2)))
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

// Text with its non-breaking blanks as blanks, as pdftotext may read them.
QString spaced(QString Text)
{
    return Text.replace(QChar(0x00A0), QLatin1Char(' '));
}

// Text without its blanks, non-breaking ones too.
QString unspaced(const QString& Text)
{
    return spaced(Text).remove(QLatin1Char(' '));
}

// Whether Text is one grapheme (a letter with its marks, say).
bool oneGrapheme(const QString& Text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, Text);
    return graphemes.toNextBoundary() == Text.size();
}

// A text object on Band at Bounds in Family at Size points, aligned Align, reading tags or not,
// without expressions, holding Text.
TpgnMemoView* addTextObject(TpgnBand* Band, const QString& Name, const QRectF& Bounds, const QString& Family, float Size,
                            TpgnHAlign Align, bool Tags, const QString& Text)
{
    auto* memo = new TpgnMemoView(Band);
    memo->SetName(Name);
    memo->SetBounds(Bounds.left(), Bounds.top(), Bounds.width(), Bounds.height());
    memo->SetAllowExpressions(false);
    memo->SetAllowHTMLTags(Tags);
    memo->SetHAlign(Align);
    memo->SetParentFont(false);
    memo->Font()->SetName(Family);
    memo->Font()->SetSize(Size);
    memo->SetText(Text);
    return memo;
}

// The words pdftotext reads back from the report's pages printed through the print path and
// drawn as the preview draws them at zoom 1, 1.5 and 2, each view named, PDFs written into Dir.
std::vector<std::pair<std::string, std::vector<testsupport::PdfWord>>>
paperAndPreviewWords(TpgnReport& Report, TpgnPreviewPages& Pages, const QTemporaryDir& Dir)
{
    std::vector<std::pair<std::string, std::vector<testsupport::PdfWord>>> views;
    const QString printed = Dir.filePath(QStringLiteral("printed.pdf"));
    EXPECT_TRUE(testsupport::printToPdf(Report, printed));
    views.emplace_back("paper", testsupport::pdfWords(printed));
    for (const double zoom : {1.0, 1.5, 2.0}) {
        const QString file = Dir.filePath(QStringLiteral("zoom%1.pdf").arg(zoom));
        testsupport::drawAsPreview(Pages, zoom, file);
        views.emplace_back("zoom " + std::to_string(zoom), testsupport::pdfWords(file));
    }
    return views;
}

} // namespace

// A line that fits its text rectangle exactly breaks there at every zoom and on paper, whatever
// the alignment: "3704 0044 0532" and the blank after it, 6.75 em of Liberation Serif at 13 pt,
// fill the 117 pixels of a box 120 wide. At zoom 1 the rich-text layout took the rectangle's
// width from its edges on the page, a 32-bit float apart, which fell a bit short of 117 for an
// object a tenth of a pixel from the margin. At 12 pt "3704 0044 0532" alone, 6.5 em, fills the
// 104 pixels of a box 107 wide: a line fits without the blank after its last word, in justified
// and rich text as in plain (they broke "3704 0044" / "0532 0130"). A number too wide for its
// line breaks after its hyphen, and no line of a justified text starts with the blanks it wrapped
// at. Justified lines, but a paragraph's last, end at the text rectangle's right edge (they ended
// a blank short of it, and a last line that fits only without its blank stood out past them),
// and break where plain text's do; a word that blanks before it keep from the first line starts
// the next whole; a tagged word before a tab is printed. Plain text, left, right or centred, cuts
// a word too wide for its line as the justified text does: after its hyphen, else between
// characters, as many as fit, no separator beginning a line, a letter kept with its mark, digits
// written with non-breaking blanks too (it kept a line of its own, which the box's clip cut).
// Truths of their own: Qt's layout of the text gives the IBAN's lines, the measurer's plain lines
// of the same width are the justified ones, each line lies inside its text rectangle, and a line
// of a text aligned left or justified starts at the rectangle's left.
TEST(PrintedLines, LinesBreakAlikeAtEveryZoomAndOnPaper)
{
    const QString family = QStringLiteral("Liberation Serif");
    if (!QFontDatabase::hasFamily(family))
        GTEST_SKIP() << "Liberation Serif is not installed";
    const QString iban = QStringLiteral("IBAN DE89 3704 0044 0532 0130 00");
    const QStringList ibanLines{QStringLiteral("IBAN DE89"), QStringLiteral("3704 0044 0532"),
                                QStringLiteral("0130 00")};
    const QStringList versand{QStringLiteral("Versand"), QStringLiteral("kostenp"), QStringLiteral("auschal"),
                              QStringLiteral("e,"),      QStringLiteral("123456"),  QStringLiteral("7;")};
    const LineSample samples[] = {
        {"IBAN DE89 3704 0044 0532 0130 00", 120, haBlock, ibanLines, true},
        {"IBAN DE89 3704 0044 0532 0130 00", 120, haLeft, ibanLines, true},
        {"IBAN DE89 3704 0044 0532 0130 00", 120, haRight, ibanLines, false},
        {"IBAN DE89 3704 0044 0532 0130 00", 120, haCenter, ibanLines, false},
        {"4711-0815", 60, haBlock, {QStringLiteral("4711-"), QStringLiteral("0815")}, true},
        {"Paid     in     full     today", 60, haBlock,
         {QStringLiteral("Paid"), QStringLiteral("in"), QStringLiteral("full"), QStringLiteral("today")}, true},
        // Plain text in every alignment: a word too wide for its line breaks after its hyphen, else
        // it is cut between characters, as many as fit, no separator beginning a line, a letter
        // kept with its mark (it kept a line of its own, which the box's clip cut).
        {"4711-0815", 60, haLeft, {QStringLiteral("4711-"), QStringLiteral("0815")}, true},
        {"4711-0815", 60, haRight, {QStringLiteral("4711-"), QStringLiteral("0815")}, false},
        {"4711-0815", 60, haCenter, {QStringLiteral("4711-"), QStringLiteral("0815")}, false},
        {"Versandkostenpauschale, 1234567;", 60, haLeft, versand, true},
        {"Versandkostenpauschale, 1234567;", 60, haRight, versand, false},
        {"Versandkostenpauschale, 1234567;", 60, haCenter, versand, false},
        {"Total 1\u00a0234\u00a0567, net", 60, haLeft,
         {QStringLiteral("Total"), QStringLiteral("1 234 5"), QStringLiteral("67, net")}, true},
        {"Cre\u0300me bru\u0302le\u0301e", 40, haLeft,
         {QStringLiteral("Cr\u00e8"), QStringLiteral("me"), QStringLiteral("br\u00fbl\u00e9"), QStringLiteral("e")}, true},
        {"IBAN DE89 3704 0044 0532 0130 00", 107, haBlock, ibanLines, true, 12, false, true},
        {"IBAN DE89 3704 0044 0532 0130 00", 107, haLeft, ibanLines, true, 12, true},
        {"IBAN DE89 3704 0044 0532 0130 00", 107, haRight, ibanLines, false, 12, true},
        {"Rain is expected in the west, with sunny spells in the north.", 114, haBlock,
         {QStringLiteral("Rain is"), QStringLiteral("expected in the"), QStringLiteral("west, with"),
          QStringLiteral("sunny spells in"), QStringLiteral("the north.")},
         true, 13, false, true},
        {"The goods were delivered on Monday and paid in full by bank transfer.", 150, haBlock,
         {QStringLiteral("The goods were"), QStringLiteral("delivered on"), QStringLiteral("Monday and paid in"),
          QStringLiteral("full by bank transfer.")},
         true, 13, true, true},
        {"          Total", 60, haBlock, {QStringLiteral("Total")}, true},
        {"<b>Item</b>\t12,50", 160, haLeft, {QStringLiteral("Item 12,50")}, true, 13, true},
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
    // The measurer's plain lines of the justified texts, in their text rectangles.
    for (const LineSample& s : samples) {
        if (!s.Flush)
            continue;
        std::vector<platform::TextLine> plain;
        const QString text = QString::fromUtf8(s.Text);
        platform::defaultTextMeasurer()->textLines(TCanvasFont{family, s.Size * 96.0 / 72, {}}, text, s.Width - 3,
                                                   true, plain);
        QStringList lines;
        for (const platform::TextLine& l : plain)
            lines << text.mid(l.Start, l.Length).trimmed();
        EXPECT_EQ(lines, s.Lines) << s.Text;
    }

    ktInitialize();
    pgnEngineInitialize();
    auto report = testsupport::silentReport();
    TpgnReportPage* page = testsupport::addA4Page(report.get());
    std::vector<TpgnBand*> bands;
    for (const LineSample& s : samples) {
        const int index = static_cast<int>(bands.size());
        auto* band =
            testsupport::addBand<TpgnMasterData>(page, QStringLiteral("Band%1").arg(index), 140, 140.0 * index);
        addTextObject(band, QStringLiteral("Memo%1").arg(index), QRectF(0.1, 0, s.Width, 130), family, s.Size, s.Align,
                      s.Tags, QString::fromUtf8(s.Text));
        bands.push_back(band);
    }
    ASSERT_TRUE(testsupport::buildShowing(*report, {{page, bands}}));
    auto* pages = dynamic_cast<TpgnPreviewPages*>(report->PreviewPages());
    ASSERT_NE(pages, nullptr);
    // Each object's sheet and box on it, in points (the stored page goes once it is drawn).
    std::vector<std::pair<int, QRectF>> boxes;
    for (int p = 0; p < pages->GetCount(); ++p) {
        for (TpgnBand* band : testsupport::storedBands(pages, p)) {
            ASSERT_EQ(band->Objects().size(), 1u);
            const TpgnView* memo = dynamic_cast<const TpgnView*>(band->Objects().front());
            ASSERT_NE(memo, nullptr);
            boxes.emplace_back(p, QRectF(kLayoutMargin * kLayoutMmToPt + memo->AbsLeft() * kLayoutPxToPt,
                                         kLayoutMargin * kLayoutMmToPt + memo->AbsTop() * kLayoutPxToPt,
                                         memo->Width() * kLayoutPxToPt, memo->Height() * kLayoutPxToPt));
        }
    }
    ASSERT_EQ(boxes.size(), std::size(samples));

    QTemporaryDir dir;
    for (const auto& [view, words] : paperAndPreviewWords(*report, *pages, dir)) {
        for (std::size_t k = 0; k < std::size(samples); ++k) {
            const LineSample& s = samples[k];
            const auto& [sheet, box] = boxes[k];
            const std::string what = view + ": " + s.Text + " aligned " + std::to_string(s.Align);
            std::vector<double> lefts;
            std::vector<double> rights;
            // Marks as one character with their letters; blanks left out, since pdftotext may
            // read a word apart at a letter's marks or keep it whole at a non-breaking blank.
            QStringList read = linesInBox(words, box, lefts, rights, sheet);
            QStringList expected = s.Lines;
            for (QStringList* lines : {&read, &expected})
                for (QString& line : *lines)
                    line = unspaced(line).normalized(QString::NormalizationForm_C);
            EXPECT_EQ(read, expected) << what;
            // The text rectangle: GapX (2 pixels) in from the left, a pixel less from the right.
            const double textLeft = box.left() + 2 * kLayoutPxToPt;
            const double textRight = box.right() - 1 * kLayoutPxToPt;
            for (std::size_t l = 0; l < lefts.size() && l < static_cast<std::size_t>(s.Lines.size()); ++l) {
                EXPECT_TRUE(lefts[l] >= textLeft - 0.5 && rights[l] <= textRight + 0.5)
                    << what << " line " << l << " from " << lefts[l] << " to " << rights[l];
                if (s.StartsLeft) {
                    EXPECT_NEAR(lefts[l], textLeft, 0.5) << what << " line " << l;
                }
                if (s.Flush && l + 1 < lefts.size()) {
                    EXPECT_NEAR(rights[l], textRight, 0.5) << what << " line " << l;
                }
            }
        }
    }
}

namespace {

// A list of numbers written without blanks, the line it must begin with, and its lines where that
// line just fits its box and where it just does not; where an item with no break inside is wider
// than the narrower box, the lines plain, justified and rich text show there, cut between
// characters (CutNarrower).
struct PrintedList
{
    const char* Text;
    const char* First;
    QStringList Fitting;
    QStringList Narrower;
    QStringList CutNarrower = {};
};

// One text object of the report of lists: its text, how it is laid out, its text rectangle's
// width and the lines it must show (none: only that its lines joined give Joined, blanks left out,
// in at least MinLines lines), in DejaVu Sans of Size points.
struct ListObject
{
    QString Text;
    bool Tags;
    TpgnHAlign Align;
    double Width;
    QStringList Lines;
    QString Joined;
    std::string What;
    float Size = 9;
    int MinLines = 0;
};

// The device pixels a box of report pixels touches at Scale.
QRect touchedPixels(const QRectF& Box, double Scale)
{
    return QRect(QPoint(static_cast<int>(std::floor(Box.left() * Scale)), static_cast<int>(std::floor(Box.top() * Scale))),
                 QPoint(static_cast<int>(std::ceil(Box.right() * Scale)) - 1,
                        static_cast<int>(std::ceil(Box.bottom() * Scale)) - 1));
}

// Each object's ink, drawn on Sheet at Scale device pixels a report pixel without clips, lies in
// its box (Boxes: report pixels from the paper's corner), so that no clip cuts any of it: looked
// for within half the gap between objects around it.
void expectInkInBoxes(const QImage& Sheet, double Scale, const std::vector<QRectF>& Boxes,
                      const std::vector<ListObject>& Objects, const std::string& Where)
{
    const int margin = static_cast<int>(8 * Scale / 2) - 1;
    for (std::size_t k = 0; k < Boxes.size(); ++k) {
        const QRect box = touchedPixels(Boxes[k], Scale);
        const QRect ink = testsupport::inkBox(Sheet, box.adjusted(-margin, -margin, margin, margin));
        EXPECT_TRUE(ink.isEmpty() || box.contains(ink))
            << Where << ": " << Objects[k].What << ": ink " << ink.left() << "," << ink.top() << " .. " << ink.right()
            << "," << ink.bottom() << " beyond its box " << box.left() << "," << box.top() << " .. " << box.right()
            << "," << box.bottom();
    }
}

} // namespace

// Lists of numbers written without blanks whose items hold a separator of a weaker kind (dates,
// phone numbers, amounts with decimal commas, fractions, times) or a hyphen (page ranges), and
// lots, in DejaVu Sans 9 pt, plain, justified and rich (their words made of several runs by colour
// tags), in boxes where the line a list must begin with just fits (a quarter pixel to spare) and
// just does not, printed and drawn as the preview draws them at zoom 1, 1.5 and 2, read back with
// pdftotext: every view shows the same lines, in all three alike (a part that ends a line fits
// without a blank after it; before, justified and rich text needed a blank's width more and cut
// "01/02/" from "2026," where plain kept the date whole), as many whole items to a line as fit, an
// item broken inside only where it fits no line (after a separator of the list's own kind first,
// between characters where it has none; plain text left such an item whole, to the box's clip),
// no line starting with a separator but after a piece of one grapheme, and each line inside its
// box. A sweep of widths from 20 to 200 pixels, of the lists, the lots and a list of
// weights ("3,5 kg;4,5 kg;12,25 kg"), and from 12 of words too wide for narrow boxes
// ("1234567;", "Versandkostenpauschale,", "Total 1 234 567," with non-breaking blanks, which
// plain text kept whole on one line each, so that the clip cut "12345" from "1234567;",
// "Versandkostenpauschale," by 72 points, "567,"): plain text shows its lines in every
// alignment, and justified and rich show the canvas's plain lines of the same width, a list
// that fits a line of its own as any. Beside them, the
// lots whose first numbers tags set apart, in a box 40 pixels wide, left and right aligned, show
// every number (before, "30" to "90" and "120" were never shown, the word never wrapped); a
// justified "4711-0815" after a run of blanks in a box it fits, but not with a blank after it,
// stays whole (it was split after its hyphen); and words too wide for boxes of 20 and 30 pixels,
// of three tags and of none, plain in every alignment too, show every letter inside them (pieces
// of up to four letters stood past the box, and its clip cut their last letters; plain text kept
// the word on one line). Drawn without clips, at every zoom and on
// paper (rendered by pdftoppm), every object's ink lies in its box: no clip cuts anything.
TEST(PrintedLists, ListsBreakBetweenWholeItemsOnPaperAndAtEveryZoom)
{
    const QString family = QStringLiteral("DejaVu Sans");
    if (!QFontDatabase::hasFamily(family))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const PrintedList lists[] = {
        {"01/02/2026,03/04/2026", "01/02/2026,", {"01/02/2026,", "03/04/2026"}, {"01/02/", "2026,", "03/04/2026"}},
        {"030/1234567;030/7654321", "030/1234567;", {"030/1234567;", "030/7654321"},
         {"030/", "1234567;", "030/7654321"}},
        {"1.234,56;2.345,67", "1.234,56;", {"1.234,56;", "2.345,67"}, {"1.234,", "56;", "2.345,67"}},
        {"3,14;2,71;1,41;1,73", "3,14;2,71;", {"3,14;2,71;", "1,41;1,73"}, {"3,14;", "2,71;", "1,41;1,73"}},
        {"1/2,3/4,5/8", "1/2,3/4,", {"1/2,3/4,", "5/8"}, {"1/2,", "3/4,5/8"}},
        {"Pages 1-5,7-9,11-20", "Pages 1-5,", {"Pages 1-5,", "7-9,11-20"}, {"Pages", "1-5,7-9,", "11-20"}},
        {"Lots 10,20,30,40,50,60,70,80,90,100,110,120", "Lots 10,20,",
         {"Lots 10,20,", "30,40,50,", "60,70,80,", "90,100,", "110,120"},
         {"Lots 10,", "20,30,40,", "50,60,70,", "80,90,100,", "110,120"}},
        {"Dates 01/02/2026,03/04/2026,05/06/2026", "01/02/2026,",
         {"Dates", "01/02/2026,", "03/04/2026,", "05/06/2026"},
         {"Dates", "01/02/", "2026,", "03/04/", "2026,", "05/06/2026"}},
        {"Tel 030/1234567;030/7654321", "030/1234567;", {"Tel", "030/1234567;", "030/7654321"},
         {"Tel", "030/", "1234567;", "030/7654321"}},
        {"Slots 10:30,11:45,13:00,14:15,16:30", "10:30,", {"Slots", "10:30,", "11:45,", "13:00,", "14:15,", "16:30"},
         {},
         {"Slots", "10:3", "0,", "11:4", "5,", "13:0", "0,", "14:1", "5,", "16:30"}},
        {"Hours 08:00-12:00,13:00-17:30,18:00-20:00", "08:00-12:00,",
         {"Hours", "08:00-12:00,", "13:00-17:30,", "18:00-20:00"},
         {},
         {"Hours", "08:00-", "12:00,", "13:00-", "17:30,", "18:00-20:00"}},
    };
    const TCanvasFont canvasFont{family, 12, {}};
    const std::shared_ptr<platform::TextMeasurer> measurer = platform::defaultTextMeasurer();
    const auto width = [&](const QString& Text) { return measurer->textWidth(canvasFont, Text); };
    const double blank = width(QStringLiteral(" "));
    const auto colouredOf = [](const QString& Text) {
        return testsupport::withTagsAfterSeparators(Text, QStringLiteral("<font color=#C00000>"),
                                                    QStringLiteral("</font>"));
    };

    std::vector<ListObject> objects;
    for (const PrintedList& list : lists) {
        const QString text = QString::fromLatin1(list.Text);
        const QString coloured = colouredOf(text);
        for (const int mode : {0, 1, 2}) {
            // Plain, justified, rich: a part that ends a line fits it without a blank after it.
            const double room = width(QString::fromLatin1(list.First));
            const char* const names[] = {" plain", " justified", " rich"};
            for (const bool fits : {true, false}) {
                const bool cut = !fits && !list.CutNarrower.isEmpty();
                objects.push_back({mode == 2 ? coloured : text, mode == 2, mode == 1 ? haBlock : haLeft,
                                   room + (fits ? 0.25 : -0.25),
                                   fits ? list.Fitting : cut ? list.CutNarrower : list.Narrower, QString(),
                                   text.toStdString() + names[mode] +
                                       (fits ? " where its first line fits" : " where it does not")});
            }
        }
    }
    // The sweep: the canvas's plain lines of each width, in every alignment (left, right and
    // centred by turns), each fitting its width, and justified and rich text show them too (a list
    // that fits a line of its own moved there whole in justified and rich text, as any word). Beside
    // the lists, a list of weights whose items follow a letter ("kg;12,25": rich and justified text
    // broke it only inside the number, "kg;12," / "25"), and words too wide for narrow boxes, a
    // number that ends in a separator, a compound and an amount written with non-breaking blanks,
    // from boxes of 12 pixels on (a digit a line), which plain text cut to the box's clip.
    const std::pair<const char*, double> sweep[] = {
        {"Dates 01/02/2026,03/04/2026,05/06/2026", 20},
        {"Slots 10:30,11:45,13:00,14:15,16:30", 20},
        {"Lots 10,20,30,40,50,60,70,80,90,100,110,120", 20},
        {"Weights 3,5 kg;4,5 kg;12,25 kg;0,75 kg;1,5 kg", 20},
        {"1234567;", 12},
        {"Versandkostenpauschale,", 12},
        {"Total 1\u00a0234\u00a0567,", 12},
    };
    const TpgnHAlign plainAligns[] = {haLeft, haRight, haCenter};
    for (const auto& [list, narrowest] : sweep) {
        const QString text = QString::fromUtf8(list);
        for (double room = narrowest; room <= 200; room += 9) {
            std::vector<platform::TextLine> plain;
            measurer->textLines(canvasFont, text, room, true, plain);
            QStringList lines;
            bool fits = true;
            for (const platform::TextLine& l : plain) {
                lines << text.mid(l.Start, l.Length).trimmed();
                fits = fits && l.Width <= room;
            }
            lines.removeAll(QString()); // a line of a non-breaking blank shows nothing
            const QString joined = unspaced(text);
            const std::string what = text.toStdString() + " in " + std::to_string(room);
            // Every grapheme of these texts fits the narrowest box: so does every plain line.
            EXPECT_TRUE(fits) << what << ": " << lines.join(QStringLiteral(" | ")).toStdString();
            const TpgnHAlign plainAlign = plainAligns[objects.size() % std::size(plainAligns)];
            objects.push_back({text, false, plainAlign, room, lines, QString(), what + " plain"});
            const QStringList richLines = fits ? lines : QStringList();
            objects.push_back({text, false, haBlock, room, richLines, joined, what + " justified"});
            objects.push_back({colouredOf(text), true, haLeft, room, richLines, joined, what + " rich"});
        }
    }
    const QString lots =
        QStringLiteral("Lots <b>10,</b><font color=#C00000>20,</font>30,40,50,60,70,80,90,100,110,120");
    const QStringList lotLines{QStringLiteral("Lots"), QStringLiteral("10,"),  QStringLiteral("20,"),
                               QStringLiteral("30,"),  QStringLiteral("40,"),  QStringLiteral("50,"),
                               QStringLiteral("60,"),  QStringLiteral("70,"),  QStringLiteral("80,"),
                               QStringLiteral("90,"),  QStringLiteral("100,"), QStringLiteral("110,"),
                               QStringLiteral("120")};
    for (const TpgnHAlign align : {haLeft, haRight})
        objects.push_back({lots, true, align, 37, lotLines, QString(), "lots with tags in 40 pixels"});
    const QStringList article{QStringLiteral("A"), QStringLiteral("4711-0815")};
    const double article1 = width(QStringLiteral("4711-0815")) + blank / 2;
    objects.push_back({QStringLiteral("A     4711-0815"), false, haBlock, article1, article, QString(),
                       "a justified article number after blanks"});
    objects.push_back({QStringLiteral("A     4711-0815"), false, haLeft, article1, article, QString(),
                       "a plain article number after blanks"});
    objects.push_back({QStringLiteral("<b>Artikel</b><i>nummern</i><u>verzeichnis</u>"), true, haLeft, 57, {},
                       QStringLiteral("Artikelnummernverzeichnis"), "a word of three tags", 9, 3});
    // Words too wide for boxes of 20 and 30 pixels, in 10 points, and "Total" in 8 in 20.
    for (const double room : {17.0, 27.0}) {
        const std::string in = " in " + std::to_string(room + 3);
        objects.push_back({QStringLiteral("Donau<b>dampf</b>schiffahrtsgesellschaftskapitaen"), true, haLeft, room, {},
                           QStringLiteral("Donaudampfschiffahrtsgesellschaftskapitaen"), "a word of tags" + in, 10,
                           5});
        objects.push_back({QStringLiteral("Donaudampfschiffahrtsgesellschaftskapitaen"), false, haBlock, room, {},
                           QStringLiteral("Donaudampfschiffahrtsgesellschaftskapitaen"), "a justified word" + in, 10,
                           5});
        for (const TpgnHAlign align : plainAligns)
            objects.push_back({QStringLiteral("Donaudampfschiffahrtsgesellschaftskapitaen"), false, align, room, {},
                               QStringLiteral("Donaudampfschiffahrtsgesellschaftskapitaen"),
                               "a plain word aligned " + std::to_string(align) + in, 10, 5});
    }
    objects.push_back({QStringLiteral("<i>Total</i>"), true, haLeft, 17, {QStringLiteral("Tot"), QStringLiteral("al")},
                       QString(), "an italic word in 20 pixels", 8});

    ktInitialize();
    pgnEngineInitialize();
    auto report = testsupport::silentReport();
    TpgnReportPage* page = testsupport::addA4Page(report.get());
    testsupport::BandRows rows(page, 8);
    for (std::size_t k = 0; k < objects.size(); ++k) {
        const ListObject& o = objects[k];
        const double height = 16.0 * static_cast<double>(std::max<qsizetype>(o.Lines.size(), 5) + 1);
        // The text rectangle is the box less GapX (2 pixels) on the left and a pixel less on the right.
        const testsupport::BandRows::Place place = rows.Next(o.Width + 3, height);
        TpgnMemoView* memo = addTextObject(place.Band, QStringLiteral("List%1").arg(k),
                                           QRectF(place.Left, place.Top, o.Width + 3, height), family, o.Size, o.Align,
                                           o.Tags, o.Text);
        ASSERT_NEAR(memo->OwnTextRect().width(), o.Width, 1e-9) << o.What;
        // Those whose lines are not named take the height their lines need.
        if (o.Lines.isEmpty()) {
            memo->SetStretchMode(smActualHeight);
            place.Band->SetStretched(true);
        }
    }
    ASSERT_TRUE(testsupport::buildShowing(*report, {{page, rows.Bands()}}));
    auto* pages = dynamic_cast<TpgnPreviewPages*>(report->PreviewPages());
    ASSERT_NE(pages, nullptr);
    // Each object's sheet and box on it, in points, and its box in report pixels from the paper's
    // corner, by sheet, in the order they were made.
    std::vector<std::pair<int, QRectF>> boxes;
    std::vector<std::vector<QRectF>> pixelBoxes(static_cast<std::size_t>(pages->GetCount()));
    std::vector<std::vector<ListObject>> sheetObjects(pixelBoxes.size());
    const double margin = kLayoutMargin * 96 / 25.4;
    for (int p = 0; p < pages->GetCount(); ++p)
        for (TpgnBand* band : testsupport::storedBands(pages, p))
            for (const TpgnComponent* o : band->Objects())
                if (const auto* memo = dynamic_cast<const TpgnView*>(o)) {
                    boxes.emplace_back(p, QRectF(kLayoutMargin * kLayoutMmToPt + memo->AbsLeft() * kLayoutPxToPt,
                                                 kLayoutMargin * kLayoutMmToPt + memo->AbsTop() * kLayoutPxToPt,
                                                 memo->Width() * kLayoutPxToPt, memo->Height() * kLayoutPxToPt));
                    pixelBoxes[static_cast<std::size_t>(p)].emplace_back(
                        margin + memo->AbsLeft(), margin + memo->AbsTop(), memo->Width(), memo->Height());
                    if (boxes.size() <= objects.size())
                        sheetObjects[static_cast<std::size_t>(p)].push_back(objects[boxes.size() - 1]);
                }
    ASSERT_EQ(boxes.size(), objects.size());

    QTemporaryDir dir;
    for (const auto& [view, words] : paperAndPreviewWords(*report, *pages, dir)) {
        for (std::size_t k = 0; k < objects.size(); ++k) {
            const ListObject& o = objects[k];
            const auto& [sheet, box] = boxes[k];
            const std::string what = view + ": " + o.What;
            std::vector<double> lefts;
            std::vector<double> rights;
            const QStringList lines = linesInBox(words, box, lefts, rights, sheet);
            if (o.Lines.isEmpty()) {
                EXPECT_EQ(unspaced(lines.join(QString())).toStdString(), o.Joined.toStdString()) << what;
                EXPECT_GE(lines.size(), o.MinLines) << what;
            } else {
                EXPECT_EQ(spaced(lines.join(QStringLiteral(" | "))).toStdString(),
                          spaced(o.Lines.join(QStringLiteral(" | "))).toStdString())
                    << what;
            }
            for (std::size_t l = 0; l < lefts.size(); ++l) {
                EXPECT_TRUE(lefts[l] >= box.left() - 0.5 && rights[l] <= box.right() + 0.5)
                    << what << " line " << l << " from " << lefts[l] << " to " << rights[l] << " in " << box.left()
                    << " to " << box.right();
                // But after a piece of one grapheme, too wide for the line with the next.
                if (l == 0 || !oneGrapheme(lines[static_cast<qsizetype>(l - 1)])) {
                    EXPECT_FALSE(QStringLiteral(",;/.:-").contains(lines[static_cast<qsizetype>(l)].front()))
                        << what << " line " << l;
                }
            }
        }
    }
    for (int p = 0; p < pages->GetCount(); ++p) {
        const auto sheet = static_cast<std::size_t>(p);
        for (const double zoom : {1.0, 1.5, 2.0})
            expectInkInBoxes(testsupport::unclippedPageImage(pages, p, zoom), zoom, pixelBoxes[sheet],
                             sheetObjects[sheet], "zoom " + std::to_string(zoom) + ", page " + std::to_string(p + 1));
    }
    const QString unclipped = dir.filePath(QStringLiteral("unclipped.pdf"));
    testsupport::drawAsPrinted<testsupport::UnclippedCanvas>(*pages, unclipped);
    const std::vector<QImage> sheets = testsupport::pdfPageImages(unclipped, 96 * 2);
    ASSERT_EQ(static_cast<int>(sheets.size()), pages->GetCount());
    for (std::size_t p = 0; p < sheets.size(); ++p)
        expectInkInBoxes(sheets[p], 2, pixelBoxes[p], sheetObjects[p], "paper, sheet " + std::to_string(p + 1));
}
