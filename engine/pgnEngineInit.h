#pragma once

// The engine library's one start-up: runs the model's start-up first, then puts the creation of
// the prepared-pages store into the report's slot. Any number of calls is safe.
void pgnEngineInitialize();
