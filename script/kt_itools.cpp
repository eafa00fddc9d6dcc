/*
 * Keeps a process-wide registry of named language grammars, builds a contents tree of what a
 * script registry offers, and turns set values from scripts into 32-bit masks. The registry is a
 * function-local vector searched linearly with case-insensitive names, so lookups, re-registration
 * and listing all follow registration order. GenerateXMLContents walks the script's items once and
 * sorts each into one of five top-level elements of the given tree. It writes the collected
 * enumeration types only after that walk.
 */
#include "script/kt_itools.h"

#include "rtl/Exception.h"
#include "rtl/StringList.h"
#include "script/kt_iconst.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"
#include "script/kt_xml.h"

#include <algorithm>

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
    // Created on first use, so a registration made from another static initializer still finds the
    // vector constructed.
    static std::vector<Language> languages;
    return languages;
}

Language* findLanguage(const QString& name)
{
    for (Language& l : registry()) {
        // Case-insensitive, so "Abc" and "ABC" are one entry; the first match is returned.
        if (l.name.compare(name, Qt::CaseInsensitive) == 0)
            return &l;
    }
    return nullptr;
}

} // namespace

void ktRegisterLanguage(const QString& Name, const QString& Grammar)
{
    // Re-registering keeps the entry's place in the list but takes the new spelling of the name
    // along with the new grammar.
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
    // Every "%s" in the message text is replaced by Name.
    throw rtl::Exception(ktMessage(SLangNotFound).replace(QLatin1String("%s"), Name));
}

void ktGetLanguageList(QStringList& List)
{
    List.clear();
    for (const Language& l : registry()) {
        // Names starting with '@' stay in the registry and ktGetLanguage still finds them; they
        // are left out only here.
        if (!l.name.startsWith(u'@'))
            List.append(l.name);
    }
}

void ktGetLanguageList(rtl::StringList& List)
{
    // Built through the QStringList overload, so both list forms apply the same '@' filter.
    QStringList names;
    ktGetLanguageList(names);
    List.Clear();
    List.AddStrings(names);
}

// ---- Contents tree ----

namespace {

TktXMLItem* findOrAdd(TktXMLItem* Parent, const QString& Name)
{
    // Matches the element name case-insensitively, so a second call over the same tree reuses the
    // elements made by the first.
    const int at = Parent->Find(Name);
    if (at >= 0)
        return Parent->Items(at);
    TktXMLItem* child = Parent->Add();
    child->SetName(Name);
    return child;
}

TktXMLItem* addItem(TktXMLItem* Parent, const QString& Text)
{
    // There is no check for an existing child: each call adds a new "item" element, even with
    // equal text.
    TktXMLItem* item = Parent->Add();
    item->SetName(QStringLiteral("item"));
    item->SetProp(QStringLiteral("text"), Text);
    return item;
}

QString memberText(TktCustomHelper* Member)
{
    // Properties, index methods and everything else, which is shown as an event, are told apart by
    // dynamic type.
    if (dynamic_cast<TktPropertyHelper*>(Member))
        return QLatin1String("property ") + Member->Name() + QLatin1String(": ") + Member->GetFullTypeName();
    if (auto* m = dynamic_cast<TktMethodHelper*>(Member)) {
        if (!m->IndexMethod())
            return m->Syntax();
        // For an index method the declaration's first word is swapped: "function Items(Index:
        // Integer): String" becomes "index property Items(Index: Integer): String", because mid
        // keeps the blank.
        const QString syntax = m->Syntax().trimmed();
        const qsizetype blank = syntax.indexOf(u' ');
        return QLatin1String("index property") + (blank < 0 ? QString() : syntax.mid(blank));
    }
    return QLatin1String("event ") + Member->Name();
}

// A constant's value as the contents show it: Null (the constant "Null" among them) and values
// without a text form must not stop the listing.
QString constantText(const rtl::Variant& Value)
{
    if (Value.isNull())
        return QStringLiteral("Null");
    try {
        return Value.toString();
    } catch (const rtl::Exception&) {
        return QString();
    }
}

} // namespace

void GenerateXMLContents(TktScript* Script, TktXMLItem* Item, bool FunctionsOnly)
{
    if (!Script || !Item)
        return;
    TktXMLItem* functions = findOrAdd(Item, QStringLiteral("Functions"));
    TktXMLItem* classes = findOrAdd(Item, QStringLiteral("Classes"));
    TktXMLItem* types = findOrAdd(Item, QStringLiteral("Types"));
    TktXMLItem* variables = findOrAdd(Item, QStringLiteral("Variables"));
    TktXMLItem* constants = findOrAdd(Item, QStringLiteral("Constants"));

    // Enumeration values collected per type, in registry order; the type elements are made at
    // the end.
    std::vector<std::pair<QString, QStringList>> enums;

    for (int i = 0; i < Script->Count(); ++i) {
        TktRegistryObject* object = Script->Items(i);
        if (auto* method = dynamic_cast<TktMethodHelper*>(object)) {
            // Categories are keyed by name case-insensitively. The text property is rewritten for
            // every function, so it carries the spelling of the last function seen in that
            // category.
            TktXMLItem* category = findOrAdd(functions, method->Category());
            category->SetProp(QStringLiteral("text"), method->Category());
            TktXMLItem* item = addItem(category, method->Syntax());
            item->SetProp(QStringLiteral("description"), method->Description());
            continue;
        }
        // Functions are matched before this test, so FunctionsOnly still lists them and drops
        // everything else.
        if (FunctionsOnly)
            continue;
        if (auto* cls = dynamic_cast<TktClassVariable*>(object)) {
            TktXMLItem* item = addItem(classes, cls->Name() + QLatin1String(" = class(") + cls->Ancestor() + u')');
            for (int m = 0; m < cls->MembersCount(); ++m)
                addItem(item, memberText(cls->Members(m)));
            continue;
        }
        auto* variable = dynamic_cast<TktVariable*>(object);
        if (!variable)
            continue;
        if (variable->Typ() == fvtEnum) {
            // An enumeration variable named like its own type is skipped, so only the other names
            // appear as values.
            if (variable->Name().compare(variable->TypeName(), Qt::CaseInsensitive) == 0)
                continue;
            // Type names group case-insensitively and keep the spelling first seen, in first-seen
            // order; values A and B of type T become "T: (A,B)".
            auto it = std::find_if(enums.begin(), enums.end(), [&](const auto& e) {
                return e.first.compare(variable->TypeName(), Qt::CaseInsensitive) == 0;
            });
            if (it == enums.end())
                it = enums.insert(enums.end(), {variable->TypeName(), QStringList()});
            it->second << variable->Name();
            continue;
        }
        QString text = variable->Name() + QLatin1String(": ") + variable->GetFullTypeName();
        // Read-only variables are listed as constants with their value appended, e.g. "Name:
        // Integer = 5"; others go to Variables without a value.
        if (variable->IsReadOnly()) {
            text += QLatin1String(" = ") + constantText(variable->GetValue());
            addItem(constants, text);
        } else {
            addItem(variables, text);
        }
    }
    for (const auto& [typeName, names] : enums)
        addItem(types, typeName + QLatin1String(": (") + names.join(u',') + u')');
}

uint32_t ktSetMaskOf(const rtl::Variant& Value, bool Ordinals)
{
    // Not a set constructor: Null or Empty gives 0, and anything else is read as a 64-bit integer
    // and cut to its low 32 bits.
    if (!Value.isArray())
        return Value.isNullOrEmpty() ? 0u : static_cast<uint32_t>(Value.toInt64());
    const auto bit = [Ordinals](int64_t e) -> uint32_t {
        if (!Ordinals)
            return static_cast<uint32_t>(e);
        // Ordinals outside 0..31 contribute nothing, and ranges below are clipped to that span.
        return e >= 0 && e < 32 ? 1u << e : 0u;
    };
    uint32_t mask = 0;
    const int high = Value.arrayHighBound(1);
    for (int i = Value.arrayLowBound(1); i <= high;) {
        const int64_t e = Value.arrayGet(i).toInt64();
        // A range arrives as three elements: start, Null and end. With Ordinals, [1, Null, 3] sets
        // bits 1 to 3, giving 14, while [1, 3] gives 10.
        if (i + 2 <= high && Value.arrayGet(i + 1).isNull()) {
            // A range: every ordinal from e to its end (bit values have no range between them).
            const int64_t last = Value.arrayGet(i + 2).toInt64();
            if (Ordinals)
                for (int64_t k = std::max<int64_t>(e, 0); k <= std::min<int64_t>(last, 31); ++k)
                    mask |= bit(k);
            else
                mask |= bit(e) | bit(last);
            i += 3;
        } else {
            mask |= bit(e);
            ++i;
        }
    }
    return mask;
}
