#pragma once

// Shared by the expression tests and the expression benchmark: script variables to read, and a set
// written as one token built into the pieces the compiler would hand an expression.

#include "script/kt_iexpression.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_itoolsTypes.h"

#include <QStringList>

#include <memory>

namespace exprtest {

// Adds a variable holding a value to the script and gives it back (the script owns it).
inline TktVariable* addVariable(TktScript& script, const QString& name, TktVarType typ,
                                const QString& typeName, const rtl::Variant& value)
{
    auto v = std::make_unique<TktVariable>(name, typ, typeName);
    v->SetValue(value);
    TktVariable* raw = v.get();
    script.Add(name, std::move(v));
    return raw;
}

// A finalized expression of one constant ("3", "'a'"), as a set member.
inline std::unique_ptr<TktCustomVariable> constant(const QString& text)
{
    auto e = std::make_unique<TktExpression>(nullptr);
    e->AddConst(ParserStringToVariant(text));
    e->Finalize();
    return e;
}

// "[a,b..c]": constant members; a range is its low end, a null member, and its high end.
inline std::unique_ptr<TktSetExpression> setOf(const QString& token)
{
    auto set = std::make_unique<TktSetExpression>();
    for (const QString& m : token.mid(1, token.size() - 2).split(',')) {
        const QStringList range = m.split("..");
        set->AddMember(constant(range[0]));
        if (range.size() == 2) {
            set->AddMember(nullptr);
            set->AddMember(constant(range[1]));
        }
    }
    return set;
}

} // namespace exprtest
