#pragma once

#include "rtl/Variant.h"

#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

class TktScript;
class TktCustomVariable;

// The value kind of every script item. The order is fixed: stored intermediate code and the
// contents tree write the ordinals.
enum TktVarType
{
    fvtInt,
    fvtBool,
    fvtFloat,
    fvtChar,
    fvtString,
    fvtClass,
    fvtArray,
    fvtVariant,
    fvtEnum,
    fvtConstructor,
    fvtInt64
};

// A value kind with its type name (the name matters for classes and enumerations).
struct TktTypeRec
{
    TktVarType Typ = fvtVariant;
    QString TypeName;
};

// The kind of a type name in Script (and its parents): the kind of the item registered under that
// name, whatever item it is; fvtClass when no item has the name (and for the empty name).
TktVarType StrToVarType(const QString& TypeName, TktScript* Script);

// Both names are classes registered with Script, and Class2 is Class1 or one of its descendants.
bool ClassesCompatible(const QString& Class1, const QString& Class2, TktScript* Script);

// Whether a value described by Given may be used where Expected is required (arguments, operands).
bool TypesCompatible(const TktTypeRec& Expected, const TktTypeRec& Given, TktScript* Script);

// TypesCompatible of the two items, except that a float never goes into an Integer item.
bool AssignCompatible(const TktCustomVariable* Target, const TktCustomVariable* Source, TktScript* Script);

// One entry of a host argument array (the "array of const" of the host's formatting routines).
// The payload is kept in a Variant, so entries own their storage and ClearVarRec only empties the
// array; rtl::Format takes the values themselves (see VarRecsToVariants).
struct TktVarRec
{
    enum TKind
    {
        vtInteger,
        vtBoolean,
        vtChar,
        vtExtended,
        vtString, // 8-bit and short strings
        vtPointer,
        vtPChar,
        vtObject, // the payload is the object's handle (rtl::ObjectHandles)
        vtClass,
        vtWideChar,
        vtPWideChar,
        vtAnsiString,
        vtCurrency,
        vtVariant,
        vtInterface,
        vtWideString,
        vtInt64,
        vtUnicodeString
    };
    TKind VType = vtInteger;
    rtl::Variant Value = 0;
};
using TktVarRecArray = std::vector<TktVarRec>;

// One host argument to a variant (integers, Booleans, floats and texts as themselves, currency as
// a float, an object as its handle; pointers, classes and interfaces give Null).
rtl::Variant VarRecToVariant(const TktVarRec& Item);
// The elements 0..high bound of a variant array as host arguments (elements below 0 are left out;
// an array without the index 0, or of more than one dimension, raises
// rtl::EVariantBadIndexError); anything that is not an array gives no entries. Empty, Null and
// other kinds become the integer 0.
TktVarRecArray VariantToVarRec(const rtl::Variant& Arr);
void ClearVarRec(TktVarRecArray& Items);
// The values rtl::Format and its relatives take.
std::vector<rtl::Variant> VarRecsToVariants(const TktVarRecArray& Items);

// The value of a literal of the intermediate code: '' wrapped text (the first and last characters
// dropped), an integer as rtl::StrToInt64 reads it ("$" hexadecimal included; an Integer from 0 to
// 2147483647, an Int64 otherwise, negative values too), or a real written with a point whatever
// the user's decimal separator. The empty text is Null. A malformed number raises
// rtl::EConvertError.
rtl::Variant ParserStringToVariant(const QString& S);

// Parses a host declaration in PascalScript notation ("function Copy(s: String; from, count:
// Integer): String", "procedure Inc(var i: Integer; incr: Integer = 1)", "macrofunction ...") into a
// new item: name, result kind and type name (fvtClass and no type name for a procedure), macro flag,
// and one TktParamItem per parameter. Malformed texts give whatever was read.
std::unique_ptr<TktCustomVariable> ParseMethodSyntax(const QString& Syntax, TktScript* Script);

// "line:column" to (column, line); the empty text gives (0, 0). Parts that are not integers raise
// rtl::EConvertError.
QPoint ktPosToPoint(const QString& Pos);
