#pragma once

// The engine library's one start-up: runs the model's start-up first, then puts the creation of
// the band engine and of the prepared-pages store into the report's slots. Any number of calls is
// safe.
void pgnEngineInitialize();
