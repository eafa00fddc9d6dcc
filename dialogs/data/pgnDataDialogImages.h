#pragma once

// The pictures of the variables editor and the watch window, drawn into the text store's button
// strip where its cells are empty, after the designer's own (pgnDrawDesignerButtonImages), which
// these windows use too. By (row, column): new category (20, 2), new variable (6, 0), OK (21, 0),
// Cancel (21, 2), add watch (22, 0), edit watch (22, 1). Further calls do nothing new.
void pgnDrawDataDialogImages();
