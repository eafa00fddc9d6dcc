#pragma once

// Dialogs whose controls stand at fixed places, made to hold their texts at any font.

class QWidget;

namespace platform {

// Grows Window's fixed places until every text shows whole at the fonts in force, before Window
// is shown: places are given in pixels for one font, and a larger font cut labels short.
// - A label, check box, radio button, push button or group title narrower or lower than its text
//   grows to it; what lies after it in its group (right of it, across all rows, so columns stay
//   aligned; below it likewise) moves along, and the group grows by as much, keeping its margin.
// - Then a control that reached across its group stretches with it, and push buttons standing at
//   the group's far edge (OK and Cancel) move with that edge; other controls keep their places.
// - A control in a layout gets the minimum size its text needs, and a window with a layout the
//   size its minimum asks for.
// - The window grows as wide as the desktop's title bar needs to show its whole title (an estimate
//   on the generous side: the bold title beside four buttons), its controls following as above.
// Nothing shrinks, so the given sizes are minimums, and a window whose texts fit is left as it is.
// Qt's compound controls (lists, combo boxes, tab bars) and widgets whose Qt property
// "PlacesItself" is true lay out their own parts and are left alone.
void fitToTexts(QWidget& Window);

} // namespace platform
