#pragma once

// The objects library's one start-up: runs the model's start-up first, then registers the add-in
// objects' classes, registry entries and script bindings in a fixed order (linear barcodes first).
// Any number of calls is safe. The registry entries and bindings are taken out again at program
// end.
void pgnObjectsInitialize();
