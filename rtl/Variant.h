#pragma once

#include "rtl/Exception.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <new>
#include <span>
#include <vector>

namespace rtl {

// Variant type codes, as scripts see them through VarType. Only the kinds marked "kind" are ever
// held by a Variant; the others name element types of variant arrays (their elements are kept in
// the nearest kind) or exist for scripts that compare codes.
enum : int
{
    varEmpty = 0x0000, // kind
    varNull = 0x0001,  // kind
    varSmallint = 0x0002,
    varInteger = 0x0003, // kind: 32-bit integer
    varSingle = 0x0004,
    varDouble = 0x0005,   // kind
    varCurrency = 0x0006, // kind: fixed point, 4 decimals
    varDate = 0x0007,     // kind: days since 1899-12-30
    varOleStr = 0x0008,
    varDispatch = 0x0009,
    varError = 0x000A,
    varBoolean = 0x000B, // kind
    varVariant = 0x000C, // element type of arrays that hold any kind
    varUnknown = 0x000D,
    varShortInt = 0x0010,
    varByte = 0x0011,
    varWord = 0x0012,
    varLongWord = 0x0013,
    varInt64 = 0x0014, // kind
    varStrArg = 0x0048,
    varString = 0x0100, // the 8-bit string kind: never held, strings are UTF-16 (varUString)
    varAny = 0x0101,
    varUString = 0x0102, // kind: UTF-16 string
    varTypeMask = 0x0FFF,
    varArray = 0x2000, // or'ed with the element type
    varByRef = 0x4000,
};

// ---- Failures of variant operations. The class names are what scripts see. ----

class EVariantError : public Exception
{
public:
    explicit EVariantError(const QString& message, const QString& className = QStringLiteral("EVariantError"))
        : Exception(message, className)
    {}
};

// "Could not convert variant of type (UnicodeString) into type (Integer)": a value that does not
// convert to the wanted kind (a text that is not a number, Null to a number or a text, ...).
class EVariantTypeCastError : public EVariantError
{
public:
    EVariantTypeCastError(const QString& fromType, const QString& toType);
};

// "Overflow while converting variant of type (Double) into type (Integer)".
class EVariantOverflowError : public EVariantError
{
public:
    EVariantOverflowError(const QString& fromType, const QString& toType);
};

// "Invalid variant operation": an operator not defined for its operands (arithmetic on arrays,
// ordering of arrays).
class EVariantInvalidOpError : public EVariantError
{
public:
    EVariantInvalidOpError();
};

// "Variant or safe array index out of bounds".
class EVariantBadIndexError : public EVariantError
{
public:
    EVariantBadIndexError();
};

// "Error creating variant or safe array": bad bounds or dimension count.
class EVariantArrayCreateError : public EVariantError
{
public:
    EVariantArrayCreateError();
};

// "Variant is not an array".
class EVariantNotAnArrayError : public EVariantError
{
public:
    EVariantNotAnArrayError();
};

class EIntError : public Exception
{
public:
    using Exception::Exception;
};

// "Integer overflow": a 64-bit result that does not fit.
class EIntOverflow : public EIntError
{
public:
    EIntOverflow() : EIntError(QStringLiteral("Integer overflow"), QStringLiteral("EIntOverflow")) {}
};

// "Division by zero": integer division (div, mod) by zero.
class EDivByZero : public EIntError
{
public:
    EDivByZero() : EIntError(QStringLiteral("Division by zero"), QStringLiteral("EDivByZero")) {}
};

class EMathError : public Exception
{
public:
    using Exception::Exception;
};

// "Floating point division by zero": real division by zero (0 / 0 included).
class EZeroDivide : public EMathError
{
public:
    EZeroDivide()
        : EMathError(QStringLiteral("Floating point division by zero"), QStringLiteral("EZeroDivide"))
    {}
};

// "Invalid floating point operation": finite operands without a number as result.
class EInvalidOp : public EMathError
{
public:
    EInvalidOp()
        : EMathError(QStringLiteral("Invalid floating point operation"), QStringLiteral("EInvalidOp"))
    {}
};

// "Floating point overflow": finite operands whose result is infinite.
class EOverflow : public EMathError
{
public:
    EOverflow() : EMathError(QStringLiteral("Floating point overflow"), QStringLiteral("EOverflow")) {}
};

// A currency amount: a 64-bit integer counting ten-thousandths, so sums of amounts are exact.
struct Currency
{
    static constexpr int64_t Scale = 10000;
    int64_t Scaled = 0;

    static constexpr Currency fromScaled(int64_t scaled) { return Currency{scaled}; }
    // Rounds halves to the even ten-thousandth; raises EOverflow outside the range.
    static Currency fromDouble(double value);
    double toDouble() const { return static_cast<double>(Scaled) / Scale; }
    friend bool operator==(Currency, Currency) = default;
};

// The bounds of one dimension of a variant array; High may be Low - 1 (no elements).
struct VarArrayBound
{
    int Low = 0;
    int High = -1;
};

class VarArrayData;

// The value of every script and report item. A default Variant is Null; Null and Empty differ.
//
// Numbers, Booleans, currency and dates are kept inline and never allocate; strings share their
// data (QString) and arrays share theirs until one copy is changed (copy on write), so copying a
// Variant is cheap and an assigned array is a copy of the value.
//
// Conversions (toInt, toDouble, ...) raise EVariantTypeCastError when the value does not convert
// and EVariantOverflowError when it does not fit. The script operators are the free functions
// below (varAdd, varCompare, ...); operator== of the class is identity (same type code and same
// value), for C++ callers and tests, not the script's "=".
class Variant
{
public:
    Variant() noexcept : FType(varNull) { FData.l = 0; }
    static Variant null() { return Variant(); }
    static Variant empty()
    {
        Variant v;
        v.FType = varEmpty;
        return v;
    }

    Variant(bool value) noexcept : FType(varBoolean) { FData.b = value; }
    // Signed integers of up to 32 bits and unsigned ones of up to 16 bits give an Integer; wider
    // ones an Int64 (an unsigned 64-bit value above the Int64 range raises EIntOverflow).
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) Variant(T value)
    {
        if constexpr (std::is_signed_v<T> ? sizeof(T) <= 4 : sizeof(T) <= 2) {
            FType = varInteger;
            FData.i = static_cast<int32_t>(value);
        } else {
            if constexpr (std::is_unsigned_v<T> && sizeof(T) >= 8) {
                if (value > static_cast<T>(std::numeric_limits<int64_t>::max()))
                    throw EIntOverflow();
            }
            FType = varInt64;
            FData.l = static_cast<int64_t>(value);
        }
    }
    Variant(double value) noexcept : FType(varDouble) { FData.d = value; }
    Variant(float value) noexcept : FType(varDouble) { FData.d = value; }
    Variant(Currency value) noexcept : FType(varCurrency) { FData.l = value.Scaled; }
    static Variant fromDate(double dayCount) noexcept
    {
        Variant v(dayCount);
        v.FType = varDate;
        return v;
    }
    Variant(const QString& value) : FType(varUString) { new (FData.raw) QString(value); }
    Variant(QString&& value) noexcept : FType(varUString) { new (FData.raw) QString(std::move(value)); }
    Variant(const char* utf8) : Variant(QString::fromUtf8(utf8)) {}
    Variant(QChar c) : Variant(QString(c)) {}
    // Pointers would otherwise become Booleans; objects cross as handles, never addresses.
    Variant(const void*) = delete;
    Variant(std::nullptr_t) = delete;

    Variant(const Variant& other) : FType(other.FType)
    {
        if (other.hasHeapData())
            copyHeapData(other);
        else
            FData = other.FData;
    }
    Variant(Variant&& other) noexcept : FType(other.FType)
    {
        if (other.hasHeapData())
            moveHeapData(std::move(other));
        else
            FData = other.FData;
    }
    Variant& operator=(const Variant& other)
    {
        if (this != &other) {
            if (!hasHeapData() && !other.hasHeapData()) {
                FType = other.FType;
                FData = other.FData;
            } else {
                Variant copy(other); // takes a reference to shared data: nothing can fail after it
                this->~Variant();
                new (this) Variant(std::move(copy));
            }
        }
        return *this;
    }
    Variant& operator=(Variant&& other) noexcept
    {
        if (this != &other) {
            this->~Variant();
            new (this) Variant(std::move(other));
        }
        return *this;
    }
    ~Variant()
    {
        if (hasHeapData())
            destroyHeapData();
    }
    void swap(Variant& other) noexcept;

    // ---- Kind ----
    // The type code (varInteger, varUString, varArray | varVariant, ...).
    int varType() const { return FType; }
    bool isNull() const { return FType == varNull; }
    bool isEmpty() const { return FType == varEmpty; }
    bool isNullOrEmpty() const { return FType == varNull || FType == varEmpty; }
    bool isBool() const { return FType == varBoolean; }
    bool isInt32() const { return FType == varInteger; }
    bool isInt64() const { return FType == varInt64; }
    bool isInteger() const { return FType == varInteger || FType == varInt64; }
    bool isDouble() const { return FType == varDouble; }
    bool isCurrency() const { return FType == varCurrency; }
    bool isDate() const { return FType == varDate; }
    // Double, currency or date.
    bool isFloat() const { return FType == varDouble || FType == varCurrency || FType == varDate; }
    // Integer, Int64, double, currency or date.
    bool isNumeric() const { return isInteger() || isFloat(); }
    bool isString() const { return FType == varUString; }
    bool isArray() const { return (FType & varArray) != 0; }
    // The platform-like name of the type code: "Integer", "UnicodeString", "Array of Variant", ...
    QString typeName() const { return varTypeName(FType); }
    static QString varTypeName(int varTypeCode);

    // ---- Conversions (raise when the value does not convert) ----
    // Boolean: numbers are true when not zero, texts "True"/"False" (any case) or a number.
    bool toBool() const;
    // Floats round halves to the even neighbour; texts are read as numbers with the user's
    // decimal separator ("$" hexadecimal accepted); True is -1; Empty is 0; Null raises.
    int32_t toInt() const;
    int64_t toInt64() const;
    double toDouble() const;
    Currency toCurrency() const;
    // The day count; texts are read with the user's date and time formats.
    double toDateTime() const;
    // Numbers in their shortest text (FloatToStr), dates with DateTimeToStr, Booleans as
    // "True"/"False", Empty as ""; Null and arrays raise (varToStr gives "" for Null).
    QString toString() const;
    // The value converted to the kind of a type code (varInteger, varUString, varDate, ...);
    // element-type codes convert to their kind (varByte to an Integer, varSingle to a Double).
    Variant asType(int varTypeCode) const;

    // Direct access without conversion; only for the matching kind.
    bool boolValue() const { return FData.b; }
    int32_t int32Value() const { return FData.i; }
    int64_t int64Value() const { return FData.l; }
    double doubleValue() const { return FData.d; } // double and date
    Currency currencyValue() const { return Currency{FData.l}; }
    const QString& stringValue() const { return *std::launder(reinterpret_cast<const QString*>(FData.raw)); }

    // ---- Variant arrays (1 to 3 dimensions, any bounds) ----
    // Raises EVariantArrayCreateError for no or more than three dimensions or High < Low - 1.
    // Elements start as the element type's empty value (0, "", False, Empty for varVariant).
    static Variant createArray(std::span<const VarArrayBound> bounds, int elementType = varVariant);
    static Variant createArray(std::initializer_list<VarArrayBound> bounds, int elementType = varVariant);
    // A one-dimensional varVariant array with bounds 0..n-1 holding the values.
    static Variant arrayOf(std::span<const Variant> values);
    static Variant arrayOf(std::initializer_list<Variant> values);
    // 0 for anything that is not an array.
    int arrayDimCount() const;
    // Dimensions count from 1; raise EVariantNotAnArrayError or EVariantBadIndexError.
    int arrayLowBound(int dim) const;
    int arrayHighBound(int dim) const;
    int arrayElementType() const;
    // Number of elements of the first dimension (High - Low + 1).
    int arrayLength() const;
    // Element access: one index per dimension; raise EVariantBadIndexError when outside.
    Variant arrayGet(std::span<const int> indices) const;
    Variant arrayGet(int index) const { return arrayGet(std::span<const int>(&index, 1)); }
    // Stores the value converted to the element type (kept as is for varVariant arrays).
    void arrayPut(std::span<const int> indices, const Variant& value);
    void arrayPut(int index, const Variant& value) { arrayPut(std::span<const int>(&index, 1), value); }
    // The element in place (the array is unshared first); for varVariant arrays, whose elements
    // may be assigned any value.
    Variant& arrayElement(std::span<const int> indices);
    // Changes the high bound of the last dimension (SetLength); new elements start empty.
    void arrayRedim(int highBound);
    // All elements in storage order (the first index varies fastest).
    std::vector<Variant> arrayElements() const;

    // ---- Qt boundaries only ----
    QVariant toQVariant() const;
    static Variant fromQVariant(const QVariant& value);

    // Identity: same type code and same value (NaN equals NaN; arrays element by element).
    bool operator==(const Variant& other) const;

private:
    bool hasHeapData() const { return FType == varUString || (FType & varArray) != 0; }
    void copyHeapData(const Variant& other);
    void moveHeapData(Variant&& other) noexcept;
    void destroyHeapData() noexcept;
    QString& stringRef() { return *std::launder(reinterpret_cast<QString*>(FData.raw)); }
    const VarArrayData& arrayData() const;
    VarArrayData& mutableArrayData();
    // Same bounds and equal elements, nested arrays included, without recursion: elements by "="
    // (varEquals), or by identity (operator==, which also asks for the same type codes).
    static bool arraysEqual(const Variant& a, const Variant& b, bool identity);
    friend bool varEquals(const Variant& a, const Variant& b);

    union Data {
        bool b;
        int32_t i;
        int64_t l;
        double d;
        alignas(QString) unsigned char raw[sizeof(QString)]; // a QString or the array's shared pointer
    };
    Data FData;
    uint16_t FType;
};

// ---- The script operators ----
// Null propagates through arithmetic and logic; comparisons always give a Boolean. The full
// rules are in the architecture notes and in VariantTest.
Variant varAdd(const Variant& a, const Variant& b);
Variant varSub(const Variant& a, const Variant& b);
Variant varMul(const Variant& a, const Variant& b);
Variant varDiv(const Variant& a, const Variant& b);    // "/", always a Double
Variant varIntDiv(const Variant& a, const Variant& b); // "div"
Variant varMod(const Variant& a, const Variant& b);    // "mod"
Variant varAnd(const Variant& a, const Variant& b);
Variant varOr(const Variant& a, const Variant& b);
Variant varXor(const Variant& a, const Variant& b);
Variant varShl(const Variant& a, const Variant& b);
Variant varShr(const Variant& a, const Variant& b);
Variant varNeg(const Variant& a); // unary minus
Variant varNot(const Variant& a);

enum class VarCompareResult
{
    LessThan,
    Equal,
    GreaterThan
};
// Orders two values (Null below everything, two Nulls equal); raises for values that do not
// compare (a text that is not a number against a number, arrays ordered).
VarCompareResult varCompare(const Variant& a, const Variant& b);
// "=" and "<>": also defined for arrays (same bounds, equal elements).
bool varEquals(const Variant& a, const Variant& b);
inline bool varNotEquals(const Variant& a, const Variant& b)
{
    return !varEquals(a, b);
}
inline bool varLess(const Variant& a, const Variant& b)
{
    return varCompare(a, b) == VarCompareResult::LessThan;
}
inline bool varLessEq(const Variant& a, const Variant& b)
{
    return varCompare(a, b) != VarCompareResult::GreaterThan;
}
inline bool varGreater(const Variant& a, const Variant& b)
{
    return varCompare(a, b) == VarCompareResult::GreaterThan;
}
inline bool varGreaterEq(const Variant& a, const Variant& b)
{
    return varCompare(a, b) != VarCompareResult::LessThan;
}

// C++ shorthands for the arithmetic operators.
inline Variant operator+(const Variant& a, const Variant& b)
{
    return varAdd(a, b);
}
inline Variant operator-(const Variant& a, const Variant& b)
{
    return varSub(a, b);
}
inline Variant operator*(const Variant& a, const Variant& b)
{
    return varMul(a, b);
}
inline Variant operator/(const Variant& a, const Variant& b)
{
    return varDiv(a, b);
}
inline Variant operator-(const Variant& a)
{
    return varNeg(a);
}

// The value as text, Null and Empty giving "" (the scripts' VarToStr).
QString varToStr(const Variant& value);

} // namespace rtl

Q_DECLARE_METATYPE(rtl::Variant)
