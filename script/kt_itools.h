#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace rtl {
class StringList;
class Variant;
}

// The language registry: language names mapped to grammar texts, in registration order; names
// compare without regard to case.

// Replaces the grammar of a registered name in place (the list shows the name as written now), or
// appends a new entry.
void ktRegisterLanguage(const QString& Name, const QString& Grammar);
// The grammar text of Name; an unknown name raises rtl::Exception with SLangNotFound
// ("Language '%s' not found").
QString ktGetLanguage(const QString& Name);
// Clears List and adds the registered names in registration order, leaving out names that start
// with '@' (those can be compiled by name but are not offered in lists).
void ktGetLanguageList(rtl::StringList& List);
void ktGetLanguageList(QStringList& List);

class TktScript;
class TktXMLItem;

// Describes what Script offers to its author under Item: the elements "Functions" (one child per
// category, one "item" per global function with its declaration in "text" and its description in
// "description"), "Classes" (one "item" per class, under it one per member), "Types" (one "item"
// per enumeration listing its values), "Variables" and "Constants". The five are found or created
// first, so a second call adds to them. Only Script's own registry is walked, in its order; with
// FunctionsOnly set only the functions are added. Texts are stored escaped, so any character
// reads back as written.
void GenerateXMLContents(TktScript* Script, TktXMLItem* Item, bool FunctionsOnly = false);

// The bit mask a script passes for a set: a number as it is, or a set constructor ([a, b], with
// ranges a..b). Elements are bit values (the constants of AddEnumSet), or, with Ordinals,
// ordinals whose bits are set (crTopLeft = 0 stands for bit 1).
uint32_t ktSetMaskOf(const rtl::Variant& Value, bool Ordinals);
