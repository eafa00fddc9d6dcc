/*
 * Checks the font, helpers and serializer behaviour of the pgnFMX layer. TpgnFont keeps its size
 * in points and derives height as -size × PixelsPerInch / 72. It sets the size back from a height
 * through the resolution held at that moment, and its setters raise OnChange only when a value
 * really differs. The font is carried onto Qt fonts and onto canvases, whose pixel size, fill and
 * style are read back from a recording canvas and from real glyph runs on a bitmap. Further tests
 * cover the family list, the foundry suffix Qt adds, clipboard text, hint splitting, transform
 * matrices, form lookup, and writing and reading a font as XML.
 */
#include "model/pgnFMX.h"

#include "model/pgnXMLSerializer.h"
#include "rtl/FormatSettings.h"

#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QWidget>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A font that counts its change events.
struct CountingFont
{
    TpgnFont Font;
    int Changes = 0;
    rtl::Persistent* LastSender = nullptr;

    // The handler captures this, so the counts land in the object that was constructed.
    CountingFont()
    {
        Font.SetOnChange([this](rtl::Persistent* Sender) {
            ++Changes;
            LastSender = Sender;
        });
    }
};

} // namespace

TEST(FontTest, DefaultsAndDefaultHeight)
{
    TpgnFont f;
    EXPECT_EQ(f.Name(), QStringLiteral("Arial"));
    EXPECT_EQ(f.Size(), 10.0f);
    EXPECT_EQ(f.PixelsPerInch(), 96.0f);
    EXPECT_TRUE(f.Style().IsEmpty());
    EXPECT_EQ(f.Color(), 0xFF000000u);
    // -10 * 96 / 72 as the nearest 32-bit float.
    EXPECT_EQ(f.Height(), -40.0f / 3.0f);
    EXPECT_EQ(static_cast<double>(f.Height()), -13.333333015441895);
    testsupport::RecordingCanvas canvas;
    // GetHeight gives the positive pixel height, the magnitude of Height: 10 × 96 / 72 = 40/3.
    EXPECT_EQ(f.GetHeight(canvas), 40.0f / 3.0f);
}

TEST(FontTest, HeightSetsSizeThroughPixelsPerInch)
{
    CountingFont c;
    // Size = 16 × 72 / 96 = 12, with one change event.
    c.Font.SetHeight(-16.0f);
    EXPECT_EQ(c.Font.Size(), 12.0f);
    EXPECT_EQ(c.Font.Height(), -16.0f);
    EXPECT_EQ(c.Changes, 1);

    // The height read back from a template sets the size through the resolution held at that time.
    c.Font.SetPixelsPerInch(72.0f);
    EXPECT_EQ(c.Changes, 1) << "PixelsPerInch raises no change event";
    // At the new resolution, 16 × 72 / 72 = 16.
    c.Font.SetHeight(-16.0f);
    EXPECT_EQ(c.Font.Size(), 16.0f);
    EXPECT_EQ(c.Changes, 2);
}

TEST(FontTest, HeightAndSizeRoundTripForTheUsualSizes)
{
    // Each size goes to a height and back; the float arithmetic must land on the same size,
    // including the half point in 10.5.
    for (float size :
         {8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 14.0f, 16.0f, 20.0f, 26.0f, 28.0f, 48.0f, 72.0f, 10.5f}) {
        TpgnFont f;
        f.SetSize(size);
        const float height = f.Height();
        // Setting 1 first makes the later SetHeight a real change, so the size read afterwards
        // must come from the height.
        f.SetSize(1.0f);
        f.SetHeight(height);
        EXPECT_EQ(f.Size(), size) << size;
    }
}

TEST(FontTest, At72PixelsPerInchHeightIsMinusSize)
{
    TpgnFont f;
    f.SetPixelsPerInch(72.0f);
    testsupport::RecordingCanvas canvas;
    // At 72 the scale factor is exactly 1, so the height is the negated size with no rounding,
    // even for 7.3 and 0.1.
    for (float size : {10.0f, 7.3f, 12.5f, 0.1f, 100.0f}) {
        f.SetSize(size);
        EXPECT_EQ(f.Height(), -size) << size;
        EXPECT_EQ(f.GetHeight(canvas), size) << size;
    }
    f.SetHeight(-9.7f);
    EXPECT_EQ(f.Size(), 9.7f);
}

TEST(FontTest, SettersRaiseChangeOnlyWhenTheValueDiffers)
{
    CountingFont c;
    c.Font.SetSize(10.0f);
    c.Font.SetName(QStringLiteral("Arial"));
    c.Font.SetStyle({});
    c.Font.SetColor(0xFF000000);
    EXPECT_EQ(c.Changes, 0);

    // Sizes compare exactly: the nearest float above 10 is a change.
    c.Font.SetSize(std::nextafter(10.0f, 11.0f));
    EXPECT_EQ(c.Changes, 1);
    // Names compare case-sensitively, so "arial" differs from "Arial" and counts as a change.
    c.Font.SetName(QStringLiteral("arial"));
    EXPECT_EQ(c.Changes, 2);
    c.Font.SetStyle({fsBold});
    EXPECT_EQ(c.Changes, 3);
    c.Font.SetColor(0xFFFF0000);
    EXPECT_EQ(c.Changes, 4);
    EXPECT_EQ(c.LastSender, &c.Font);
    // Repeating the same colour and style adds no events, leaving the count at 4.
    c.Font.SetColor(0xFFFF0000);
    c.Font.SetStyle({fsBold});
    EXPECT_EQ(c.Changes, 4);
}

TEST(FontTest, AssignCopiesAllButPixelsPerInchAndRaisesOneChange)
{
    TpgnFont source;
    source.SetName(QStringLiteral("DejaVu Sans"));
    source.SetSize(14.5f);
    source.SetStyle({fsItalic, fsStrikeOut});
    source.SetColor(0x80112233);
    source.SetPixelsPerInch(300.0f);

    CountingFont c;
    c.Font.SetPixelsPerInch(72.0f);
    // The whole copy raises one event, not one per property. The target keeps its own 72 pixels
    // per inch instead of taking the source's 300.
    c.Font.Assign(&source);
    EXPECT_EQ(c.Changes, 1);
    EXPECT_EQ(c.Font.Name(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(c.Font.Size(), 14.5f);
    EXPECT_EQ(c.Font.Style(), TFontStyles({fsItalic, fsStrikeOut}));
    EXPECT_EQ(c.Font.Color(), 0x80112233u);
    EXPECT_EQ(c.Font.PixelsPerInch(), 72.0f);

    // Once even when nothing differs.
    c.Font.Assign(&source);
    EXPECT_EQ(c.Changes, 2);
}

TEST(FontTest, PublishedProperties)
{
    const rtl::ClassInfo& info = TpgnFont::staticClassInfo();
    EXPECT_EQ(info.Name(), QStringLiteral("TpgnFont"));
    QStringList names;
    for (const rtl::PropInfo* p : info.Properties())
        names << p->Name;
    // Properties are listed in this order, with Height after PixelsPerInch. Size is not stored, so
    // a written font carries its size only as Height.
    EXPECT_EQ(names.join(u','), QStringLiteral("Name,Size,PixelsPerInch,Style,Color,Height,OnChange"));

    TpgnFont f;
    const rtl::PropInfo* size = info.FindProperty(QStringLiteral("Size"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->Kind, rtl::PropKind::Float32);
    EXPECT_FALSE(size->IsStored(f));
    EXPECT_TRUE(info.FindProperty(QStringLiteral("Height"))->IsStored(f));
    EXPECT_EQ(info.FindProperty(QStringLiteral("OnChange"))->Kind, rtl::PropKind::Method);

    const rtl::PropInfo* style = info.FindProperty(QStringLiteral("Style"));
    EXPECT_EQ(style->Kind, rtl::PropKind::Set);
    EXPECT_EQ(style->Default, 0);
    f.SetStyle({fsBold, fsStrikeOut});
    // The set travels as a bit mask with fsBold as bit 0 and fsStrikeOut as bit 3, giving 1 + 8 =
    // 9. Writing 6 sets bits 1 and 2, italic and underline.
    EXPECT_EQ(rtl::getOrdProp(f, QStringLiteral("Style")), 9);
    rtl::setOrdProp(f, QStringLiteral("Style"), 6);
    EXPECT_EQ(f.Style(), TFontStyles({fsItalic, fsUnderline}));

    // Colours cross as signed 32-bit values: opaque black is the default -16777216.
    const rtl::PropInfo* color = info.FindProperty(QStringLiteral("Color"));
    EXPECT_EQ(color->TypeName, QStringLiteral("TAlphaColor"));
    EXPECT_EQ(color->Default, -16777216);
    EXPECT_EQ(rtl::getOrdProp(f, QStringLiteral("Color")), -16777216);
    // -1 has all 32 bits set and reads back as 0xFFFFFFFF, opaque white.
    rtl::setOrdProp(f, QStringLiteral("Color"), -1);
    EXPECT_EQ(f.Color(), 0xFFFFFFFFu);

    // A template sets the height, which sets the size.
    rtl::setFloatProp(f, QStringLiteral("Height"), -16.0);
    // 16 × 72 / 96 = 12 points.
    EXPECT_EQ(f.Size(), 12.0f);
    EXPECT_EQ(rtl::getFloatProp(f, QStringLiteral("Height")), -16.0);

    int changes = 0;
    // setEvent returns true once the handler is installed, and the handler fires on the next real
    // change.
    EXPECT_TRUE(rtl::setEvent(f, QStringLiteral("OnChange"),
                              TpgnFont::TNotifyEvent([&changes](rtl::Persistent*) { ++changes; })));
    f.SetName(QStringLiteral("Courier"));
    EXPECT_EQ(changes, 1);
}

TEST(FontTest, AssignFromAnotherClassRaises)
{
    TpgnFont f;
    rtl::Persistent other;
    // Assign accepts only another TpgnFont. A plain Persistent or a null pointer throws, and the
    // font keeps its values.
    EXPECT_THROW(f.Assign(&other), rtl::Exception);
    try {
        f.Assign(nullptr);
        ADD_FAILURE();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot assign a nil to a TpgnFont"));
    }
    EXPECT_EQ(f.Name(), QStringLiteral("Arial"));
}

TEST(FontTest, AssignToFontCopiesFamilySizeAndStyle)
{
    struct Case
    {
        TFontStyles Style;
        bool Bold, Italic, Underline, StrikeOut;
    };
    const Case cases[] = {
        {{}, false, false, false, false},
        {{fsBold}, true, false, false, false},
        {{fsItalic, fsUnderline}, false, true, true, false},
        {{fsBold, fsItalic, fsUnderline, fsStrikeOut}, true, true, true, true},
    };
    for (const Case& k : cases) {
        TpgnFont f;
        f.SetName(QStringLiteral("DejaVu Serif"));
        f.SetSize(11.5f);
        f.SetStyle(k.Style);
        // Start from a font with every style set so that clearing is checked too.
        QFont q(QStringLiteral("Other"), 30, QFont::Bold, true);
        q.setUnderline(true);
        q.setStrikeOut(true);
        f.AssignToFont(q);
        EXPECT_EQ(q.family(), QStringLiteral("DejaVu Serif"));
        // The Qt font takes the size in points directly, not scaled by PixelsPerInch.
        EXPECT_EQ(q.pointSizeF(), 11.5);
        EXPECT_EQ(q.bold(), k.Bold) << k.Style.Mask();
        EXPECT_EQ(q.italic(), k.Italic) << k.Style.Mask();
        EXPECT_EQ(q.underline(), k.Underline) << k.Style.Mask();
        EXPECT_EQ(q.strikeOut(), k.StrikeOut) << k.Style.Mask();
    }
}

TEST(FontTest, AssignToFontAndCanvasKeepSizeWhenNotPositiveOrInfinite)
{
    TpgnFont f;
    f.SetHeight(16.0f); // a positive height gives a negative size
    // A positive height gives -16 × 72 / 96 = -12.
    ASSERT_EQ(f.Size(), -12.0f);
    QFont q(QStringLiteral("Other"), 30);
    // A size of zero or less leaves the Qt font at 30 points, but the family is still copied.
    f.AssignToFont(q);
    EXPECT_EQ(q.pointSizeF(), 30.0);
    EXPECT_EQ(q.family(), QStringLiteral("Arial"));

    // Nor is an infinite one.
    f.SetSize(std::numeric_limits<float>::infinity());
    f.AssignToFont(q);
    EXPECT_EQ(q.pointSizeF(), 30.0);
    testsupport::RecordingCanvas canvas;
    const double before = canvas.Font().Size;
    f.AssignToCanvas(canvas);
    // The canvas keeps its earlier size for both the infinite and the negative size, while the
    // family is still set.
    EXPECT_EQ(canvas.Font().Size, before);
    f.SetSize(-12.0f);
    f.AssignToCanvas(canvas);
    EXPECT_EQ(canvas.Font().Size, before);
    EXPECT_EQ(canvas.Font().Family, QStringLiteral("Arial"));
}

TEST(FontTest, HeightAtZeroPixelsPerInchLeavesTheSize)
{
    CountingFont c;
    c.Font.SetPixelsPerInch(0.0f);
    // With zero resolution the size cannot be derived from the height, so SetHeight changes
    // nothing and raises no event.
    c.Font.SetHeight(-16.0f);
    EXPECT_EQ(c.Font.Size(), 10.0f);
    EXPECT_EQ(c.Changes, 0);
}

TEST(FontTest, AssignToCanvasSetsPixelSizeStyleAndTextColour)
{
    TBitmap bitmap(120, 60);
    bitmap.Clear(0xFFFFFFFF);
    TCanvas& canvas = bitmap.Canvas();
    // The canvas starts with no fill; AssignToCanvas must make the fill solid in the font's
    // colour, because text is drawn with the fill.
    canvas.SetFillKind(bkNone);
    const TCanvasStroke stroke = canvas.Stroke();

    TpgnFont f;
    f.SetName(QStringLiteral("DejaVu Sans"));
    f.SetStyle({fsBold});
    f.SetColor(0xFFFF0000);
    f.AssignToCanvas(canvas);

    // Canvas font sizes are in pixels: 10 × 96 / 72 = 40/3.
    EXPECT_DOUBLE_EQ(canvas.Font().Size, 40.0 / 3.0);
    EXPECT_EQ(canvas.Font().Family, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(canvas.Font().Style, TFontStyles({fsBold}));
    EXPECT_EQ(canvas.Fill().Kind, bkSolid);
    EXPECT_EQ(canvas.Fill().Color, 0xFFFF0000u);
    EXPECT_EQ(canvas.Stroke(), stroke) << "the stroke is not the text's";

    // Text is drawn in the font's colour even though the canvas had no fill before, and the
    // glyphs come from the face at its pixel size.
    canvas.FillText(QRectF(0, 0, 120, 60), QStringLiteral("XXXX"), false, 1, TTextAlign::Center);
    std::vector<QGlyphRun> runs;
    // lineGlyphs shapes the text with the canvas font as it now stands, giving the raw font the
    // drawing used.
    ASSERT_TRUE(canvas.Measurer().lineGlyphs(canvas.Font(), QStringLiteral("XXXX"), false, runs));
    ASSERT_EQ(runs.size(), 1u);
    const QRawFont drawn = runs[0].rawFont();
    EXPECT_NEAR(drawn.pixelSize(), 40.0 / 3.0, 1e-6);
    EXPECT_EQ(drawn.familyName(), QStringLiteral("DejaVu Sans"));
    EXPECT_GE(drawn.weight(), static_cast<int>(QFont::Bold));
    EXPECT_EQ(drawn.style(), QFont::StyleNormal);
    // Counting pure red pixels shows the text was really painted in the font colour; more than 20
    // rules out a stray pixel or two.
    int red = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Image().pixelColor(x, y) == QColor(255, 0, 0))
                ++red;
    EXPECT_GT(red, 20);

    // On the recording canvas: the text call carries the font and its colour.
    testsupport::RecordingCanvas recording;
    f.SetStyle({fsItalic, fsUnderline});
    f.AssignToCanvas(recording);
    recording.FillText(QRectF(0, 0, 50, 20), QStringLiteral("Hi"), false, 1, TTextAlign::Leading);
    // The log line holds the rectangle, the text, the wrap flag, the alignments, then the family,
    // pixel size, styles and colour.
    EXPECT_EQ(recording.log(), QStringList({"text 0,0 50,20 \"Hi\" nowrap leading,center DejaVu Sans "
                                            "13.333333333333334 italic underline #FFFF0000"}));
}

TEST(FontTest, AssignToCanvasFollowsPixelsPerInch)
{
    testsupport::RecordingCanvas canvas;
    TpgnFont f;
    f.SetPixelsPerInch(72.0f);
    f.SetSize(12.0f);
    f.AssignToCanvas(canvas);
    EXPECT_EQ(canvas.Font().Size, 12.0);
    f.SetPixelsPerInch(300.0f);
    f.SetSize(9.0f);
    f.AssignToCanvas(canvas);
    // 9 × 300 / 72 = 37.5 pixels.
    EXPECT_EQ(canvas.Font().Size, 37.5);
}

TEST(FmxTest, FillFontsListGivesSortedDistinctFamilies)
{
    rtl::StringList list;
    list.Add(QStringLiteral("left over"));
    // The list is cleared before it is filled, so "left over" must be gone.
    FillFontsList(list);
    ASSERT_GT(list.Count(), 0);
    EXPECT_NE(list.Strings(0), QStringLiteral("Unable to retrieve fonts"));
    EXPECT_GE(list.IndexOf(QStringLiteral("DejaVu Sans")), 0);
    EXPECT_EQ(list.IndexOf(QStringLiteral("left over")), -1);
    // Each name must be strictly greater than the one before under a case-insensitive compare, so
    // the list is sorted and no family appears twice, even in different case.
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_LT(QString::compare(list.Strings(i - 1), list.Strings(i), Qt::CaseInsensitive), 0)
            << list.Strings(i - 1).toStdString() << " / " << list.Strings(i).toStdString();
}

TEST(FmxTest, FontsListNamesEachFamilyOnceWithoutItsFoundry)
{
    // Qt lists a family that two foundries provide twice, "C059 [UKWN]" and "C059 [urw]" (the URW
    // fonts tools/setup.sh installs do so): the list holds the family's name once.
    rtl::StringList list;
    FillFontsList(list);
    QStringList bracketed;
    for (const QString& family : QFontDatabase::families()) {
        // Families that pgnFontFamily leaves unchanged carry no foundry suffix and are skipped.
        if (family == pgnFontFamily(family))
            continue;
        bracketed << family;
        EXPECT_GE(list.IndexOf(pgnFontFamily(family)), 0) << family.toStdString();
    }
    // No bracketed name may reach the list itself.
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(bracketed.indexOf(list.Strings(i)), -1) << list.Strings(i).toStdString();
    if (QFontDatabase::families().contains(QStringLiteral("C059 [urw]"))) {
        EXPECT_GE(list.IndexOf(QStringLiteral("C059")), 0);
        EXPECT_EQ(list.IndexOf(QStringLiteral("C059 [urw]")), -1);
    }
}

TEST(FmxTest, FontFamilyDropsTheFoundryQtAdds)
{
    const struct
    {
        const char* Name;
        const char* Family;
    } cases[] = {
        {"C059 [urw]", "C059"},
        {"C059 [UKWN]", "C059"},
        {"D050000L [URW ]", "D050000L"},
        {"Nimbus Sans [urw]", "Nimbus Sans"},
        {"DejaVu Sans", "DejaVu Sans"},
        {"", ""},
        {"Odd [name] Sans", "Odd [name] Sans"}, // no foundry at the end
        {"[urw]", "[urw]"},                     // nothing before it: no family to keep
        {"Sans [a] [b]", "Sans [a]"},
    };
    // Only one trailing " [...]" group that follows some text is removed; a group standing alone,
    // or one in the middle, stays.
    for (const auto& c : cases)
        EXPECT_EQ(pgnFontFamily(QString::fromLatin1(c.Name)), QString::fromLatin1(c.Family)) << c.Name;
}

TEST(FmxTest, ClipboardCarriesPlainText)
{
    SetClipboard(QStringLiteral("<TpgnMemoView Name=\"Memo1\"/> äö"));
    EXPECT_EQ(GetClipboard(), QStringLiteral("<TpgnMemoView Name=\"Memo1\"/> äö"));
    // An empty string round-trips as empty.
    SetClipboard(QString());
    EXPECT_EQ(GetClipboard(), QString());
}

TEST(FmxTest, ShortAndLongHint)
{
    struct Case
    {
        const char* Hint;
        const char* Short;
        const char* Long;
    };
    const Case cases[] = {
        {"Save|Saves the report", "Save", "Saves the report"},
        {"Save the report", "Save the report", "Save the report"},
        {"a|b|c", "a", "b|c"},
        {"|long", "", "long"},
        {"short|", "short", ""},
        {"", "", ""},
    };
    // The hint splits at the first '|': the short part before it, the long part after it. With no
    // bar, both parts are the whole hint.
    for (const Case& k : cases) {
        EXPECT_EQ(GetShortHint(QString::fromUtf8(k.Hint)), QString::fromUtf8(k.Short)) << k.Hint;
        EXPECT_EQ(GetLongHint(QString::fromUtf8(k.Hint)), QString::fromUtf8(k.Long)) << k.Hint;
    }
}

TEST(FmxTest, RotationAndTranslationMatrices)
{
    const float angle = 0.5f;
    const QTransform r = CreateRotationMatrix(angle);
    const float c = static_cast<float>(std::cos(0.5)), s = static_cast<float>(std::sin(0.5));
    // m12 holds sin and m21 holds -sin, matching Qt's row-vector convention, in which points
    // multiply from the left.
    EXPECT_EQ(r.m11(), c);
    EXPECT_EQ(r.m12(), s);
    EXPECT_EQ(r.m13(), 0.0);
    EXPECT_EQ(r.m21(), -s);
    EXPECT_EQ(r.m22(), c);
    EXPECT_EQ(r.m23(), 0.0);
    EXPECT_EQ(r.m31(), 0.0);
    EXPECT_EQ(r.m32(), 0.0);
    EXPECT_EQ(r.m33(), 1.0);
    // Row vectors: (1, 0) goes to (cos, sin).
    const QPointF p = r.map(QPointF(1, 0));
    EXPECT_DOUBLE_EQ(p.x(), c);
    EXPECT_DOUBLE_EQ(p.y(), s);

    const QTransform t = CreateTranslateMatrix(2.5f, -3.0f);
    // Translation lives in m31 and m32, so (1, 1) maps to (3.5, -2).
    EXPECT_EQ(t.m31(), 2.5);
    EXPECT_EQ(t.m32(), -3.0);
    EXPECT_EQ(t.map(QPointF(1, 1)), QPointF(3.5, -2.0));
    EXPECT_TRUE(CreateTranslateMatrix(0, 0).isIdentity());
}

TEST(FmxTest, ComponentFormIsTheFirstWindowAbove)
{
    auto form = std::make_unique<QWidget>();
    auto* panel = new QWidget(form.get());
    auto* button = new QWidget(panel);
    // The lookup climbs the parents to the first window. The form has no window above it, so it
    // gets nullptr, as do a null pointer and a chain of plain QObjects.
    EXPECT_EQ(GetComponentForm(button), form.get());
    EXPECT_EQ(GetComponentForm(panel), form.get());
    EXPECT_EQ(GetComponentForm(form.get()), nullptr);
    EXPECT_EQ(GetComponentForm(nullptr), nullptr);

    QObject plain;
    QObject child(&plain);
    EXPECT_EQ(GetComponentForm(&child), nullptr);
}

TEST(FontTest, WrittenAsNameResolutionStyleColourAndHeight)
{
    // Pins invariant number formatting for this scope, so decimals are written with a point
    // whatever the process locale.
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    TpgnXMLSerializer serializer(nullptr);
    TpgnFont f;
    // At the defaults only Name, PixelsPerInch and Height are written. Style and Color are left
    // out at their defaults, and Size is never written, since its value travels in Height.
    EXPECT_EQ(serializer.ObjToXML(&f, QStringLiteral("Font.")),
              QStringLiteral(" Font.Name=\"Arial\" Font.PixelsPerInch=\"96\" Font.Height=\"-13.333333\""));

    f.SetName(QStringLiteral("DejaVu Sans"));
    f.SetSize(12.0f);
    f.SetStyle({fsBold, fsUnderline});
    f.SetColor(0xFFFF0000);
    const QString text = serializer.ObjToXML(&f);
    // Style 5 is bold (1) plus underline (4); Color -65536 is 0xFFFF0000 read as a signed 32-bit
    // value; Height -16 is -12 × 96 / 72.
    EXPECT_EQ(text, QStringLiteral(" Name=\"DejaVu Sans\" PixelsPerInch=\"96\" Style=\"5\" Color=\"-65536\" "
                                   "Height=\"-16\""));

    CountingFont back;
    serializer.XMLToObj(text, &back.Font);
    // Errors() collects the problems met while reading; none are expected for text the serializer
    // wrote itself.
    EXPECT_EQ(serializer.Errors().Count(), 0);
    EXPECT_EQ(back.Font.Name(), f.Name());
    EXPECT_EQ(back.Font.Size(), 12.0f);
    EXPECT_EQ(back.Font.Style(), f.Style());
    EXPECT_EQ(back.Font.Color(), f.Color());

    // The height read sets the size through the resolution read before it.
    serializer.XMLToObj(QStringLiteral(" PixelsPerInch=\"72\" Height=\"-16\""), &back.Font);
    EXPECT_EQ(back.Font.Size(), 16.0f);
}
