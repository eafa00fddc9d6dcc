// The component editors of text objects, lines, pictures, bands, pages, subreports and dialog
// controls, and the start-up registrations of the designer's objects and editors.

#include "designer/inspector/pgnDesgnEditors.h"

#include "designer/inspector/pgnDesignerHooks.h"
#include "model/pgnClass.h"
#include "model/pgnClassMemo.h"
#include "model/pgnRes.h"
#include "objects/pgnDMPClass.h"
#include "platform/Canvas.h"
#include "platform/MessageBox.h"

#include <mutex>

RTL_DEFINE_PLAIN_CLASS(TpgnMemoEditor, TpgnCustomMemoEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnSysMemoEditor, TpgnCustomMemoEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnLineEditor, TpgnViewEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnPictureEditor, TpgnViewEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnBandEditor, TpgnComponentEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnDataBandEditor, TpgnBandEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnHeaderEditor, TpgnBandEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnPageHeaderEditor, TpgnBandEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnGroupHeaderEditor, TpgnBandEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnColumnHeaderEditor, TpgnBandEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnColumnFooterEditor, TpgnBandEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnOverlayEditor, TpgnBandEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnPageFooterEditor, TpgnComponentEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnPageEditor, TpgnComponentEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnSubreportEditor, TpgnComponentEditor)
RTL_DEFINE_PLAIN_CLASS(TpgnDialogControlEditor, TpgnComponentEditor)

namespace {

// One check item: its text key, tag and the flag it shows and sets on an object of class T.
template <class T> struct TFlagItem
{
    // The key of the menu caption, looked up through pgnDesignerText when the item is added.
    const char* Key;
    // The number Execute gets back. The base band tags 10 to 14 stay clear of the 0 to 4 used by
    // the band subclasses, so one Execute call can check both tables without a clash.
    int Tag;
    // Read by addFlags and the picture menu to show the item's checked state.
    bool (T::*Get)() const;
    // Called by setFlag and the picture Execute with the Checked value the menu hands back.
    void (T::*Set)(bool);
};

// The first selected object (the editor's own without a designer).
TpgnComponent* firstSelected(const TpgnComponentEditor& Editor)
{
    // With a designer and a non-empty selection this answers the first selected object; no
    // designer or an empty selection falls back to the editor's own component.
    if (Editor.Designer() && !Editor.Designer()->SelectedObjects().empty())
        return Editor.Designer()->SelectedObjects().front();
    return Editor.Component();
}

int selectedCount(const TpgnComponentEditor& Editor)
{
    // Without a designer the count is 1, so the band menus and addFlags still offer their items.
    return Editor.Designer() ? static_cast<int>(Editor.Designer()->SelectedObjects().size()) : 1;
}

// Sets the flag of Tag on the first selected object; false when it is protected or not a T.
template <class T, size_t N> bool setFlag(const TpgnComponentEditor& Editor, const TFlagItem<T> (&Items)[N], int Tag,
                                          bool Checked)
{
    // The cast gives null when the first selection is not a T, and pgnModifiable answers false for
    // null, so a wrong class answers false like a protected object.
    auto* obj = dynamic_cast<T*>(firstSelected(Editor));
    if (!pgnModifiable(obj))
        return false;
    // Only the first selected object changes. A Tag matched by no item changes nothing but still
    // answers true, e.g. Tag 10 on kDataBandItems.
    for (const TFlagItem<T>& item : Items)
        if (item.Tag == Tag)
            (obj->*item.Set)(Checked);
    return true;
}

// Band kinds by their number in the band-class table.
enum
{
    // Only the kinds the band menu leaves items out for are named; the numbers are compared with
    // BandNumber().
    bnPageHeader = 2,
    bnPageFooter = 3,
    bnFooter = 5,
    bnGroupFooter = 13,
    bnColumnHeader = 15,
    bnColumnFooter = 16
};

} // namespace

// ---- text objects, lines, pictures ----

bool TpgnMemoEditor::Edit()
{
    // A cancelled dialog, or a component that is no text object, changes nothing here.
    if (!pgnEditMemoText(Component(), QStringLiteral("TpgnMemoEditorForm")))
        return false;
    // After an accepted edit a view's DataField is emptied; a component that is not a TpgnView
    // keeps what it had.
    if (auto* view = dynamic_cast<TpgnView*>(Component()))
        view->SetDataField(QString());
    return true;
}

bool TpgnSysMemoEditor::Edit()
{
    // Unlike TpgnMemoEditor::Edit, the data field is left as it is.
    return pgnEditMemoText(Component(), QStringLiteral("TpgnSysMemoEditorForm"));
}

void TpgnLineEditor::GetMenuItems(const TClickHandler& OnClickEvent)
{
    // The view editor's items come first, and the line items follow them.
    TpgnViewEditor::GetMenuItems(OnClickEvent);
    auto* line = dynamic_cast<TpgnCustomLineView*>(Component());
    if (!line)
        return;
    // Only a TpgnLineView offers Diagonal (tag 0); any other custom line gets Stretch (tag 1)
    // alone.
    if (auto* plain = dynamic_cast<TpgnLineView*>(line))
        AddItem(pgnDesignerText("lvDiagonal"), 0, plain->Diagonal());
    // Shown checked only for smMaxHeight. Execute maps checked to smMaxHeight and unchecked to
    // smDontStretch, so any other stretch mode shows unchecked.
    AddItem(pgnDesignerText("mvStretch"), 1, line->StretchMode() == smMaxHeight);
}

bool TpgnLineEditor::Execute(int Tag, bool Checked)
{
    // The base editor sees every tag first; its answer is kept and is only raised to true by a
    // line change.
    bool result = TpgnViewEditor::Execute(Tag, Checked);
    // Unlike setFlag, this walks the whole selection and skips objects that are not lines or are
    // protected.
    for (TpgnComponent* c : Selection()) {
        auto* line = dynamic_cast<TpgnCustomLineView*>(c);
        if (!pgnModifiable(line))
            continue;
        // Tag 0 on a custom line that is not a TpgnLineView leaves result as the base gave it.
        if (Tag == 0) {
            if (auto* plain = dynamic_cast<TpgnLineView*>(line)) {
                plain->SetDiagonal(Checked);
                result = true;
            }
        } else if (Tag == 1) {
            line->SetStretchMode(Checked ? smMaxHeight : smDontStretch);
            result = true;
        }
    }
    return result;
}

namespace {

// Both GetMenuItems and Execute read this one table, so a caption, its tag and its setter always
// stay paired.
const TFlagItem<TpgnPictureView> kPictureItems[] = {
    {"pvAutoSize", 0, &TpgnPictureView::AutoSize, &TpgnPictureView::SetAutoSize},
    {"mvStretch", 1, &TpgnPictureView::Stretched, &TpgnPictureView::SetStretched},
    {"pvCenter", 2, &TpgnPictureView::Center, &TpgnPictureView::SetCenter},
    {"pvAspect", 3, &TpgnPictureView::KeepAspectRatio, &TpgnPictureView::SetKeepAspectRatio},
};

} // namespace

void TpgnPictureEditor::GetMenuItems(const TClickHandler& OnClickEvent)
{
    TpgnViewEditor::GetMenuItems(OnClickEvent);
    // The items appear in table order, each checked from the picture's current flag.
    if (auto* picture = dynamic_cast<TpgnPictureView*>(Component()))
        for (const auto& item : kPictureItems)
            AddItem(pgnDesignerText(item.Key), item.Tag, (picture->*item.Get)());
}

bool TpgnPictureEditor::Execute(int Tag, bool Checked)
{
    bool result = TpgnViewEditor::Execute(Tag, Checked);
    // The change goes to every modifiable picture in the selection, as in the line editor.
    for (TpgnComponent* c : Selection()) {
        auto* picture = dynamic_cast<TpgnPictureView*>(c);
        if (!pgnModifiable(picture))
            continue;
        for (const auto& item : kPictureItems)
            if (item.Tag == Tag) {
                (picture->*item.Set)(Checked);
                result = true;
            }
    }
    return result;
}

bool TpgnPictureEditor::Edit()
{
    auto* picture = dynamic_cast<TpgnPictureView*>(Component());
    if (!picture)
        return false;
    // The dialog works on a copy, so a cancelled dialog leaves the picture untouched.
    TBitmap copy;
    copy.Assign(picture->Picture());
    if (!pgnDesignerHooks().RunDialog(QStringLiteral("TpgnPictureEditorForm"), &copy))
        return false;
    picture->SetPicture(&copy);
    // This runs after SetPicture so the cache holds the new bitmap.
    pgnCachePicture(picture);
    return true;
}

// ---- bands ----

void TpgnBandEditor::GetMenuItems(const TClickHandler& OnClickEvent)
{
    // The component editor's items are always added; the band flags only for a single band.
    TpgnComponentEditor::GetMenuItems(OnClickEvent);
    auto* band = dynamic_cast<TpgnBand*>(Component());
    // With more than one object selected, no band flag is offered.
    if (!band || selectedCount(*this) > 1)
        return;
    const int kind = band->BandNumber();
    const bool vertical = band->Vertical();
    // Tells whether this band's kind is one of the listed numbers.
    auto is = [kind](std::initializer_list<int> kinds) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); };
    // A vertical band gets no Stretch, Split or KeepChild items.
    if (!vertical)
        AddItem(pgnDesignerText("mvStretch"), 10, band->Stretched());
    // For example, a horizontal group footer (13) gets Stretch, Split and KeepChild, but not
    // StartPage below.
    if (!vertical && !is({bnPageHeader, bnPageFooter, bnColumnHeader, bnColumnFooter}))
        AddItem(pgnDesignerText("bvSplit"), 11, band->AllowSplit());
    if (!vertical && !is({bnPageHeader, bnColumnHeader}))
        AddItem(pgnDesignerText("bvKeepChild"), 12, band->KeepChild());
    // PrintChild is offered for every band kind, vertical or not.
    AddItem(pgnDesignerText("bvPrintChild"), 13, band->PrintChildIfInvisible());
    // StartPage is left out for the page, column and footer kinds listed here, whatever the
    // orientation.
    if (!is({bnPageHeader, bnPageFooter, bnFooter, bnGroupFooter, bnColumnHeader, bnColumnFooter}))
        AddItem(pgnDesignerText("bvStartPage"), 14, band->StartNewPage());
}

namespace {

// These tags match the numbers the band GetMenuItems above uses.
const TFlagItem<TpgnBand> kBandItems[] = {
    {"mvStretch", 10, &TpgnBand::Stretched, &TpgnBand::SetStretched},
    {"bvSplit", 11, &TpgnBand::AllowSplit, &TpgnBand::SetAllowSplit},
    {"bvKeepChild", 12, &TpgnBand::KeepChild, &TpgnBand::SetKeepChild},
    {"bvPrintChild", 13, &TpgnBand::PrintChildIfInvisible, &TpgnBand::SetPrintChildIfInvisible},
    {"bvStartPage", 14, &TpgnBand::StartNewPage, &TpgnBand::SetStartNewPage},
};

// Tags 0 and 1 are shown for every data band; 2 to 4 only for horizontal ones (the filter in
// TpgnDataBandEditor::GetMenuItems).
const TFlagItem<TpgnDataBand> kDataBandItems[] = {
    {"bvPrintIfEmpty", 0, &TpgnDataBand::PrintIfDetailEmpty, &TpgnDataBand::SetPrintIfDetailEmpty},
    {"bvFooterAfterEach", 1, &TpgnDataBand::FooterAfterEach, &TpgnDataBand::SetFooterAfterEach},
    {"bvKeepDetail", 2, &TpgnDataBand::KeepTogether, &TpgnDataBand::SetKeepTogether},
    {"bvKeepFooter", 3, &TpgnDataBand::KeepFooter, &TpgnDataBand::SetKeepFooter},
    {"bvKeepHeader", 4, &TpgnDataBand::KeepHeader, &TpgnDataBand::SetKeepHeader},
};

const TFlagItem<TpgnHeader> kHeaderItems[] = {
    {"bvReprint", 0, &TpgnHeader::ReprintOnNewPage, &TpgnHeader::SetReprintOnNewPage},
};

const TFlagItem<TpgnPageHeader> kPageHeaderItems[] = {
    {"bvOnFirst", 0, &TpgnPageHeader::PrintOnFirstPage, &TpgnPageHeader::SetPrintOnFirstPage},
};

// Checking tag 3 also turns StartNewPage on; see TpgnGroupHeaderEditor::Execute.
const TFlagItem<TpgnGroupHeader> kGroupHeaderItems[] = {
    {"bvKeepGroup", 0, &TpgnGroupHeader::KeepTogether, &TpgnGroupHeader::SetKeepTogether},
    {"bvReprint", 1, &TpgnGroupHeader::ReprintOnNewPage, &TpgnGroupHeader::SetReprintOnNewPage},
    {"bvDrillDown", 2, &TpgnGroupHeader::DrillDown, &TpgnGroupHeader::SetDrillDown},
    {"bvResetPageNo", 3, &TpgnGroupHeader::ResetPageNumbers, &TpgnGroupHeader::SetResetPageNumbers},
};

const TFlagItem<TpgnPageFooter> kPageFooterItems[] = {
    {"bvOnFirst", 0, &TpgnPageFooter::PrintOnFirstPage, &TpgnPageFooter::SetPrintOnFirstPage},
    {"bvOnLast", 1, &TpgnPageFooter::PrintOnLastPage, &TpgnPageFooter::SetPrintOnLastPage},
};

// Adds the items of a band kind when at most one object is selected.
template <class T, size_t N>
void addFlags(TpgnComponentEditor& Editor, const TFlagItem<T> (&Items)[N], bool (*Offered)(const T&, int Tag) = nullptr)
{
    // The checked states come from the editor's own component, not from the selection.
    auto* obj = dynamic_cast<T*>(Editor.Component());
    if (!obj || selectedCount(Editor) > 1)
        return;
    // A null Offered means every item in the table is added.
    for (const TFlagItem<T>& item : Items)
        if (!Offered || Offered(*obj, item.Tag))
            Editor.AddItem(pgnDesignerText(item.Key), item.Tag, (obj->*item.Get)());
}

} // namespace

bool TpgnBandEditor::Execute(int Tag, bool Checked)
{
    // For a modifiable first selection the answer is true even for a tag outside 10 to 14.
    return setFlag(*this, kBandItems, Tag, Checked);
}

void TpgnDataBandEditor::GetMenuItems(const TClickHandler& OnClickEvent)
{
    TpgnBandEditor::GetMenuItems(OnClickEvent);
    // Tag < 2 lets the first two items through for every data band.
    addFlags<TpgnDataBand>(*this, kDataBandItems,
                           [](const TpgnDataBand& b, int Tag) { return Tag < 2 || !b.Vertical(); });
}

bool TpgnDataBandEditor::Execute(int Tag, bool Checked)
{
    // The base band table sees tags 10 to 14 and the data band table 0 to 4, so one call sets at
    // most one flag.
    const bool result = TpgnBandEditor::Execute(Tag, Checked);
    return setFlag(*this, kDataBandItems, Tag, Checked) || result;
}

bool TpgnDataBandEditor::Edit()
{
    // The dialog gets the component itself, and its answer is the editor's answer.
    return pgnDesignerHooks().RunDialog(QStringLiteral("TpgnDataBandEditorForm"), Component());
}

void TpgnHeaderEditor::GetMenuItems(const TClickHandler& OnClickEvent)
{
    TpgnBandEditor::GetMenuItems(OnClickEvent);
    addFlags(*this, kHeaderItems);
}

bool TpgnHeaderEditor::Execute(int Tag, bool Checked)
{
    const bool result = TpgnBandEditor::Execute(Tag, Checked);
    return setFlag(*this, kHeaderItems, Tag, Checked) || result;
}

void TpgnPageHeaderEditor::GetMenuItems(const TClickHandler& OnClickEvent)
{
    TpgnBandEditor::GetMenuItems(OnClickEvent);
    addFlags(*this, kPageHeaderItems);
}

bool TpgnPageHeaderEditor::Execute(int Tag, bool Checked)
{
    const bool result = TpgnBandEditor::Execute(Tag, Checked);
    return setFlag(*this, kPageHeaderItems, Tag, Checked) || result;
}

void TpgnGroupHeaderEditor::GetMenuItems(const TClickHandler& OnClickEvent)
{
    TpgnBandEditor::GetMenuItems(OnClickEvent);
    addFlags(*this, kGroupHeaderItems);
}

bool TpgnGroupHeaderEditor::Execute(int Tag, bool Checked)
{
    const bool result = TpgnBandEditor::Execute(Tag, Checked);
    // This is taken before setFlag. own is true only when setFlag found a modifiable
    // TpgnGroupHeader at the same first selection, so group is non-null where it is used.
    auto* group = dynamic_cast<TpgnGroupHeader*>(firstSelected(*this));
    const bool own = setFlag(*this, kGroupHeaderItems, Tag, Checked);
    // Page numbers that start again need a page of their own.
    if (own && Tag == 3 && Checked)
        group->SetStartNewPage(true);
    return own || result;
}

bool TpgnGroupHeaderEditor::Edit()
{
    return pgnDesignerHooks().RunDialog(QStringLiteral("TpgnGroupEditorForm"), Component());
}

// The column header offers the band menu alone: its Stretch is the band's.
void TpgnColumnHeaderEditor::GetMenuItems(const TClickHandler& OnClickEvent)
{
    // It adds no items of its own.
    TpgnBandEditor::GetMenuItems(OnClickEvent);
}

bool TpgnColumnHeaderEditor::Execute(int Tag, bool Checked)
{
    return TpgnBandEditor::Execute(Tag, Checked);
}

// No items at all, not even the component editor's.
void TpgnColumnFooterEditor::GetMenuItems(const TClickHandler&) {}

bool TpgnColumnFooterEditor::Execute(int, bool)
{
    // False for every tag.
    return false;
}

// The overlay band's menu stays empty, like the column footer's.
void TpgnOverlayEditor::GetMenuItems(const TClickHandler&) {}

bool TpgnOverlayEditor::Execute(int, bool)
{
    return false;
}

void TpgnPageFooterEditor::GetMenuItems(const TClickHandler& OnClickEvent)
{
    // It derives from TpgnComponentEditor, so the band flags are not added.
    TpgnComponentEditor::GetMenuItems(OnClickEvent);
    addFlags(*this, kPageFooterItems);
}

bool TpgnPageFooterEditor::Execute(int Tag, bool Checked)
{
    // The answer is true even when the flag could not be set.
    setFlag(*this, kPageFooterItems, Tag, Checked);
    return true;
}

// ---- pages, subreports, dialog controls ----

bool TpgnPageEditor::Edit()
{
    auto* page = dynamic_cast<TpgnReportPage*>(Component());
    // A subreport's page gets no page dialog and answers false.
    if (!page || page->IsSubReport())
        return false;
    return pgnDesignerHooks().RunDialog(QStringLiteral("TpgnPageEditorForm"), page);
}

void TpgnSubreportEditor::GetMenuItems(const TClickHandler& OnClickEvent)
{
    TpgnComponentEditor::GetMenuItems(OnClickEvent);
    if (auto* sub = dynamic_cast<TpgnSubreport*>(Component()))
        AddItem(pgnDesignerText("srParent"), 0, sub->PrintOnParent());
}

bool TpgnSubreportEditor::Execute(int Tag, bool Checked)
{
    auto* sub = dynamic_cast<TpgnSubreport*>(Component());
    // Only tag 0 changes anything, yet every call answers true.
    if (Tag == 0 && pgnModifiable(sub))
        sub->SetPrintOnParent(Checked);
    return true;
}

bool TpgnSubreportEditor::Edit()
{
    auto* sub = dynamic_cast<TpgnSubreport*>(Component());
    // Double-click moves the designer to the subreport's page; the answer is false either way.
    if (sub && Designer())
        if (auto* page = dynamic_cast<TpgnPage*>(sub->Page()))
            Designer()->SetPage(page);
    return false;
}

bool TpgnDialogControlEditor::Edit()
{
    auto* control = Component();
    // Declared by every control, published by those that have a click.
    const rtl::PropInfo* prop = control ? control->classInfo().FindDeclared(QStringLiteral("OnClick")) : nullptr;
    // No component, or a class with no declared OnClick, opens nothing.
    if (!prop)
        return false;
    // The click handler's own name and type; otherwise the event editor's way, which also keeps
    // to the designer's script restriction and never leaves a name without a handler behind.
    const rtl::PropInfo clickProp = [&] {
        rtl::PropInfo p = *prop;
        p.TypeName = QStringLiteral("TpgnNotifyEvent");
        return p;
    }();
    // For a control named Button1 the handler made for an empty property is Button1OnClick; the
    // true argument is passed as CheckOp.
    return pgnGoToEventHandler(*control, clickProp, control->Name() + QStringLiteral("OnClick"), true);
}

namespace {

template <class F> bool shown(F&& f)
{
    // Only rtl::Exception and std::exception are caught; any other exception still propagates.
    try {
        return f();
    } catch (const rtl::Exception& e) {
        pgnErrorMsg(e.message());
    } catch (const std::exception& e) {
        // The what() text is decoded as local 8-bit.
        pgnErrorMsg(QString::fromLocal8Bit(e.what()));
    }
    // This is reached only after a caught exception.
    return false;
}

} // namespace

bool pgnEditComponent(TpgnComponentEditor& Editor)
{
    // When HasEditor is false, Edit is never called and the answer is false.
    return shown([&] { return Editor.HasEditor() && Editor.Edit(); });
}

bool pgnExecuteComponent(TpgnComponentEditor& Editor, int Tag, bool Checked)
{
    // The editor's Execute answer is passed on unless it raised.
    return shown([&] { return Editor.Execute(Tag, Checked); });
}
