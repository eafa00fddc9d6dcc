// Text objects split over pages by the band engine with the machine's own fonts (those
// tools/setup.sh installs: DejaVu and the URW base fonts; a family that is not installed is
// skipped): every part draws its lines whole inside its box, on screen and printed, the parts
// hold the text once, and a text that fills its pages exactly makes no page more.
#include "engine/pgnEngine.h"
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"

#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "platform/Canvas.h"
#include "platform/TextMeasurer.h"
#include "script/kt_init.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/InkImages.h"
#include "tests/support/PagePdfs.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// One report of pages PaperWidth x PaperHeight millimetres with margins of 5 mm (10 mm for A4),
// whose data band stretches and splits, holding at its top one text object TextWidth pixels wide
// that grows to its actual height.
struct FontSplit
{
    FontSplit(const QString& Family, double Size, bool Tags, const QString& Text, double PaperWidth,
              double PaperHeight, double TextWidth)
    {
        ktInitialize();
        pgnEngineInitialize();
        Report = testsupport::silentReport();
        Engine = dynamic_cast<TpgnEngine*>(Report->Engine());
        Page = testsupport::addA4Page(Report.get());
        if (PaperWidth != 210 || PaperHeight != 297) {
            Page->SetSizeAndDimensions(256, PaperWidth, PaperHeight);
            for (auto setMargin : {&TpgnReportPage::SetLeftMargin, &TpgnReportPage::SetRightMargin,
                                   &TpgnReportPage::SetTopMargin, &TpgnReportPage::SetBottomMargin})
                (Page->*setMargin)(5);
        }
        Band = testsupport::addBand<TpgnMasterData>(Page, QStringLiteral("MasterData1"), 20, 0);
        Band->SetAllowSplit(true);
        Band->SetStretched(true);
        Memo = new TpgnMemoView(Band);
        Memo->SetName(QStringLiteral("Memo1"));
        Memo->SetBounds(0, 0, TextWidth, 20);
        Memo->SetStretchMode(smActualHeight);
        Memo->SetAllowExpressions(false);
        Memo->SetAllowHTMLTags(Tags);
        Memo->SetParentFont(false);
        Memo->Font()->SetName(Family);
        Memo->Font()->SetSize(static_cast<float>(Size));
        Memo->SetText(Text);
    }

    bool Build()
    {
        if (!Engine)
            return false;
        Report->SetOnManualBuild([this](TpgnPage*) { Engine->ShowBand(Band); });
        return Engine->Run();
    }
    TpgnPreviewPages* Pages() const { return dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()); }
    int PageCount() const { return Pages()->GetCount(); }
    // The stored parts of the text, in page order, with their pages.
    std::vector<std::pair<int, TpgnMemoView*>> Parts() const
    {
        std::vector<std::pair<int, TpgnMemoView*>> parts;
        for (int p = 0; p < PageCount(); ++p)
            for (TpgnBand* band : testsupport::storedBands(Pages(), p))
                for (TpgnComponent* o : band->Objects())
                    if (auto* part = dynamic_cast<TpgnMemoView*>(o))
                        parts.emplace_back(p, part);
        return parts;
    }

    std::unique_ptr<TpgnReport> Report;
    TpgnEngine* Engine = nullptr;
    TpgnReportPage* Page = nullptr;
    TpgnMasterData* Band = nullptr;
    TpgnMemoView* Memo = nullptr;
};

QString withoutLineBreaks(QString Text)
{
    return Text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

// Checks what every split must give: each part draws in its box what it draws in a box 80 pixels
// taller (its clip cuts no line, descenders included), no part is empty, and the parts hold the
// text once.
void expectWholeLinesOnce(const FontSplit& Split, const QString& Text, const std::string& What)
{
    QString joined;
    for (const auto& [page, part] : Split.Parts()) {
        EXPECT_FALSE(part->Text().trimmed().isEmpty()) << What << " page " << page;
        EXPECT_TRUE(testsupport::boxBottomImage(*part, 80) == testsupport::boxBottomImage(*part, 80, 80))
            << What << " page " << page << ": the box cuts a line\n"
            << part->Text().toStdString();
        joined += part->Text();
    }
    EXPECT_EQ(withoutLineBreaks(joined), withoutLineBreaks(Text)) << What;
}

// The families tools/setup.sh installs that draw Latin text.
const char* const kFamilies[] = {"DejaVu Sans",
                                 "DejaVu Serif",
                                 "DejaVu Sans Mono",
                                 "Nimbus Sans",
                                 "Nimbus Sans Narrow",
                                 "Nimbus Roman",
                                 "Nimbus Mono PS",
                                 "C059",
                                 "P052",
                                 "URW Bookman",
                                 "URW Gothic",
                                 "Z003"};

// Thirty numbered lines, every fifth long enough to wrap; with tags, some words bold or italic.
QString numberedLines(bool Tags)
{
    QStringList lines;
    for (int k = 1; k <= 30; ++k) {
        QString line = QStringLiteral("%1 gjpq yQ").arg(k, 2, 10, QLatin1Char('0'));
        if (k % 5 == 0)
            line += QStringLiteral(" the quick brown fox jumps over the lazy dog, gjpq");
        if (Tags && k % 3 == 0)
            line = QStringLiteral("<b>%1</b> <i>%2</i>").arg(line.left(2), line.mid(3));
        lines << line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

class SplitFontFamily : public testing::TestWithParam<const char*>
{
};

} // namespace

// Every size from 8 to 24 points, plain and with tags, on pages of 90 mm of room: the canvas draws
// plain lines at the font's own line spacing, and the rich-text layout lets a line's glyphs reach
// below its pitch; each part takes the lines its box holds whole as drawn.
TEST_P(SplitFontFamily, EveryPartDrawsItsLinesWholeAndTheTextOnce)
{
    const QString family = QString::fromLatin1(GetParam());
    if (!QFontDatabase::hasFamily(family))
        GTEST_SKIP() << family.toStdString() << " is not installed";
    for (const bool tags : {false, true}) {
        const QString text = numberedLines(tags);
        for (int size = 8; size <= 24; ++size) {
            const std::string what =
                family.toStdString() + ' ' + std::to_string(size) + (tags ? " tags" : "");
            FontSplit split(family, size, tags, text, 100, 100, 80 * pg01cm);
            ASSERT_TRUE(split.Build()) << what;
            EXPECT_GT(split.PageCount(), 1) << what;
            expectWholeLinesOnce(split, text, what);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EngineSplit, SplitFontFamily, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<const char*>& Info) {
                             std::string name;
                             for (const char* c = Info.param; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

namespace {

QString runProgram(const QString& Program, const QStringList& Args)
{
    QProcess p;
    p.start(Program, Args);
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Sixty numbered lines in DejaVu Sans 18 points, 16 cm wide, over A4 pages: every line is whole
// on a page and on one only, on screen and printed (the PDF read back by pdftotext: each line's
// words lie inside the part's box on the sheet).
TEST(EngineSplit, SixtyLinesOfDejaVuSansStayWholeOnScreenAndPrinted)
{
    const QString family = QStringLiteral("DejaVu Sans");
    if (!QFontDatabase::hasFamily(family))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    QStringList lines;
    for (int k = 1; k <= 60; ++k)
        lines << QStringLiteral("Line %1 gjpq").arg(k, 2, 10, QLatin1Char('0'));
    const QString text = lines.join(QStringLiteral("\r\n"));
    FontSplit split(family, 18, false, text, 210, 297, 160 * pg01cm);
    ASSERT_TRUE(split.Build());
    ASSERT_EQ(split.PageCount(), 2);
    expectWholeLinesOnce(split, text, "screen");
    // The lines lie 27.94 pixels apart (ascent and descent; the face has no leading): the
    // 1,046.93 pixels of an A4 page's room hold 37 of them (37 x 27.94 = 1,033.8 below the gap).
    const auto parts = split.Parts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts[0].second->Text().startsWith(QStringLiteral("Line 01 gjpq\r\n")));
    EXPECT_TRUE(parts[0].second->Text().endsWith(QStringLiteral("Line 37 gjpq\r\n")));
    EXPECT_TRUE(parts[1].second->Text().startsWith(QStringLiteral("Line 38 gjpq\r\n")));
    // Each part's box on its page, inside the gaps; the pages are rebuilt when printed.
    struct Box
    {
        double Top, Bottom;
    };
    std::vector<Box> boxes;
    for (const auto& [page, part] : parts)
        boxes.push_back({part->AbsTop() + part->GapY(), part->AbsTop() + part->Height() - part->GapY()});

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("split.pdf"));
    ASSERT_TRUE(testsupport::printToPdf(*split.Report, file));
    const QString bbox =
        runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    ASSERT_FALSE(bbox.isEmpty()) << "pdftotext gave nothing: install poppler-utils";
    // Each sheet's words, page by page; a line's number is the word after "Line".
    const QStringList sheets = bbox.split(QStringLiteral("<page "), Qt::SkipEmptyParts).mid(1);
    ASSERT_EQ(sheets.size(), 2);
    const QRegularExpression word(QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" "
                                                 "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const double pxToPt = 72.0 / 96.0, mmToPt = 72 / 25.4;
    QStringList printed;
    for (int s = 0; s < 2; ++s) {
        // The part's box on the sheet, below the page's 10 mm margin.
        const double top = 10 * mmToPt + boxes[static_cast<size_t>(s)].Top * pxToPt;
        const double bottom = 10 * mmToPt + boxes[static_cast<size_t>(s)].Bottom * pxToPt;
        QString previous;
        for (auto m = word.globalMatch(sheets[s]); m.hasNext();) {
            const auto w = m.next();
            if (previous == QStringLiteral("Line")) {
                printed << w.captured(3);
                // pdftotext's box of a word is its font's height around the baseline.
                EXPECT_GE(w.captured(1).toDouble(), top - 0.5) << "line " << w.captured(3).toStdString();
                EXPECT_LE(w.captured(2).toDouble(), bottom + 0.5) << "line " << w.captured(3).toStdString();
            }
            previous = w.captured(3);
        }
    }
    QStringList expected;
    for (int k = 1; k <= 60; ++k)
        expected << QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(printed, expected);
}

// A text whose lines fill their pages exactly, from 1 to 24 lines on pages that hold 6, plain and
// with tags, in DejaVu Sans 20 points, in whatever font "Arial" 12 points is here and in Nimbus
// Roman 14 points, ending in its last written line, in an empty line or in twenty: the pages made
// are the pages the written lines need, each part holding written lines. The page's room is
// exactly the height six lines take as the measurer lays them out (the rich-text layout: five
// pitches and the last line's glyphs) and the gaps above and below, to the last fraction of a
// pixel.
TEST(EngineSplit, ATextFillingItsPagesExactlyMakesNoPageMore)
{
    struct Font
    {
        const char* Family;
        double Size;
    };
    const Font fonts[] = {{"DejaVu Sans", 20}, {"Arial", 12}, {"Nimbus Roman", 14}};
    const double width = 80 * pg01cm;
    const std::shared_ptr<platform::TextMeasurer> measurer = platform::defaultTextMeasurer();
    for (const Font& f : fonts) {
        const QString family = QString::fromLatin1(f.Family);
        const TCanvasFont canvasFont{family, f.Size * 96 / 72, {}};
        for (const bool tags : {false, true}) {
            // The object's text rectangle is its width less the gaps and one pixel more.
            const double textWidth = width - 4 + 1;
            double six = 0;
            if (tags) {
                // In 32-bit floats, as the rich-text layout adds its pitches.
                const float pitch = 2.0f + static_cast<float>(f.Size) * 96.0f / 72.0f;
                float top = 0;
                for (int k = 0; k < 5; ++k)
                    top += pitch;
                six = top + std::max(pitch, static_cast<float>(measurer->lineHeight(canvasFont)));
            } else {
                six = measurer->textSize(canvasFont, QStringLiteral("1\n2\n3\n4\n5\n6"), textWidth, true).height();
            }
            const double room = six + 2;
            for (int count = 1; count <= 24; ++count) {
                for (const int empty : {0, 1, 20}) {
                    const std::string what = family.toStdString() + (tags ? " tags " : " ") + std::to_string(count) +
                                             " lines and " + std::to_string(empty) + " empty";
                    QStringList lines;
                    for (int k = 1; k <= count; ++k)
                        lines << (tags ? QStringLiteral("<u>%1</u> gjpq").arg(k) : QStringLiteral("%1 gjpq").arg(k));
                    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n").repeated(empty);
                    FontSplit split(family, f.Size, tags, text, 100, room / pg01cm + 10, width);
                    ASSERT_TRUE(split.Build()) << what;
                    EXPECT_EQ(split.PageCount(), (count + 5) / 6) << what;
                    const auto parts = split.Parts();
                    ASSERT_EQ(parts.size(), static_cast<size_t>((count + 5) / 6)) << what;
                    for (size_t p = 0; p < parts.size(); ++p) {
                        const QStringList got =
                            parts[p].second->Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
                        EXPECT_EQ(got, lines.mid(static_cast<qsizetype>(p) * 6, 6)) << what << " part " << p;
                    }
                }
            }
        }
    }
}

// "word gjpq " sixty times in DejaVu Sans 10 points, 200 pixels wide, on pages whose room is exactly
// what half its lines take as the measurer lays them out: two pages, both full.
TEST(EngineSplit, AWrappedParagraphFillingTwoPagesMakesTwo)
{
    const QString family = QStringLiteral("DejaVu Sans");
    if (!QFontDatabase::hasFamily(family))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const QString text = QStringLiteral("word gjpq ").repeated(60);
    const std::shared_ptr<platform::TextMeasurer> measurer = platform::defaultTextMeasurer();
    const TCanvasFont font{family, 10 * 96.0 / 72, {}};
    // The text rectangle is the width less the gaps and one pixel more.
    const auto laidOut = [&](const QString& Text) {
        std::vector<platform::TextLine> lines;
        measurer->textLines(font, Text, 200 - 4 + 1, true, lines);
        return lines;
    };
    const std::vector<platform::TextLine> lines = laidOut(text);
    ASSERT_EQ(lines.size() % 2, 0u) << lines.size();
    const double room = lines[lines.size() / 2 - 1].Bottom + 2;
    FontSplit split(family, 10, false, text, 100, room / pg01cm + 10, 200);
    ASSERT_TRUE(split.Build());
    EXPECT_EQ(split.PageCount(), 2);
    const auto parts = split.Parts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(laidOut(parts[0].second->Text().trimmed()).size(), lines.size() / 2);
    EXPECT_EQ(laidOut(parts[1].second->Text().trimmed()).size(), lines.size() / 2);
    expectWholeLinesOnce(split, text, "word gjpq");
}

namespace {

// The inked columns of the first line of text on Image: the rows from the first that holds ink
// down to the first that holds none.
std::vector<testsupport::InkRun> firstLineColumns(const QImage& Image)
{
    const QRect all = testsupport::inkBox(Image);
    if (all.isEmpty())
        return {};
    int bottom = all.top();
    while (bottom + 1 < Image.height() &&
           !testsupport::inkBox(Image, QRect(0, bottom + 1, Image.width(), 1)).isEmpty())
        ++bottom;
    return testsupport::inkColumnRuns(Image, QRect(0, all.top(), Image.width(), bottom - all.top() + 1));
}

// Runs as offsets from the first one's start, for comparing drawings at different places.
std::vector<testsupport::InkRun> fromFirst(std::vector<testsupport::InkRun> Runs)
{
    const int first = Runs.empty() ? 0 : Runs.front().First;
    for (testsupport::InkRun& r : Runs)
        r = {r.First - first, r.Last - first};
    return Runs;
}

} // namespace

// A Hebrew paragraph (its first letter Hebrew, so it runs right to left) whose lines after the
// first each begin with a Latin name, split over pages: every part after the first begins inside
// the paragraph with that name, and is drawn right to left as its paragraph is, as Qt's layout of
// the whole paragraph orders that line: the name at the right, the Hebrew to its left (by itself
// the rest ran left to right, the name at the left). Read back from each page drawn as the preview
// draws it, against Qt's drawing of the same line; the same after the prepared report is saved
// and loaded again, since the part keeps its paragraph's direction in the file; and the parts hold
// the user's text as it was, no mark added.
TEST(EngineSplit, TheRestOfARightToLeftParagraphKeepsItsDirection)
{
    const QString family = QStringLiteral("DejaVu Sans");
    if (!QFontDatabase::hasFamily(family))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const QString opening = QString::fromUtf8("שלום ordered שלושה ספרים.");
    const QString line = QString::fromUtf8("Anna ordered שלושה ספרים.");
    QString text = opening;
    for (int k = 0; k < 30; ++k)
        text += QLatin1Char(' ') + line;
    const std::shared_ptr<platform::TextMeasurer> measurer = platform::defaultTextMeasurer();
    const TCanvasFont font{family, 12 * 96.0 / 72, {}};
    // Each line one sentence: the text rectangle is the width less the gaps and one pixel more.
    const double width =
        std::ceil(std::max(measurer->textWidth(font, opening), measurer->textWidth(font, line))) + 1;
    std::vector<platform::TextLine> lines;
    measurer->textLines(font, text, width, true, lines);
    ASSERT_EQ(lines.size(), 31u);
    FontSplit split(family, 12, false, text, 100, 60, width + 3);
    ASSERT_TRUE(split.Build());
    const auto parts = split.Parts();
    ASSERT_GE(parts.size(), 3u);

    // Qt's layout of the whole paragraph, broken where the measurer breaks it.
    QFont qtFont(family);
    qtFont.setPixelSize(16);
    qtFont.setHintingPreference(QFont::PreferNoHinting);
    QTextLayout layout(text, qtFont);
    layout.beginLayout();
    for (const platform::TextLine& l : lines)
        layout.createLine().setNumColumns(static_cast<int>(l.Length));
    layout.endLayout();
    ASSERT_EQ(layout.lineCount(), 31);

    QByteArray saved;
    {
        QBuffer buffer(&saved);
        buffer.open(QIODevice::WriteOnly);
        split.Pages()->SaveToStream(buffer);
    }
    FontSplit loaded(family, 12, false, text, 100, 60, width + 3);
    {
        QBuffer buffer(&saved);
        buffer.open(QIODevice::ReadOnly);
        loaded.Pages()->LoadFromStream(buffer);
    }
    const auto loadedParts = loaded.Parts();
    ASSERT_EQ(loadedParts.size(), parts.size());

    QString joined;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const auto& [page, part] = parts[k];
        const std::string what = "part " + std::to_string(k);
        const QString partText = withoutLineBreaks(part->Text());
        EXPECT_EQ(part->FirstParaRTL(), k > 0) << what;
        EXPECT_EQ(loadedParts[k].second->FirstParaRTL(), k > 0) << what;
        if (k > 0) {
            EXPECT_TRUE(partText.startsWith(QStringLiteral("Anna"))) << what;
        }
        // The part's first line in Qt's layout of the whole paragraph, drawn by Qt.
        int index = 0;
        while (index < layout.lineCount() && layout.lineAt(index).textStart() < joined.size())
            ++index;
        ASSERT_LT(index, layout.lineCount()) << what;
        const QTextLine qtLine = layout.lineAt(index);
        ASSERT_EQ(qtLine.textStart(), joined.size()) << what;
        const QImage image = testsupport::pageImage(split.Pages(), page, 1);
        QImage qtDrawn(image.size(), QImage::Format_ARGB32_Premultiplied);
        qtDrawn.fill(Qt::white);
        {
            QPainter painter(&qtDrawn);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::black);
            qtLine.draw(&painter, QPointF(40, 40 - qtLine.y()));
        }
        const std::vector<testsupport::InkRun> ours = fromFirst(firstLineColumns(image));
        const std::vector<testsupport::InkRun> qts = fromFirst(firstLineColumns(qtDrawn));
        ASSERT_EQ(ours.size(), qts.size()) << what;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            EXPECT_NEAR(ours[i].First, qts[i].First, 1) << what << " run " << i;
            EXPECT_NEAR(ours[i].Last, qts[i].Last, 1) << what << " run " << i;
        }
        EXPECT_TRUE(testsupport::pageImage(loaded.Pages(), loadedParts[k].first, 1) == image)
            << what << " loaded";
        joined += partText;
    }
    EXPECT_EQ(joined, text);
}
