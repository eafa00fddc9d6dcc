#pragma once

// The JScript syntax: a grammar text registered under the language name "JScript".
void ktRegisterJScript();
