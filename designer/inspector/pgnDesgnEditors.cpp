// The designer's property editors.

#include "designer/inspector/pgnDesgnEditors.h"

#include "designer/inspector/pgnDesignerHooks.h"
#include "model/pgnClass.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassMemo.h"
#include "model/pgnPrinter.h"
#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "platform/Canvas.h"

#include <cmath>

// Each editor is registered with its parent class. The Y variants derive from the X variants and
// use their unit conversions.
RTL_DEFINE_PLAIN_CLASS(TpgnLocSizeXProperty, TpgnFloatProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnLocSizeYProperty, TpgnLocSizeXProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnPaperXProperty, TpgnFloatProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnPaperYProperty, TpgnPaperXProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnEventProperty, TpgnStringProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnMemoProperty, TpgnClassProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnFrameProperty, TpgnClassProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnPictureProperty, TpgnClassProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnBitmapProperty, TpgnClassProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnStringsProperty, TpgnClassProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnDisplayFormatProperty, TpgnStringProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnDataSetProperty, TpgnPropertyEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnDataFieldProperty, TpgnPropertyEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnBooleanProperty, TpgnEnumProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnBrushProperty, TpgnEnumProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnFrameStyleProperty, TpgnEnumProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnPrinterProperty, TpgnStringProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnPaperProperty, TpgnIntegerProperty)
RTL_DEFINE_PLAIN_CLASS(TpgnStyleProperty, TpgnStringProperty)

namespace {

// A typed length: a finite number; NAN, INF and overflows are refused.
double typedNumber(const QString& Value)
{
    QString text = Value;
    text.remove(QLatin1Char(' ')); // "1 000" reads as a thousand
    return pgnTypedFloat(text);
}

// A finite typed value can still overflow in conversion, for example 1e308 inches × 96. Non-finite
// results are refused through pgnRaiseInvalidProperty.
double checkedResult(double v)
{
    if (!std::isfinite(v))
        pgnRaiseInvalidProperty();
    return v;
}

// Returns null when Obj is not a component or its report is not a TpgnReport.
TpgnReport* reportOf(rtl::Persistent* Obj)
{
    auto* c = dynamic_cast<TpgnComponent*>(Obj);
    return c ? dynamic_cast<TpgnReport*>(c->Report()) : nullptr;
}

QString notAssigned()
{
    return pgnResources().Get(QStringLiteral("prNotAssigned"));
}

// A text object bound to a data set and a field shows the field expression.
void bindField(TpgnPropertyEditor& Editor)
{
    auto* memo = dynamic_cast<TpgnCustomMemoView*>(Editor.GetComponent());
    if (!memo || !memo->IsDataField())
        return;
    TpgnReport* report = reportOf(memo);
    const QString alias = report ? report->GetAlias(memo->DataSet()) : memo->DataSet()->UserName();
    memo->Memo()->SetText(QStringLiteral("[") + alias + QStringLiteral(".\"") + memo->DataField() +
                          QStringLiteral("\"]"));
}

} // namespace

// ---- lengths ----

QString TpgnLocSizeXProperty::GetValue() const
{
    // The value is stored in pixels at 96 per inch. For example, 96 px shows as 2.54 in cm, 1 in
    // inches, and 96 / FRatio in characters.
    const double px = GetFloatValue();
    double v = px;
    switch (pgnDesignerHooks().CurrentUnits()) {
    case duCM:
        v = px / 96 * 2.54;
        break;
    case duInches:
        v = px / 96;
        break;
    case duPixels:
        break;
    case duChars:
        v = px / FRatio;
        break;
    }
    return pgnFloatToStr(v);
}

void TpgnLocSizeXProperty::SetValue(const QString& Value)
{
    // The inverse of GetValue: typing 1 in inches stores 96 px, and typing 2.54 in cm also stores
    // 96 px.
    double v = typedNumber(Value);
    switch (pgnDesignerHooks().CurrentUnits()) {
    case duCM:
        v = v * 96 / 2.54;
        break;
    case duInches:
        v = v * 96;
        break;
    case duPixels:
        break;
    case duChars:
        v = v * FRatio;
        break;
    }
    SetFloatValue(checkedResult(v));
}

QString TpgnPaperXProperty::GetValue() const
{
    // The value is stored in millimetres. For example, 210 mm shows as 21 cm, about 8.27 in, or
    // about 793.7 px at 96 per inch.
    const double mm = GetFloatValue();
    double v = mm;
    switch (pgnDesignerHooks().CurrentUnits()) {
    case duCM:
        v = mm / 10;
        break;
    case duInches:
        v = mm / 25.4;
        break;
    case duPixels:
        v = mm * 96 / 25.4;
        break;
    case duChars:
        v = mm * 96 / 25.4 / FRatio;
        break;
    }
    return pgnFloatToStr(v);
}

void TpgnPaperXProperty::SetValue(const QString& Value)
{
    // The inverse of GetValue: typing 8.27 in inches stores about 210 mm. Pixels convert through
    // 25.4 mm per 96 px.
    double v = typedNumber(Value);
    switch (pgnDesignerHooks().CurrentUnits()) {
    case duCM:
        v = v * 10;
        break;
    case duInches:
        v = v * 25.4;
        break;
    case duPixels:
        v = v * 25.4 / 96;
        break;
    case duChars:
        v = v * 25.4 / 96 * FRatio;
        break;
    }
    SetFloatValue(checkedResult(v));
}

// ---- script events ----

TpgnPropertyAttributes TpgnEventProperty::GetAttributes() const
{
    return {paValueList, paMultiSelect};
}

// The dropdown lists the handlers the hook reports for this property's event type. When either the
// hook or the property info is missing, only the base list remains.
void TpgnEventProperty::GetValues()
{
    TpgnPropertyEditor::GetValues();
    const TpgnDesignerHooks& hooks = pgnDesignerHooks();
    const rtl::PropInfo* prop = GetPropInfo();
    if (!hooks.EventHandlers || !prop)
        return;
    for (const QString& name : hooks.EventHandlers(prop->TypeName))
        GetStrProc(name);
}

// If the property already names a handler, this only jumps to that handler and returns false,
// meaning the property was not changed. Otherwise it assigns NewName, finds or creates that
// handler, shows it and returns true. Passing CheckOp as false skips the ScriptEditable check.
bool pgnGoToEventHandler(rtl::Persistent& Obj, const rtl::PropInfo& Prop, const QString& NewName, bool CheckOp)
{
    const TpgnDesignerHooks& hooks = pgnDesignerHooks();
    if (CheckOp && !hooks.ScriptEditable())
        return false;
    const QString current = Prop.GetStr ? Prop.GetStr(Obj) : QString();
    auto locate = [&](const QString& name) { return hooks.LocateEventHandler ? hooks.LocateEventHandler(name) : -1; };
    auto show = [&](int line, int column) {
        if (hooks.ShowCode)
            hooks.ShowCode(line, column);
    };
    if (!current.isEmpty()) {
        const int found = locate(current);
        if (found >= 0)
            show(found + 3, 1);
        return false;
    }
    if (Prop.SetStr)
        Prop.SetStr(Obj, NewName);
    const int found = locate(NewName);
    int line = -1;
    // AddEvent returns the line of the new handler, or a negative number when it cannot create
    // one.
    if (found < 0)
        line = hooks.AddEvent ? hooks.AddEvent(NewName, Prop.TypeName) : -1;
    else
        line = found + 3;
    if (line < 0) {
        // A property naming a handler that does not exist would run nothing and say nothing.
        if (Prop.SetStr)
            Prop.SetStr(Obj, QString());
        throw rtl::Exception(pgnResources().Get(QStringLiteral("dsCantFindProc")));
    }
    show(line, 3);
    return true;
}

bool TpgnEventProperty::Edit()
{
    rtl::Persistent* obj = GetComponent();
    const rtl::PropInfo* prop = GetPropInfo();
    if (!obj || !prop)
        return false;
    const auto* c = dynamic_cast<const rtl::Component*>(obj);
    // The default handler name is the component name followed by the property name, for example
    // "Memo1" + "OnBeforePrint" giving "Memo1OnBeforePrint". An object that is not a Component
    // contributes no prefix.
    const QString name = (c ? c->Name() : QString()) + prop->Name;
    return pgnGoToEventHandler(*obj, *prop, name, true);
}

// ---- dialogs of sub-objects ----

namespace {

// Runs the dialog on a copy of the first object's value; on OK the copy goes back to Targets.
bool editCopy(TpgnPropertyEditor& Editor, const QString& FormClass, bool AllTextObjects)
{
    rtl::Persistent* value = Editor.GetObjValue();
    if (!value)
        return false;
    // The copy is created through the value's own class info, so it has the same class. A
    // cancelled dialog therefore leaves the real value untouched.
    std::unique_ptr<rtl::Persistent> copy(value->classInfo().Create(nullptr));
    copy->Assign(value);
    if (!pgnDesignerHooks().RunDialog(FormClass, copy.get()))
        return false;
    if (!AllTextObjects) {
        value->Assign(copy.get());
        return true;
    }
    // In this mode, the edited copy goes to every text object among the editor's objects that is
    // not restricted by rfDontModify.
    for (int i = 0; i < Editor.ObjectCount(); ++i) {
        auto* memo = dynamic_cast<TpgnCustomMemoView*>(Editor.Objects(i));
        if (memo && !memo->Restrictions().Contains(rfDontModify))
            memo->SetDisplayFormat(static_cast<TpgnFormat*>(copy.get()));
    }
    return true;
}

// Shared by the single-object dialog properties. It has no paMultiSelect, unlike the frame and
// display format editors.
const TpgnPropertyAttributes kDialogReadOnly{paDialog, paReadOnly};

} // namespace

TpgnPropertyAttributes TpgnMemoProperty::GetAttributes() const
{
    return kDialogReadOnly;
}

QString TpgnMemoProperty::GetValue() const
{
    return QStringLiteral("(TWideStrings)");
}

bool TpgnMemoProperty::Edit()
{
    return pgnEditMemoText(dynamic_cast<TpgnComponent*>(GetComponent()), QStringLiteral("TpgnMemoEditorForm"));
}

QString pgnDesignerText(const char* Key)
{
    return pgnResources().Get(QString::fromLatin1(Key));
}

void pgnCachePicture(TpgnPictureView* Picture)
{
    if (Picture && pgnDesignerHooks().CachePicture)
        pgnDesignerHooks().CachePicture(Picture);
}

bool pgnModifiable(const TpgnComponent* Obj)
{
    return Obj && !Obj->Restrictions().Contains(rfDontModify);
}

// The memo editor form receives the text object itself. Any other form edits a TpgnWideStrings
// copy of the text, which is written back only when the dialog returns true.
bool pgnEditMemoText(TpgnComponent* Memo, const QString& FormClass)
{
    auto* memo = dynamic_cast<TpgnCustomMemoView*>(Memo);
    if (!memo)
        return false;
    if (FormClass == QLatin1String("TpgnMemoEditorForm"))
        return pgnDesignerHooks().RunDialog(FormClass, memo);
    TpgnWideStrings lines;
    lines.SetText(memo->Memo()->Text());
    if (!pgnDesignerHooks().RunDialog(FormClass, &lines))
        return false;
    memo->Memo()->SetText(lines.Text());
    return true;
}

TpgnPropertyAttributes TpgnFrameProperty::GetAttributes() const
{
    return {paDialog, paMultiSelect, paReadOnly};
}

QString TpgnFrameProperty::GetValue() const
{
    return QStringLiteral("(TpgnFrame)");
}

bool TpgnFrameProperty::Edit()
{
    return editCopy(*this, QStringLiteral("TpgnFrameEditorForm"), false);
}

TpgnPropertyAttributes TpgnPictureProperty::GetAttributes() const
{
    return kDialogReadOnly;
}

QString TpgnPictureProperty::GetValue() const
{
    const auto* bitmap = dynamic_cast<const TBitmap*>(GetObjValue());
    // The not-assigned text is shown both for a value that is not a bitmap and for an empty
    // bitmap.
    return pgnResources().Get(!bitmap || bitmap->IsEmpty() ? QStringLiteral("prNotAssigned") : QStringLiteral("prPict"));
}

bool TpgnPictureProperty::Edit()
{
    if (!editCopy(*this, QStringLiteral("TpgnPictureEditorForm"), false))
        return false;
    // After a successful dialog, the picture view is handed to the designer's picture cache hook.
    pgnCachePicture(dynamic_cast<TpgnPictureView*>(GetComponent()));
    return true;
}

TpgnPropertyAttributes TpgnBitmapProperty::GetAttributes() const
{
    return kDialogReadOnly;
}

QString TpgnBitmapProperty::GetValue() const
{
    const auto* bitmap = dynamic_cast<const TBitmap*>(GetObjValue());
    return pgnResources().Get(!bitmap || bitmap->IsEmpty() ? QStringLiteral("prNotAssigned") : QStringLiteral("prPict"));
}

bool TpgnBitmapProperty::Edit()
{
    return editCopy(*this, QStringLiteral("TpgnPictureEditorForm"), false);
}

TpgnPropertyAttributes TpgnStringsProperty::GetAttributes() const
{
    return kDialogReadOnly;
}

QString TpgnStringsProperty::GetValue() const
{
    return QStringLiteral("(TStrings)");
}

bool TpgnStringsProperty::Edit()
{
    rtl::Persistent* obj = GetComponent();
    const rtl::PropInfo* prop = GetPropInfo();
    rtl::StringList* list = obj && prop && prop->GetList ? prop->GetList(*obj) : nullptr;
    if (!list)
        return false;
    // The dialog edits the lines as a wide string list.
    TpgnWideStrings lines;
    QStringList text;
    for (int i = 0; i < list->Count(); ++i)
        text << list->Strings(i);
    // The list is joined with "\n" for the dialog and split again afterwards.
    lines.SetText(text.join(QLatin1Char('\n')));
    if (!pgnDesignerHooks().RunDialog(QStringLiteral("TpgnStringsEditorForm"), &lines))
        return false;
    list->Clear();
    QString all = lines.Text();
    // The trailing newline is dropped so "a\nb\n" yields two lines, not three. Empty text yields
    // an empty list rather than one empty line, and a trailing "\r" is stripped from each line so
    // CRLF text splits cleanly.
    if (all.endsWith(QLatin1Char('\n')))
        all.chop(1);
    if (!all.isEmpty())
        for (const QString& line : all.split(QLatin1Char('\n')))
            list->Add(line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line);
    return true;
}

TpgnPropertyAttributes TpgnDisplayFormatProperty::GetAttributes() const
{
    return {paDialog, paMultiSelect, paReadOnly};
}

QString TpgnDisplayFormatProperty::GetValue() const
{
    return QString(); // a sub-object read as text
}

bool TpgnDisplayFormatProperty::Edit()
{
    return editCopy(*this, QStringLiteral("TpgnFormatEditorForm"), true);
}

// ---- data bindings ----

TpgnPropertyAttributes TpgnDataSetProperty::GetAttributes() const
{
    return {paValueList, paMultiSelect};
}

QString TpgnDataSetProperty::GetValue() const
{
    // Shows the data set's alias within its report, or the not-assigned text.
    auto* ds = dynamic_cast<TpgnDataSet*>(GetObjValue());
    TpgnReport* report = reportOf(GetComponent());
    if (!ds || !report)
        return notAssigned();
    return report->GetAlias(ds);
}

void TpgnDataSetProperty::GetValues()
{
    TpgnPropertyEditor::GetValues();
    rtl::Persistent* obj = GetComponent();
    TpgnReport* report = reportOf(obj);
    if (!report)
        return;
    rtl::StringList list;
    report->GetDataSetList(list);
    // When the edited object is itself a data set, its own alias is removed from the list so it
    // cannot be chosen as its own source.
    if (auto* own = dynamic_cast<TpgnDataSet*>(obj)) {
        const int i = list.IndexOf(report->GetAlias(own));
        if (i >= 0)
            list.Delete(i);
    }
    for (int i = 0; i < list.Count(); ++i)
        GetStrProc(list.Strings(i));
}

void TpgnDataSetProperty::SetValue(const QString& Value)
{
    // An empty value clears the link. An unknown alias is refused before SetObjValue is reached.
    if (Value.isEmpty()) {
        SetObjValue(nullptr);
    } else {
        TpgnReport* report = reportOf(GetComponent());
        TpgnDataSet* ds = report ? report->GetDataset(Value) : nullptr;
        if (!ds)
            pgnRaiseInvalidProperty();
        SetObjValue(ds);
    }
    bindField(*this);
}

TpgnPropertyAttributes TpgnDataFieldProperty::GetAttributes() const
{
    return {paValueList, paMultiSelect};
}

QString TpgnDataFieldProperty::GetValue() const
{
    return GetStrValue();
}

void TpgnDataFieldProperty::GetValues()
{
    TpgnPropertyEditor::GetValues();
    // Field names come from the view's data set. With no data set bound, only the base list is
    // shown.
    auto* view = dynamic_cast<TpgnView*>(GetComponent());
    if (!view || !view->DataSet())
        return;
    rtl::StringList fields;
    view->DataSet()->GetFieldList(fields);
    for (int i = 0; i < fields.Count(); ++i)
        GetStrProc(fields.Strings(i));
}

void TpgnDataFieldProperty::SetValue(const QString& Value)
{
    SetStrValue(Value);
    bindField(*this);
}

// ---- check boxes and lists ----

TpgnPropertyAttributes TpgnBooleanProperty::GetAttributes() const
{
    return {paValueList, paMultiSelect, paOwnerDraw};
}

void TpgnBooleanProperty::GetValues()
{
    TpgnPropertyEditor::GetValues();
    // The two values are listed in a fixed order: False, then True.
    GetStrProc(QStringLiteral("False"));
    GetStrProc(QStringLiteral("True"));
}

namespace {

// Draws a tick as two joined segments, (X0,Y0)→(X1,Y1)→(X2,Y2), offset by (L,T). The three passes,
// each one pixel lower, give a stroke three pixels thick.
void drawTick(TCanvas& Canvas, double L, double T, double X0, double Y0, double X1, double Y1, double X2, double Y2)
{
    Canvas.SetStrokeColor(0xFF000000);
    Canvas.SetStrokeThickness(1);
    for (int k = 0; k < 3; ++k) {
        Canvas.DrawLine(QPointF(L + X0, T + Y0 + k), QPointF(L + X1, T + Y1 + k));
        Canvas.DrawLine(QPointF(L + X1, T + Y1 + k), QPointF(L + X2, T + Y2 + k));
    }
}

} // namespace

void TpgnBooleanProperty::OnDrawItem(TCanvas& Canvas, const QRectF& ARect)
{
    TpgnPropertyEditor::OnDrawItem(Canvas, ARect);
    // The edges are rounded to whole pixels, and the 0.5 offsets place one-pixel lines on pixel
    // centres. The box side is B − T − 6, so an 18-pixel row gets a 12-pixel box.
    const double L = std::round(ARect.left()), T = std::round(ARect.top()), B = std::round(ARect.bottom());
    Canvas.SetStroke(TCanvasStroke());
    Canvas.SetStrokeColor(0xFF696969);
    Canvas.SetStrokeThickness(1);
    Canvas.DrawRect(QRectF(QPointF(L + 0.5, T + 1.5), QPointF(L + (B - T) - 5.5, B - 4.5)), 0, 0);
    if (GetValue() == QLatin1String("True"))
        drawTick(Canvas, L, T, 2.5, 5.5, 4.5, 7.5, 8.5, 3.5);
}

void TpgnBooleanProperty::OnDrawLBItem(const QString& Item, TCanvas& Canvas, const QRectF& ARect)
{
    TpgnPropertyEditor::OnDrawLBItem(Item, Canvas, ARect);
    const double L = std::round(ARect.left()), T = std::round(ARect.top()), B = std::round(ARect.bottom());
    Canvas.SetFillColor(0xFFFFFFFF);
    // The dropdown row gets a white background first. Its frame side is also B − T − 6, offset
    // three pixels into the row.
    Canvas.FillRect(QRectF(QPointF(L + 2, T + 2), QPointF(L + (B - T) - 2, B - 2)), 0, 0);
    Canvas.SetStroke(TCanvasStroke());
    Canvas.SetStrokeColor(0xFF696969);
    Canvas.SetStrokeThickness(1);
    Canvas.DrawRect(QRectF(QPointF(L + 3.5, T + 3.5), QPointF(L + (B - T) - 2.5, B - 2.5)), 0, 0);
    if (Item == QLatin1String("True"))
        drawTick(Canvas, L, T, 5.5, 7.5, 7.5, 9.5, 11.5, 5.5);
}

TpgnPropertyAttributes TpgnBrushProperty::GetAttributes() const
{
    return {paValueList, paMultiSelect, paOwnerDraw};
}

TpgnPropertyAttributes TpgnFrameStyleProperty::GetAttributes() const
{
    return {paValueList, paMultiSelect, paOwnerDraw};
}

namespace {

// The style's name after a sample line of it in the picture square.
void drawFrameStyle(TCanvas& Canvas, const QRectF& ARect, double Square, const QString& Style, const QString& Text)
{
    // A style name that is not known draws no sample line. The line runs from left + 2 to left +
    // max(4, Square − 2), so it is always at least 2 pixels long.
    const std::optional<int> ord = TpgnFrameStyleInfo().Ordinal(Style);
    if (ord) {
        TCanvasStroke stroke;
        stroke.Color = 0xFF000000;
        stroke.Thickness = 1;
        stroke.Dash = pgnFrameStyleToDash(static_cast<TpgnFrameStyle>(*ord));
        Canvas.SetStroke(stroke);
        const double y = std::round(ARect.center().y()) + 0.5;
        Canvas.DrawLine(QPointF(ARect.left() + 2, y), QPointF(ARect.left() + std::max(4.0, Square - 2), y));
    }
    (void)Text;
}

} // namespace

void TpgnFrameStyleProperty::OnDrawItem(TCanvas& Canvas, const QRectF& ARect)
{
    TpgnPropertyEditor::OnDrawItem(Canvas, ARect);
    // The value cell and the dropdown pass different square widths, ItemHeight − 4 and ItemHeight
    // + 2, to the same drawing routine.
    drawFrameStyle(Canvas, ARect, ItemHeight() - 4, GetValue(), GetValue());
}

void TpgnFrameStyleProperty::OnDrawLBItem(const QString& Item, TCanvas& Canvas, const QRectF& ARect)
{
    TpgnPropertyEditor::OnDrawLBItem(Item, Canvas, ARect);
    drawFrameStyle(Canvas, ARect, ItemHeight() + 2, Item, Item);
}

TpgnPropertyAttributes TpgnPrinterProperty::GetAttributes() const
{
    return {paValueList};
}

void TpgnPrinterProperty::GetValues()
{
    TpgnPropertyEditor::GetValues();
    // The localized "default" entry always comes first, followed by the installed printers.
    GetStrProc(pgnResources().Get(QStringLiteral("prDefault")));
    const rtl::StringList& printers = pgnPrinters().Printers();
    for (int i = 0; i < printers.Count(); ++i)
        GetStrProc(printers.Strings(i));
}

TpgnPropertyAttributes TpgnPaperProperty::GetAttributes() const
{
    return {paValueList};
}

QString TpgnPaperProperty::GetValue() const
{
    const int64_t number = GetOrdValue();
    const TpgnCustomPrinter* printer = pgnPrinters().GetCurrentPrinter();
    if (!printer)
        return QString::number(number);
    // An unknown paper number falls back to the name of paper number 256. If that is also unknown,
    // the raw number is shown.
    int i = printer->PaperIndex(static_cast<int>(number));
    if (i < 0)
        i = printer->PaperIndex(256);
    // Neither the number nor the custom size known: the number itself.
    return i < 0 ? QString::number(number) : printer->Papers().Strings(i);
}

void TpgnPaperProperty::GetValues()
{
    TpgnPropertyEditor::GetValues();
    if (const TpgnCustomPrinter* printer = pgnPrinters().GetCurrentPrinter())
        for (int i = 0; i < printer->Papers().Count(); ++i)
            GetStrProc(printer->Papers().Strings(i));
}

void TpgnPaperProperty::SetValue(const QString& Value)
{
    const TpgnCustomPrinter* printer = pgnPrinters().GetCurrentPrinter();
    if (!printer)
        pgnRaiseInvalidProperty();
    // The current printer converts the chosen name to its paper number. Without a current printer,
    // the value is refused.
    SetOrdValue(printer->PaperNameToNumber(Value));
}

TpgnPropertyAttributes TpgnStyleProperty::GetAttributes() const
{
    return {paValueList, paMultiSelect};
}

void TpgnStyleProperty::GetValues()
{
    TpgnPropertyEditor::GetValues();
    const TpgnDesignerHooks& hooks = pgnDesignerHooks();
    // Styles from the designer hook take precedence. The report's own styles are used only when
    // the hook gives none.
    TpgnStyles* styles = hooks.Styles ? hooks.Styles() : nullptr;
    if (!styles)
        if (TpgnReport* report = reportOf(GetComponent()))
            styles = report->Styles();
    if (!styles)
        return;
    rtl::StringList names;
    styles->GetList(names);
    for (int i = 0; i < names.Count(); ++i)
        GetStrProc(names.Strings(i));
}
