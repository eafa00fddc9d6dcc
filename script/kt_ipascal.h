#pragma once

// The PascalScript syntax: a grammar text registered under the language name "PascalScript",
// the default syntax of every script.
void ktRegisterPascalScript();
