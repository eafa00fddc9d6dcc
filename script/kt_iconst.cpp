/*
 * Holds the engine's message texts in one process-wide table indexed by TktMessage, built on first
 * use from a constant array of key and default-text pairs. Lookups, replacements and resets all go
 * through texts(), so a text stored by ktSetMessage is what ktMessage returns until
 * ktResetMessages restores the defaults.
 */
#include "script/kt_iconst.h"

#include <array>

namespace {

struct MessageDef
{
    const char* key;
    const char* text;
};

// Entry i must belong to enumeration value i, because every function here indexes this array by
// the TktMessage value cast to a size.
constexpr std::array<MessageDef, ktMessageCount> kDefaults = {{
    {"SLangNotFound", "Language '%s' not found"},
    {"SInvalidLanguage", "Invalid language definition"},
    {"SIdRedeclared", "Identifier redeclared: "},
    {"SUnknownType", "Unknown type: "},
    {"SIncompatibleTypes", "Incompatible types"},
    {"SIdUndeclared", "Undeclared identifier: "},
    {"SClassRequired", "Class type required"},
    {"SIndexRequired", "Index required"},
    {"SStringError", "Strings doesn't have properties or methods"},
    {"SClassError", "Class %s does not have a default property"},
    {"SArrayRequired", "Array type required"},
    {"SVarRequired", "Variable required"},
    {"SNotEnoughParams", "Not enough actual parameters"},
    {"STooManyParams", "Too many actual parameters"},
    {"SLeftCantAssigned", "Left side cannot be assigned to"},
    {"SForError", "For loop variable must be numeric variable"},
    {"SEventError", "Event handler must be a procedure"},
    {"SSyntaxError", "Syntax error"},
    {"SNestingTooDeep", "Script nested too deeply"},
    {"SBreakOutsideLoop", "BREAK or CONTINUE outside of a loop"},
}};

std::array<QString, ktMessageCount>& texts()
{
    // A function-local static is initialised once, on the first call to any of the functions that
    // reach it; later calls return the same table.
    static std::array<QString, ktMessageCount> table = [] {
        std::array<QString, ktMessageCount> t;
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = QString::fromLatin1(kDefaults[i].text);
        return t;
    }();
    return table;
}

} // namespace

QString ktMessage(TktMessage Message)
{
    return texts()[static_cast<size_t>(Message)];
}

QString ktMessageKey(TktMessage Message)
{
    return QString::fromLatin1(kDefaults[static_cast<size_t>(Message)].key);
}

QStringList ktMessageKeys()
{
    QStringList keys;
    for (const MessageDef& d : kDefaults)
        keys.append(QString::fromLatin1(d.key));
    return keys;
}

bool ktSetMessage(const QString& Key, const QString& Text)
{
    for (size_t i = 0; i < kDefaults.size(); ++i) {
        // Keys match without regard to case, so "slangnotfound" replaces the text of
        // SLangNotFound; the first match wins, and an unknown key changes nothing and yields
        // false.
        if (Key.compare(QLatin1String(kDefaults[i].key), Qt::CaseInsensitive) == 0) {
            texts()[i] = Text;
            return true;
        }
    }
    return false;
}

void ktResetMessages()
{
    for (size_t i = 0; i < kDefaults.size(); ++i)
        texts()[i] = QString::fromLatin1(kDefaults[i].text);
}
