/*
 * Adds the designer's context-menu commands for views and for text objects. GetMenuItems adds
 * items with numeric tags and checked states read from the editor's own component. Execute
 * receives the chosen tag and check state and applies it to each selected component of the right
 * type that is not restricted by rfDontModify. TpgnCustomMemoEditor runs the view menu and view
 * commands first, so both classes share one tag space: 50–53 for views, and 1–8 and 40–41 for text
 * objects. Without a designer, the selection is just the edited component.
 */
#include "designer/inspector/pgnCustomEditors.h"

#include "designer/inspector/pgnDesgnEditors.h"
#include "designer/inspector/pgnDesignerHooks.h"
#include "model/pgnClassMemo.h"
#include "model/pgnRes.h"
#include "objects/pgnDMPClass.h"

#include <QAction>

const rtl::ClassInfo& TpgnViewEditor::staticClassInfo()
{
    // The class info names TpgnComponentEditor as its parent, so runtime type lookups see the
    // inheritance.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnViewEditor>(QStringLiteral("TpgnViewEditor"), &TpgnComponentEditor::staticClassInfo())
            .build();
    return info;
}

const rtl::ClassInfo& TpgnCustomMemoEditor::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnCustomMemoEditor>(QStringLiteral("TpgnCustomMemoEditor"),
                                                &TpgnViewEditor::staticClassInfo())
            .build();
    return info;
}

std::vector<TpgnComponent*> TpgnViewEditor::Selection() const
{
    if (Designer())
        return Designer()->SelectedObjects();
    if (TpgnComponent* c = Component())
        return {c};
    return {};
}

void TpgnViewEditor::GetMenuItems(const TClickHandler& OnClickEvent)
{
    TpgnComponentEditor::GetMenuItems(OnClickEvent);
    auto* view = dynamic_cast<TpgnView*>(Component());
    if (!view)
        return;
    // Check marks reflect only the editor's own component, even when several views are selected.
    AddItem(pgnDesignerText("mvShift"), 50, view->ShiftMode() == smAlways);
    AddItem(pgnDesignerText("mvShiftOver"), 51, view->ShiftMode() == smWhenOverlapped);
    AddItem(pgnDesignerText("mvVisible"), 52, view->Visible());
    AddItem(pgnDesignerText("mvPrintable"), 53, view->Printable());
}

bool TpgnViewEditor::Execute(int Tag, bool Checked)
{
    // Returns true once at least one view was changed. An unknown tag reaches the default branch's
    // continue, so it leaves result unset.
    bool result = false;
    for (TpgnComponent* c : Selection()) {
        auto* view = dynamic_cast<TpgnView*>(c);
        if (!view || !pgnModifiable(view))
            continue;
        switch (Tag) {
        case 50:
            // Tags 50 and 51 choose two different shift modes. Unchecking either one sets
            // smDontShift.
            view->SetShiftMode(Checked ? smAlways : smDontShift);
            break;
        case 51:
            view->SetShiftMode(Checked ? smWhenOverlapped : smDontShift);
            break;
        case 52:
            view->SetVisible(Checked);
            break;
        case 53:
            view->SetPrintable(Checked);
            break;
        default:
            continue;
        }
        result = true;
    }
    return result;
}

void TpgnCustomMemoEditor::GetMenuItems(const TClickHandler& OnClickEvent)
{
    TpgnViewEditor::GetMenuItems(OnClickEvent);
    auto* memo = dynamic_cast<TpgnCustomMemoView*>(Component());
    if (!memo)
        return;
    AddItem(pgnDesignerText("mvFormat"), 1, false, false);
    AddItem(pgnDesignerText("mvClear"), 2, false, false);
    AddItem(QStringLiteral("-"), -1, false);
    AddItem(pgnDesignerText("mvAutoWidth"), 3, memo->AutoWidth());
    AddItem(pgnDesignerText("mvWWrap"), 4, memo->WordWrap());
    AddItem(pgnDesignerText("mvSuppress"), 5, memo->SuppressRepeated());
    AddItem(pgnDesignerText("mvHideZ"), 6, memo->HideZeros());
    AddItem(pgnDesignerText("mvExpr"), 7, memo->AllowExpressions());
    // The HTML item is not offered for TpgnDMPMemoView objects.
    if (!dynamic_cast<TpgnDMPMemoView*>(memo))
        AddItem(pgnDesignerText("mvHTML"), 8, memo->AllowHTMLTags());
    AddItem(QStringLiteral("-"), -1, false);
    AddItem(pgnDesignerText("mvStretch"), 40, memo->StretchMode() == smActualHeight);
    AddItem(pgnDesignerText("mvStretchToMax"), 41, memo->StretchMode() == smMaxHeight);
}

bool TpgnCustomMemoEditor::Execute(int Tag, bool Checked)
{
    // The view tags are handled by the base class. Here they fall through to the default branch.
    bool result = TpgnViewEditor::Execute(Tag, Checked);
    std::unique_ptr<TpgnFormat> format;
    // The format dialog runs once, before the loop, on a copy of the edited component's format. If
    // the dialog is cancelled, no object changes and the base class result is returned.
    if (Tag == 1) {
        auto* own = dynamic_cast<TpgnCustomMemoView*>(Component());
        if (!own)
            return result;
        format = std::make_unique<TpgnFormat>();
        format->Assign(own->DisplayFormat());
        if (!pgnDesignerHooks().RunDialog(QStringLiteral("TpgnFormatEditorForm"), format.get()))
            return result;
    }
    for (TpgnComponent* c : Selection()) {
        auto* memo = dynamic_cast<TpgnCustomMemoView*>(c);
        if (!memo || !pgnModifiable(memo))
            continue;
        // result is set for each modifiable text object before the tag is checked, so a view tag
        // such as 50 also returns true here.
        result = true;
        switch (Tag) {
        case 1:
            // Every selected text object is given the same edited format object.
            memo->SetDisplayFormat(format.get());
            break;
        case 2:
            memo->Memo()->Clear();
            break;
        case 3:
            memo->SetAutoWidth(Checked);
            break;
        case 4:
            memo->SetWordWrap(Checked);
            break;
        case 5:
            memo->SetSuppressRepeated(Checked);
            break;
        case 6:
            memo->SetHideZeros(Checked);
            break;
        case 7:
            memo->SetAllowExpressions(Checked);
            break;
        case 8:
            memo->SetAllowHTMLTags(Checked);
            break;
        case 40:
            memo->SetStretchMode(Checked ? smActualHeight : smDontStretch);
            break;
        case 41:
            memo->SetStretchMode(Checked ? smMaxHeight : smDontStretch);
            break;
        default:
            break;
        }
    }
    return result;
}
