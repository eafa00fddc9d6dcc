// The formatting command of the text and frame tool bars (ToolButtonClick), the pickers that end
// in it (colour, line style, rotation, dot-matrix styles), the font and highlight dialogs, the
// frame-width key filter and the format sample that new text objects take.

#include "designer/window/pgnDesgnFormat.h"

#include "designer/controls/pgnDesgnCtrls.h"
#include "designer/surface/pgnDesgnWorkspace.h"
#include "designer/window/pgnDesgn.h"
#include "designer/window/pgnDesgnProps.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "objects/pgnDMPClass.h"
#include "preview/pgnToolButton.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <cmath>

// ---- the format sample ----

TSampleFormat::TSampleFormat()
{
    // Clear builds the sample text object, so a new sample starts from the designer component's
    // defaults when one exists.
    Clear();
}

TSampleFormat::~TSampleFormat() = default;

void TSampleFormat::Clear()
{
    // Each Clear replaces the whole sample object, which drops any formatting SetAsSample took
    // earlier. With no designer component, the sample keeps a fresh text object's own defaults.
    FMemo = std::make_unique<TpgnMemoView>(nullptr);
    if (TpgnDesigner* comp = pgnDesignerComponent()) {
        FMemo->SetFont(comp->DefaultFont());
        FMemo->SetRTLReading(comp->RTLLanguage);
        FMemo->SetParentFont(comp->MemoParentFont);
    }
}

// Copies the sample onto Memo property by property. A dot-matrix text object keeps its own font,
// and only its colour, frame, alignments and reading direction follow the sample.
void TSampleFormat::ApplySample(TpgnCustomMemoView* Memo) const
{
    Memo->SetColor(FMemo->Color());
    if (!dynamic_cast<TpgnDMPMemoView*>(Memo))
        Memo->SetFont(FMemo->Font());
    Memo->SetFrame(FMemo->Frame());
    Memo->SetHAlign(FMemo->HAlign());
    Memo->SetVAlign(FMemo->VAlign());
    Memo->SetRTLReading(FMemo->RTLReading());
    // The parent font is given out here but never taken in by SetAsSample, so it keeps the value
    // that Clear set.
    Memo->SetParentFont(FMemo->ParentFont());
}

// ToolButtonClick calls this after each change to a text object, so the sample follows the last
// object formatted. A dot-matrix object leaves the sample's font as it was.
void TSampleFormat::SetAsSample(TpgnCustomMemoView* Memo)
{
    FMemo->SetColor(Memo->Color());
    if (!dynamic_cast<TpgnDMPMemoView*>(Memo))
        FMemo->SetFont(Memo->Font());
    FMemo->SetFrame(Memo->Frame());
    FMemo->SetHAlign(Memo->HAlign());
    FMemo->SetVAlign(Memo->VAlign());
    FMemo->SetRTLReading(Memo->RTLReading());
}

// ---- the formatting command ----

namespace {

// The command a control, menu item or picker carries.
int tagOf(QObject* Sender)
{
    // Picker controls carry their command in Tag(), and other senders carry it as a "Tag"
    // property. A null sender gives -1, which matches no case in ToolButtonClick.
    if (auto* selector = dynamic_cast<TpgnCustomSelector*>(Sender))
        return selector->Tag();
    return Sender ? Sender->property("Tag").toInt() : -1;
}

// Only a checkable button's checked state counts. Menu actions and any other sender read as not
// pressed.
bool pressed(QObject* Sender)
{
    if (auto* b = qobject_cast<QAbstractButton*>(Sender))
        return b->isChecked();
    return false;
}

// Adds or removes one style and keeps the others: turning italic on for a bold font leaves it bold
// and italic.
void setFontStyle(TpgnFont& Font, TFontStyle Style, bool On)
{
    TFontStyles styles = Font.Style();
    if (On)
        styles.Include(Style);
    else
        styles.Exclude(Style);
    Font.SetStyle(styles);
}

// Adds or removes one frame line and keeps the rest: turning on the top line of a frame that has a
// left line keeps the left line.
void setFrameLine(TpgnFrame& Frame, TpgnFrameType Line, bool On)
{
    TpgnFrameTypes typ = Frame.Typ();
    if (On)
        typ.Include(Line);
    else
        typ.Exclude(Line);
    Frame.SetTyp(typ);
}

// Writes the printer style set of a dot-matrix text object, line or page; false for others.
bool toggleDMPStyle(TpgnComponent* C, TpgnDMPFontStyle Style, bool WasChecked)
{
    // WasChecked is the action's state as ToolButtonClick read it: if set, the style is removed,
    // otherwise it is added. The generic lambda serves all three classes through their FontStyle
    // and SetFontStyle.
    auto toggle = [&](auto* Object) {
        TpgnDMPFontStyles styles = Object->FontStyle();
        if (WasChecked)
            styles.Exclude(Style);
        else
            styles.Include(Style);
        Object->SetFontStyle(styles);
        return true;
    };
    if (auto* m = dynamic_cast<TpgnDMPMemoView*>(C))
        return toggle(m);
    if (auto* l = dynamic_cast<TpgnDMPLineView*>(C))
        return toggle(l);
    if (auto* p = dynamic_cast<TpgnDMPPage*>(C))
        return toggle(p);
    return false;
}

// Rounds Value to the nearest multiple of Step. With the default rounding mode a tie goes to the
// even multiple. Example: 23 on a grid of 8 gives 2.875, then 3, then 24.
double snapped(double Value, double Step)
{
    return std::nearbyint(Value / Step) * Step;
}

} // namespace

// Applies the command named by the sender's tag to each selected object that may be modified, then
// marks the report changed. The pickers reach this method through OnColorChanged and
// OnStyleChanged, which first store FColor or FLineStyle.
void TpgnDesignerForm::ToolButtonClick(QObject* Sender)
{
    // While FUpdatingControls is set, signals from the controls change nothing.
    if (FUpdatingControls)
        return;
    const int tag = tagOf(Sender);
    // The boxes' texts are read before any object changes, so a bad one changes nothing. The
    // boxes then show the selection's values again: a click on the selected object changes no
    // selection, so nothing else would put the refused text right.
    int fontSize = 0;
    double frameWidth = 0;
    try {
        // Tag 1 is the font size box. Text the conversion refuses throws EConvertError, which is
        // caught below.
        if (tag == 1)
            fontSize = rtl::StrToInt(FFontSizeCB->currentText().trimmed());
        if (tag == 29) {
            const QString text = FFrameWidthCB->currentText();
            // An empty frame width box is no command. The objects and the box stay as they are.
            if (text.trimmed().isEmpty())
                return;
            frameWidth = pgnStrToFloat(text);
        }
    } catch (const rtl::EConvertError&) {
        // The boxes are refreshed first, then the error is rethrown so the caller still gets it.
        UpdateControls();
        throw;
    }
    const bool on = pressed(Sender);
    // Read once before the loop, so every object in the selection gets the same add-or-remove
    // decision for the dot-matrix styles.
    const bool wasChecked = qobject_cast<QAction*>(Sender) && static_cast<QAction*>(Sender)->isChecked();

    bool changed = false;
    // The loop runs over a copy, so it works on the selection as it stood at the click.
    const std::vector<TpgnComponent*> selection = FSelectedObjects;
    for (TpgnComponent* o : selection) {
        // Objects restricted against modification are skipped and do not count as a change.
        if (o->Restrictions().Contains(rfDontModify))
            continue;
        // These are null for objects that publish no font, frame or text. Each case checks the
        // pointer it needs, so a bold click on a line changes nothing on that line.
        TpgnFont* font = pgnPublishedFont(o);
        TpgnFrame* frame = pgnPublishedFrame(o);
        auto* memo = dynamic_cast<TpgnCustomMemoView*>(o);
        switch (tag) {
        case 0:
            // A name is applied only if it is among the box's entries, so typed text that matches
            // no entry does nothing.
            if (font && FFontNameCB->findText(FFontNameCB->currentText()) >= 0)
                font->SetName(FFontNameCB->currentText());
            break;
        case 1:
            if (font)
                font->SetSize(static_cast<float>(fontSize));
            break;
        case 2:
        case 3:
        case 4:
            if (font)
                setFontStyle(*font, tag == 2 ? fsBold : tag == 3 ? fsItalic : fsUnderline, on);
            break;
        case 5:
            if (font)
                font->SetColor(FColor);
            break;
        case 7:
        case 8:
        case 9:
        case 10:
            if (memo)
                memo->SetHAlign(tag == 7 ? haLeft : tag == 8 ? haCenter : tag == 9 ? haRight : haBlock);
            break;
        case 11:
        case 12:
        case 13:
            if (memo)
                memo->SetVAlign(tag == 11 ? vaTop : tag == 12 ? vaCenter : vaBottom);
            break;
        case 20:
        case 21:
        case 22:
        case 23:
            if (frame)
                setFrameLine(*frame, tag == 20 ? ftTop : tag == 21 ? ftBottom : tag == 22 ? ftLeft : ftRight, on);
            break;
        case 24:
        case 25:
            if (frame)
                frame->SetTyp(tag == 24 ? TpgnFrameTypes{ftLeft, ftRight, ftTop, ftBottom} : TpgnFrameTypes());
            break;
        case 26:
            // The fill colour is written through the property system, and only where the object
            // publishes Color. A dialog page also gives its colour to the workspace.
            if (pgnPublishesColor(o))
                rtl::setOrdProp(*o, QStringLiteral("Color"), static_cast<qint32>(FColor));
            if (dynamic_cast<TpgnDialogPage*>(o) && FWorkspace)
                FWorkspace->SetColor(FColor);
            break;
        case 27:
            if (frame)
                frame->SetColor(FColor);
            break;
        case 28:
            if (frame)
                frame->SetStyle(static_cast<TpgnFrameStyle>(FLineStyle));
            break;
        case 29:
            if (frame)
                frame->SetWidth(frameWidth);
            break;
        case 30:
            if (memo)
                memo->SetRotation(Sender->property("HelpContext").toInt());
            break;
        case 31:
            // Snaps position and size to the workspace grid. A size that snaps to 0 becomes one
            // grid step: a width of 3 on a grid of 8 rounds to 0 and is set to 8.
            if (FWorkspace) {
                const double gx = FWorkspace->GridX();
                const double gy = FWorkspace->GridY();
                const double width = snapped(o->Width(), gx);
                const double height = snapped(o->Height(), gy);
                o->SetLeft(snapped(o->Left(), gx));
                o->SetTop(snapped(o->Top(), gy));
                o->SetWidth(width == 0 ? gx : width);
                o->SetHeight(height == 0 ? gy : height);
            }
            break;
        case 32:
            if (frame)
                frame->SetDropShadow(on);
            break;
        case 33:
            if (memo)
                memo->SetStyle(FStyleCB->currentIndex() == 0 && FStyleCB->currentText() == FStyleCB->itemText(0)
                                   ? QString()
                                   : FStyleCB->currentText());
            break;
        default:
            if (tag >= 34 && tag <= 42)
                toggleDMPStyle(o, static_cast<TpgnDMPFontStyle>(tag - 34), wasChecked);
            break;
        }
        // A hand-made format detaches the text object from its style sheet entry.
        const bool formats = (tag >= 0 && tag <= 5) || (tag >= 20 && tag <= 29) || tag == 32;
        if (memo && formats) {
            memo->SetStyle(QString());
            // The style box moves to its first, no-style entry, or to none if it is empty.
            FStyleCB->setCurrentIndex(FStyleCB->count() > 0 ? 0 : -1);
        }
        if (memo)
            FSampleFormat->SetAsSample(memo);
        // Set for each modifiable object, whether or not its case touched it.
        changed = true;
    }
    if (!changed)
        return;
    // The box's value is the current entry now: the focus leaving it applies nothing again.
    if (auto* box = qobject_cast<QComboBox*>(Sender))
        ShowInBox(box, box->currentText());
    // Marking the change as the window's own means the refresh that follows a change does not
    // refill the tool bars.
    FModifiedBy = this;
    SetModified(true);
    // These commands affect buttons other than the one clicked: the alignment groups, the four
    // frame lines and the dot-matrix styles. The controls are therefore refreshed by hand.
    if ((tag >= 7 && tag <= 13) || tag == 24 || tag == 25 || (tag >= 34 && tag <= 43))
        UpdateControls();
}

// ---- pickers ----

void TpgnDesignerForm::FontColorBClick(QObject* Sender)
{
    // Only tool buttons open the colour picker.
    if (auto* b = dynamic_cast<TpgnToolButton*>(Sender))
        CreateColorSelector(b);
}

void TpgnDesignerForm::CreateColorSelector(TpgnToolButton* Button)
{
    // The picker's starting colour when no selected object is a view.
    TAlphaColor color = 0xFF000000;
    // The picker starts from the first selected view. The button's object name chooses which
    // colour: font, frame, or otherwise fill.
    for (TpgnComponent* c : FSelectedObjects) {
        auto* view = dynamic_cast<TpgnView*>(c);
        if (!view)
            continue;
        if (Button->objectName() == QLatin1String("FontColorB"))
            color = view->Font()->Color();
        else if (Button->objectName() == QLatin1String("FrameColorB"))
            color = view->Frame()->Color();
        else
            color = view->Color();
        break;
    }
    // The picker is made once and reused. Its callback goes through Guarded like the other
    // handlers.
    if (!FColorSelector) {
        FColorSelector = new TpgnColorSelector(this);
        FColorSelector->setObjectName(QStringLiteral("ColorSelector"));
        FColorSelector->OnColorChanged = [this](QObject* Sender) { Guarded([this, Sender] { OnColorChanged(Sender); }); };
    }
    // The colour is set again at each popup, so the picker always shows the current selection.
    FColorSelector->SetColor(color);
    FColorSelector->SetBtnCaption(pgnResources().Get(QStringLiteral("dsColorOth")));
    FColorSelector->Popup(Button);
}

void TpgnDesignerForm::OnColorChanged(QObject* Sender)
{
    FColor = FColorSelector->Color();
    // The Sender passed on is the one the picker reports, and its tag chooses the command in
    // ToolButtonClick.
    ToolButtonClick(Sender);
}

void TpgnDesignerForm::FrameStyleBClick(QObject* Sender)
{
    // Made once and reused, like the colour picker.
    if (!FLineSelector) {
        FLineSelector = new TpgnLineSelector(this);
        FLineSelector->setObjectName(QStringLiteral("LineSelector"));
        FLineSelector->OnStyleChanged = [this](QObject* Sender) { Guarded([this, Sender] { OnStyleChanged(Sender); }); };
    }
    if (auto* w = qobject_cast<QWidget*>(Sender))
        FLineSelector->Popup(w);
}

void TpgnDesignerForm::OnStyleChanged(QObject* Sender)
{
    // ToolButtonClick case 28 casts this value to a frame style.
    FLineStyle = FLineSelector->Style();
    ToolButtonClick(Sender);
}

void TpgnDesignerForm::RotateBClick(QObject* Sender)
{
    auto* w = qobject_cast<QWidget*>(Sender);
    // Opens just below the button's bottom left corner.
    if (w)
        FRotationPopup->popup(w->mapToGlobal(QPoint(0, w->height())));
}

// ---- dialogs ----

void TpgnDesignerForm::FontBClick(QObject* Sender)
{
    (void)Sender;
    // The dialog starts from the first selected object that has a font: a line may come first.
    TpgnFont font;
    // Becomes true once an object with a font is found. The loop stops at that first font.
    bool any = false;
    for (TpgnComponent* c : FSelectedObjects)
        if (TpgnFont* f = pgnPublishedFont(c)) {
            font.Assign(f);
            any = true;
            break;
        }
    // With a selection but no font in it, no dialog opens. An empty selection still opens the
    // dialog on a default font, and OK then changes nothing.
    if (!any && !FSelectedObjects.empty())
        return;
    // A cancelled dialog leaves every object as it was.
    if (!pgnRunDesignerDialog(QStringLiteral("TpgnFontForm"), &font))
        return;
    // The chosen font goes to every modifiable selected object that publishes a font.
    const std::vector<TpgnComponent*> selection = FSelectedObjects;
    for (TpgnComponent* c : selection)
        if (!c->Restrictions().Contains(rfDontModify))
            if (TpgnFont* f = pgnPublishedFont(c))
                f->Assign(&font);
    // Not marked as the window's own change: nothing on the tool bars shows the new font yet, so
    // the refresh after the change gives it to the name and size boxes and the style buttons.
    SetModified(true);
}

void TpgnDesignerForm::HighlightBClick(QObject* Sender)
{
    (void)Sender;
    // The dialog edits the first selected text object's highlight; the others take it on OK.
    TpgnCustomMemoView* first = nullptr;
    // Stops at the first text object in selection order.
    for (TpgnComponent* c : FSelectedObjects)
        if ((first = dynamic_cast<TpgnCustomMemoView*>(c)))
            break;
    // Without a text object there is nothing to edit.
    if (!first)
        return;
    if (!pgnRunDesignerDialog(QStringLiteral("TpgnHighlightEditorForm"), first))
        return;
    // Only objects of the TpgnMemoView kind take the highlight from the first one.
    const std::vector<TpgnComponent*> selection = FSelectedObjects;
    for (TpgnComponent* c : selection)
        if (auto* memo = dynamic_cast<TpgnMemoView*>(c); memo && memo != first)
            memo->SetHighlight(first->Highlight());
    SetModified(true);
}

// Returns true to let the key reach the frame width box. Digits, one decimal separator, editing
// and navigation keys, and shortcuts pass.
bool TpgnDesignerForm::FrameWidthCBKeyDown(QKeyEvent* Event)
{
    const QString text = Event->text();
    if (text.size() == 1 && text[0].isDigit())
        return true;
    // A separator is allowed only if the text holds neither kind: "1.5" refuses both "," and ".".
    if (text == QLatin1String(",") || text == QLatin1String(".")) {
        const QString current = FFrameWidthCB->currentText();
        return !current.contains(QLatin1Char(',')) && !current.contains(QLatin1Char('.'));
    }
    switch (Event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        break;
    }
    // Shortcuts (copy, paste, select all) go through; other characters do not.
    return text.isEmpty() || (Event->modifiers() & Qt::ControlModifier);
}
