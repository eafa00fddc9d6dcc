#pragma once

// The C++Script syntax: a grammar text registered under the language name "C++Script".
void ktRegisterCppScript();
