#pragma once

// The component editors of views and text objects: their context-menu commands.

#include "model/pgnDsgnIntf.h"

// Shift, Shift When Overlapped, Visible, Printable for every selected view.
class TpgnViewEditor : public TpgnComponentEditor
{
    RTL_DECLARE_CLASS(TpgnViewEditor)
public:
    using TpgnComponentEditor::TpgnComponentEditor;
    void GetMenuItems(const TClickHandler& OnClickEvent) override;
    bool Execute(int Tag, bool Checked) override;

protected:
    // The designer's selection (the editor's own component alone without a designer).
    std::vector<TpgnComponent*> Selection() const;
};

// The view menu, then display format, clearing, and the text flags of every selected text object.
class TpgnCustomMemoEditor : public TpgnViewEditor
{
    RTL_DECLARE_CLASS(TpgnCustomMemoEditor)
public:
    using TpgnViewEditor::TpgnViewEditor;
    void GetMenuItems(const TClickHandler& OnClickEvent) override;
    bool Execute(int Tag, bool Checked) override;
};
