#pragma once

// Start-up of the designer library: registers what the designer's units register when a program
// starts. Further calls do nothing.
void pgnDesignerInitialize();
