#pragma once

// The message an object shows in red in its box instead of what it cannot draw: a barcode whose
// text does not encode, a chart whose values do not convert.

#include <QString>

class TCanvas;
class TpgnView;

// Text in red, word-wrapped, aligned left and top in View's box as its last BeginDraw placed it,
// 2 report pixels in from the top left corner, in "Arial" of 8 points. Inset and size are in
// report units and scaled by the view's scales alone, so paper shows the message where the
// preview does.
void pgnDrawErrorText(TCanvas& Canvas, const TpgnView& View, const QString& Text);
