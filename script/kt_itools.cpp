#include "script/kt_itools.h"

#include "rtl/Exception.h"
#include "rtl/StringList.h"
#include "script/kt_iconst.h"

#include <utility>
#include <vector>

namespace {

struct Language
{
    QString name;
    QString grammar;
};

std::vector<Language>& registry()
{
    static std::vector<Language> languages;
    return languages;
}

Language* findLanguage(const QString& name)
{
    for (Language& l : registry()) {
        if (l.name.compare(name, Qt::CaseInsensitive) == 0)
            return &l;
    }
    return nullptr;
}

} // namespace

void ktRegisterLanguage(const QString& Name, const QString& Grammar)
{
    if (Language* l = findLanguage(Name)) {
        l->name = Name;
        l->grammar = Grammar;
        return;
    }
    registry().push_back({Name, Grammar});
}

QString ktGetLanguage(const QString& Name)
{
    if (const Language* l = findLanguage(Name))
        return l->grammar;
    throw rtl::Exception(ktMessage(SLangNotFound).replace(QLatin1String("%s"), Name));
}

void ktGetLanguageList(QStringList& List)
{
    List.clear();
    for (const Language& l : registry()) {
        if (!l.name.startsWith(u'@'))
            List.append(l.name);
    }
}

void ktGetLanguageList(rtl::StringList& List)
{
    QStringList names;
    ktGetLanguageList(names);
    List.Clear();
    List.AddStrings(names);
}
