#pragma once

class QIcon;

// Draws every picture of the designer into the empty cells of the text store's button strip: the
// preview window's, the designer window's tool bars, menus and objects bar, and the trees' nodes
// (pgnDrawTreeImages). Windows and dialogs of the designer call it before they take a picture from
// the strip; a cell two of them name shows the picture drawn first. Further calls do nothing new.
void pgnDrawDesignerButtonImages();
// The tool bars', menus' and objects bar's pictures alone (the part of the above drawn here).
void pgnDrawDesignerToolImages();
// The strip's cell (Row, Col) as an icon; an empty icon for a negative Row.
QIcon pgnStripIcon(int Row, int Col);
