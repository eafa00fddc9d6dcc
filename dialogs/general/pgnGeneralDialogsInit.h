#pragma once

// Fills the dialog table's slots of the frame, picture, lines, style sheet, tab order, about,
// font and find dialogs. A slot handed a value of another type than its own answers as a
// cancelled dialog. Further calls change nothing.
void pgnRegisterGeneralDialogs();
