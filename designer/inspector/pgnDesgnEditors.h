#pragma once

// The designer's own property editors (positions in the designer's units, paper, script events,
// data bindings, dialogs of sub-objects, check boxes, printer, paper and style lists) and the
// component editors of bands, lines, pictures, pages, subreports and dialog controls.

#include "designer/inspector/pgnCustomEditors.h"
#include "model/pgnDsgnIntf.h"

#define PGN_DESIGNER_EDITOR(Class, Base, Body)                                                              \
    class Class : public Base                                                                               \
    {                                                                                                       \
        RTL_DECLARE_CLASS(Class)                                                                            \
    public:                                                                                                 \
        using Base::Base;                                                                                   \
        Body                                                                                                \
    };

// ---- property editors ----

// A length stored in report pixels (96 per inch), shown in the designer's units.
class TpgnLocSizeXProperty : public TpgnFloatProperty
{
    RTL_DECLARE_CLASS(TpgnLocSizeXProperty)
public:
    explicit TpgnLocSizeXProperty(TpgnCustomDesigner* Designer) : TpgnFloatProperty(Designer) {}
    QString GetValue() const override;
    void SetValue(const QString& Value) override;

protected:
    double FRatio = 9.6; // a character cell's width in pixels
};
PGN_DESIGNER_EDITOR(TpgnLocSizeYProperty, TpgnLocSizeXProperty,
                    explicit TpgnLocSizeYProperty(TpgnCustomDesigner* Designer)
                    : TpgnLocSizeXProperty(Designer) { FRatio = 17; })

// A length stored in millimetres, shown in the designer's units.
class TpgnPaperXProperty : public TpgnFloatProperty
{
    RTL_DECLARE_CLASS(TpgnPaperXProperty)
public:
    explicit TpgnPaperXProperty(TpgnCustomDesigner* Designer) : TpgnFloatProperty(Designer) {}
    QString GetValue() const override;
    void SetValue(const QString& Value) override;

protected:
    double FRatio = 9.6;
};
PGN_DESIGNER_EDITOR(TpgnPaperYProperty, TpgnPaperXProperty,
                    explicit TpgnPaperYProperty(TpgnCustomDesigner* Designer)
                    : TpgnPaperXProperty(Designer) { FRatio = 17; })

// The name of a script handler; Edit goes to the handler in the code.
PGN_DESIGNER_EDITOR(TpgnEventProperty, TpgnStringProperty, TpgnPropertyAttributes GetAttributes() const override;
                    void GetValues() override; bool Edit() override;)

#define PGN_DIALOG_OVERRIDES                                                                                \
    TpgnPropertyAttributes GetAttributes() const override;                                                  \
    QString GetValue() const override;                                                                      \
    bool Edit() override;

PGN_DESIGNER_EDITOR(TpgnMemoProperty, TpgnClassProperty, PGN_DIALOG_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnFrameProperty, TpgnClassProperty, PGN_DIALOG_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnPictureProperty, TpgnClassProperty, PGN_DIALOG_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnBitmapProperty, TpgnClassProperty, PGN_DIALOG_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnStringsProperty, TpgnClassProperty, PGN_DIALOG_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnDisplayFormatProperty, TpgnStringProperty, PGN_DIALOG_OVERRIDES)

#define PGN_BINDING_OVERRIDES                                                                               \
    TpgnPropertyAttributes GetAttributes() const override;                                                  \
    QString GetValue() const override;                                                                      \
    void GetValues() override;                                                                              \
    void SetValue(const QString& Value) override;

PGN_DESIGNER_EDITOR(TpgnDataSetProperty, TpgnPropertyEditor, PGN_BINDING_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnDataFieldProperty, TpgnPropertyEditor, PGN_BINDING_OVERRIDES)

PGN_DESIGNER_EDITOR(TpgnBooleanProperty, TpgnEnumProperty, TpgnPropertyAttributes GetAttributes() const override;
                    void GetValues() override;
                    void OnDrawLBItem(const QString& Item, TCanvas& Canvas, const QRectF& ARect) override;
                    void OnDrawItem(TCanvas& Canvas, const QRectF& ARect) override;)
PGN_DESIGNER_EDITOR(TpgnBrushProperty, TpgnEnumProperty, TpgnPropertyAttributes GetAttributes() const override;)
PGN_DESIGNER_EDITOR(TpgnFrameStyleProperty, TpgnEnumProperty, TpgnPropertyAttributes GetAttributes() const override;
                    int GetExtraLBSize() const override { return 36; }
                    void OnDrawLBItem(const QString& Item, TCanvas& Canvas, const QRectF& ARect) override;
                    void OnDrawItem(TCanvas& Canvas, const QRectF& ARect) override;)
PGN_DESIGNER_EDITOR(TpgnPrinterProperty, TpgnStringProperty, TpgnPropertyAttributes GetAttributes() const override;
                    void GetValues() override;)
PGN_DESIGNER_EDITOR(TpgnPaperProperty, TpgnIntegerProperty, PGN_BINDING_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnStyleProperty, TpgnStringProperty, TpgnPropertyAttributes GetAttributes() const override;
                    void GetValues() override;)

#undef PGN_DIALOG_OVERRIDES
#undef PGN_BINDING_OVERRIDES

// ---- component editors ----

#define PGN_MENU_OVERRIDES                                                                                  \
    void GetMenuItems(const TClickHandler& OnClickEvent) override;                                          \
    bool Execute(int Tag, bool Checked) override;
#define PGN_EDIT_OVERRIDES                                                                                  \
    bool Edit() override;                                                                                   \
    bool HasEditor() const override { return true; }

PGN_DESIGNER_EDITOR(TpgnMemoEditor, TpgnCustomMemoEditor, PGN_EDIT_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnSysMemoEditor, TpgnCustomMemoEditor, PGN_EDIT_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnLineEditor, TpgnViewEditor, PGN_MENU_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnPictureEditor, TpgnViewEditor, PGN_MENU_OVERRIDES PGN_EDIT_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnBandEditor, TpgnComponentEditor, PGN_MENU_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnDataBandEditor, TpgnBandEditor, PGN_MENU_OVERRIDES PGN_EDIT_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnHeaderEditor, TpgnBandEditor, PGN_MENU_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnPageHeaderEditor, TpgnBandEditor, PGN_MENU_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnGroupHeaderEditor, TpgnBandEditor, PGN_MENU_OVERRIDES PGN_EDIT_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnColumnHeaderEditor, TpgnBandEditor, PGN_MENU_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnColumnFooterEditor, TpgnBandEditor, PGN_MENU_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnOverlayEditor, TpgnBandEditor, PGN_MENU_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnPageFooterEditor, TpgnComponentEditor, PGN_MENU_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnPageEditor, TpgnComponentEditor, PGN_EDIT_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnSubreportEditor, TpgnComponentEditor, PGN_MENU_OVERRIDES PGN_EDIT_OVERRIDES)
PGN_DESIGNER_EDITOR(TpgnDialogControlEditor, TpgnComponentEditor, PGN_EDIT_OVERRIDES)

#undef PGN_MENU_OVERRIDES
#undef PGN_EDIT_OVERRIDES
#undef PGN_DESIGNER_EDITOR

// Goes to (creating when needed) the script handler named by an event property of Obj; Name is
// the handler to create when the property is empty. True when the property changed. Raises
// "Could not locate the main proc" (after emptying the property again) when no line can be had.
bool pgnGoToEventHandler(rtl::Persistent& Obj, const rtl::PropInfo& Prop, const QString& NewName, bool CheckOp);

// Runs the text dialog of FormClass on a text object: "TpgnMemoEditorForm" is handed the object itself
// (it changes text, display format and highlight only on OK), "TpgnSysMemoEditorForm" a copy of its
// lines, taken back on OK. False for no text object or a cancelled dialog.
bool pgnEditMemoText(TpgnComponent* Memo, const QString& FormClass);

// A designer text by its key.
QString pgnDesignerText(const char* Key);
// False for no object or one its restrictions keep from being modified.
bool pgnModifiable(const TpgnComponent* Obj);
// A picture object given a new bitmap: the bitmap goes into the designer's picture cache
// (pgnDesignerHooks().CachePicture), so undo, redo and paste bring this picture back.
void pgnCachePicture(TpgnPictureView* Picture);

// The designer's calls of a component editor's Edit and Execute: what the editor raises is shown
// through pgnErrorMsg and answers false, so nothing crosses Qt's event dispatch.
bool pgnEditComponent(TpgnComponentEditor& Editor);
bool pgnExecuteComponent(TpgnComponentEditor& Editor, int Tag, bool Checked);

// Registers the standard objects, their editors and the hidden properties; further calls do nothing.
void pgnDesgnEditorsRegister();
