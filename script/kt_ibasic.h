#pragma once

// The BasicScript syntax: a grammar text registered under the language name "BasicScript".
void ktRegisterBasicScript();
