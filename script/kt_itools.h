#pragma once

#include <QString>
#include <QStringList>

namespace rtl {
class StringList;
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
