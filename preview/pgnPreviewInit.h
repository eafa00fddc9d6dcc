#pragma once

// Start-up of the preview library: runs the model's start-up first. Call it before the library's
// windows are used; further calls do nothing.
void pgnPreviewInitialize();
