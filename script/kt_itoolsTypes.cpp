/*
 * Maps type names to value kinds and decides which kinds and classes may stand in for one another.
 * It also converts between Variants and host argument records, and reads literals, host
 * declarations and "line:column" positions. ParseMethodSyntax builds on the rest: it resolves
 * result and parameter kinds through StrToVarType and reads default values through
 * ParserStringToVariant, looking named constants up in the script. The compatibility checks are
 * layered the same way: AssignCompatible narrows TypesCompatible, which calls ClassesCompatible
 * for class kinds.
 */
#include "script/kt_itoolsTypes.h"

#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/Reflection.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"
#include "script/kt_iparser.h"

#include <QStringList>

using rtl::Variant;

TktVarType StrToVarType(const QString& TypeName, TktScript* Script)
{
    // The empty name would find the helpers kept under the empty name; it names no type.
    if (TypeName.isEmpty() || !Script)
        return fvtClass;
    // Any registered item counts, not only types, so a variable's name yields that variable's
    // kind.
    if (const TktCustomVariable* item = Script->Find(TypeName))
        return item->Typ();
    return fvtClass;
}

bool ClassesCompatible(const QString& Class1, const QString& Class2, TktScript* Script)
{
    if (!Script)
        return false;
    const TktClassVariable* c1 = Script->FindClass(Class1);
    const TktClassVariable* c2 = Script->FindClass(Class2);
    if (!c1 || !c2)
        return false;
    if (c1 == c2)
        return true;
    // Host inheritance decides only when both sides carry a host class reference; otherwise only
    // the registered ancestor chain below decides.
    if (c1->ClassRef() && c2->ClassRef() && c2->ClassRef()->InheritsFrom(*c1->ClassRef()))
        return true;
    // The ancestors as registered, which is how scripts see the classes (the root TObject has no
    // host class above the others); bounded against cycles.
    const TktClassVariable* c = c2;
    // Walks from Class2 up through the ancestor names registered with Script. With C registered as
    // class(B) and B as class(A), ClassesCompatible("A", "C", Script) meets A on the third step.
    for (int depth = 0; c && depth < 64; ++depth) {
        if (c == c1)
            return true;
        c = Script->FindClass(c->Ancestor());
    }
    return false;
}

bool TypesCompatible(const TktTypeRec& Expected, const TktTypeRec& Given, TktScript* Script)
{
    const TktVarType g = Given.Typ;
    switch (Expected.Typ) {
    case fvtInt:
    // Integer kinds accept floats and enumerations here; only AssignCompatible rejects a float
    // going into an fvtInt item.
    case fvtInt64: return g == fvtInt || g == fvtFloat || g == fvtVariant || g == fvtEnum || g == fvtInt64;
    case fvtFloat: return g == fvtInt || g == fvtFloat || g == fvtVariant;
    case fvtBool: return g == fvtBool || g == fvtVariant;
    case fvtChar:
    case fvtString: return g == fvtChar || g == fvtString || g == fvtVariant;
    // A class slot takes a variant, or a class that is Expected's class or descends from it; the
    // expected class is passed first to ClassesCompatible.
    case fvtClass:
        return g == fvtVariant ||
               (g == fvtClass && ClassesCompatible(Expected.TypeName, Given.TypeName, Script));
    case fvtArray: return g == fvtArray || g == fvtVariant;
    case fvtVariant: return true;
    // An enumeration takes integers, or an enumeration whose type name is equal ignoring case.
    case fvtEnum:
        return g == fvtInt || g == fvtVariant || g == fvtInt64 ||
               (g == fvtEnum && Expected.TypeName.compare(Given.TypeName, Qt::CaseInsensitive) == 0);
    // The constructor kind matches nothing, not even a variant.
    case fvtConstructor: return false;
    }
    return false;
}

bool AssignCompatible(const TktCustomVariable* Target, const TktCustomVariable* Source, TktScript* Script)
{
    // Only fvtInt is guarded; an fvtInt64 target still takes a float through TypesCompatible.
    if (Target->Typ() == fvtInt && Source->Typ() == fvtFloat)
        return false;
    return TypesCompatible({Target->Typ(), Target->TypeName()}, {Source->Typ(), Source->TypeName()}, Script);
}

// ---- Host argument arrays ----

Variant VarRecToVariant(const TktVarRec& Item)
{
    switch (Item.VType) {
    case TktVarRec::vtInteger: return Variant(Item.Value.toInt());
    case TktVarRec::vtBoolean: return Variant(Item.Value.toBool());
    case TktVarRec::vtExtended:
    // Currency comes back as a double, not as a fixed-point value.
    case TktVarRec::vtCurrency: return Variant(Item.Value.toDouble());
    case TktVarRec::vtInt64: return Variant(static_cast<qint64>(Item.Value.toInt64()));
    case TktVarRec::vtChar:
    case TktVarRec::vtWideChar:
    case TktVarRec::vtString:
    case TktVarRec::vtAnsiString:
    case TktVarRec::vtUnicodeString:
    case TktVarRec::vtWideString: return Variant(rtl::varToStr(Item.Value));
    case TktVarRec::vtVariant: return Item.Value;
    // The object handle is carried as a plain integer.
    case TktVarRec::vtObject: return Variant(Item.Value.toInt());
    case TktVarRec::vtPointer:
    case TktVarRec::vtPChar:
    case TktVarRec::vtPWideChar:
    case TktVarRec::vtClass:
    // These kinds have no value form and give an empty Variant.
    case TktVarRec::vtInterface: return Variant();
    }
    return Variant();
}

TktVarRecArray VariantToVarRec(const Variant& Arr)
{
    TktVarRecArray result;
    if (!Arr.isArray())
        return result;
    // Index 0 to the high bound, as the host's routines count; an array that does not hold index 0
    // (a low bound above 0) or has more than one dimension raises EVariantBadIndexError at once.
    const int high = Arr.arrayHighBound(1);
    for (int i = 0; i <= high; ++i) {
        const Variant v = Arr.arrayGet(i);
        TktVarRec rec;
        switch (v.varType()) {
        case rtl::varSmallint:
        case rtl::varInteger:
        case rtl::varShortInt:
        case rtl::varByte:
        case rtl::varWord:
        // All narrower integer kinds become vtInteger holding a 32-bit integer Variant built from
        // toInt.
        case rtl::varLongWord: rec = {TktVarRec::vtInteger, Variant(v.toInt())}; break;
        case rtl::varInt64: rec = {TktVarRec::vtInt64, v}; break;
        case rtl::varSingle:
        case rtl::varDouble:
        case rtl::varCurrency:
        // Dates travel as their floating value.
        case rtl::varDate: rec = {TktVarRec::vtExtended, Variant(v.toDouble())}; break;
        case rtl::varBoolean: rec = {TktVarRec::vtBoolean, v}; break;
        case rtl::varOleStr:
        // OLE strings are filed with 8-bit strings as vtString.
        case rtl::varString: rec = {TktVarRec::vtString, v}; break;
        case rtl::varUString: rec = {TktVarRec::vtUnicodeString, v}; break;
        case rtl::varVariant: rec = {TktVarRec::vtVariant, v}; break;
        // Anything else, Empty and Null included, becomes the integer 0, so every index still
        // yields one record.
        default: rec = {TktVarRec::vtInteger, Variant(0)}; break;
        }
        result.push_back(std::move(rec));
    }
    return result;
}

void ClearVarRec(TktVarRecArray& Items)
{
    Items.clear();
}

std::vector<Variant> VarRecsToVariants(const TktVarRecArray& Items)
{
    std::vector<Variant> result;
    result.reserve(Items.size());
    for (const TktVarRec& rec : Items)
        result.push_back(VarRecToVariant(rec));
    return result;
}

// ---- Literals ----

Variant ParserStringToVariant(const QString& S)
{
    if (S.isEmpty())
        return Variant();
    // Only the first character is checked; the last one is dropped unconditionally, so "'abc'"
    // gives "abc".
    if (S.startsWith(u'\''))
        return Variant(S.mid(1, S.size() - 2));
    // The run-time library's 64-bit conversion: sign, blanks before, "$" or "0x" hexadecimal.
    if (const std::optional<int64_t> i = rtl::TryStrToInt64(S)) {
        // Non-negative values that fit in 32 bits become Integer, so "5" is an Integer while "-5"
        // and "3000000000" are Int64.
        if (*i >= 0 && *i <= INT32_MAX)
            return Variant(static_cast<int32_t>(*i));
        return Variant(*i);
    }
    // Literals are written with a point; the conversion reads the user's separator.
    QString text = S;
    const QChar sep = rtl::formatSettings().DecimalSeparator;
    if (sep != u'.') {
        const qsizetype p = text.indexOf(u'.');
        // Only the first point is replaced: with ',' as separator, "1.5" becomes "1,5" before
        // conversion.
        if (p >= 0)
            text[p] = sep;
    }
    return Variant(rtl::StrToFloat(text));
}

// ---- Declarations ----

std::unique_ptr<TktCustomVariable> ParseMethodSyntax(const QString& Syntax, TktScript* Script)
{
    TktParser parser;
    // The script's extended character set setting is carried over to this parser.
    if (Script && Script->ExtendedCharset())
        parser.AddExtendedCharset();
    parser.SetText(Syntax);

    QString word = parser.GetIdent();
    bool isMacro = false;
    // A "macro" prefix is stripped from the first word, so "macrofunction" reads as "function"
    // with the macro flag set. Any first word other than "function" makes a procedure.
    if (word.startsWith(QLatin1String("macro"), Qt::CaseInsensitive)) {
        isMacro = true;
        word.remove(0, 5);
    }
    const bool isFunc = word.compare(QLatin1String("function"), Qt::CaseInsensitive) == 0;
    const QString name = parser.GetIdent();
    // Remembered so the parameter list can be read from here after the jump to the result type.
    const int afterName = parser.Position();

    QString typeName;
    TktVarType kind = fvtClass;
    if (isFunc) {
        // The last colon in the whole text is taken as the one before the result type. Adding 2
        // steps over it and one blank, so "...): String" yields "String".
        const qsizetype colon = Syntax.lastIndexOf(u':');
        if (colon >= 0) {
            parser.SetPosition(static_cast<int>(colon) + 2);
            typeName = parser.GetIdent();
            kind = StrToVarType(typeName, Script);
        } else {
            // No result type written: the result is a variant.
            typeName = QStringLiteral("Variant");
            kind = fvtVariant;
        }
        parser.SetPosition(afterName);
    }

    // A procedure keeps fvtClass and an empty type name.
    auto item = std::make_unique<TktCustomVariable>(name, kind, typeName);
    item->SetIsMacro(isMacro);

    parser.SkipSpaces();
    // Without an opening parenthesis the item has no parameters.
    if (parser.GetChar() != QLatin1String("("))
        return item;

    for (;;) { // one group per pass
        // Each pass of the outer loop reads one group, "names: Type = default", of the
        // semicolon-separated list.
        bool isVar = false;
        QStringList names;
        QString sep;
        for (;;) {
            const QString ident = parser.GetIdent();
            // "var" marks the whole group as passed by reference; "const" is accepted and ignored.
            if (ident.compare(QLatin1String("var"), Qt::CaseInsensitive) == 0)
                isVar = true;
            else if (ident.compare(QLatin1String("const"), Qt::CaseInsensitive) == 0)
                ;
            else if (!ident.isEmpty())
                names << ident;
            parser.SkipSpaces();
            sep = parser.GetChar();
            if (sep.isEmpty() && ident.isEmpty())
                return item; // the text ends (or holds something unreadable) inside the list
            if (sep == QLatin1String(":") || sep == QLatin1String(")"))
                break;
        }
        if (sep == QLatin1String(")"))
            return item; // names without a type are dropped

        const QString paramType = parser.GetIdent();
        Variant def;
        parser.SkipSpaces();
        const int beforeEq = parser.Position();
        // A default is a number, a quoted string, a minus sign followed by a number, or a
        // constant's name looked up in Script. An unknown name leaves the default Null.
        if (parser.GetChar() == QLatin1String("=")) {
            QString text = parser.GetNumber();
            if (!text.isEmpty()) {
                def = ParserStringToVariant(text);
            } else if (!(text = parser.GetString()).isEmpty()) {
                def = ParserStringToVariant(text);
            } else {
                parser.SkipSpaces();
                const int beforeMinus = parser.Position();
                if (parser.GetChar() == QLatin1String("-") && !(text = parser.GetNumber()).isEmpty()) {
                    def = rtl::varNeg(ParserStringToVariant(text));
                } else {
                    // Rewinds so the character tried as a minus sign is read again as part of an
                    // identifier.
                    parser.SetPosition(beforeMinus);
                    const QString constName = parser.GetIdent();
                    if (TktCustomVariable* c =
                            Script && !constName.isEmpty() ? Script->Find(constName) : nullptr)
                        def = c->GetValue();
                }
            }
        } else {
            // Without '=', rewinds so the character just read is seen by the group-end check
            // below.
            parser.SetPosition(beforeEq);
        }

        const TktVarType paramKind = StrToVarType(paramType, Script);
        for (qsizetype i = 0; i < names.size(); ++i) {
            // Only the last name of a group gets the default and the optional flag: in "a, b:
            // Integer = 1" only b is optional. A default that is Null makes no parameter optional.
            const bool last = i == names.size() - 1;
            auto param =
                std::make_unique<TktParamItem>(names[i], paramKind, paramType, last && !def.isNull(), isVar);
            if (last)
                param->SetDefValue(def);
            item->AddParam(std::move(param));
        }

        // Anything but ")" starts the next group, also a name right after the type (a missing
        // semicolon); the end of the text ends the list.
        parser.SkipSpaces();
        const QString next = parser.GetChar();
        // The end of the text counts only once the position has run past Size.
        if (next == QLatin1String(")") || (next.isEmpty() && parser.Position() > parser.Size()))
            return item;
    }
}

QPoint ktPosToPoint(const QString& Pos)
{
    if (Pos.isEmpty())
        return QPoint(0, 0);
    const qsizetype colon = Pos.indexOf(u':');
    const QString line = colon < 0 ? Pos : Pos.left(colon);
    const QString column = colon < 0 ? QString() : Pos.mid(colon + 1);
    // The point is (column, line): "12:5" gives x 5 and y 12.
    return QPoint(rtl::StrToInt(column), rtl::StrToInt(line));
}
