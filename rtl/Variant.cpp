/*
 * Implements a tagged dynamic value with conversion, arithmetic and comparison rules, plus
 * reference-counted arrays of such values with one to three dimensions. Each Variant keeps a type
 * code in FType and its payload in FData. Strings and array pointers are constructed in place in
 * raw storage, so copy, move, swap and destroy dispatch on the type code to handle those two heap
 * kinds. Conversions read texts through numberFromText and round halves to even, and asType maps a
 * requested code to the kind it is stored as. The free var* operators take fast paths for matching
 * operand types; other operands go through numericOperand and a fixed promotion order of Date,
 * Double, Currency, then integer.
 */
#include "rtl/Variant.h"

#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/MemoryBudget.h"
#include "rtl/Rounding.h"

#include <QDateTime>
#include <QList>
#include <QSharedData>
#include <QStringList>

#include <cmath>
#include <unordered_set>
#include <utility>

namespace rtl {

// ---------------------------------------------------------------------------------------------
// Errors

EVariantTypeCastError::EVariantTypeCastError(const QString& fromType, const QString& toType)
    : EVariantError(
          QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(fromType, toType),
          QStringLiteral("EVariantTypeCastError"))
{}

// Raised when a conversion exists but the value does not fit the target range; the message names
// both type names.
EVariantOverflowError::EVariantOverflowError(const QString& fromType, const QString& toType)
    : EVariantError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                        .arg(fromType, toType),
                    QStringLiteral("EVariantOverflowError"))
{}

EVariantInvalidOpError::EVariantInvalidOpError()
    : EVariantError(QStringLiteral("Invalid variant operation"), QStringLiteral("EVariantInvalidOpError"))
{}

EVariantBadIndexError::EVariantBadIndexError()
    : EVariantError(QStringLiteral("Variant or safe array index out of bounds"),
                    QStringLiteral("EVariantBadIndexError"))
{}

EVariantArrayCreateError::EVariantArrayCreateError()
    : EVariantError(QStringLiteral("Error creating variant or safe array"),
                    QStringLiteral("EVariantArrayCreateError"))
{}

EVariantNotAnArrayError::EVariantNotAnArrayError()
    : EVariantError(QStringLiteral("Variant is not an array"), QStringLiteral("EVariantNotAnArrayError"))
{}

// The scaled value is rounded halves to even before the range test. NaN fails both comparisons in
// the negated test, so it raises EOverflow as well.
Currency Currency::fromDouble(double value)
{
    const double scaled = roundHalfEven(value * Scale);
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (!(scaled > -9223372036854775808.0 && scaled < 9223372036854775808.0))
        throw EOverflow();
    return Currency{static_cast<int64_t>(scaled)};
}

// ---------------------------------------------------------------------------------------------
// Array storage

class VarArrayData : public QSharedData
{
public:
    // The element type code the array was created with; arrayPut converts stored values to it
    // unless it is varVariant.
    int ElementType = varVariant;
    // One inclusive Low..High pair per dimension, between one and three of them as createArray
    // allows.
    std::vector<VarArrayBound> Bounds;
    std::vector<Variant> Items; // the first index varies fastest, so Redim of the last is a resize
    // Links arrays whose last reference is gone while they wait to be freed (see destroyHeapData).
    VarArrayData* NextPending = nullptr;

    // Maps per-dimension indices to a flat position with the first dimension varying fastest. For
    // bounds [1..3] and [0..1], indices (2,1) give (2-1)*1 + (1-0)*3 = 4. Raises
    // EVariantBadIndexError on a wrong index count or on any index outside its bound.
    size_t offset(std::span<const int> indices) const
    {
        if (indices.size() != Bounds.size())
            throw EVariantBadIndexError();
        size_t result = 0;
        size_t stride = 1;
        for (size_t d = 0; d < Bounds.size(); ++d) {
            const VarArrayBound& b = Bounds[d];
            if (indices[d] < b.Low || indices[d] > b.High)
                throw EVariantBadIndexError();
            // Widening to int64 before subtracting keeps a Low near the int minimum from
            // overflowing int.
            result += static_cast<size_t>(static_cast<int64_t>(indices[d]) - b.Low) * stride;
            stride *= static_cast<size_t>(static_cast<int64_t>(b.High) - b.Low + 1);
        }
        return result;
    }
};

using ArrayPtr = QSharedDataPointer<VarArrayData>;
static_assert(sizeof(ArrayPtr) <= sizeof(QString), "the array pointer shares the string's storage");

namespace {

// The kind an element-type code is kept in, or -1 when the code is no element type.
int kindOfElementType(int code)
{
    // Narrow integer codes are held as Integer, LongWord as Int64 so that its full unsigned range
    // fits, Single as Double, and every text code as UnicodeString.
    switch (code) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord: return varInteger;
    case varLongWord:
    case varInt64: return varInt64;
    case varSingle:
    case varDouble: return varDouble;
    case varCurrency: return varCurrency;
    case varDate: return varDate;
    case varOleStr:
    case varStrArg:
    case varString:
    case varUString: return varUString;
    case varBoolean: return varBoolean;
    case varVariant: return varVariant;
    default: return -1;
    }
}

// The zero value a fresh or grown array slot holds for a storage kind; an unknown kind, varVariant
// included, starts Empty.
Variant initialValueOfKind(int kind)
{
    switch (kind) {
    case varInteger: return Variant(0);
    case varInt64: return Variant(int64_t(0));
    case varDouble: return Variant(0.0);
    case varCurrency: return Variant(Currency{});
    case varDate: return Variant::fromDate(0.0);
    case varUString: return Variant(QString());
    case varBoolean: return Variant(false);
    default: return Variant::empty();
    }
}

// Both helpers build the message from the value's own type name and the target code's name.
[[noreturn]] void throwCast(const Variant& v, int toType)
{
    throw EVariantTypeCastError(v.typeName(), Variant::varTypeName(toType));
}

[[noreturn]] void throwOverflow(const Variant& v, int toType)
{
    throw EVariantOverflowError(v.typeName(), Variant::varTypeName(toType));
}

bool fitsInt32(int64_t v)
{
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// A result stays Integer when it fits 32 bits: 2147483647 stays Integer, while 2147483648 becomes
// Int64.
Variant narrowestInteger(int64_t v)
{
    return fitsInt32(v) ? Variant(static_cast<int32_t>(v)) : Variant(v);
}

// A text read as a number: an integer text (decimal or "$"/"0x" hexadecimal) gives an Integer or
// an Int64, any other number text a Double; nothing when the text is not a number.
std::optional<Variant> numberFromText(const QString& text)
{
    // Blanks around the number are allowed, as StrToFloat allows them.
    const bool trailingBlank =
        !text.isEmpty() && (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\t'));
    // The integer parse is tried first, so "10" gives an Integer rather than a Double. The text is
    // trimmed only when it ends in a blank, and the float parse always sees the text as given.
    if (const auto i = TryStrToInt64(trailingBlank ? text.trimmed() : text))
        return narrowestInteger(*i);
    if (const auto d = TryStrToFloat(text))
        return Variant(*d);
    return std::nullopt;
}

// Rounds a double to a 64-bit integer, halves to even; nothing when it does not fit.
std::optional<int64_t> doubleToInt64(double d)
{
    // For example, 2.5 rounds to 2 and 3.5 to 4. NaN and the infinities fail the negated range
    // test and give nothing.
    const double r = roundHalfEven(d);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        return std::nullopt;
    return static_cast<int64_t>(r);
}

// Splits the scaled value into a quotient and a remainder, both truncated toward zero, then
// compares twice the remainder's size with the scale. With four decimals, 2.5000 gives q 2 and r
// 5000; twice r equals the scale and q is even, so the result is 2. The value 3.5000 gives 4, and
// -2.7000 gives q -2 and r -7000, so q becomes -3.
int64_t currencyToInt64(Currency c)
{
    // Round halves to even on the scaled integer, exactly.
    int64_t q = c.Scaled / Currency::Scale;
    const int64_t r = c.Scaled % Currency::Scale;
    const int64_t twice = 2 * (r < 0 ? -r : r);
    if (twice > Currency::Scale || (twice == Currency::Scale && (q % 2) != 0))
        q += r < 0 ? -1 : 1;
    return q;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime

void Variant::swap(Variant& other) noexcept
{
    // Without a heap payload both fields are plain bits and are swapped directly.
    if (!hasHeapData() && !other.hasHeapData()) {
        std::swap(FType, other.FType);
        std::swap(FData, other.FData);
        return;
    }
    // Strings and arrays move through their own move constructors (never byte copies).
    Variant held(std::move(other));
    // Other is destroyed and rebuilt in place, and then this object is too. The three moves leave
    // each side holding the other's value without copying a string or touching an array's
    // reference count.
    other.~Variant();
    new (&other) Variant(std::move(*this));
    this->~Variant();
    new (this) Variant(std::move(held));
}

// Constructs a copy of a string or array holder in this object's raw storage, which must not hold
// a live object yet. The copied ArrayPtr shares the same VarArrayData.
void Variant::copyHeapData(const Variant& other)
{
    if (other.FType == varUString)
        new (FData.raw) QString(other.stringValue());
    else
        new (FData.raw) ArrayPtr(*std::launder(reinterpret_cast<const ArrayPtr*>(other.FData.raw)));
}

// After the payload moves, the source's moved-from holder is destroyed and the source is reset to
// Empty with zeroed data, so it no longer owns a heap object.
void Variant::moveHeapData(Variant&& other) noexcept
{
    if (other.FType == varUString)
        new (FData.raw) QString(std::move(other.stringRef()));
    else
        new (FData.raw) ArrayPtr(std::move(*std::launder(reinterpret_cast<ArrayPtr*>(other.FData.raw))));
    other.destroyHeapData();
    other.FType = varEmpty;
    other.FData.l = 0;
}

void Variant::destroyHeapData() noexcept
{
    if (FType == varUString) {
        stringRef().~QString();
        return;
    }
    // Arrays nest as deep as a script makes them, so freeing never recurses: an array whose last
    // reference goes joins a list of pending arrays, and each one is emptied of its nested arrays
    // (which may join the list in turn) before it is deleted. The list is linked through the
    // arrays themselves, so freeing allocates nothing and cannot fail.
    ArrayPtr& own = *std::launder(reinterpret_cast<ArrayPtr*>(FData.raw));
    // Pending is a stack threaded through NextPending. Release pushes an array only when its count
    // drops to zero, so arrays still held elsewhere are left alone.
    VarArrayData* pending = nullptr;
    auto release = [&pending](VarArrayData* d) noexcept {
        if (d && !d->ref.deref()) {
            d->NextPending = pending;
            pending = d;
        }
    };
    // take() detaches the pointer from own without changing the count, so the count drops exactly
    // once, in release, and own is destroyed empty.
    release(own.take());
    own.~ArrayPtr();
    while (pending) {
        VarArrayData* d = pending;
        pending = d->NextPending;
        // Each nested array element is detached the same way and its slot set to Empty, so delete
        // d destroys only scalars and strings and never descends.
        for (Variant& item : d->Items) {
            if (!item.isArray())
                continue;
            ArrayPtr& inner = *std::launder(reinterpret_cast<ArrayPtr*>(item.FData.raw));
            release(inner.take());
            inner.~ArrayPtr();
            item.FType = varEmpty;
            item.FData.l = 0;
        }
        delete d;
    }
}

// A read-only view that leaves sharing untouched, unlike mutableArrayData.
const VarArrayData& Variant::arrayData() const
{
    if (!isArray())
        throw EVariantNotAnArrayError();
    return **std::launder(reinterpret_cast<const ArrayPtr*>(FData.raw));
}

// Calling data() on a non-const QSharedDataPointer detaches when the data is shared, so the
// returned data belongs to this Variant alone.
VarArrayData& Variant::mutableArrayData()
{
    if (!isArray())
        throw EVariantNotAnArrayError();
    return *std::launder(reinterpret_cast<ArrayPtr*>(FData.raw))->data(); // unshares
}

// ---------------------------------------------------------------------------------------------
// Names

QString Variant::varTypeName(int code)
{
    // The array flag is stripped and named as a prefix, so an array of Integer reads "Array of
    // Integer".
    if (code & varArray)
        return QStringLiteral("Array of ") + varTypeName(code & varTypeMask);
    switch (code & varTypeMask) {
    case varEmpty: return QStringLiteral("Empty");
    case varNull: return QStringLiteral("Null");
    case varSmallint: return QStringLiteral("Smallint");
    case varInteger: return QStringLiteral("Integer");
    case varSingle: return QStringLiteral("Single");
    case varDouble: return QStringLiteral("Double");
    case varCurrency: return QStringLiteral("Currency");
    case varDate: return QStringLiteral("Date");
    case varOleStr: return QStringLiteral("OleStr");
    case varDispatch: return QStringLiteral("Dispatch");
    case varError: return QStringLiteral("Error");
    case varBoolean: return QStringLiteral("Boolean");
    case varVariant: return QStringLiteral("Variant");
    case varUnknown: return QStringLiteral("Unknown");
    case varShortInt: return QStringLiteral("ShortInt");
    case varByte: return QStringLiteral("Byte");
    case varWord: return QStringLiteral("Word");
    case varLongWord: return QStringLiteral("LongWord");
    case varInt64: return QStringLiteral("Int64");
    case varStrArg: return QStringLiteral("StrArg");
    case varString: return QStringLiteral("String");
    case varAny: return QStringLiteral("Any");
    case varUString: return QStringLiteral("UnicodeString");
    // An unknown code appears as a dollar sign followed by the full code in at least four
    // uppercase hex digits.
    default: return QStringLiteral("$%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
    }
}

// ---------------------------------------------------------------------------------------------
// Conversions

bool Variant::toBool() const
{
    // Numbers are true when nonzero. A text goes through TryStrToBool and falls through to the
    // cast error when it cannot be read, as Null, arrays and other codes do.
    switch (FType) {
    case varEmpty: return false;
    case varBoolean: return FData.b;
    case varInteger: return FData.i != 0;
    case varInt64:
    case varCurrency: return FData.l != 0;
    case varDouble:
    case varDate: return FData.d != 0.0;
    case varUString:
        if (const auto b = TryStrToBool(stringValue()))
            return *b;
        break;
    default: break;
    }
    throwCast(*this, varBoolean);
}

// Boolean True is -1, matching the arithmetic operand rule. Doubles and dates round halves to
// even. A text read as an integer is returned exactly, while one read as a float is rounded. A
// text or double out of range raises an overflow rather than a cast error.
int64_t Variant::toInt64() const
{
    switch (FType) {
    case varEmpty: return 0;
    case varBoolean: return FData.b ? -1 : 0;
    case varInteger: return FData.i;
    case varInt64: return FData.l;
    case varCurrency: return currencyToInt64(currencyValue());
    case varDouble:
    case varDate:
        if (const auto i = doubleToInt64(FData.d))
            return *i;
        throwOverflow(*this, varInt64);
    case varUString:
        if (const auto n = numberFromText(stringValue())) {
            if (n->isInteger())
                return n->toInt64();
            if (const auto i = doubleToInt64(n->doubleValue()))
                return *i;
            throwOverflow(*this, varInt64);
        }
        break;
    default: break;
    }
    throwCast(*this, varInt64);
}

// Reuses toInt64 and rethrows its errors with Integer as the target, so messages name the
// requested type. An Int64 of 3000000000 converts, then fails fitsInt32 and raises an overflow.
int32_t Variant::toInt() const
{
    if (FType == varInteger)
        return FData.i;
    int64_t v;
    try {
        v = toInt64();
    } catch (const EVariantTypeCastError&) {
        throwCast(*this, varInteger);
    } catch (const EVariantOverflowError&) {
        throwOverflow(*this, varInteger);
    }
    if (!fitsInt32(v))
        throwOverflow(*this, varInteger);
    return static_cast<int32_t>(v);
}

// Nothing here raises an overflow; an Int64 beyond 2^53 is rounded to the nearest double.
double Variant::toDouble() const
{
    switch (FType) {
    case varEmpty: return 0.0;
    case varBoolean: return FData.b ? -1.0 : 0.0;
    case varInteger: return FData.i;
    case varInt64: return static_cast<double>(FData.l);
    case varCurrency: return currencyValue().toDouble();
    case varDouble:
    case varDate: return FData.d;
    case varUString:
        if (const auto n = numberFromText(stringValue()))
            return n->toDouble();
        break;
    default: break;
    }
    throwCast(*this, varDouble);
}

// Empty, Boolean and the integer kinds go through toInt64 and are multiplied by the scale with an
// overflow check, so True becomes -1.0000.
Currency Variant::toCurrency() const
{
    switch (FType) {
    case varCurrency: return currencyValue();
    case varEmpty:
    case varBoolean:
    case varInteger:
    case varInt64: {
        const int64_t v = toInt64();
        int64_t scaled;
        if (__builtin_mul_overflow(v, Currency::Scale, &scaled))
            throwOverflow(*this, varCurrency);
        return Currency{scaled};
    }
    case varDouble:
    // A failed Currency::fromDouble is rethrown as a variant overflow that names this value's
    // type.
    case varDate: try { return Currency::fromDouble(FData.d);
        } catch (const EOverflow&) {
            throwOverflow(*this, varCurrency);
        }
    case varUString:
        // A text is first read as an Integer, Int64 or Double and then converted recursively; an
        // inner overflow is re-raised naming the text type.
        if (const auto n = numberFromText(stringValue())) {
            try {
                return n->toCurrency();
            } catch (const EVariantOverflowError&) {
                throwOverflow(*this, varCurrency);
            }
        }
        break;
    default: break;
    }
    throwCast(*this, varCurrency);
}

double Variant::toDateTime() const
{
    if (FType == varUString) {
        if (const auto d = TryStrToDateTime(stringValue()))
            return *d;
    } else if (FType != varNull && !isArray()) {
        return toDouble();
    }
    throwCast(*this, varDate);
}

// Null, arrays and other codes have no text and raise a cast error; varToStr maps Null to an empty
// text instead.
QString Variant::toString() const
{
    switch (FType) {
    case varEmpty: return QString();
    case varBoolean: return FData.b ? QStringLiteral("True") : QStringLiteral("False");
    case varInteger: return IntToStr(FData.i);
    case varInt64: return IntToStr(FData.l);
    case varDouble: return FloatToStr(FData.d);
    case varCurrency: return CurrToStr(currencyValue());
    case varDate: return DateTimeToStr(FData.d);
    case varUString: return stringValue();
    default: break;
    }
    throwCast(*this, varUString);
}

// Returns the value itself when the code already matches. An array code succeeds only when the
// element type matches exactly, because arrays are never converted element by element.
Variant Variant::asType(int code) const
{
    if (code == FType)
        return *this;
    if (code & varArray) {
        if (isArray() && arrayElementType() == (code & varTypeMask))
            return *this;
        throwCast(*this, code);
    }
    switch (code) {
    case varEmpty: return Variant::empty();
    case varNull: return Variant();
    case varVariant: return *this;
    default: break;
    }
    // The narrow integer codes get an inclusive range from the switch below. A zero pair means no
    // extra range, so Integer and Int64 rely on toInt and toInt64 alone.
    const int kind = kindOfElementType(code);
    int64_t low = 0, high = 0;
    switch (code) {
    case varShortInt:
        low = -128;
        high = 127;
        break;
    case varByte:
        low = 0;
        high = 255;
        break;
    case varSmallint:
        low = -32768;
        high = 32767;
        break;
    case varWord:
        low = 0;
        high = 65535;
        break;
    case varLongWord:
        low = 0;
        high = 4294967295LL;
        break;
    default: break;
    }
    switch (kind) {
    case varInteger:
    case varInt64: {
        int64_t v;
        try {
            // LongWord has the Int64 kind, so it converts through toInt64 and is then held to
            // 0..4294967295; -1 asked as LongWord raises an overflow.
            v = kind == varInteger ? toInt() : toInt64();
        } catch (const EVariantError&) {
            // Report the wanted code, not the kind it is kept in.
            if (FType == varNull || isArray())
                throwCast(*this, code);
            throw;
        }
        // For example, 300 asked as varByte converts to Integer 300, fails 0..255 and raises an
        // overflow naming Byte.
        if ((low != 0 || high != 0) && (v < low || v > high))
            throwOverflow(*this, code);
        // The result keeps the storage kind rather than the requested code, so asType(varByte) of
        // 5 yields a varInteger value.
        return kind == varInteger ? Variant(static_cast<int32_t>(v)) : Variant(v);
    }
    case varDouble: return Variant(toDouble());
    case varCurrency: return Variant(toCurrency());
    case varDate: return Variant::fromDate(toDateTime());
    case varUString: return Variant(toString());
    case varBoolean: return Variant(toBool());
    // A code without a kind, such as Dispatch or Error, is a cast error.
    default: throwCast(*this, code);
    }
}

// Null gives an empty text instead of the cast error that toString raises; arrays still raise.
QString varToStr(const Variant& value)
{
    if (value.isNull())
        return QString();
    return value.toString();
}

// ---------------------------------------------------------------------------------------------
// Arrays

Variant Variant::createArray(std::span<const VarArrayBound> bounds, int elementType)
{
    // Accepts one to three dimensions and only the element codes that kindOfElementType knows. A
    // dimension with High = Low - 1 is empty and gives zero items, and any lower High is rejected.
    // The item count and its byte size go through allocationBytes and checkAllocation before
    // anything is allocated; bounds [0..9] and [1..5], for example, give 50 items.
    const int kind = kindOfElementType(elementType);
    if (bounds.empty() || bounds.size() > 3 || kind < 0)
        throw EVariantArrayCreateError();
    uint64_t count = 1;
    for (const VarArrayBound& b : bounds) {
        const int64_t n = static_cast<int64_t>(b.High) - b.Low + 1;
        if (n < 0)
            throw EVariantArrayCreateError();
        count = allocationBytes(count, static_cast<uint64_t>(n));
    }
    checkAllocation(allocationBytes(count, sizeof(Variant)));
    ArrayPtr data(new VarArrayData);
    data->ElementType = elementType;
    data->Bounds.assign(bounds.begin(), bounds.end());
    // Every item starts as the zero value of the element kind, so an Integer array reads 0 and a
    // Variant array reads Empty.
    data->Items.assign(static_cast<size_t>(count), initialValueOfKind(kind));
    Variant v;
    // The type code combines the array flag with the requested element code, not its storage kind,
    // so an array of Byte reports varArray | varByte.
    v.FType = static_cast<uint16_t>(varArray | elementType);
    new (v.FData.raw) ArrayPtr(std::move(data));
    return v;
}

Variant Variant::createArray(std::initializer_list<VarArrayBound> bounds, int elementType)
{
    return createArray(std::span<const VarArrayBound>(bounds.begin(), bounds.size()), elementType);
}

Variant Variant::arrayOf(std::span<const Variant> values)
{
    // Builds a zero-based Variant array. An empty span gives bounds 0..-1, which createArray
    // accepts as zero items.
    Variant v = createArray({VarArrayBound{0, static_cast<int>(values.size()) - 1}}, varVariant);
    VarArrayData& d = v.mutableArrayData();
    for (size_t i = 0; i < values.size(); ++i)
        d.Items[i] = values[i];
    return v;
}

Variant Variant::arrayOf(std::initializer_list<Variant> values)
{
    return arrayOf(std::span<const Variant>(values.begin(), values.size()));
}

int Variant::arrayDimCount() const
{
    return isArray() ? static_cast<int>(arrayData().Bounds.size()) : 0;
}

// Dimensions count from 1; a dim of 0 or one past the last raises EVariantBadIndexError. The same
// rule applies to arrayHighBound.
int Variant::arrayLowBound(int dim) const
{
    const VarArrayData& d = arrayData();
    if (dim < 1 || dim > static_cast<int>(d.Bounds.size()))
        throw EVariantBadIndexError();
    return d.Bounds[dim - 1].Low;
}

int Variant::arrayHighBound(int dim) const
{
    const VarArrayData& d = arrayData();
    if (dim < 1 || dim > static_cast<int>(d.Bounds.size()))
        throw EVariantBadIndexError();
    return d.Bounds[dim - 1].High;
}

int Variant::arrayElementType() const
{
    return arrayData().ElementType;
}

// Gives the length of the first dimension only, for example 10 for bounds [1..10] whatever the
// other dimensions are.
int Variant::arrayLength() const
{
    const VarArrayBound& b = arrayData().Bounds.front();
    return b.High - b.Low + 1;
}

// Returns a copy of the element; a nested array in the copy shares its data with the stored one.
Variant Variant::arrayGet(std::span<const int> indices) const
{
    const VarArrayData& d = arrayData();
    return d.Items[d.offset(indices)];
}

// The index is checked and the value converted before mutableArrayData detaches, so a bad index or
// a failed conversion leaves the array and its sharing unchanged. A typed array stores the
// converted value: the text "12" put into an array of Integer is stored as Integer 12.
void Variant::arrayPut(std::span<const int> indices, const Variant& value)
{
    const int elementType = arrayData().ElementType;
    const size_t at = arrayData().offset(indices);
    Variant converted = elementType == varVariant ? value : value.asType(elementType);
    mutableArrayData().Items[at] = std::move(converted);
}

// Returns a reference into this array's detached data with no type conversion. The reference stays
// valid only until the array is resized.
Variant& Variant::arrayElement(std::span<const int> indices)
{
    const size_t at = arrayData().offset(indices);
    return mutableArrayData().Items[at];
}

// Changes only the High of the last dimension. Because the last index varies slowest, existing
// items keep their positions and the resize adds or drops whole slices at the end. For bounds
// [0..2][1..4], a redim to 6 gives a slice of 3 and a count of 3 * 6 = 18. A high bound of Low - 1
// empties the array, and a lower one is rejected.
void Variant::arrayRedim(int highBound)
{
    const VarArrayData& current = arrayData();
    const VarArrayBound last = current.Bounds.back();
    if (static_cast<int64_t>(highBound) < static_cast<int64_t>(last.Low) - 1)
        throw EVariantArrayCreateError();
    uint64_t slice = 1;
    for (size_t d = 0; d + 1 < current.Bounds.size(); ++d)
        slice = allocationBytes(slice, static_cast<uint64_t>(static_cast<int64_t>(current.Bounds[d].High) -
                                                             current.Bounds[d].Low + 1));
    const uint64_t count =
        allocationBytes(slice, static_cast<uint64_t>(static_cast<int64_t>(highBound) - last.Low + 1));
    checkAllocation(allocationBytes(count, sizeof(Variant)));
    // The size is checked before detaching, so a rejected size leaves the data shared and
    // unchanged.
    VarArrayData& d = mutableArrayData();
    d.Items.resize(count, initialValueOfKind(kindOfElementType(d.ElementType)));
    d.Bounds.back().High = highBound;
}

// Returns a copy of all items in flat order, with the first index varying fastest.
std::vector<Variant> Variant::arrayElements() const
{
    return arrayData().Items;
}

// ---------------------------------------------------------------------------------------------
// Identity and Qt

bool Variant::operator==(const Variant& other) const
{
    // Tests identity rather than value equality. The type codes must match, so Integer 1 and Int64
    // 1 differ, and NaN equals NaN. Arrays are compared element by element through arraysEqual
    // with identity on.
    if (FType != other.FType)
        return false;
    switch (FType) {
    case varEmpty:
    case varNull: return true;
    case varBoolean: return FData.b == other.FData.b;
    case varInteger: return FData.i == other.FData.i;
    case varInt64:
    case varCurrency: return FData.l == other.FData.l;
    case varDouble:
    case varDate: return FData.d == other.FData.d || (std::isnan(FData.d) && std::isnan(other.FData.d));
    case varUString: return stringValue() == other.stringValue();
    default: break;
    }
    return arraysEqual(*this, other, true);
}

namespace {

// Hashes an ordered pair of array data pointers by mixing the second pointer's hash into the
// first's.
struct ArrayPairHash
{
    size_t operator()(const std::pair<const VarArrayData*, const VarArrayData*>& p) const noexcept
    {
        const size_t h = std::hash<const void*>()(p.first);
        return h ^ (std::hash<const void*>()(p.second) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }
};

} // namespace

bool Variant::arraysEqual(const Variant& a, const Variant& b, bool identity)
{
    // Arrays nest as deep as a script makes them and share their data, so the walk is depth-first
    // on an explicit stack, in element order (the first difference or failure is the one a
    // recursive walk would meet), and never copies elements. Data shared by both sides is equal
    // without a look inside; a pair of data already compared is not compared again, so an array
    // holding the same array twice, level after level, costs one visit per level. Values cannot
    // change during the walk and cannot contain themselves, so a pair met again is equal.
    struct Frame
    {
        const VarArrayData* X;
        const VarArrayData* Y;
        // Index of the next element pair to compare in X and Y.
        size_t Next;
    };
    std::vector<Frame> stack;
    std::unordered_set<std::pair<const VarArrayData*, const VarArrayData*>, ArrayPairHash> compared;

    // False when the two arrays differ in kind or bounds; else their elements wait on the stack.
    auto enter = [&](const Variant& x, const Variant& y) {
        // With identity on, an array of Integer never equals an array of Variant, even with equal
        // items; without identity the element type is ignored.
        if (identity && x.FType != y.FType)
            return false;
        const VarArrayData& dx = x.arrayData();
        const VarArrayData& dy = y.arrayData();
        if (&dx == &dy)
            return true;
        if (dx.Bounds.size() != dy.Bounds.size())
            return false;
        for (size_t i = 0; i < dx.Bounds.size(); ++i)
            if (dx.Bounds[i].Low != dy.Bounds[i].Low || dx.Bounds[i].High != dy.Bounds[i].High)
                return false;
        // Data held once on both sides is reached once, through its single holder: only shared
        // data can come round again.
        if (dx.ref.loadRelaxed() > 1 || dy.ref.loadRelaxed() > 1) {
            if (!compared.insert({&dx, &dy}).second)
                return true;
        }
        // Two empty arrays with equal bounds push nothing and are equal.
        if (!dx.Items.empty())
            stack.push_back(Frame{&dx, &dy, 0});
        return true;
    };

    if (!enter(a, b))
        return false;
    while (!stack.empty()) {
        // Top is a reference into the stack, so it is used only before enter can push and
        // reallocate the vector.
        Frame& top = stack.back();
        if (top.Next == top.X->Items.size()) {
            stack.pop_back();
            continue;
        }
        const Variant& x = top.X->Items[top.Next];
        const Variant& y = top.Y->Items[top.Next];
        // Advancing before enter matters, because a push can reallocate the stack and leave top
        // dangling.
        ++top.Next;
        // An array beside a non-array falls to the element test. Under identity their type codes
        // differ, so they are unequal; in value mode varEquals raises EVariantInvalidOpError
        // through varCompare.
        if (x.isArray() && y.isArray()) {
            if (!enter(x, y))
                return false;
        } else if (!(identity ? x == y : varEquals(x, y))) {
            return false;
        }
    }
    return true;
}

// Currency becomes a double and Date a QDateTime through DateTimeToQDateTime. An array becomes a
// flat QVariantList of its items in storage order, so a multi-dimensional array loses its shape
// and bounds.
QVariant Variant::toQVariant() const
{
    switch (FType) {
    case varEmpty:
    case varNull: return QVariant();
    case varBoolean: return QVariant(FData.b);
    case varInteger: return QVariant(FData.i);
    case varInt64: return QVariant(static_cast<qlonglong>(FData.l));
    case varDouble: return QVariant(FData.d);
    case varCurrency: return QVariant(currencyValue().toDouble());
    case varDate: return QVariant(DateTimeToQDateTime(FData.d));
    case varUString: return QVariant(stringValue());
    default: break;
    }
    QVariantList list;
    for (const Variant& item : arrayData().Items)
        list.append(item.toQVariant());
    return list;
}

Variant Variant::fromQVariant(const QVariant& value)
{
    // An invalid or null QVariant becomes the default Variant, which is Null.
    if (!value.isValid() || value.isNull())
        return Variant();
    switch (value.metaType().id()) {
    case QMetaType::Bool: return Variant(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar: return Variant(value.toInt());
    // UInt and Long go to Int64, so values above the 32-bit signed range keep their value.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: return Variant(static_cast<int64_t>(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: return Variant(static_cast<uint64_t>(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float: return Variant(value.toDouble());
    case QMetaType::QString: return Variant(value.toString());
    case QMetaType::QChar: return Variant(value.toChar());
    case QMetaType::QDateTime: return Variant::fromDate(QDateTimeToDateTime(value.toDateTime()));
    case QMetaType::QDate: return Variant::fromDate(QDateTimeToDateTime(value.toDate().startOfDay()));
    case QMetaType::QStringList:
    // A string list or variant list becomes a zero-based Variant array, with each item converted
    // recursively.
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        std::vector<Variant> items;
        items.reserve(static_cast<size_t>(list.size()));
        for (const QVariant& item : list)
            items.push_back(fromQVariant(item));
        return arrayOf(items);
    }
    default: break;
    }
    // A Variant already wrapped in a QVariant is unwrapped as it is. Any other type that converts
    // to text becomes a string, and the rest become Null.
    if (value.metaType() == QMetaType::fromType<Variant>())
        return value.value<Variant>();
    if (value.canConvert<QString>())
        return Variant(value.toString());
    return Variant();
}

// ---------------------------------------------------------------------------------------------
// Operators

namespace {

// An operand of arithmetic as a number: Empty is 0, a Boolean -1 or 0, a text its number.
Variant numericOperand(const Variant& v)
{
    switch (v.varType()) {
    case varEmpty: return Variant(0);
    case varBoolean: return Variant(v.boolValue() ? -1 : 0);
    case varInteger:
    case varInt64:
    case varDouble:
    case varCurrency:
    case varDate: return v;
    case varUString:
        // A text that is not a number raises a cast to Double. Null and other codes reach the same
        // error below, while arrays raise EVariantInvalidOpError.
        if (auto n = numberFromText(v.stringValue()))
            return *n;
        throwCast(v, varDouble);
    default: break;
    }
    if (v.isArray())
        throw EVariantInvalidOpError();
    throwCast(v, varDouble);
}

// True when either operand of a binary operation is Null, which makes its result Null; an array
// takes part in no operation.
bool nullOperand(const Variant& a, const Variant& b)
{
    // Null is tested first, so Null beside an array gives Null rather than an error.
    if (a.isNull() || b.isNull())
        return true;
    if (a.isArray() || b.isArray())
        throw EVariantInvalidOpError();
    return false;
}

// An integer result: 64-bit when an operand asked for it, else the narrowest type it fits.
Variant integerResult(int64_t r, bool wide)
{
    return wide ? Variant(r) : narrowestInteger(r);
}

// Raises only when finite operands produce a non-finite result: NaN raises an invalid-operation
// error and infinity an overflow. An infinite or NaN input passes its result through, so infinity
// + 1 stays infinity.
double checkedFloat(double result, double x, double y)
{
    if (!std::isfinite(result) && std::isfinite(x) && std::isfinite(y)) {
        if (std::isnan(result))
            throw EInvalidOp();
        throw EOverflow();
    }
    return result;
}

enum class Arith
{
    Add,
    Sub,
    Mul
};

// Works in 64 bits with the overflow builtins. A 64-bit overflow raises EIntOverflow; otherwise
// the result narrows to Integer unless wide is set.
Variant integerArith(Arith op, int64_t x, int64_t y, bool wide)
{
    int64_t r;
    bool overflow;
    switch (op) {
    case Arith::Add: overflow = __builtin_add_overflow(x, y, &r); break;
    case Arith::Sub: overflow = __builtin_sub_overflow(x, y, &r); break;
    default: overflow = __builtin_mul_overflow(x, y, &r); break;
    }
    if (overflow)
        throw EIntOverflow();
    return integerResult(r, wide);
}

// Both operands are brought to Currency, so Integer 2 becomes 2.0000 in scaled form. Add and Sub
// stay on the scaled integers with overflow checks.
Variant currencyArith(Arith op, const Variant& a, const Variant& b)
{
    const int64_t x = a.toCurrency().Scaled;
    const int64_t y = b.toCurrency().Scaled;
    int64_t r;
    bool overflow = false;
    switch (op) {
    case Arith::Add: overflow = __builtin_add_overflow(x, y, &r); break;
    case Arith::Sub: overflow = __builtin_sub_overflow(x, y, &r); break;
    default: {
        // Exact product of the two scaled values, then back to four decimals, halves to even.
        const __int128 p = static_cast<__int128>(x) * y;
        __int128 q = p / Currency::Scale;
        const __int128 rem = p % Currency::Scale;
        const __int128 twice = 2 * (rem < 0 ? -rem : rem);
        // With four decimals, 1.0001 * 0.5 multiplies 10001 by 5000 to give 50005000, so q is 5000
        // and rem is 5000. Twice rem equals the scale and q is even, so the result stays 0.5000.
        if (twice > Currency::Scale || (twice == Currency::Scale && (q % 2) != 0))
            q += rem < 0 ? -1 : 1;
        overflow = q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min();
        r = static_cast<int64_t>(q);
    }
    }
    if (overflow)
        throw EOverflow();
    return Variant(Currency{r});
}

// The operand types decide the result in a fixed order: Null first, then text concatenation for
// Add, then Date, Double, Currency and finally integers.
Variant arith(Arith op, const Variant& a, const Variant& b)
{
    if (nullOperand(a, b))
        return Variant();
    if (op == Arith::Add) {
        // Two texts concatenate; Empty beside a text is the empty text.
        if (a.isString() && (b.isString() || b.isEmpty())) {
            if (!b.isString())
                return a;
            return Variant(concatenated(a.stringValue(), b.stringValue()));
        }
        if (a.isEmpty() && b.isString())
            return b;
    }
    // Texts that reach this point are read as numbers, so the text "2" plus Integer 3 is not
    // concatenated but gives Integer 5.
    const Variant x = numericOperand(a);
    const Variant y = numericOperand(b);
    if (x.isDate() || y.isDate()) {
        const double r = checkedFloat(op == Arith::Add   ? x.toDouble() + y.toDouble()
                                      : op == Arith::Sub ? x.toDouble() - y.toDouble()
                                                         : x.toDouble() * y.toDouble(),
                                      x.toDouble(), y.toDouble());
        // A date moved by a number of days stays a date; anything else is a plain number.
        const bool keepsDate =
            op != Arith::Mul && x.isDate() != y.isDate() && (op == Arith::Add || x.isDate());
        // Date - Date gives a Double count of days, Date + 2 gives a Date, and 2 - Date gives a
        // Double.
        return keepsDate ? Variant::fromDate(r) : Variant(r);
    }
    if (x.isDouble() || y.isDouble()) {
        const double dx = x.toDouble();
        const double dy = y.toDouble();
        return Variant(checkedFloat(op == Arith::Add   ? dx + dy
                                    : op == Arith::Sub ? dx - dy
                                                       : dx * dy,
                                    dx, dy));
    }
    // Currency ranks above the integers, so Currency plus Int64 goes through toCurrency, which can
    // raise an overflow for large integers.
    if (x.isCurrency() || y.isCurrency())
        return currencyArith(op, x, y);
    // The result is Int64 when either operand was Int64, otherwise the narrowest type that fits.
    return integerArith(op, x.toInt64(), y.toInt64(), x.isInt64() || y.isInt64());
}

// An operand of div, mod, the logical and the shift operators as an integer (floats rounded
// halves to even); `wide` is set when it asks for a 64-bit result.
int64_t integerOperand(const Variant& v, bool& wide)
{
    // Doubles and dates round halves to even, so 2.5 div 1 uses 2, and Currency rounds the same
    // way. Any Int64 operand sets wide, and so does a rounded Double outside 32 bits; a double
    // beyond 64 bits raises EIntOverflow.
    const Variant n = numericOperand(v);
    if (n.isInt64())
        wide = true;
    if (n.isInteger())
        return n.toInt64();
    if (n.isCurrency())
        return currencyToInt64(n.currencyValue());
    if (const auto i = doubleToInt64(n.doubleValue())) {
        if (!fitsInt32(*i))
            wide = true;
        return *i;
    }
    throw EIntOverflow();
}

} // namespace

// The fast paths skip arith for two 32-bit integers, added in 64 bits and then narrowed, and for
// two doubles. Everything else, Null and text included, goes through arith.
Variant varAdd(const Variant& a, const Variant& b)
{
    if (a.isInt32() && b.isInt32())
        return narrowestInteger(static_cast<int64_t>(a.int32Value()) + b.int32Value());
    if (a.isDouble() && b.isDouble())
        return Variant(checkedFloat(a.doubleValue() + b.doubleValue(), a.doubleValue(), b.doubleValue()));
    if (a.isInteger() && b.isInteger()) // an Int64 among them: a 64-bit result, as below
        return integerArith(Arith::Add, a.toInt64(), b.toInt64(), true);
    return arith(Arith::Add, a, b);
}

Variant varSub(const Variant& a, const Variant& b)
{
    // Same fast paths as varAdd; the difference of two 32-bit values cannot overflow 64 bits.
    if (a.isInt32() && b.isInt32())
        return narrowestInteger(static_cast<int64_t>(a.int32Value()) - b.int32Value());
    if (a.isDouble() && b.isDouble())
        return Variant(checkedFloat(a.doubleValue() - b.doubleValue(), a.doubleValue(), b.doubleValue()));
    if (a.isInteger() && b.isInteger()) // an Int64 among them: a 64-bit result, as below
        return integerArith(Arith::Sub, a.toInt64(), b.toInt64(), true);
    return arith(Arith::Sub, a, b);
}

Variant varMul(const Variant& a, const Variant& b)
{
    // The product of two 32-bit values always fits 64 bits; 65536 * 65536 = 4294967296 becomes
    // Int64.
    if (a.isInt32() && b.isInt32())
        return narrowestInteger(static_cast<int64_t>(a.int32Value()) * b.int32Value());
    if (a.isDouble() && b.isDouble())
        return Variant(checkedFloat(a.doubleValue() * b.doubleValue(), a.doubleValue(), b.doubleValue()));
    if (a.isInteger() && b.isInteger()) // an Int64 among them: a 64-bit result, as below
        return integerArith(Arith::Mul, a.toInt64(), b.toInt64(), true);
    return arith(Arith::Mul, a, b);
}

Variant varDiv(const Variant& a, const Variant& b)
{
    if (nullOperand(a, b))
        return Variant();
    // Always divides as doubles, so 7 / 2 gives Double 3.5, and Currency or Int64 operands also
    // yield a Double.
    const double x = numericOperand(a).toDouble();
    const double y = numericOperand(b).toDouble();
    // 0 / 0 too: the report's "ignore division by zero" option catches exactly this error, and
    // an average over no records is the commonest division by zero.
    if (y == 0.0)
        throw EZeroDivide();
    return Variant(checkedFloat(x / y, x, y));
}

static Variant integerDivision(const Variant& a, const Variant& b, bool modulus)
{
    // Truncates toward zero as C++ does, so -7 div 2 is -3 and -7 mod 2 is -1; the remainder takes
    // the dividend's sign.
    if (nullOperand(a, b))
        return Variant();
    bool wide = false;
    const int64_t x = integerOperand(a, wide);
    const int64_t y = integerOperand(b, wide);
    // A zero divisor raises EDivByZero, a different error from the EZeroDivide of varDiv.
    if (y == 0)
        throw EDivByZero();
    int64_t r;
    // A divisor of -1 is handled apart because the int64 minimum divided by -1 overflows and its
    // remainder is undefined in C++. Mod gives 0, and div raises EIntOverflow only for that
    // minimum.
    if (y == -1) {
        if (!modulus && x == std::numeric_limits<int64_t>::min())
            throw EIntOverflow();
        r = modulus ? 0 : -x;
    } else {
        r = modulus ? x % y : x / y;
    }
    // With wide unset the result narrows, so Integer -2147483648 div -1 comes out as Int64
    // 2147483648.
    return integerResult(r, wide);
}

Variant varIntDiv(const Variant& a, const Variant& b)
{
    return integerDivision(a, b, false);
}
Variant varMod(const Variant& a, const Variant& b)
{
    return integerDivision(a, b, true);
}

namespace {

enum class Logic
{
    And,
    Or,
    Xor
};

// Two Booleans combine logically and give a Boolean. Any other mix is bitwise on integer operands,
// so True and 6 is -1 & 6 = 6, an Integer, while Null with True gives Null.
Variant logic(Logic op, const Variant& a, const Variant& b)
{
    if (a.isBool() && b.isBool()) {
        const bool x = a.boolValue();
        const bool y = b.boolValue();
        return Variant(op == Logic::And ? (x && y) : op == Logic::Or ? (x || y) : (x != y));
    }
    if (nullOperand(a, b))
        return Variant();
    bool wide = false;
    const int64_t x = integerOperand(a, wide);
    const int64_t y = integerOperand(b, wide);
    const int64_t r = op == Logic::And ? (x & y) : op == Logic::Or ? (x | y) : (x ^ y);
    return integerResult(r, wide);
}

// Only the left operand decides the width, and countWide is discarded. On 32 bits, 1 shl 33 uses
// 33 & 31 = 1 and gives 2, and -1 shr 28 gives 15 because the shift is unsigned.
Variant shift(bool left, const Variant& a, const Variant& b)
{
    if (nullOperand(a, b))
        return Variant();
    bool wide = false;
    const int64_t x = integerOperand(a, wide);
    bool countWide = false;
    const int64_t n = integerOperand(b, countWide);
    // The count is taken modulo the operand's width; shr is a logical shift, as the integers' own.
    if (wide) {
        // A 64-bit left operand shifts within 64 bits. An Integer 1 shifted left by 40 wraps the
        // count to 8 and gives 256, so an Int64 operand is needed for a wider result.
        const uint64_t ux = static_cast<uint64_t>(x);
        const unsigned s = static_cast<unsigned>(n & 63);
        return Variant(static_cast<int64_t>(left ? ux << s : ux >> s));
    }
    const uint32_t ux = static_cast<uint32_t>(x);
    const unsigned s = static_cast<unsigned>(n & 31);
    return Variant(static_cast<int32_t>(left ? ux << s : ux >> s));
}

} // namespace

Variant varAnd(const Variant& a, const Variant& b)
{
    return logic(Logic::And, a, b);
}
Variant varOr(const Variant& a, const Variant& b)
{
    return logic(Logic::Or, a, b);
}
Variant varXor(const Variant& a, const Variant& b)
{
    return logic(Logic::Xor, a, b);
}
Variant varShl(const Variant& a, const Variant& b)
{
    return shift(true, a, b);
}
Variant varShr(const Variant& a, const Variant& b)
{
    return shift(false, a, b);
}

// Integer negation goes through 64 bits, so -(-2147483648) becomes Int64 2147483648; the Int64 and
// Currency minimums cannot be negated and raise. Empty, Boolean and text are converted by
// numericOperand and negated by the recursive call, so -True is Integer 1 and -Empty is 0.
Variant varNeg(const Variant& a)
{
    switch (a.varType()) {
    case varNull: return Variant();
    case varInteger: return narrowestInteger(-static_cast<int64_t>(a.int32Value()));
    case varInt64:
        if (a.int64Value() == std::numeric_limits<int64_t>::min())
            throw EIntOverflow();
        return Variant(-a.int64Value());
    case varDouble: return Variant(-a.doubleValue());
    case varDate: return Variant::fromDate(-a.doubleValue());
    case varCurrency:
        if (a.currencyValue().Scaled == std::numeric_limits<int64_t>::min())
            throw EOverflow();
        return Variant(Currency{-a.currencyValue().Scaled});
    default: break;
    }
    if (a.isArray())
        throw EVariantInvalidOpError();
    return varNeg(numericOperand(a));
}

Variant varNot(const Variant& a)
{
    // A Boolean gives its logical negation. Anything else gives the bitwise complement of its
    // integer operand, so not 0 is -1, and 2.5 rounds to 2 so that not 2.5 is -3.
    if (a.isBool())
        return Variant(!a.boolValue());
    if (a.isNull())
        return Variant();
    if (a.isArray())
        throw EVariantInvalidOpError();
    bool wide = false;
    const int64_t x = integerOperand(a, wide);
    return integerResult(~x, wide);
}

namespace {

// Gives a three-way result from < alone; a NaN operand is neither less nor greater, so it reads as
// Equal.
template <typename T> VarCompareResult order(T x, T y)
{
    return x < y ? VarCompareResult::LessThan
                 : (y < x ? VarCompareResult::GreaterThan : VarCompareResult::Equal);
}

VarCompareResult compareNumbers(const Variant& x, const Variant& y)
{
    // Integers compare exactly as Int64. Integer or Int64 against Currency compares scaled values
    // in 128 bits, so 1 equals 1.0000 with no rounding and no overflow. A comparison involving
    // Double or Date goes through long double.
    if (x.isInteger() && y.isInteger())
        return order(x.toInt64(), y.toInt64());
    if ((x.isInteger() || x.isCurrency()) && (y.isInteger() || y.isCurrency())) {
        // The literal 10000 puts an integer on the same scaled footing as Currency.Scaled.
        const __int128 sx =
            x.isCurrency() ? x.currencyValue().Scaled : static_cast<__int128>(x.toInt64()) * 10000;
        const __int128 sy =
            y.isCurrency() ? y.currencyValue().Scaled : static_cast<__int128>(y.toInt64()) * 10000;
        return order(sx, sy);
    }
    // long double holds every 64-bit integer exactly on the platforms we build for.
    auto wide = [](const Variant& v) -> long double {
        if (v.isInteger())
            return static_cast<long double>(v.toInt64());
        return static_cast<long double>(v.toDouble());
    };
    return order(wide(x), wide(y));
}

} // namespace

// Null ranks below everything else and equals Null, and arrays are rejected. Empty stands for the
// zero of the other side's type: an empty text beside a text, False beside a Boolean, and 0
// otherwise. A Boolean beside a text reads the text as a Boolean, and a text beside a Date is read
// as a date-time. Other mixes compare as numbers.
VarCompareResult varCompare(const Variant& a, const Variant& b)
{
    if (a.isInt32() && b.isInt32())
        return order(a.int32Value(), b.int32Value());
    if (a.isDouble() && b.isDouble())
        return order(a.doubleValue(), b.doubleValue());
    if (a.isNull() || b.isNull()) {
        if (a.isNull() && b.isNull())
            return VarCompareResult::Equal;
        return a.isNull() ? VarCompareResult::LessThan : VarCompareResult::GreaterThan;
    }
    if (a.isArray() || b.isArray())
        throw EVariantInvalidOpError();
    if (a.isEmpty() || b.isEmpty()) {
        if (a.isEmpty() && b.isEmpty())
            return VarCompareResult::Equal;
        const Variant& other = a.isEmpty() ? b : a;
        const Variant stand = other.isString() ? Variant(QString())
                              : other.isBool() ? Variant(false)
                                               : Variant(0);
        // For example, Empty against the text "a" becomes "" against "a", which gives LessThan.
        return a.isEmpty() ? varCompare(stand, b) : varCompare(a, stand);
    }
    if (a.isString() && b.isString()) {
        // The comparison is case-sensitive by UTF-16 code unit, so "B" sorts before "a".
        const int c = QString::compare(a.stringValue(), b.stringValue(), Qt::CaseSensitive);
        return c < 0   ? VarCompareResult::LessThan
               : c > 0 ? VarCompareResult::GreaterThan
                       : VarCompareResult::Equal;
    }
    if (a.isBool() || b.isBool()) {
        if (a.isBool() && b.isBool())
            return order(int(a.boolValue()), int(b.boolValue())); // False < True
        const Variant& other = a.isBool() ? b : a;
        if (other.isString()) // the text read as a Boolean
            return order(int(a.toBool()), int(b.toBool()));
        // A Boolean beside a number compares as -1 or 0, so True is less than 0.
        return compareNumbers(numericOperand(a), numericOperand(b));
    }
    if (a.isString() || b.isString()) {
        const Variant& other = a.isString() ? b : a;
        if (other.isDate())
            return order(a.toDateTime(), b.toDateTime());
        return compareNumbers(numericOperand(a), numericOperand(b));
    }
    return compareNumbers(a, b);
}

// Tests value equality across types, unlike operator==: Integer 1 equals Double 1.0 and the text
// "1". Null equals only Null here. Two arrays compare through arraysEqual in value mode, while an
// array beside a scalar raises through varCompare.
bool varEquals(const Variant& a, const Variant& b)
{
    if (a.isInt32() && b.isInt32())
        return a.int32Value() == b.int32Value();
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.isArray() && b.isArray())
        return Variant::arraysEqual(a, b, false);
    return varCompare(a, b) == VarCompareResult::Equal;
}

} // namespace rtl
