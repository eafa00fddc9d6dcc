// Rich-text objects drawn with real fonts and read back from the pixels: on a picture at two
// zooms and printed into a PDF that pdftoppm renders. What a memo draws is compared with what it
// draws on a canvas that ignores every clip: inside the object's box every line is drawn whole,
// overhangs included, whether it fits the text rectangle or not; outside it nothing shows.

#include "model/pgnClassMemo.h"
#include "model/pgnGraphicUtils.h"
#include "tests/support/DecoderHarness.h"
#include "tests/support/PdfWords.h"
#include "tests/support/UnclippedCanvas.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::UnclippedCanvas;

// A memo drawn for a case: its text in a font of a family, size and style, with tags.
struct InkCase
{
    std::string Name;
    std::unique_ptr<TpgnMemoView> Memo;
};

using InkCases = std::vector<InkCase>;

// A rich-text memo at the next place of a grid of 150 x 140 report pixels.
TpgnMemoView& addMemo(InkCases& Cases, const std::string& Name, const QString& Family, float Size,
                      TFontStyles Style, const QString& Text)
{
    const auto k = static_cast<double>(Cases.size());
    auto memo = std::make_unique<TpgnMemoView>(nullptr);
    memo->SetBounds(10 + 150 * std::fmod(k, 6.0), 10 + 140 * std::floor(k / 6), 120, 80);
    memo->SetParentFont(false);
    memo->Font()->SetName(Family);
    memo->Font()->SetSize(Size);
    memo->Font()->SetStyle(Style);
    memo->SetAllowHTMLTags(true);
    memo->SetText(Text);
    Cases.push_back({Name + " in " + Family.toStdString() + ' ' + std::to_string(Size), std::move(memo)});
    return *Cases.back().Memo;
}

// How the memos are drawn and read back: Scale device pixels to a report pixel.
enum class Sheet { Screen, Printed };

struct Drawing
{
    Sheet Kind;
    double Scale;
};

constexpr QSizeF kSheet(920, 2300);

// The memos printed into File at a printer's 600 dots per inch, one report pixel a canvas unit,
// clipped as they clip themselves or not at all.
void printMemos(const InkCases& Cases, const QString& File, bool Clipped)
{
    QPdfWriter writer(File);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(kSheet / 96 * 25.4, QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    std::unique_ptr<platform::PainterCanvas> canvas =
        Clipped ? std::make_unique<platform::PainterCanvas>(writer) : std::make_unique<UnclippedCanvas>(writer);
    canvas->SetMatrix(QTransform::fromScale(600.0 / 96, 600.0 / 96));
    for (const InkCase& c : Cases)
        c.Memo->Draw(*canvas, 1, 1, 0, 0);
}

// The memos drawn as Drawing says, clipped as they clip themselves or not at all.
QImage drawMemos(const InkCases& Cases, const Drawing& D, bool Clipped)
{
    if (D.Kind == Sheet::Screen) {
        QImage image((kSheet * D.Scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        std::unique_ptr<platform::PainterCanvas> canvas = Clipped
                                                              ? std::make_unique<platform::PainterCanvas>(painter)
                                                              : std::make_unique<UnclippedCanvas>(painter);
        for (const InkCase& c : Cases)
            c.Memo->Draw(*canvas, D.Scale, D.Scale, 0, 0);
        return image;
    }
    // Printed, rendered at Scale x 96 dots per inch.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ink.pdf"));
    printMemos(Cases, file, Clipped);
    if (!testsupport::requireTool(QStringLiteral("pdftoppm"), QStringLiteral("poppler-utils")))
        return {};
    testsupport::runTool(QStringLiteral("pdftoppm"),
                         {QStringLiteral("-r"), QString::number(96 * D.Scale), QStringLiteral("-png"),
                          QStringLiteral("-singlefile"), file, dir.filePath(QStringLiteral("ink"))});
    return QImage(dir.filePath(QStringLiteral("ink.png"))).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The device pixels a rectangle of report pixels touches at Scale, and those wholly inside it.
QRect touched(const QRectF& R, double Scale)
{
    return QRect(QPoint(static_cast<int>(std::floor(R.left() * Scale)), static_cast<int>(std::floor(R.top() * Scale))),
                 QPoint(static_cast<int>(std::ceil(R.right() * Scale)) - 1,
                        static_cast<int>(std::ceil(R.bottom() * Scale)) - 1));
}

QRect within(const QRectF& R, double Scale)
{
    return QRect(QPoint(static_cast<int>(std::ceil(R.left() * Scale)), static_cast<int>(std::ceil(R.top() * Scale))),
                 QPoint(static_cast<int>(std::floor(R.right() * Scale)) - 1,
                        static_cast<int>(std::floor(R.bottom() * Scale)) - 1));
}

// The memo's own box and its text rectangle, in report pixels on the sheet.
QRectF ownBox(const TpgnMemoView& Memo)
{
    return QRectF(Memo.Left(), Memo.Top(), Memo.Width(), Memo.Height());
}

QRectF textRect(const TpgnMemoView& Memo)
{
    return Memo.OwnTextRect().translated(Memo.Left(), Memo.Top());
}

// The pixels of a memo's neighbourhood: within 8 report pixels of its box.
QRect around(const QImage& Image, const TpgnMemoView& Memo, double Scale)
{
    return touched(ownBox(Memo).adjusted(-8, -8, 8, 8), Scale) & Image.rect();
}

// Pixels of Area where Image and Other differ.
int differences(const QImage& Image, const QImage& Other, const QRect& Area)
{
    int n = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            n += Image.pixel(x, y) != Other.pixel(x, y);
    return n;
}

// Inked pixels of Image in Area that Inside does not hold and Pick picks (a side, say).
template <class Pick> int inkOutside(const QImage& Image, const QRect& Area, const QRect& Inside, Pick&& Picked)
{
    int n = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            n += !Inside.contains(x, y) && Picked(QPoint(x, y), Inside) && qGray(Image.pixel(x, y)) < 250;
    return n;
}

int inkOutside(const QImage& Image, const QRect& Area, const QRect& Inside)
{
    return inkOutside(Image, Area, Inside, [](const QPoint&, const QRect&) { return true; });
}

const Drawing kDrawings[] = {{Sheet::Screen, 1}, {Sheet::Screen, 2}, {Sheet::Printed, 2}};

std::string drawingName(const Drawing& D)
{
    return (D.Kind == Sheet::Screen ? "on the screen at " : "printed, rendered at ") + std::to_string(D.Scale);
}

// The families the tests draw in, those installed of them; none skips the test.
class MemoInk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* family : {"C059", "Liberation Serif", "DejaVu Serif"})
            if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
                Families << QString::fromLatin1(family);
        if (Families.isEmpty())
            GTEST_SKIP() << "none of C059, Liberation Serif and DejaVu Serif is installed";
    }

    QStringList Families;
};

// Lines that fit their text rectangle are drawn whole, every glyph as it is without a clip: an
// italic's reach left of the line's start and the descenders of a bottom-aligned or centred
// last line, in the gaps of the box; the hyphen that ends a line broken at a soft hyphen; a
// paragraph's last word too wide for the line, broken like any other. Each memo is as high as it
// measures.
TEST_F(MemoInk, RichTextLinesThatFitAreDrawnWhole)
{
    InkCases cases;
    for (const QString& family : Families) {
        for (float size = 7; size <= 18; ++size)
            addMemo(cases, "italic p", family, size, TFontStyles{fsItalic},
                    QStringLiteral("pa <b>pa</b>\r\n<b>pa</b> pa"));
        for (const TpgnVAlign align : {vaBottom, vaCenter})
            for (const float size : {10.0f, 13.0f})
                addMemo(cases, align == vaBottom ? "bottom" : "centre", family, size, {},
                        QStringLiteral("Typography gjpqy\r\n<i>quietly</i> jumping gypsy"))
                    .SetVAlign(align);
        // Widths where a piece of the last word and its last letter reach past the line.
        for (double width = 44; width <= 80; width += 4)
            addMemo(cases, "over-wide last word", family, 10, {}, QStringLiteral("Short Incomprehensibilities"))
                .SetWidth(width);
        for (const TpgnHAlign align : {haRight, haCenter})
            addMemo(cases, align == haRight ? "soft hyphens right" : "soft hyphens centred", family, 10, {},
                    QStringLiteral("Die Donau\u00addampf\u00adschiff\u00adfahrt und die Wort\u00adtren\u00adnung"))
                .SetHAlign(align);
    }
    for (InkCase& c : cases)
        c.Memo->SetHeight(c.Memo->CalcHeight());

    int overhangs = 0;
    for (const Drawing& d : kDrawings) {
        const QImage clipped = drawMemos(cases, d, true);
        const QImage whole = drawMemos(cases, d, false);
        ASSERT_FALSE(clipped.isNull());
        ASSERT_EQ(clipped.size(), whole.size());
        for (const InkCase& c : cases) {
            const TpgnMemoView& memo = *c.Memo;
            const QRect area = around(clipped, memo, d.Scale);
            // Inside its box the memo draws what it draws unclipped; outside, nothing.
            EXPECT_EQ(differences(clipped, whole, within(ownBox(memo), d.Scale)), 0) << c.Name << ' ' << drawingName(d);
            EXPECT_EQ(inkOutside(clipped, area, touched(ownBox(memo), d.Scale)), 0) << c.Name << ' ' << drawingName(d);
            // The cases test something: italics reach left of the text rectangle, and the last
            // word lies within it, broken.
            const QRect text = touched(textRect(memo), d.Scale);
            if (c.Name.starts_with("italic"))
                overhangs += inkOutside(whole, area, text, [](const QPoint& P, const QRect& Inside) {
                    return P.x() < Inside.left();
                }) > 0;
            if (c.Name.starts_with("over-wide")) {
                EXPECT_EQ(inkOutside(whole, area, text.adjusted(0, 0, static_cast<int>(d.Scale), 0),
                                     [](const QPoint& P, const QRect& Inside) { return P.x() > Inside.right(); }),
                          0)
                    << c.Name << ' ' << drawingName(d);
            }
        }
    }
    if (Families.contains(QStringLiteral("C059")) || Families.contains(QStringLiteral("Liberation Serif"))) {
        EXPECT_GT(overhangs, 6);
    }
}

// A line broken at a soft hyphen ends in a hyphen, where the layout measured the line with it:
// right-aligned, the hyphen ends at the text rectangle's right side. Read back from the PDF's
// words.
TEST_F(MemoInk, SoftHyphenBreaksShowAHyphen)
{
    InkCases cases;
    for (const QString& family : Families)
        for (const TpgnHAlign align : {haRight, haCenter, haBlock})
            addMemo(cases, "soft hyphens", family, 10, {},
                    QStringLiteral("Die Donau\u00addampf\u00adschiff\u00adfahrt und die Wort\u00adtren\u00adnung"))
                .SetHAlign(align);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("hyphens.pdf"));
    printMemos(cases, file, true);
    const std::vector<testsupport::PdfWord> words = testsupport::pdfWords(file);
    const double pxPerPt = 96.0 / 72.0;
    for (const InkCase& c : cases) {
        int hyphens = 0;
        const TpgnMemoView& memo = *c.Memo;
        const QRectF rect = textRect(memo);
        // The lines as the memo lays them out.
        TBitmap bitmap(1, 1);
        const float pitch = static_cast<float>(memo.LineSpacing() - memo.Font()->Height());
        const TAdvancedTextRenderer layout(bitmap.Canvas(), memo.Text().trimmed(), *memo.Font(), rect, memo.HAlign(),
                                           memo.VAlign(), pitch, 0, true, false, true, false);
        for (const auto& paragraph : layout.Paragraphs())
            for (const auto& line : paragraph->Lines()) {
                const TWord& last = *line->Words().back();
                const TRun& run = *last.Runs().back();
                if (!run.Text().endsWith(u'-'))
                    continue;
                ++hyphens;
                // The PDF's word on this line that ends where the layout ends it.
                const double right = last.Left() + last.Width();
                // Half a font size below the line's top lies within its words' boxes.
                const double middle = run.Top() - memo.Font()->Height() / 2;
                const testsupport::PdfWord* found = nullptr;
                for (const testsupport::PdfWord& w : words)
                    if (std::abs(w.XMax * pxPerPt - right) < 0.5 && w.YMin * pxPerPt < middle &&
                        w.YMax * pxPerPt > middle)
                        found = &w;
                ASSERT_NE(found, nullptr) << c.Name << " align " << memo.HAlign() << ": no word ends at " << right;
                QString drawn;
                for (const auto& r : last.Runs())
                    drawn += r->Text();
                EXPECT_EQ(found->Text, drawn.remove(QChar(0x00AD))) << c.Name;
                if (memo.HAlign() == haRight) {
                    EXPECT_NEAR(right, rect.right(), 1e-3) << c.Name;
                }
            }
        EXPECT_GE(hyphens, 1) << c.Name << " align " << memo.HAlign();
    }
}

// Lines that do not fit are cut at the object's box, not at the text rectangle: a word too wide
// for the line, which is not broken without word wrap, and the lines below the box. Inside the box the
// memo draws what it draws unclipped (so nothing is cut in the gaps, where the text rectangle's
// clip cut before); outside, nothing, though unclipped it draws there.
TEST_F(MemoInk, RichTextThatDoesNotFitIsClippedToItsBox)
{
    InkCases cases;
    for (const QString& family : Families) {
        // A word 20 pixels wider than fits, whose ink ends short of the next object.
        TpgnMemoView& wide = addMemo(cases, "too wide", family, 10, {}, QStringLiteral("Incomprehensible"));
        wide.SetWordWrap(false);
        wide.SetWidth(wide.CalcWidth() - 20);
        addMemo(cases, "too many lines", family, 12, TFontStyles{fsItalic},
                QStringLiteral("one <b>two</b>\r\nthree gjpqy\r\nfour\r\nfive gjpqy\r\nsix\r\nseven"));
    }
    for (const Drawing& d : kDrawings) {
        const QImage clipped = drawMemos(cases, d, true);
        const QImage whole = drawMemos(cases, d, false);
        ASSERT_FALSE(clipped.isNull());
        for (const InkCase& c : cases) {
            const TpgnMemoView& memo = *c.Memo;
            const QRect area = around(clipped, memo, d.Scale);
            const QRect box = touched(ownBox(memo), d.Scale);
            EXPECT_EQ(differences(clipped, whole, within(ownBox(memo), d.Scale)), 0)
                << c.Name << ' ' << drawingName(d);
            EXPECT_EQ(inkOutside(clipped, area, box), 0) << c.Name << ' ' << drawingName(d);
            // Past the right side of a word too wide, below the bottom of lines too many.
            const bool wide = c.Name.starts_with("too wide");
            const auto beyond = [wide](const QPoint& P, const QRect& Inside) {
                return wide ? P.x() > Inside.right() : P.y() > Inside.bottom();
            };
            EXPECT_GT(inkOutside(whole, area, box, beyond), 0) << c.Name << ' ' << drawingName(d);
        }
    }
}

} // namespace
