#pragma once

// The script library's one explicit start-up: registers the built-in languages (PascalScript,
// C++Script, BasicScript, JScript, in this order). Call it before compiling a script; a second
// call does nothing.
void ktInitialize();
