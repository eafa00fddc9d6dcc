#pragma once

// Start-up of the preview library: runs the model's start-up first. Call it before the library's
// windows are used; further calls do nothing.
void pgnPreviewInitialize();

// Every start-up a program that builds and shows reports needs, the viewer's and the designer's
// alike: the preview (with the model and the engine), the add-in objects, and the script engine
// with its graphics, forms, dialogs and chart bindings, so that a report's script knows the same
// names in every such program. Further calls do nothing.
void pgnReportProgramInitialize();
