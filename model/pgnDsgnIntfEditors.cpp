// The property editor base and the standard editor kinds.

#include "model/pgnDsgnIntf.h"
#include "model/pgnFMX.h"
#include "model/pgnRes.h"
#include "platform/Canvas.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

// ---- the base ----

RTL_DEFINE_PLAIN_CLASS(TpgnPropertyEditor, rtl::Persistent)
RTL_DEFINE_PLAIN_CLASS(TpgnIntegerProperty, TpgnPropertyEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnCharProperty, TpgnPropertyEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnFloatProperty, TpgnPropertyEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnStringProperty, TpgnPropertyEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnEnumProperty, TpgnPropertyEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnSetProperty, TpgnPropertyEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnSetElementProperty, TpgnPropertyEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnClassProperty, TpgnPropertyEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnComponentProperty, TpgnPropertyEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnNameProperty, TpgnStringProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnColorProperty, TpgnIntegerProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnFontNameProperty, TpgnStringProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnModalResultProperty, TpgnIntegerProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnCursorProperty, TpgnIntegerProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnDateTimeProperty, TpgnPropertyEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnDateProperty, TpgnPropertyEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnTimeProperty, TpgnPropertyEditor)

#undef PGN_DEFINE_PROPERTY_EDITOR

void pgnRaiseInvalidProperty()
{
    throw rtl::Exception(pgnResources().Get(QStringLiteral("prInvProp")));
}

// Cycles the value through the value list. GetValues refills FValues, then the successor of the
// current value is written, wrapping from the last entry to the first. For example, with values
// False and True and current value True, i is 1 and (1 + 1) % 2 selects False. When the list is
// empty, nothing is written and the method returns false.
bool TpgnPropertyEditor::Edit()
{
    GetValues();
    if (FValues.isEmpty())
        return false;
    const auto i = FValues.indexOf(GetValue()); // -1 when absent: the first entry follows
    SetValue(FValues.at((i + 1) % FValues.size()));
    return true;
}

// Before writing, typed text is replaced by the spelling of a value-list entry, so typing true
// stores True. The first entry that matches ignoring case wins. Text matching no entry reaches
// SetValue unchanged, and SetValue then accepts or rejects it. Editors without paValueList get the
// text exactly as typed.
void pgnSetTypedValue(TpgnPropertyEditor& Editor, const QString& Text)
{
    QString value = Text;
    if (Editor.GetAttributes().Contains(paValueList)) {
        Editor.GetValues();
        for (const QString& entry : Editor.Values())
            if (entry.compare(value, Qt::CaseInsensitive) == 0) {
                value = entry;
                break;
            }
    }
    Editor.SetValue(value);
}

// The name comes from the first registered property record, even if its object is no longer live.
// It is empty when no object has been added.
QString TpgnPropertyEditor::GetName() const
{
    const rtl::PropInfo* prop = FPropList.empty() ? nullptr : FPropList.front();
    return prop ? prop->Name : QString();
}

// This is the base list filler. It empties FValues and records from paSortList whether GetStrProc
// inserts in order. Overrides call it first and then feed each entry through GetStrProc.
void TpgnPropertyEditor::GetValues()
{
    FValues.clear();
    FValuesSorted = GetAttributes().Contains(paSortList);
}

// Adds one value-list entry. Unsorted lists keep arrival order. Sorted lists insert the new entry
// after any entries equal to it ignoring case, so duplicates are kept and equal entries stay in
// arrival order.
void TpgnPropertyEditor::GetStrProc(const QString& S)
{
    if (!FValuesSorted) {
        FValues.append(S);
        return;
    }
    // upper_bound needs FValues to be sorted already. That holds because GetValues clears the list
    // and every later insertion comes through this ordered path.
    const auto at = std::upper_bound(FValues.begin(), FValues.end(), S, [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    FValues.insert(at, S);
}

void TpgnPropertyEditor::DrawPlainText(TCanvas& Canvas, const QRectF& ARect, const QString& Text)
{
    Canvas.FillText(ARect, Text, false, 1, TTextAlign::Leading, TTextAlign::Leading);
}

// Draws one row of the drop-down list. The row is cleared to white first, then the text is drawn
// in black. The text is indented by FItemHeight plus 4, which leaves a square on the left where a
// subclass can paint, as the colour editor does.
void TpgnPropertyEditor::OnDrawLBItem(const QString& Item, TCanvas& Canvas, const QRectF& ARect)
{
    Canvas.SetFillColor(0xFFFFFFFF);
    Canvas.FillRect(ARect, 0, 0);
    Canvas.SetFillColor(0xFF000000);
    DrawPlainText(Canvas, QRectF(QPointF(ARect.left() + FItemHeight + 4, ARect.top() + 1), ARect.bottomRight()), Item);
}

// Draws the current value in the inspector cell, shifted right by FItemHeight minus 2. No
// background is filled here.
void TpgnPropertyEditor::OnDrawItem(TCanvas& Canvas, const QRectF& ARect)
{
    DrawPlainText(Canvas, QRectF(QPointF(ARect.left() + FItemHeight - 2, ARect.top()), ARect.bottomRight()),
                  GetValue());
}

// Objects are stored as handles rather than pointers, and the matching property record goes to the
// same index. This keeps FCompList and FPropList in step, so Objects and PropInfos share indexes.
void TpgnPropertyEditor::AddObject(rtl::Persistent* Obj, const rtl::PropInfo* Prop)
{
    FCompList.push_back(rtl::ObjectHandles::handleOf(Obj));
    FPropList.push_back(Prop);
}

// Resolves a stored handle. A zero handle, or a handle whose object has gone, yields null, so
// callers must allow for a null result.
rtl::Persistent* TpgnPropertyEditor::Objects(int Index) const
{
    const int32_t handle = FCompList.at(static_cast<size_t>(Index));
    if (!handle || !rtl::ObjectHandles::isLive(handle))
        return nullptr;
    return dynamic_cast<rtl::Persistent*>(rtl::ObjectHandles::target(handle));
}

// Returns the index of the first object that is still alive, or -1 when all are gone or none were
// added. Reads use this one object to stand for the whole selection.
int TpgnPropertyEditor::firstLive() const
{
    for (int i = 0; i < ObjectCount(); ++i)
        if (Objects(i))
            return i;
    return -1;
}

rtl::Persistent* TpgnPropertyEditor::GetComponent() const
{
    const int i = firstLive();
    return i < 0 ? nullptr : Objects(i);
}

TpgnComponent* TpgnPropertyEditor::GetpgComponent() const
{
    return dynamic_cast<TpgnComponent*>(GetComponent());
}

// Uses the same index as GetComponent, so the record returned belongs to the object that is read.
const rtl::PropInfo* TpgnPropertyEditor::GetPropInfo() const
{
    const int i = firstLive();
    return i < 0 ? nullptr : PropInfos(i);
}

// Reads go through the representative object's record. With no live object, or no getter of the
// needed kind, the result is 0, empty or null instead of an error.
int64_t TpgnPropertyEditor::GetOrdValue() const
{
    const rtl::Persistent* obj = GetComponent();
    const rtl::PropInfo* prop = GetPropInfo();
    return obj && prop->GetOrd ? prop->GetOrd(*obj) : 0;
}

double TpgnPropertyEditor::GetFloatValue() const
{
    const rtl::Persistent* obj = GetComponent();
    const rtl::PropInfo* prop = GetPropInfo();
    return obj && prop->GetFloat ? prop->GetFloat(*obj) : 0;
}

QString TpgnPropertyEditor::GetStrValue() const
{
    const rtl::Persistent* obj = GetComponent();
    const rtl::PropInfo* prop = GetPropInfo();
    return obj && prop->GetStr ? prop->GetStr(*obj) : QString();
}

rtl::Persistent* TpgnPropertyEditor::GetObjValue() const
{
    const rtl::Persistent* obj = GetComponent();
    const rtl::PropInfo* prop = GetPropInfo();
    return obj && prop->GetObj ? prop->GetObj(*obj) : nullptr;
}

namespace {

// Writes to every live object whose record has the setter; the others are skipped.
template <class Setter, class V>
void writeAll(const TpgnPropertyEditor& Editor, Setter rtl::PropInfo::* Member, const V& Value)
{
    for (int i = 0; i < Editor.ObjectCount(); ++i) {
        rtl::Persistent* obj = Editor.Objects(i);
        const rtl::PropInfo* prop = Editor.PropInfos(i);
        // Member points to one of the record's setter fields. Testing prop->*Member skips records
        // that do not provide that setter.
        if (obj && prop && prop->*Member)
            (prop->*Member)(*obj, Value);
    }
}

} // namespace

// Writes reach every live selected object, while reads consult only the first live one.
void TpgnPropertyEditor::SetOrdValue(int64_t Value)
{
    writeAll(*this, &rtl::PropInfo::SetOrd, Value);
}

void TpgnPropertyEditor::SetFloatValue(double Value)
{
    writeAll(*this, &rtl::PropInfo::SetFloat, Value);
}

void TpgnPropertyEditor::SetStrValue(const QString& Value)
{
    writeAll(*this, &rtl::PropInfo::SetStr, Value);
}

void TpgnPropertyEditor::SetObjValue(rtl::Persistent* Value)
{
    writeAll(*this, &rtl::PropInfo::SetObj, Value);
}

// Both ',' and '.' are accepted as the decimal mark, because both are replaced by the locale
// separator before conversion. As a result, 1.5 and 1,5 both read as 1.5.
double pgStrToFloat(const QString& S)
{
    const QChar sep = rtl::formatSettings().DecimalSeparator;
    QString text = S;
    for (QChar& c : text)
        if (c == QLatin1Char(',') || c == QLatin1Char('.'))
            c = sep;
    return rtl::StrToFloat(text.trimmed());
}

// Validates typed float text before the locale-aware parse in pgStrToFloat. Spellings of NaN and
// infinity are refused, as is any number too large for a double. The final isfinite test catches
// anything that the parser still turns into a non-finite value.
double pgnTypedFloat(const QString& S)
{
    QString text = S.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression nonFinite(QStringLiteral("^[+-]?(nan|inf|infinity)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (nonFinite.match(text).hasMatch())
        pgnRaiseInvalidProperty();
    bool ok = false;
    const double plain = QLocale::c().toDouble(text, &ok);
    if (!ok && std::isinf(plain))
        pgnRaiseInvalidProperty(); // a number too large for any float
    const double v = pgStrToFloat(S);
    if (!std::isfinite(v))
        pgnRaiseInvalidProperty();
    return v;
}

// ---- the default kinds ----

QString TpgnIntegerProperty::GetValue() const
{
    return QString::number(GetOrdValue());
}

void TpgnIntegerProperty::SetValue(const QString& Value)
{
    SetOrdValue(rtl::StrToInt(Value));
}

// Codes 33 through 255 show as the character itself. Everything else, including space (32) and
// control codes, shows as '#' followed by the decimal code; for example, 9 shows as #9.
QString TpgnCharProperty::GetValue() const
{
    const int64_t code = GetOrdValue();
    if (code >= 33 && code <= 255)
        return QString(QChar(static_cast<char16_t>(code)));
    return QStringLiteral("#%1").arg(code);
}

// Accepts a single character, '#' followed by a decimal code, or empty text, which stores code 0.
// For example, #65 stores 65. A lone '#' is a single character and therefore stores its own code,
// 35.
void TpgnCharProperty::SetValue(const QString& Value)
{
    int64_t code = 0;
    if (Value.size() == 1)
        code = Value.at(0).unicode();
    else if (Value.startsWith(QLatin1Char('#')))
        code = rtl::StrToInt(Value.mid(1, 255));
    else if (!Value.isEmpty())
        pgnRaiseInvalidProperty();
    // A character is one UTF-16 unit: a larger code would be cut silently.
    if (code < 0 || code > 0xFFFF)
        pgnRaiseInvalidProperty();
    SetOrdValue(code);
}

QString TpgnFloatProperty::GetValue() const
{
    return rtl::FloatToStr(GetFloatValue());
}

// Typed text goes through pgnTypedFloat, so NaN, infinity and overflowing input never reach the
// property.
void TpgnFloatProperty::SetValue(const QString& Value)
{
    const double v = pgnTypedFloat(Value);
    // A 32-bit property refuses what it cannot hold instead of turning it into infinity.
    const rtl::PropInfo* prop = GetPropInfo();
    if (prop && prop->Kind == rtl::PropKind::Float32 && std::abs(v) > std::numeric_limits<float>::max())
        pgnRaiseInvalidProperty();
    SetFloatValue(v);
}

QString TpgnStringProperty::GetValue() const
{
    return GetStrValue();
}

void TpgnStringProperty::SetValue(const QString& Value)
{
    SetStrValue(Value);
}

TpgnPropertyAttributes TpgnEnumProperty::GetAttributes() const
{
    return {paValueList, paSortList, paMultiSelect};
}

// Shows the enum name for the stored ordinal. The result is empty when there is no record or no
// enum table.
QString TpgnEnumProperty::GetValue() const
{
    const rtl::PropInfo* prop = GetPropInfo();
    return prop && prop->Enum ? prop->Enum->Name(GetOrdValue()) : QString();
}

void TpgnEnumProperty::GetValues()
{
    TpgnPropertyEditor::GetValues();
    const rtl::PropInfo* prop = GetPropInfo();
    if (!prop || !prop->Enum)
        return;
    for (int i = 0; i < prop->Enum->Count(); ++i)
        GetStrProc(prop->Enum->Name(i));
}

// The text must be a name that Ordinal recognises. An unknown name, or a missing enum table,
// raises the invalid-property error instead of writing a default.
void TpgnEnumProperty::SetValue(const QString& Value)
{
    const rtl::PropInfo* prop = GetPropInfo();
    const std::optional<int> ord = prop && prop->Enum ? prop->Enum->Ordinal(Value) : std::nullopt;
    if (!ord)
        pgnRaiseInvalidProperty();
    SetOrdValue(*ord);
}

TpgnPropertyAttributes TpgnSetProperty::GetAttributes() const
{
    return {paMultiSelect, paSubProperties, paReadOnly};
}

// Lists the members of the set in ascending bit order, and only the low 32 bits of the ordinal
// count. For example, mask 5 has bits 0 and 2, which gives [0,2] without an enum table, or the
// names of ordinals 0 and 2 with one. An empty set shows as [].
QString TpgnSetProperty::GetValue() const
{
    const rtl::PropInfo* prop = GetPropInfo();
    const auto mask = static_cast<uint32_t>(GetOrdValue());
    QStringList names;
    for (int i = 0; i < 32; ++i)
        if (mask & (1u << i))
            names.append(prop && prop->Enum ? prop->Enum->Name(i) : QString::number(i));
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Named after its own bit, FElement, using the enum name when a table is available.
QString TpgnSetElementProperty::GetName() const
{
    const rtl::PropInfo* prop = GetPropInfo();
    return prop && prop->Enum ? prop->Enum->Name(FElement) : QString::number(FElement);
}

TpgnPropertyAttributes TpgnSetElementProperty::GetAttributes() const
{
    return {paValueList, paSortList, paMultiSelect};
}

QString TpgnSetElementProperty::GetValue() const
{
    const auto mask = static_cast<uint32_t>(GetOrdValue());
    return (mask & (1u << FElement)) ? QStringLiteral("True") : QStringLiteral("False");
}

void TpgnSetElementProperty::GetValues()
{
    TpgnPropertyEditor::GetValues();
    GetStrProc(QStringLiteral("False"));
    GetStrProc(QStringLiteral("True"));
}

// Reads the whole mask, changes only FElement's bit and writes the mask back, so the other
// elements keep their state. For example, mask 5 with FElement 1 set to True becomes 7. Any text
// other than True or False, in any letter case, is rejected.
void TpgnSetElementProperty::SetValue(const QString& Value)
{
    auto mask = static_cast<uint32_t>(GetOrdValue());
    if (Value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        mask |= 1u << FElement;
    else if (Value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        mask &= ~(1u << FElement);
    else
        pgnRaiseInvalidProperty();
    SetOrdValue(static_cast<int32_t>(mask));
}

TpgnPropertyAttributes TpgnClassProperty::GetAttributes() const
{
    return {paMultiSelect, paSubProperties, paReadOnly};
}

// Shows the property's type name in parentheses, not anything about the referenced object.
QString TpgnClassProperty::GetValue() const
{
    const rtl::PropInfo* prop = GetPropInfo();
    return QLatin1Char('(') + (prop ? prop->TypeName : QString()) + QLatin1Char(')');
}

TpgnPropertyAttributes TpgnComponentProperty::GetAttributes() const
{
    return {paValueList, paSortList, paMultiSelect};
}

// Shows the referenced component's name. The result is empty when nothing is referenced or when
// the object is not an rtl::Component.
QString TpgnComponentProperty::GetValue() const
{
    const auto* c = dynamic_cast<const rtl::Component*>(GetObjValue());
    return c ? c->Name() : QString();
}

// Offers the names of the components in scope, excluding the edited component itself. When the
// record names a class, only components that inherit from it are offered. A report component that
// has a page draws its choices from that page; otherwise they come from the component's own
// AllObjects.
void TpgnComponentProperty::GetValues()
{
    TpgnPropertyEditor::GetValues();
    TpgnComponent* self = GetpgComponent();
    const rtl::PropInfo* prop = GetPropInfo();
    if (!self || !prop)
        return;
    TpgnComponent* scope = self;
    if (dynamic_cast<TpgnReportComponent*>(self) && self->Page())
        scope = self->Page();
    for (TpgnComponent* c : scope->AllObjects())
        if (c != self && (!prop->Class || c->InheritsFrom(*prop->Class)))
            GetStrProc(c->Name());
}

// Empty text clears the reference. Any other text is looked up by name across the whole report
// through FindObject, and a name with no match is rejected.
void TpgnComponentProperty::SetValue(const QString& Value)
{
    if (Value.isEmpty()) {
        SetObjValue(nullptr);
        return;
    }
    TpgnComponent* self = GetpgComponent();
    TpgnComponent* report = self ? self->Report() : nullptr;
    TpgnComponent* found = report ? report->FindObject(Value) : nullptr;
    if (!found)
        pgnRaiseInvalidProperty();
    SetObjValue(found);
}

// ---- the registered editors ----

QString pgnColorToString(TAlphaColor Color)
{
    for (const platform::NamedColor& c : platform::namedColors())
        if (c.Color == Color)
            return QString::fromLatin1(c.Name);
    return QStringLiteral("#%1").arg(Color, 8, 16, QLatin1Char('0')).toUpper();
}

TpgnPropertyAttributes TpgnColorProperty::GetAttributes() const
{
    return {paValueList, paMultiSelect, paOwnerDraw};
}

QString TpgnColorProperty::GetValue() const
{
    return pgnColorToString(static_cast<TAlphaColor>(GetOrdValue()));
}

void TpgnColorProperty::GetValues()
{
    TpgnPropertyEditor::GetValues();
    for (const platform::NamedColor& c : platform::namedColors())
        GetStrProc(QString::fromLatin1(c.Name));
}

// The ARGB value is stored as a signed 32-bit ordinal, so a colour with the top alpha bit set is
// stored as a negative number. GetValue casts it back to TAlphaColor.
void TpgnColorProperty::SetValue(const QString& Value)
{
    SetOrdValue(static_cast<int32_t>(platform::stringToAlphaColor(Value)));
}

namespace {

// Fills the square with the colour, then outlines it with a 1-pixel stroke. A default stroke is
// assigned first so that earlier stroke settings on the canvas do not carry over.
void drawSwatch(TCanvas& Canvas, const QRectF& Square, TAlphaColor Color)
{
    Canvas.SetFillColor(Color);
    Canvas.FillRect(Square, 0, 0);
    Canvas.SetStroke(TCanvasStroke());
    Canvas.SetStrokeColor(0xFF696969);
    Canvas.SetStrokeThickness(1);
    Canvas.DrawRect(Square, 0, 0);
}

} // namespace

// Paints a swatch in the square that the base indent leaves free, sized from the row height.
// Coordinates are rounded and offset by half a pixel so that the 1-pixel outline lands on whole
// pixels. A name with no known colour falls back to 0xFF000000.
void TpgnColorProperty::OnDrawLBItem(const QString& Item, TCanvas& Canvas, const QRectF& ARect)
{
    TpgnPropertyEditor::OnDrawLBItem(Item, Canvas, ARect);
    const double L = ARect.left(), T = ARect.top(), B = ARect.bottom();
    const QRectF square(QPointF(std::round(L + 2) + 0.5, std::round(T + 2) + 0.5),
                        QPointF(std::round(L + (B - T) - 2) - 0.5, std::round(B - 2) + 0.5));
    drawSwatch(Canvas, square, platform::namedColor(Item).value_or(0xFF000000));
}

void TpgnColorProperty::OnDrawItem(TCanvas& Canvas, const QRectF& ARect)
{
    TpgnPropertyEditor::OnDrawItem(Canvas, ARect);
    const double L = ARect.left(), T = ARect.top(), B = ARect.bottom();
    const QRectF square(QPointF(std::round(L) + 0.5, std::round(T) + 1.5),
                        QPointF(std::round(L + (B - T) - 5) - 0.5, std::round(B - 5) + 0.5));
    // Sets the alpha bits to full, so that a transparent stored value still shows its colour in
    // the cell.
    drawSwatch(Canvas, square, static_cast<TAlphaColor>(GetOrdValue()) | 0xFF000000u);
}

TpgnPropertyAttributes TpgnFontNameProperty::GetAttributes() const
{
    return {paValueList, paSortList, paMultiSelect};
}

// Queries the installed fonts once per editor and caches them in FFonts, and later calls refill
// FValues from the cache. An empty result is queried again on the next call, because an empty
// cache counts as unfilled.
void TpgnFontNameProperty::GetValues()
{
    TpgnPropertyEditor::GetValues();
    if (FFonts.isEmpty()) {
        rtl::StringList fonts;
        FillFontsList(fonts);
        for (int i = 0; i < fonts.Count(); ++i)
            FFonts.append(fonts.Strings(i));
    }
    for (const QString& f : FFonts)
        GetStrProc(f);
}

TpgnPropertyAttributes TpgnModalResultProperty::GetAttributes() const
{
    return {paValueList, paMultiSelect};
}

// Values inside the name list show as the name at that index. Negative values and values past the
// end of the list show as plain numbers.
QString TpgnModalResultProperty::GetValue() const
{
    const int64_t v = GetOrdValue();
    if (v >= 0 && v < pgnModalResultNames().size())
        return pgnModalResultNames().at(static_cast<qsizetype>(v));
    return QString::number(v);
}

void TpgnModalResultProperty::GetValues()
{
    TpgnPropertyEditor::GetValues();
    for (const QString& name : pgnModalResultNames())
        GetStrProc(name);
}

// Empty text means 0. A name that matches a list entry ignoring case stores that entry's index.
// Any other text must parse as an integer.
void TpgnModalResultProperty::SetValue(const QString& Value)
{
    const QString text = Value.isEmpty() ? QStringLiteral("0") : Value;
    for (qsizetype i = 0; i < pgnModalResultNames().size(); ++i)
        if (pgnModalResultNames().at(i).compare(text, Qt::CaseInsensitive) == 0) {
            SetOrdValue(i);
            return;
        }
    SetOrdValue(rtl::StrToInt(text));
}

// A fixed table of cursor names and their ordinals, shared by reading, listing and parsing. When
// looking up a value, the first entry that has that value wins.
std::span<const TpgnCursorName> pgnCursorNames()
{
    static const TpgnCursorName names[] = {
        {"crDefault", 0},     {"crNone", -1},      {"crArrow", -2},       {"crCross", -3},     {"crIBeam", -4},
        {"crSizeNESW", -6},   {"crSizeNS", -7},    {"crSizeNWSE", -8},    {"crSizeWE", -9},    {"crUpArrow", -10},
        {"crHourGlass", -11}, {"crDrag", -12},     {"crNoDrop", -13},     {"crHSplit", -14},   {"crVSplit", -15},
        {"crMultiDrag", -16}, {"crSQLWait", -17},  {"crNo", -18},         {"crAppStart", -19}, {"crHelp", -20},
        {"crHandPoint", -21}, {"crSizeAll", -22}};
    return names;
}

TpgnPropertyAttributes TpgnCursorProperty::GetAttributes() const
{
    return {paValueList, paSortList, paMultiSelect};
}

// Values not in the table show as plain numbers.
QString TpgnCursorProperty::GetValue() const
{
    const int64_t v = GetOrdValue();
    for (const TpgnCursorName& c : pgnCursorNames())
        if (c.Value == v)
            return QString::fromLatin1(c.Name);
    return QString::number(v);
}

void TpgnCursorProperty::GetValues()
{
    TpgnPropertyEditor::GetValues();
    for (const TpgnCursorName& c : pgnCursorNames())
        GetStrProc(QString::fromLatin1(c.Name));
}

// Names match ignoring case. Any other text must parse as an integer, so values absent from the
// table can still be set.
void TpgnCursorProperty::SetValue(const QString& Value)
{
    for (const TpgnCursorName& c : pgnCursorNames())
        if (Value.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0) {
            SetOrdValue(c.Value);
            return;
        }
    SetOrdValue(rtl::StrToInt(Value));
}

// A stored 0 shows as empty text, and empty text stores 0, so the two forms round-trip. The date
// and time editors below follow the same convention.
QString TpgnDateTimeProperty::GetValue() const
{
    const double v = GetFloatValue();
    return v == 0 ? QString() : rtl::DateTimeToStr(v);
}

void TpgnDateTimeProperty::SetValue(const QString& Value)
{
    SetFloatValue(Value.isEmpty() ? 0 : rtl::StrToDateTime(Value));
}

QString TpgnDateProperty::GetValue() const
{
    const double v = GetFloatValue();
    return v == 0 ? QString() : rtl::DateToStr(v);
}

void TpgnDateProperty::SetValue(const QString& Value)
{
    SetFloatValue(Value.isEmpty() ? 0 : rtl::StrToDate(Value));
}

QString TpgnTimeProperty::GetValue() const
{
    const double v = GetFloatValue();
    return v == 0 ? QString() : rtl::TimeToStr(v);
}

void TpgnTimeProperty::SetValue(const QString& Value)
{
    SetFloatValue(Value.isEmpty() ? 0 : rtl::StrToTime(Value));
}
