#pragma once

// The pictures of the data and report trees' nodes, drawn into the text store's button strip
// where its cells are empty (16 x 16, as the tool-bar glyphs). By index (ten cells to a row):
// folder 66, data set 72, field 54, variable 224 and 80 (the variables editor's), function 52,
// class 78, report 134, report page 135, dialog page 136, data page 53, and the bands: report
// title 154, summary 155, page header 156, page footer 157, column header 158, column footer 159,
// header 160, footer 161, data 162, group header 163, group footer 164, child 165, overlay 166.
// Further calls do nothing new.
void pgnDrawTreeImages();
