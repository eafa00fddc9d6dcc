#include "objects/barcode/pgnBarcodeText.h"

#include "platform/TextMeasurer.h"

#include <QRectF>

#include <algorithm>
#include <vector>

QSizeF pgnCentredTextRoom(platform::TextMeasurer& Measurer, const TCanvasFont& Font, const QString& Text)
{
    // The lines as a canvas places them in a box of no width at the origin: centred on 0 along,
    // hanging from 0 across.
    std::vector<platform::PlacedLine> lines;
    platform::placeLines(Measurer, Font, QRectF(), platform::drawnText(Text), false, TTextAlign::Center,
                         TTextAlign::Leading, {}, lines);
    double half = 0;
    double bottom = 0;
    for (const platform::PlacedLine& line : lines) {
        if (line.Text.isEmpty())
            continue;
        const QRectF ink = Measurer.lineInk(Font, line.Text, line.RightToLeft);
        if (ink.isEmpty())
            continue;
        const QRectF placed = ink.translated(line.Origin);
        half = std::max({half, line.Width / 2, -placed.left(), placed.right()});
        bottom = std::max(bottom, placed.bottom());
    }
    return {2 * half, bottom};
}
