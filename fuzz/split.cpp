// A text object split over pages by the band engine: a text with tags or without, in an object of
// some width, height and top in a band that stretches and splits, on pages of some height.
// Characters are measured with fixed advances, so a finding splits the same on every machine (the
// platform's lines are as far apart as the layout's, the font's pixel size and 2, as Arial's are
// at 10 points), or with a real font, whose lines the platform draws at a pitch of its own and
// whose glyphs reach below the layout's pitch.
//
// Input: byte 0 the switches (bit 0 tags, bit 1 word wrap, bits 2-3 horizontal alignment, bit 4 a
// frame above and below, bit 5 no vertical gaps), byte 1 the object's width, byte 2 the page's
// height, byte 3 the font size (low nibble), line spacing (bits 4-5) and font (bits 6-7: fixed
// advances, DejaVu Sans, Nimbus Sans, C059), byte 4 the advance of a character, byte 5 the
// object's height and top; then the text as UTF-8.
//
// Oracle: every part lays out within the inside of its box, the last one included (its lines,
// laid out alone, fit), and the parts hold the whole text exactly once. With a real font, each
// part also draws in its box what it draws in a taller one: its box cuts no glyph of its lines.

#include "engine/pgnEngine.h"
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ReportWatchdog.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "platform/Canvas.h"
#include "platform/TextMeasurer.h"
#include "rtl/Exception.h"
#include "script/kt_init.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/FixedTextMeasurer.h"

#include <QApplication>

#include <memory>
#include <optional>

namespace {

// A few hundred lines over a few dozen pages are enough to meet every way a part can end.
constexpr size_t kMaxInput = 2048;
constexpr size_t kHeader = 6;

// The text as a template holds it: no control characters but tabs and line breaks, and no
// surrogates (the prepared pages keep only what XML can).
QString templateText(const QByteArray& Bytes)
{
    QString text;
    for (const QChar c : QString::fromUtf8(Bytes)) {
        if (c.isSurrogate() || (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'))
            continue;
        text += c;
    }
    return text;
}

QString withoutLineBreaks(QString Text)
{
    return Text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

// The families a real font is taken from (tools/setup.sh installs them; another machine's Qt
// substitutes what it has).
const char* const kFamilies[] = {"DejaVu Sans", "Nimbus Sans", "C059"};

// Whether the part's own lines fit the inside of its box: what it measures, less what measuring
// adds below the last line and around the text, within its own text rectangle less the pixel that
// reaches past the box.
void checkPartFits(TpgnMemoView& Part, int Page)
{
    const double needs = Part.CalcHeight();
    if (needs == 0)
        return;
    const double lines = needs - 4 - Part.AdjustCalcHeight();
    const double room = Part.OwnTextRect().height() - 1;
    fuzzsupport::check(lines <= room + 1e-3, "a part does not lay out within its box",
                       QStringLiteral("page %1: lines %2 in %3 (box %4)\n%5")
                           .arg(Page)
                           .arg(lines)
                           .arg(room)
                           .arg(Part.Height())
                           .arg(Part.Text()));
}

// Whether the part draws in its box what it draws in a box 100 pixels taller, more than any line
// of the sizes here reaches: the clip at its bottom cuts no glyph.
void checkPartDrawsWhole(TpgnMemoView& Part, int Page)
{
    fuzzsupport::check(testsupport::boxBottomImage(Part, 100) == testsupport::boxBottomImage(Part, 100, 100),
                       "a part's box cuts its lines",
                       QStringLiteral("page %1 (box %2)\n%3").arg(Page).arg(Part.Height()).arg(Part.Text()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize<QApplication>();
    ktInitialize();
    pgnEngineInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < kHeader || Size > kMaxInput)
        return 0;
    const uint8_t flags = Data[0], width = Data[1], pageHeight = Data[2], font = Data[3], advance = Data[4],
                  box = Data[5];
    const QString text = templateText(QByteArray(reinterpret_cast<const char*>(Data + kHeader),
                                                 static_cast<qsizetype>(Size - kHeader)));

    const double fontSize = 6 + (font & 15);
    static const double spacings[] = {2, 0, 5, -2};
    const double pixels = fontSize * 96 / 72;
    const int family = font >> 6;
    std::optional<platform::ScopedTextMeasurer> fixed;
    if (family == 0)
        fixed.emplace(
            std::make_shared<testsupport::FixedTextMeasurer>(2 + (advance % 64) * 0.25, pixels + 2));

    std::unique_ptr<TpgnReport> report = testsupport::silentReport();
    auto* engine = dynamic_cast<TpgnEngine*>(report->Engine());
    if (!engine)
        return 0;
    auto* page = testsupport::addA4Page(report.get());
    // 15 to 78 mm of paper, 5 to 68 mm of room.
    page->SetSizeAndDimensions(256, 100, 15 + (pageHeight % 64));
    page->SetLeftMargin(5);
    page->SetRightMargin(5);
    page->SetTopMargin(5);
    page->SetBottomMargin(5);
    auto* band = testsupport::addBand<TpgnMasterData>(page, QStringLiteral("MasterData1"), 20, 0);
    band->SetAllowSplit(true);
    band->SetStretched(true);
    auto* memo = new TpgnMemoView(band);
    memo->SetName(QStringLiteral("Memo1"));
    memo->SetBounds(0, (box >> 5) * 4, 8 + width, 10 + (box & 31) * 8);
    memo->SetStretchMode(smActualHeight);
    memo->SetAllowExpressions(false);
    memo->SetAllowHTMLTags(flags & 1);
    memo->SetWordWrap(flags & 2);
    memo->SetHAlign(static_cast<TpgnHAlign>((flags >> 2) & 3));
    if (flags & 16) {
        memo->Frame()->SetTyp(TpgnFrameTypes{ftTop, ftBottom});
        memo->Frame()->SetWidth(1 + (flags >> 6));
    }
    if (flags & 32)
        memo->SetGapY(0);
    memo->SetParentFont(false);
    if (family > 0)
        memo->Font()->SetName(QString::fromLatin1(kFamilies[family - 1]));
    memo->Font()->SetSize(fontSize);
    memo->SetLineSpacing(spacings[(font >> 4) & 3]);
    memo->SetText(text);
    const QString whole = memo->Text();

    {
        fuzzreport::Watchdog watchdog(*report);
        report->SetOnManualBuild([&](TpgnPage*) { engine->ShowBand(band); });
        try {
            engine->Run();
        } catch (const rtl::Exception&) {
            // A colour in a font tag that is no colour: a clear error, as the tests expect.
            return 0;
        }
    }
    if (report->Terminated())
        return 0;

    auto* pages = dynamic_cast<TpgnPreviewPages*>(report->PreviewPages());
    QString joined;
    for (int p = 0; pages && p < pages->GetCount(); ++p)
        for (TpgnBand* stored : testsupport::storedBands(pages, p))
            for (TpgnComponent* o : stored->Objects())
                if (auto* part = dynamic_cast<TpgnMemoView*>(o)) {
                    checkPartFits(*part, p);
                    if (family > 0)
                        checkPartDrawsWhole(*part, p);
                    joined += part->Text();
                }
    // A part's line break at its end is not kept apart from the one its lines end in; every
    // other character is.
    fuzzsupport::check(withoutLineBreaks(joined) == withoutLineBreaks(whole),
                       "the parts do not hold the text once",
                       QStringLiteral("whole:\n") + whole + QStringLiteral("\nparts:\n") + joined);
    return 0;
}
