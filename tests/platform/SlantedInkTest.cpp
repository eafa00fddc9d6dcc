// A family without an italic face of its own is drawn italic by Qt, which slants the upright
// glyphs: the ink the measurer gives for such text is where the slanted glyphs leave it.
#include "platform/Canvas.h"
#include "platform/TextMeasurer.h"

#include "tests/support/FontFamilies.h"
#include "tests/support/InkImages.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The families of the bounded list whose italic Qt makes by slanting the upright face (the face
// Qt picks for italic is not an italic or oblique one), each with a text its face draws.
struct SlantedFamily
{
    QString Family;
    QString Text;
};

std::vector<SlantedFamily> slantedFamilies()
{
    const QStringList texts = {QStringLiteral("Hlfj|"), QString::fromUtf8("ΣΩαβγ"), QString::fromUtf8("✈✂✓❤")};
    std::vector<SlantedFamily> found;
    for (const QString& family : testsupport::familiesToTest()) {
        QFont font(family);
        font.setPixelSize(60);
        font.setItalic(true);
        const QRawFont raw = QRawFont::fromFont(font);
        const QString style = raw.styleName();
        if (!raw.isValid() || style.contains(QLatin1String("Italic"), Qt::CaseInsensitive) ||
            style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive))
            continue;
        for (const QString& text : texts) {
            if (std::all_of(text.begin(), text.end(), [&](QChar c) { return raw.supportsCharacter(c); })) {
                found.push_back({family, text});
                break;
            }
        }
    }
    return found;
}

} // namespace

TEST(SlantedFaces, InkIsWhereTheSlantedGlyphsLeaveIt)
{
    // Text at 60 pixels in each such family (Nimbus Sans under one of its foundries, the symbol
    // families), italic, drawn on a sheet from a baseline on a whole pixel: the ink on the sheet
    // is the measurer's ink around the line's origin within a pixel on every side. The glyph boxes
    // Qt gives for a face it slants are not where the slanted glyphs leave ink.
    const std::vector<SlantedFamily> families = slantedFamilies();
    if (families.empty())
        GTEST_SKIP() << "no installed family is slanted by Qt";
    platform::TextMeasurer& measurer = *platform::defaultTextMeasurer();
    for (const SlantedFamily& f : families) {
        const TCanvasFont font{f.Family, 60, {fsItalic}};
        const std::string what = f.Family.toStdString() + " \"" + f.Text.toStdString() + '"';
        // The baseline on row 80.
        const QRectF rect(40.25, 80 - measurer.ascent(font), 400, 120);
        QImage sheet(500, 160, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::white);
        {
            platform::PainterCanvas canvas(sheet);
            canvas.SetFont(font);
            canvas.SetFillColor(0xFF000000);
            canvas.FillText(rect, f.Text, false, 1, TTextAlign::Leading, TTextAlign::Leading);
        }
        const QRect ink = testsupport::inkBox(sheet);
        ASSERT_FALSE(ink.isEmpty()) << what;
        const QPointF origin(rect.left(), 80);
        const QRectF expected = measurer.lineInk(font, f.Text, false).translated(origin);
        EXPECT_NEAR(ink.left(), expected.left(), 1) << what;
        EXPECT_NEAR(ink.right() + 1, expected.right(), 1) << what;
        EXPECT_NEAR(ink.top(), expected.top(), 1) << what;
        EXPECT_NEAR(ink.bottom() + 1, expected.bottom(), 1) << what;

        std::vector<QGlyphRun> runs;
        ASSERT_TRUE(measurer.lineGlyphs(font, f.Text, false, runs)) << what;
        QRectF boxes;
        for (const QGlyphRun& run : runs)
            for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i)
                boxes |= run.rawFont().boundingRect(run.glyphIndexes()[i]).translated(run.positions()[i] + origin);
        EXPECT_GT(std::max(std::abs(ink.left() - boxes.left()), std::abs(ink.right() + 1 - boxes.right())), 2) << what;
    }
}
