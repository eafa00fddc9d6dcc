#pragma once

// The room a barcode's human-readable text takes where it is drawn centred in a box and hanging
// from the box's top, as the digits of a linear symbol and the footer of a matrix symbol are.

#include "platform/CanvasTypes.h"

#include <QSizeF>
#include <QString>

namespace platform {
class TextMeasurer;
}

// How wide a box must be for Text in Font, drawn centred in it without wrapping, to hold the
// text's advance and its ink, and how far below the box's top the ink reaches; 0 x 0 for a text
// that draws nothing.
QSizeF pgnCentredTextRoom(platform::TextMeasurer& Measurer, const TCanvasFont& Font, const QString& Text);
