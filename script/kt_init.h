#pragma once

// The script library's one explicit start-up: registers the built-in languages (PascalScript,
// C++Script, BasicScript, JScript, in this order) and the core binding modules (basic classes,
// INI files) at their ranks. Call it before compiling a script; a second call does nothing.
void ktInitialize();
