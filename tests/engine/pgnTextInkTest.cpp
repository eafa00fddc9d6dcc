// Text objects keep their ink wherever they are drawn: read back from prepared pages drawn as
// the preview draws them at several zooms, and printed through the print path into a PDF that
// poppler renders and reads. Underline and strike-out lie under and through their words and
// span them; a soft hyphen that ends a line is shown and not cut by the box; an italic letter's
// reach left of the line's start is drawn where it stays inside the object's box. Where a text is
// clipped, it is clipped to its object's box, the pixels the box's background fills, for every
// alignment and rotation, at every zoom and on paper, whether its lines fit the text rectangle or
// not: ink inside the box is never cut, ink outside it never shows.
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"

#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "platform/Canvas.h"
#include "platform/TextMeasurer.h"
#include "rtl/Rounding.h"
#include "script/kt_init.h"
#include "tests/support/DecoderHarness.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/InkImages.h"
#include "tests/support/NumberTexts.h"
#include "tests/support/PagePdfs.h"
#include "tests/support/PdfContents.h"
#include "tests/support/PdfWords.h"
#include "tests/support/UnclippedCanvas.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using testsupport::inkBox;

namespace {

// The sheet's margins, in millimetres.
constexpr double kInkMargin = 5;

// A report of one page Width x Height millimetres with margins of Margin millimetres, whose one
// band holds the text objects a test adds, prepared by hand.
struct InkReport
{
    InkReport(double Width, double Height, double Margin = kInkMargin) : Sheet(Width, Height)
    {
        ktInitialize();
        pgnEngineInitialize();
        Report = testsupport::silentReport();
        Page = testsupport::addA4Page(Report.get());
        Page->SetSizeAndDimensions(256, Width, Height);
        for (auto setMargin : {&TpgnReportPage::SetLeftMargin, &TpgnReportPage::SetRightMargin,
                               &TpgnReportPage::SetTopMargin, &TpgnReportPage::SetBottomMargin})
            (Page->*setMargin)(Margin);
        Band = testsupport::addBand<TpgnMasterData>(Page, QStringLiteral("MasterData1"),
                                                    (Height - 2 * Margin) * pg01cm - 1, 0);
        Band->SetWidth((Width - 2 * Margin) * pg01cm);
    }

    // A text object named Name at Box (pixels within the band) in Family at Size points.
    TpgnMemoView* Text(const QString& Name, const QRectF& Box, const QString& Text, const QString& Family, double Size,
                       TFontStyles Style, TpgnHAlign HAlign, bool Wrap)
    {
        auto* memo = new TpgnMemoView(Band);
        memo->SetName(Name);
        memo->SetBounds(Box.left(), Box.top(), Box.width(), Box.height());
        memo->SetAllowExpressions(false);
        memo->SetWordWrap(Wrap);
        memo->SetHAlign(HAlign);
        memo->SetVAlign(vaTop);
        memo->SetParentFont(false);
        memo->Font()->SetName(Family);
        memo->Font()->SetSize(static_cast<float>(Size));
        memo->Font()->SetStyle(Style);
        memo->SetText(Text);
        return memo;
    }

    bool Build() { return testsupport::buildShowing(*Report, {{Page, {Band}}}); }

    TpgnPreviewPages* Pages() const { return dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()); }

    // The prepared copy of the text object Name on the first page.
    TpgnMemoView* Printed(const QString& Name) const
    {
        for (TpgnBand* band : testsupport::storedBands(Pages(), 0))
            for (TpgnComponent* c : band->Objects())
                if (auto* memo = dynamic_cast<TpgnMemoView*>(c); memo && memo->Name() == Name)
                    return memo;
        return nullptr;
    }

    // The page's size in millimetres.
    QSizeF Sheet;
    std::unique_ptr<TpgnReport> Report;
    TpgnReportPage* Page = nullptr;
    TpgnMasterData* Band = nullptr;
};

// The text an object shows: its lines joined by line feeds, without a final line break.
QString shownText(const TpgnMemoView& Memo)
{
    QString text = Memo.Text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// A prepared text object as a device at Zoom (device pixels per report pixel) shows it: its font
// on a canvas, its lines placed in its text rectangle as the canvas places them, and where its
// box and text rectangle lie on the device.
struct DrawnText
{
    DrawnText(TpgnMemoView& Memo, double Zoom) : Zoom(Zoom)
    {
        TBitmap bitmap(1, 1);
        Memo.Font()->AssignToCanvas(bitmap.Canvas());
        Font = bitmap.Canvas().Font();
        const QRectF own = Memo.OwnTextRect();
        const QPointF corner(kInkMargin * pg01cm + Memo.AbsLeft(), kInkMargin * pg01cm + Memo.AbsTop());
        TextRect = own.translated(corner);
        Box = QRectF(corner, QSizeF(Memo.Width(), Memo.Height()));
        platform::placeLines(
            Measurer(), Font, QRectF(QPointF(0, 0), own.size()), shownText(Memo), Memo.WordWrap(),
            pgnHAlignToTextAlign(Memo.HAlign()), pgnVAlignToTextAlign(Memo.VAlign()),
            Memo.FirstParaRTL() ? TFillTextFlags{ftFirstParagraphRightToLeft} : TFillTextFlags{}, Lines);
        for (platform::PlacedLine& line : Lines) {
            line.Origin += TextRect.topLeft();
            line.Box.translate(TextRect.topLeft());
        }
    }

    static platform::TextMeasurer& Measurer() { return *platform::defaultTextMeasurer(); }

    // A rectangle of report pixels on the device.
    QRectF device(const QRectF& R) const { return QRectF(R.topLeft() * Zoom, R.size() * Zoom); }
    // The device pixels a rectangle of report pixels touches.
    QRect pixels(const QRectF& R) const
    {
        const QRectF d = device(R);
        return QRect(QPoint(static_cast<int>(std::floor(d.left())), static_cast<int>(std::floor(d.top()))),
                     QPoint(static_cast<int>(std::ceil(d.right())) - 1, static_cast<int>(std::ceil(d.bottom())) - 1));
    }
    // The device pixels wholly inside a rectangle of report pixels.
    QRect pixelsInside(const QRectF& R) const
    {
        const QRectF d = device(R);
        return QRect(QPoint(static_cast<int>(std::ceil(d.left())), static_cast<int>(std::ceil(d.top()))),
                     QPoint(static_cast<int>(std::floor(d.right())) - 1, static_cast<int>(std::floor(d.bottom())) - 1));
    }
    // Where the glyphs of Line leave ink (report pixels).
    QRectF glyphInk(const platform::PlacedLine& Line) const
    {
        return Measurer().lineInk(Font, Line.Text, Line.RightToLeft).translated(Line.Origin);
    }

    double Zoom;
    TCanvasFont Font;
    QRectF TextRect;
    QRectF Box;
    std::vector<platform::PlacedLine> Lines;
};

std::string describe(const QRectF& R)
{
    return "(" + std::to_string(R.left()) + ", " + std::to_string(R.top()) + ") to (" + std::to_string(R.right()) +
           ", " + std::to_string(R.bottom()) + ")";
}

// Every side of Got within Tolerance device pixels of Expected's.
void expectSameEdges(const QRectF& Got, const QRectF& Expected, const std::string& What, double Tolerance = 1)
{
    const bool same = std::abs(Got.left() - Expected.left()) <= Tolerance &&
                      std::abs(Got.right() - Expected.right()) <= Tolerance &&
                      std::abs(Got.top() - Expected.top()) <= Tolerance &&
                      std::abs(Got.bottom() - Expected.bottom()) <= Tolerance;
    EXPECT_TRUE(same) << What << ": ink " << describe(Got) << ", expected " << describe(Expected);
}

// ---- Underline and strike-out ----

} // namespace

TEST(TextInk, UnderlineAndStrikeOutLieOnTheirWordsAtEveryZoom)
{
    // A text object underlined and one struck out, 24 points, drawn through the prepared pages as
    // the preview draws them, at zoom 0.5 to 4, each with a twin without the rule 100 pixels
    // below (a whole number of device pixels at every zoom here), whose ink is the words'. The
    // words lie where the layout puts their glyphs, and the rule runs from the line's origin
    // across its measured width where the font puts it, as thick as the font says, each within a
    // device pixel: so the underline lies under its words and the strike-out through them, each
    // spanning them. (Drawn by Qt, the rules were scaled twice on the raster engine: at zoom 1.5
    // the underline lay far below the words and was half as long again. The font gives the
    // underline's top: taken for its middle, the rule overlapped the words' feet.)
    const QString family = QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")) ? QStringLiteral("Liberation Sans")
                                                                                       : QStringLiteral("DejaVu Sans");
    if (!QFontDatabase::hasFamily(family))
        GTEST_SKIP() << "neither Liberation Sans nor DejaVu Sans is installed";
    constexpr double twinBelow = 100;
    InkReport report(150, 80);
    for (const bool under : {true, false}) {
        const QString name = under ? QStringLiteral("Underlined") : QStringLiteral("Struck");
        const QString text = under ? QStringLiteral("Underlined words") : QStringLiteral("Struck words");
        const QRectF box(under ? 10.5 : 20.25, under ? 10.25 : 60.5, 400, 45);
        report.Text(name, box, text, family, 24, {under ? fsUnderline : fsStrikeOut}, haLeft, false);
        report.Text(name + QStringLiteral("Plain"), box.translated(0, twinBelow), text, family, 24, {}, haLeft, false);
    }
    ASSERT_TRUE(report.Build());
    for (const double zoom : {0.5, 1.0, 1.5, 2.0, 4.0}) {
        const QImage image = testsupport::pageImage(report.Pages(), 0, zoom);
        for (const bool under : {true, false}) {
            const QString name = under ? QStringLiteral("Underlined") : QStringLiteral("Struck");
            TpgnMemoView* memo = report.Printed(name);
            TpgnMemoView* twin = report.Printed(name + QStringLiteral("Plain"));
            ASSERT_NE(memo, nullptr);
            ASSERT_NE(twin, nullptr);
            const DrawnText drawn(*memo, zoom);
            ASSERT_EQ(drawn.Lines.size(), 1u);
            const platform::PlacedLine& line = drawn.Lines[0];
            const std::string what = (under ? "underline" : "strike-out") + std::string(" at zoom ") + std::to_string(zoom);
            const QRectF rule = testsupport::inkRule(image, drawn.pixels(drawn.Box));
            const DrawnText plain(*twin, zoom);
            const QRectF words = QRectF(inkBox(image, plain.pixels(plain.Box))).translated(0, -twinBelow * zoom);
            ASSERT_FALSE(rule.isEmpty()) << what << ": no rule";
            ASSERT_FALSE(words.isEmpty()) << what << ": no words";

            const platform::TextDecorations d = DrawnText::Measurer().decorations(drawn.Font);
            const double middle = line.Origin.y() + (under ? d.Underline : d.StrikeOut);
            expectSameEdges(rule, drawn.device(QRectF(line.Origin.x(), middle - d.Thickness / 2, line.Width, d.Thickness)),
                            what + " rule");
            // The screen draws glyphs from a baseline taken to a whole pixel, across to a fraction of
            // one, and antialiasing touches the pixels around.
            expectSameEdges(words, drawn.device(drawn.glyphInk(line)), what + " words", 1.5);
            // The rule spans the words: from before their first ink to past their last.
            EXPECT_LE(rule.left(), words.left() + 1) << what;
            EXPECT_GE(rule.right(), words.right() - 1) << what;
            if (under) {
                // Under the words' feet, by less than the descent.
                EXPECT_GE(rule.top(), words.bottom() - 1) << what;
                EXPECT_LE(rule.bottom(), (line.Origin.y() + DrawnText::Measurer().lineHeight(drawn.Font) -
                                          DrawnText::Measurer().ascent(drawn.Font)) * zoom + 1)
                    << what;
            } else {
                // Through the words: between their top and their baseline.
                EXPECT_GT(rule.top(), words.top()) << what;
                EXPECT_LT(rule.bottom(), line.Origin.y() * zoom) << what;
            }
        }
    }
}

// ---- Hyphens and italic reach ----

namespace {

// The sizes in points an italic letter is drawn at.
const double kReachSizes[] = {7, 8, 9, 10, 11, 12, 14, 16, 18};
const TFontStyles kReachStyles[] = {{fsItalic}, {fsItalic, fsBold}};
const TpgnHAlign kHyphenAligns[] = {haRight, haCenter, haLeft};

// Text objects whose ink must stay whole: a text of soft hyphens in C059 12 points in objects
// 2.6 cm wide, aligned right, centred and left; an italic "p" (whose tail reaches left of the
// line's start) in each face of C059 and Liberation Serif italic and bold italic at each size;
// and in each of those faces at 12 points a line of them too wide for its object, which is clipped
// to the object's box. Families not installed are left out.
struct InkSamples : InkReport
{
    InkSamples() : InkReport(190, 120)
    {
        int k = 0;
        if (QFontDatabase::hasFamily(QStringLiteral("C059"))) {
            for (const TpgnHAlign align : kHyphenAligns) {
                Hyphens << Text(QStringLiteral("Hyphen%1").arg(k), QRectF(10 + 130 * k, 10, 26 * pg01cm, 150),
                                QStringLiteral("inter\u00adnation\u00adal\u00adiza\u00adtion re\u00adquires "
                                               "hy\u00adphen\u00adation"),
                                QStringLiteral("C059"), 12, {}, align, true)
                               ->Name();
                ++k;
            }
        }
        int column = 0;
        double top = 180;
        for (const QString& family : {QStringLiteral("C059"), QStringLiteral("Liberation Serif")}) {
            if (!QFontDatabase::hasFamily(family))
                continue;
            for (const TFontStyles style : kReachStyles) {
                for (const double size : kReachSizes) {
                    Reaches << Text(QStringLiteral("Reach%1").arg(Reaches.size()), QRectF(10 + 55 * column, top, 40, 42),
                                    QStringLiteral("p"), family, size, style, haLeft, false)
                                   ->Name();
                    if (++column == 12) {
                        column = 0;
                        top += 52;
                    }
                }
                Overflows << Text(QStringLiteral("Overflow%1").arg(Overflows.size()),
                                  QRectF(10 + 110 * Overflows.size(), 350, 40, 35), QStringLiteral("pppppppp"), family,
                                  12, style, haLeft, false)
                                 ->Name();
            }
        }
    }

    QStringList Hyphens;
    QStringList Reaches;
    QStringList Overflows;
};

// Whether Got shows what Expected shows in Same, and only white in Around outside Touched (the
// pixels a box touches, which hold its partly covered edge); where not, a failure names What and
// the first pixel that differs.
void expectSamePixels(const QImage& Got, const QImage& Expected, const QRect& Same, const QRect& Touched,
                      const QRect& Around, const std::string& What)
{
    for (int y = Around.top(); y <= Around.bottom(); ++y) {
        for (int x = Around.left(); x <= Around.right(); ++x) {
            if (!Same.contains(x, y) && Touched.contains(x, y))
                continue;
            const QRgb want = Same.contains(x, y) ? Expected.pixel(x, y) : testsupport::kInkWhite;
            if (Got.pixel(x, y) != want) {
                ADD_FAILURE() << What << ": pixel " << x << ',' << y << " is " << std::hex << Got.pixel(x, y) << ", not "
                              << want << std::dec;
                return;
            }
        }
    }
}

// A text object as Image shows it at Drawn's zoom beside Unclipped, the page drawn without any
// clip: inside Area the same pixels, around it white.
void expectDrawnWithin(const QImage& Image, const QImage& Unclipped, const DrawnText& Drawn, const QRectF& Area,
                       const std::string& What)
{
    const QRect touched = Drawn.pixels(Area);
    expectSamePixels(Image, Unclipped, Drawn.pixelsInside(Area), touched, Drawn.pixels(Drawn.Box).adjusted(-8, -8, 8, 8),
                     What);
}

// Whether the text of an object leaves ink on Unclipped left of its text rectangle, inside its box
// (an italic's reach).
bool reachesLeft(const QImage& Unclipped, const DrawnText& Drawn)
{
    const QRect inside = Drawn.pixelsInside(Drawn.Box);
    const int textLeft = static_cast<int>(std::floor(Drawn.device(Drawn.TextRect).left()));
    return !inkBox(Unclipped, QRect(QPoint(inside.left(), inside.top()), QPoint(textLeft - 1, inside.bottom()))).isEmpty();
}

// Each line of a text object with soft hyphens on Image that ends in one shows the hyphen: its
// ink reaches as far right as its glyphs', the hyphen's included, and further than the word's
// before it. Answers how many such lines there are.
int expectHyphens(const QImage& Image, const DrawnText& Drawn, const std::string& What)
{
    int hyphens = 0;
    for (const platform::PlacedLine& line : Drawn.Lines) {
        if (!line.Text.endsWith(QLatin1Char('-')))
            continue;
        ++hyphens;
        const QRectF glyphs = Drawn.device(Drawn.glyphInk(line));
        const QRectF word = Drawn.device(
            DrawnText::Measurer().lineInk(Drawn.Font, line.Text.chopped(1), false).translated(line.Origin));
        // The rows of the line's own ink, the columns of the whole object and a few pixels around.
        const QRect rows(QPoint(Drawn.pixels(Drawn.Box).left() - 5, static_cast<int>(std::floor(glyphs.top()))),
                         QPoint(Drawn.pixels(Drawn.Box).right() + 5, static_cast<int>(std::ceil(glyphs.bottom())) - 1));
        const QRect ink = inkBox(Image, rows);
        const std::string what = What + " line \"" + line.Text.toStdString() + '"';
        // Antialiasing touches the pixels around, and the glyphs stand at a fraction of one.
        EXPECT_NEAR(ink.right() + 1, glyphs.right(), 1.5) << what;
        EXPECT_GT(ink.right() + 1, word.right() + 1.5) << what;
    }
    return hyphens;
}

} // namespace

TEST(TextInk, AHyphenEndingALineIsShownWholeOnTheScreen)
{
    // A text object whose lines break at soft hyphens, drawn through the prepared pages at zoom 1
    // and 2, aligned right, centred and left: a line broken at a soft hyphen shows a hyphen, and
    // the object's pixels are those of the page drawn without any clip. The hyphen counts in the
    // line's width, so a right-aligned or centred line that ends with one is not pushed past the
    // text rectangle, where the clip of lines that do not fit would cut it.
    InkSamples samples;
    if (samples.Hyphens.isEmpty())
        GTEST_SKIP() << "C059 is not installed";
    ASSERT_TRUE(samples.Build());
    for (const double zoom : {1.0, 2.0}) {
        const QImage image = testsupport::pageImage(samples.Pages(), 0, zoom);
        const QImage unclipped = testsupport::unclippedPageImage(samples.Pages(), 0, zoom);
        for (const QString& name : samples.Hyphens) {
            TpgnMemoView* memo = samples.Printed(name);
            ASSERT_NE(memo, nullptr);
            const DrawnText drawn(*memo, zoom);
            const std::string what = name.toStdString() + " at zoom " + std::to_string(zoom);
            EXPECT_GE(expectHyphens(image, drawn, what), 3) << what;
            expectDrawnWithin(image, unclipped, drawn, drawn.Box, what);
        }
    }
}

TEST(TextInk, AnItalicReachLeftOfTheLineIsDrawnInsideTheObjectOnTheScreen)
{
    // An italic "p" in C059 and Liberation Serif, italic and bold italic, 7 to 18 points, in a
    // text object drawn through the prepared pages at zoom 1 and 2: inside the object's box its
    // pixels are those of the page drawn without any clip, so the ink of the tail left of the text
    // rectangle (in the object's gap) is drawn. So it is in a line too wide for its object, which
    // does not fit the text rectangle: it is clipped to the box alone, outside which is white.
    InkSamples samples;
    if (samples.Reaches.isEmpty())
        GTEST_SKIP() << "neither C059 nor Liberation Serif is installed";
    ASSERT_TRUE(samples.Build());
    for (const double zoom : {1.0, 2.0}) {
        const QImage image = testsupport::pageImage(samples.Pages(), 0, zoom);
        const QImage unclipped = testsupport::unclippedPageImage(samples.Pages(), 0, zoom);
        int reaching = 0;
        for (const QString& name : samples.Reaches + samples.Overflows) {
            TpgnMemoView* memo = samples.Printed(name);
            ASSERT_NE(memo, nullptr);
            const DrawnText drawn(*memo, zoom);
            const bool overflows = samples.Overflows.contains(name);
            const std::string what = name.toStdString() + ' ' + memo->Font()->Name().toStdString() + ' ' +
                                     std::to_string(memo->Font()->Size()) + " pt at zoom " + std::to_string(zoom);
            ASSERT_EQ(drawn.Lines.size(), 1u) << what;
            EXPECT_EQ(platform::lineFits(drawn.Lines[0], drawn.TextRect), !overflows) << what;
            expectDrawnWithin(image, unclipped, drawn, drawn.Box, what);
            if (overflows) {
                // Unclipped, its ink lies left of the text rectangle and right of the box.
                EXPECT_TRUE(reachesLeft(unclipped, drawn)) << what << ": no ink left of the text rectangle";
                const QRect box = drawn.pixels(drawn.Box);
                EXPECT_FALSE(
                    inkBox(unclipped, QRect(QPoint(box.right() + 1, box.top()), QSize(40, box.height())))
                        .isEmpty())
                    << what << ": the box cuts nothing";
            } else {
                reaching += reachesLeft(unclipped, drawn) ? 1 : 0;
            }
        }
        // Most of them reach left of the text rectangle.
        EXPECT_GT(reaching, static_cast<int>(samples.Reaches.size()) / 2) << "zoom " << zoom;
    }
}

TEST(TextInk, PrintedTextKeepsItsHyphensAndItsReach)
{
    // The same text objects printed through the print path into a PDF. Clip paths: none around a
    // text whose glyphs' ink stays inside its object, the object's box around one whose ink
    // leaves it, whether its line fits the text rectangle or not; never the text rectangle.
    // Rendered by poppler at 300 dots per inch: every line broken at a soft hyphen shows the
    // hyphen, and an italic "p" leaves its ink where its glyph's lies within its box (left of the
    // text rectangle included). Read back by pdftotext: the hyphen objects' words, hyphens
    // included, line by line.
    InkSamples samples;
    if (samples.Reaches.isEmpty() && samples.Hyphens.isEmpty())
        GTEST_SKIP() << "neither C059 nor Liberation Serif is installed";
    ASSERT_TRUE(samples.Build());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    ASSERT_TRUE(testsupport::printToPdf(*samples.Report, file));

    // Qt's PDF printer draws paths in its device's 1200 dots per inch.
    constexpr double printerUnits = 1200.0 / 96;
    std::vector<QRectF> clips;
    for (const QRectF& c : testsupport::pdfClipBoxes(testsupport::pdfContents(file)))
        clips.push_back(QRectF(c.topLeft() / printerUnits, c.size() / printerUnits));
    const auto clipped = [&](const QRectF& R) {
        return std::any_of(clips.begin(), clips.end(), [&](const QRectF& C) {
            return std::abs(C.left() - R.left()) < 0.1 && std::abs(C.top() - R.top()) < 0.1 &&
                   std::abs(C.right() - R.right()) < 0.1 && std::abs(C.bottom() - R.bottom()) < 0.1;
        });
    };
    // Whether a text is clipped to its box where its ink comes within a printer's pixel or two of
    // the box is the canvas's choice (it takes every pixel the ink touches, and a pixel to spare up
    // and down); further in, never.
    const double nearEdge = 2.5 / printerUnits;
    std::size_t fewestClips = 0, mostClips = 0;
    for (const QString& name : samples.Hyphens + samples.Reaches + samples.Overflows) {
        TpgnMemoView* memo = samples.Printed(name);
        ASSERT_NE(memo, nullptr);
        const DrawnText drawn(*memo, 1);
        ASSERT_FALSE(drawn.Lines.empty()) << name.toStdString();
        const bool fits = platform::lineFits(drawn.Lines[0], drawn.TextRect);
        bool inside = true, wellInside = true;
        for (const platform::PlacedLine& line : drawn.Lines) {
            inside = inside && drawn.Box.contains(drawn.glyphInk(line));
            wellInside = wellInside && drawn.Box.adjusted(nearEdge, nearEdge, -nearEdge, -nearEdge).contains(drawn.glyphInk(line));
        }
        const std::string what = name.toStdString() + (fits ? " fits" : " does not fit");
        EXPECT_FALSE(clipped(drawn.TextRect)) << what << ": clipped to its text rectangle";
        if (wellInside) {
            EXPECT_FALSE(clipped(drawn.Box)) << what << ": its ink stays well inside its box, which clips it";
        }
        if (!inside) {
            EXPECT_TRUE(clipped(drawn.Box)) << what << ": its ink leaves its box, which does not clip it";
        }
        fewestClips += !inside ? 1 : 0;
        mostClips += !wellInside ? 1 : 0;
    }
    EXPECT_GE(clips.size(), fewestClips);
    EXPECT_LE(clips.size(), mostClips);

    if (!testsupport::requireTool(QStringLiteral("pdftoppm"), QStringLiteral("poppler-utils")))
        return;
    testsupport::runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                                      QStringLiteral("-singlefile"), file, dir.filePath(QStringLiteral("page"))});
    const QImage page = QImage(dir.filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(page.isNull());
    constexpr double zoom = 300.0 / 96;
    for (const QString& name : samples.Hyphens) {
        const DrawnText drawn(*samples.Printed(name), zoom);
        EXPECT_GE(expectHyphens(page, drawn, name.toStdString() + " printed"), 3) << name.toStdString();
    }
    for (const QString& name : samples.Reaches + samples.Overflows) {
        const DrawnText drawn(*samples.Printed(name), zoom);
        const QRectF expected = drawn.device(drawn.glyphInk(drawn.Lines[0]) & drawn.Box);
        const QRect around = drawn.pixels(drawn.Box).adjusted(-8, -8, 8, 8);
        // Antialiasing touches the pixels around.
        expectSameEdges(QRectF(inkBox(page, around)), expected, name.toStdString() + " printed", 1.5);
    }

    const std::vector<testsupport::PdfWord> words = testsupport::pdfWords(file);
    constexpr double pointsPerPixel = 72.0 / 96;
    for (const QString& name : samples.Hyphens) {
        const DrawnText drawn(*samples.Printed(name), 1);
        QStringList expected;
        for (const platform::PlacedLine& line : drawn.Lines)
            expected += QString(line.Text).remove(QChar(0x00AD)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QRectF box(drawn.Box.topLeft() * pointsPerPixel, drawn.Box.size() * pointsPerPixel);
        QStringList read;
        for (const testsupport::PdfWord& w : words)
            if (box.contains(QPointF((w.XMin + w.XMax) / 2, (w.YMin + w.YMax) / 2)))
                read << w.Text;
        EXPECT_EQ(read, expected) << name.toStdString();
    }
}

TEST(TextInk, WrappedNumbersBreakAtTheirBlanksAndStayInTheirBoxOnTheScreen)
{
    // Wrapped text objects of numbers (amounts, dates, phone numbers, page ranges, numbered items)
    // in DejaVu Sans, Liberation Serif and C059 at 10 points, 150 and 110 pixels wide by turns and
    // as high as they measure, drawn through the prepared pages at zoom 1 and 2: every word fits
    // the line, so every line fits the text rectangle, and inside its box each object shows the
    // pixels of the page drawn without any clip, outside it white. (The line-breaking rules gave
    // no break inside "10, 20, 30": "Lots 10, 20, ..." was one line of 322 pixels in a box of 150,
    // which the clip of lines that do not fit cut in half.)
    const QStringList faces = testsupport::numberTextFaces();
    if (faces.isEmpty())
        GTEST_SKIP() << "none of DejaVu Sans, Liberation Serif and C059 is installed";
    InkReport report(210, 380);
    QStringList names;
    for (const QString& family : faces) {
        for (const QString& text : testsupport::numberTexts()) {
            const auto k = static_cast<double>(names.size());
            const QRectF box(10 + 185 * std::fmod(k, 4.0), 10 + 130 * std::floor(k / 4), names.size() % 2 ? 110 : 150, 20);
            TpgnMemoView* memo =
                report.Text(QStringLiteral("Numbers%1").arg(names.size()), box, text, family, 10, {}, haLeft, true);
            memo->SetHeight(memo->CalcHeight());
            names << memo->Name();
        }
    }
    ASSERT_TRUE(report.Build());
    for (const double zoom : {1.0, 2.0}) {
        const QImage image = testsupport::pageImage(report.Pages(), 0, zoom);
        const QImage unclipped = testsupport::unclippedPageImage(report.Pages(), 0, zoom);
        int broken = 0;
        for (const QString& name : names) {
            TpgnMemoView* memo = report.Printed(name);
            ASSERT_NE(memo, nullptr);
            const DrawnText drawn(*memo, zoom);
            std::string what = name.toStdString() + ' ' + memo->Font()->Name().toStdString() + " in " +
                               std::to_string(memo->Width()) + " at zoom " + std::to_string(zoom) + ':';
            for (const platform::PlacedLine& line : drawn.Lines)
                what += " [" + line.Text.toStdString() + ']';
            for (const platform::PlacedLine& line : drawn.Lines)
                EXPECT_TRUE(platform::lineFits(line, drawn.TextRect)) << what;
            expectDrawnWithin(image, unclipped, drawn, drawn.Box, what);
            broken += drawn.Lines.size() > 1 ? 1 : 0;
        }
        EXPECT_GT(broken, static_cast<int>(names.size()) * 3 / 4) << "zoom " << zoom;
    }
}

// ---- The clip is the object's own box ----

namespace {

constexpr TAlphaColor kYellow = 0xFFFFFF00;

// The pixels of Region where a yellow background on white shows: red and green full, blue less
// (ink darkens red too). Wholly, where blue is gone; at least in part, where some is.
QRect yellowPixels(const QImage& Image, const QRect& Region, bool Wholly)
{
    const QRect r = Region & Image.rect();
    QRect found;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = Image.pixel(x, y);
            if (qRed(p) == 255 && qGreen(p) == 255 && (Wholly ? qBlue(p) == 0 : qBlue(p) < 255))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// The pixels a text object's background touches and those it covers wholly.
struct Background
{
    QRect Touched;
    QRect Covered;
};

// A text object with a yellow background, within Region of Image, against Unclipped (the same
// page drawn without any clip): no ink outside the pixels its background touches, and where the
// background covers them wholly, the pixels drawn without a clip, so nothing of its ink inside its
// box is cut. A failure names What and the first pixel that differs.
void expectClippedToBackground(const QImage& Image, const QImage& Unclipped, const QRect& Region,
                               const Background& Pixels, const std::string& What)
{
    const QRect& touched = Pixels.Touched;
    const QRect& covered = Pixels.Covered;
    ASSERT_FALSE(covered.isEmpty()) << What << ": no background";
    const QRect r = Region & Image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (!touched.contains(x, y) && Image.pixel(x, y) != testsupport::kInkWhite) {
                ADD_FAILURE() << What << ": ink at " << x << ',' << y << " outside the background's pixels "
                              << describe(touched);
                return;
            }
            if (covered.contains(x, y) && Image.pixel(x, y) != Unclipped.pixel(x, y)) {
                ADD_FAILURE() << What << ": pixel " << x << ',' << y << " is " << std::hex
                              << Image.pixel(x, y) << ", drawn without a clip " << Unclipped.pixel(x, y)
                              << std::dec;
                return;
            }
        }
    }
}

// The first page of a report drawn as the preview draws it at each of PreviewZooms, and printed
// through the print path into a PDF that poppler renders at 96 x each of PaperZooms dots per inch;
// each beside the same page drawn without any clip.
struct ShownPages
{
    struct Shown
    {
        std::string How;
        double Zoom;
        bool Paper;
        QImage Image;
        QImage Unclipped;
    };

    ShownPages(InkReport& Report, std::initializer_list<double> PreviewZooms,
               std::initializer_list<double> PaperZooms)
    {
        for (const double zoom : PreviewZooms)
            All.push_back({"preview at " + std::to_string(zoom), zoom, false,
                           testsupport::pageImage(Report.Pages(), 0, zoom),
                           testsupport::unclippedPageImage(Report.Pages(), 0, zoom)});
        if (PaperZooms.size() == 0 ||
            !testsupport::requireTool(QStringLiteral("pdftoppm"), QStringLiteral("poppler-utils")))
            return;
        const QString printed = Dir.filePath(QStringLiteral("printed.pdf"));
        const QString unclipped = Dir.filePath(QStringLiteral("unclipped.pdf"));
        if (!testsupport::printToPdf(*Report.Report, printed)) {
            ADD_FAILURE() << "the report did not print";
            return;
        }
        testsupport::drawAsPrinted<testsupport::UnclippedCanvas>(*Report.Pages(), unclipped, Report.Sheet);
        for (const double zoom : PaperZooms)
            All.push_back({"paper at " + std::to_string(zoom), zoom, true, render(printed, zoom),
                           render(unclipped, zoom)});
    }

    QImage render(const QString& File, double Zoom) const
    {
        const QString stem = QFileInfo(File).completeBaseName() + QString::number(Zoom);
        // Uncompressed: writing a page at zoom 2.5 as PNG took longer than rendering it.
        testsupport::runTool(QStringLiteral("pdftoppm"),
                             {QStringLiteral("-r"), QString::number(96 * Zoom), QStringLiteral("-singlefile"),
                              File, Dir.filePath(stem)});
        return QImage(Dir.filePath(stem + QStringLiteral(".ppm"))).convertToFormat(QImage::Format_ARGB32);
    }

    QTemporaryDir Dir;
    std::vector<Shown> All;
};

// The device pixels around a box of report pixels on the page (the paper's corner at 0, 0) at Zoom:
// those it touches and Margin more on every side.
QRect around(const QRectF& Box, double Zoom, int Margin)
{
    const QRectF d(Box.topLeft() * Zoom, Box.size() * Zoom);
    return d.toAlignedRect().adjusted(-Margin, -Margin, Margin, Margin);
}

// The pixels of Shown that the yellow background of a text object at Box (report pixels on the
// page) touches and covers. On the preview, those the image shows yellow. On paper the background
// lies on whole printer dots (1200 per inch), which poppler renders antialiased, barely touched
// pixels white, while a clip there takes every pixel it touches: the pixels the dots' rectangle
// touches, an edge on a pixel's edge taking the next by the rounding of the PDF's numbers, and
// those it lies over wholly. (Those the image shows yellow lie among them.)
Background backgroundOf(const ShownPages::Shown& Shown, const QRectF& Box)
{
    const QRect near = around(Box, Shown.Zoom, 2);
    if (!Shown.Paper)
        return {yellowPixels(Shown.Image, near, false), yellowPixels(Shown.Image, near, true)};
    constexpr double dots = 1200.0 / 96;
    const double pixels = Shown.Zoom / dots;
    const auto onDots = [&](double Edge) { return rtl::roundHalfEven(Edge * dots) * pixels; };
    const QRectF d(QPointF(onDots(Box.left()), onDots(Box.top())),
                   QPointF(onDots(Box.right()), onDots(Box.bottom())));
    const Background b{
        d.adjusted(-1e-3, -1e-3, 1e-3, 1e-3).toAlignedRect(),
        QRect(QPoint(static_cast<int>(std::ceil(d.left())), static_cast<int>(std::ceil(d.top()))),
              QPoint(static_cast<int>(std::floor(d.right())) - 1,
                     static_cast<int>(std::floor(d.bottom())) - 1))};
    EXPECT_TRUE(b.Touched.contains(yellowPixels(Shown.Image, near, false)))
        << Shown.How << " at " << describe(Box);
    return b;
}

// The first of Families installed; empty for none.
QString installedFamily(std::initializer_list<const char*> Families)
{
    for (const char* family : Families)
        if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
            return QString::fromLatin1(family);
    return {};
}

} // namespace

TEST(TextClip, AnItalicLineThatMissesItsTextRectangleKeepsItsInkInsideItsBox)
{
    // A right-aligned "Italic proof of a chief" in C059 italic 20 points, in a new text's height of
    // 1 cm: the line misses the text rectangle's height by about a pixel, and the f's ball terminal
    // and crossbar reach past the text rectangle's right side (a pixel inside the box) and past
    // the box's. Drawn as the preview draws it at zoom 1, 2 and 2.5 and printed (rendered at 96
    // and 192 dots per inch), inside its box it shows what it shows unclipped, outside nothing;
    // so does the same text in a box 2 cm high, which the line fits, and inside the smaller box
    // the two show the same. (The line that did not fit was clipped to the text rectangle, a
    // report pixel inside the box: the f lost 5 to 13 pixels that lay inside the box.)
    if (!QFontDatabase::hasFamily(QStringLiteral("C059")))
        GTEST_SKIP() << "C059 is not installed (fonts-urw-base35)";
    const QString text = QStringLiteral("Italic proof of a chief");
    // The taller box 100 report pixels below: whole device pixels at every zoom here.
    constexpr double below = 100;
    InkReport report(210, 100);
    for (const double height : {1.0, 2.0}) {
        TpgnMemoView* memo =
            report.Text(QStringLiteral("Italic%1").arg(height),
                        QRectF(10, 10 + below * (height - 1), 80 * pg01cm, height * 10 * pg01cm), text,
                        QStringLiteral("C059"), 20, {fsItalic}, haRight, true);
        memo->SetColor(kYellow);
    }
    ASSERT_TRUE(report.Build());
    // Where the prepared objects lie (drawing the pages lets them go).
    QRectF lowBox, tallBox, lowText;
    {
        TpgnMemoView* low = report.Printed(QStringLiteral("Italic1"));
        TpgnMemoView* tall = report.Printed(QStringLiteral("Italic2"));
        ASSERT_NE(low, nullptr);
        ASSERT_NE(tall, nullptr);
        const DrawnText drawn(*low, 1);
        ASSERT_EQ(drawn.Lines.size(), 1u);
        const platform::PlacedLine& line = drawn.Lines[0];
        EXPECT_FALSE(platform::lineFits(line, drawn.TextRect));
        EXPECT_GT(line.Box.bottom() - drawn.TextRect.bottom(), 0.3);
        EXPECT_LT(line.Box.bottom() - drawn.TextRect.bottom(), 1.5);
        EXPECT_GT(drawn.glyphInk(line).right(), drawn.TextRect.right() + 1);
        const DrawnText taller(*tall, 1);
        ASSERT_EQ(taller.Lines.size(), 1u);
        EXPECT_TRUE(platform::lineFits(taller.Lines[0], taller.TextRect));
        lowBox = drawn.Box;
        lowText = drawn.TextRect;
        tallBox = taller.Box;
    }
    const ShownPages shown(report, {1, 2, 2.5}, {1, 2});
    for (const ShownPages::Shown& s : shown.All) {
        const Background low = backgroundOf(s, lowBox);
        expectClippedToBackground(s.Image, s.Unclipped, around(lowBox, s.Zoom, 10), low,
                                  "1 cm high " + s.How);
        expectClippedToBackground(s.Image, s.Unclipped, around(tallBox, s.Zoom, 10), backgroundOf(s, tallBox),
                                  "2 cm high " + s.How);
        // The f's ink reaches half a pixel past the text rectangle within the box.
        const QRect covered = low.Covered;
        EXPECT_GT(inkBox(s.Unclipped, covered).right() + 1, lowText.right() * s.Zoom + 0.5) << s.How;
        // Inside the lower box the taller one shows the same.
        const int shift = static_cast<int>(std::lround(below * s.Zoom));
        int differing = 0;
        for (int y = covered.top(); y <= covered.bottom(); ++y)
            for (int x = covered.left(); x <= covered.right(); ++x)
                differing += s.Image.pixel(x, y) != s.Image.pixel(x, y + shift);
        EXPECT_EQ(differing, 0) << s.How;
    }
}

TEST(TextClip, ALineCutAtItsBoxShowsNothingBelowItsBackgroundAtAnyZoom)
{
    // "Hello world jumpy query Hello world jumpy query" in DejaVu Sans 12 on yellow, 120 x 35
    // pixels at 600, 10 (15.875 cm, 0.264583 cm, 3.175 cm x 0.926042 cm) on a page without
    // margins, and the same 154 pixels lower: its second line does not fit and is cut at the
    // box's bottom, which falls on the middle of a device pixel at zoom 2.5 (45 report pixels)
    // and at 1.5 for the lower one (199). The background, rounded half to even, leaves that pixel
    // row out; so must the clip. At every zoom, drawn as the preview draws it, no ink shows
    // outside the background's pixels, and inside them what shows unclipped. (The clip, at the
    // box's exact edge, took that row: a row of the cut line's letters lay on the white page.)
    if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    InkReport report(210, 100, 0);
    for (const double top : {10.0, 164.0}) {
        TpgnMemoView* memo = report.Text(QStringLiteral("Hello%1").arg(top), QRectF(600, top, 120, 35),
                                         QStringLiteral("Hello world jumpy query Hello world jumpy query"),
                                         QStringLiteral("DejaVu Sans"), 12, {}, haLeft, true);
        memo->SetColor(kYellow);
    }
    ASSERT_TRUE(report.Build());
    const ShownPages shown(report, {0.5, 1, 1.5, 2, 2.5}, {});
    for (const ShownPages::Shown& s : shown.All) {
        for (const double top : {10.0, 164.0}) {
            const std::string what = "box at " + std::to_string(top) + ' ' + s.How;
            const QRectF box(600, top, 120, 35);
            const QRect region = around(box, s.Zoom, 10);
            const Background background = backgroundOf(s, box);
            expectClippedToBackground(s.Image, s.Unclipped, region, background, what);
            // The second line is cut: unclipped, its ink reaches below the background.
            const QRect& fill = background.Touched;
            EXPECT_FALSE(
                inkBox(s.Unclipped, QRect(QPoint(fill.left(), fill.bottom() + 1), region.bottomRight()))
                    .isEmpty())
                << what;
        }
    }
}

TEST(TextClip, EveryAlignmentAndRotationIsClippedToItsBoxAtEveryZoomAndOnPaper)
{
    // "proof of a chief" in an italic face, 12 points (the p reaches left of the line's start,
    // the f right of its end), on yellow in boxes 4 cm x 6 mm at fractions of a report pixel:
    // drawn by the canvas aligned left and top, centred, and right and bottom, and by the rich-text layout
    // aligned left and bottom, centred and top, right and centred, and justified and top; each turned by 0,
    // 30, 90, 180 and 270 degrees. Drawn as the preview draws it at zoom 0.5 to 2.5 and printed, rendered at
    // 96 times those dots per inch: no ink outside the background's pixels, and inside them what shows
    // unclipped.
    const QString family = installedFamily({"C059", "DejaVu Serif", "DejaVu Sans"});
    if (family.isEmpty())
        GTEST_SKIP() << "none of C059, DejaVu Serif and DejaVu Sans is installed";
    struct Alignment
    {
        bool Rich;
        TpgnHAlign HAlign;
        TpgnVAlign VAlign;
    };
    const Alignment alignments[] = {{false, haLeft, vaTop},     {false, haCenter, vaCenter},
                                    {false, haRight, vaBottom}, {true, haLeft, vaBottom},
                                    {true, haCenter, vaTop},    {true, haRight, vaCenter},
                                    {true, haBlock, vaTop}};
    const int rotations[] = {0, 30, 90, 180, 270};
    // Four columns 40 pixels apart, rows 70 apart: unclipped, no text reaches another's box.
    InkReport report(210, 297);
    std::vector<std::pair<QRectF, std::string>> boxes;
    for (const Alignment& a : alignments) {
        for (const int rotation : rotations) {
            const int k = static_cast<int>(boxes.size());
            const QRectF box(10.3 + 191 * (k % 4), 40.6 + 93 * (k / 4), 40 * pg01cm, 6 * pg01cm);
            TpgnMemoView* memo = report.Text(QStringLiteral("Turned%1").arg(k), box,
                                             a.Rich ? QStringLiteral("proof of a <b>chief</b>")
                                                    : QStringLiteral("proof of a chief"),
                                             family, 12, {fsItalic}, a.HAlign, true);
            memo->SetVAlign(a.VAlign);
            memo->SetAllowHTMLTags(a.Rich);
            memo->SetRotation(rotation);
            memo->SetColor(kYellow);
            boxes.emplace_back(box.translated(kInkMargin * pg01cm, kInkMargin * pg01cm),
                               "align " + std::to_string(a.HAlign) + ',' + std::to_string(a.VAlign) +
                                   (a.Rich ? " rich" : "") + " turned " + std::to_string(rotation));
        }
    }
    ASSERT_TRUE(report.Build());
    const ShownPages shown(report, {0.5, 1, 1.5, 2, 2.5}, {0.5, 1, 1.5, 2, 2.5});
    for (const ShownPages::Shown& s : shown.All)
        for (const auto& [box, what] : boxes)
            expectClippedToBackground(s.Image, s.Unclipped, around(box, s.Zoom, 10), backgroundOf(s, box),
                                      what + ' ' + s.How);
}
