#pragma once

// The design surface the designer window makes: the plain surface plus what needs the window.
// Page guides (stored with a report page, drawn, moved and removed with the mouse, dropped from a
// ruler, snapped to), alignment indicators shown while dragging, drops from the data tree that
// become text objects, the field chooser on texts in data bands, the simulated move after Paste,
// and the column lines of multi-column pages.
//
// Drops are recognised by their MIME data alone (the data tree's and the rulers' types), so tests
// and other processes deliver them without a platform drag loop.

#include "designer/surface/pgnDesgnWorkspace.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

class QListWidgetItem;
class QMimeData;
class TpgnDesignerForm;
class TpgnMemoView;
class TpgnPopupForm;
namespace rtl {
class StringList;
}

// One alignment indicator: a line between two points, report pixels.
struct TpgnGuideItem
{
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

// The indicators to draw at the next paint.
class TpgnVirtualGuides
{
public:
    void Add(double Left, double Top, double Right, double Bottom) { FItems.push_back({Left, Top, Right, Bottom}); }
    const TpgnGuideItem& Guides(int Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
    int Count() const { return static_cast<int>(FItems.size()); }
    void Clear() { FItems.clear(); }

private:
    std::vector<TpgnGuideItem> FItems;
};

class TDesignerWorkspace : public TpgnDesignerWorkspace
{
public:
    // What a drop from the data tree makes: the field object, its caption, or both.
    struct TFieldDropOptions
    {
        bool CreateField = true;
        bool CreateCaption = false;
    };

    // ADesigner may be nullptr (no drops then); the surface lives in AOwner.
    TDesignerWorkspace(TpgnDesignerForm* ADesigner, QWidget* AOwner);
    ~TDesignerWorkspace() override;

    bool ShowGuides() const { return FShowGuides; }
    void SetShowGuides(bool Value);
    // The guide lists of the edited page; nullptr unless it is a report page.
    rtl::StringList* GetHGuides() const;
    rtl::StringList* GetVGuides() const;
    // The pasted selection follows the mouse until the next release; Esc before it deletes it.
    void SimulateMove();
    bool SimulatingMove() const { return FSimulateMove; }
    // An object name from a data-tree text: letters, digits and "_" ("Memo" when most is lost or
    // when it would begin with a digit).
    static QString ToIdent(const QString& Text);

    // The data tree's two check boxes, read at each drop; without it a field is made, no caption.
    std::function<TFieldDropOptions()> OnFieldDropOptions;

    // ---- drags, from Qt's drag events or delivered directly ----
    // Whether the drag is accepted at P (surface pixels); arms the frame of a dropped field.
    bool DragOver(const QMimeData* Mime, const QPointF& P);
    void DragDrop(const QMimeData* Mime, const QPointF& P);

    // ---- state (tests) ----
    // The text offering the field chooser; nullptr when none (or when it has been freed).
    TpgnMemoView* ChooserMemo() const;
    TpgnPopupForm* PopupForm() const;
    bool PopupFormVisible() const { return FPopupFormVisible; }
    const TpgnVirtualGuides& VirtualGuides() const { return FVirtualGuides; }
    int Guide() const { return FGuide; }

    // ---- overrides ----
    void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, double X, double Y) override;
    void MouseMove(Qt::KeyboardModifiers Shift, double X, double Y) override;
    void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, double X, double Y) override;
    void KeyDown(uint16_t& Key, QChar& KeyChar, Qt::KeyboardModifiers Shift) override;
    void CheckGuides(double& KX, double& KY, bool& Skip) override;
    void DrawObjects() override;
    void DeleteObjects() override;
    void SetInsertion(const rtl::ClassInfo* AClass, double AWidth, double AHeight, uint16_t AFlag) override;
    // The object lists were reloaded: the chooser's text is forgotten.
    void EnableUpdate() override;

protected:
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dragLeaveEvent(QDragLeaveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    void CreateVirtualGuides();
    void SetMemo(TpgnMemoView* Value);
    void OpenFieldChooser();
    void DoLBClick(QListWidgetItem* Item);
    void DoPopupHide();
    // Hover over a guide or a text offering the chooser.
    void HoverGuidesAndChooser(double PX, double PY);
    void MoveGuide(double PX, double PY);
    bool FieldDragOver(const QString& Text, const QPointF& P);
    void FieldDrop(const QString& Text);
    // Whether the dragged text names a data set's field.
    bool IsDataField(const QString& Text) const;

    TpgnDesignerForm* FDesigner;
    int FGuide = -1;
    // Held by handle: a text freed behind the surface's back is never read.
    int32_t FMemo = 0;
    QPointer<TpgnPopupForm> FPopupForm;
    bool FPopupFormVisible = false;
    bool FShowGuides = false;
    bool FSimulateMove = false;
    TpgnVirtualGuides FVirtualGuides;
    std::vector<TpgnComponent*> FVirtualGuideObjects;
    // The line a guide dragged from a ruler would take (surface pixels), while over the surface.
    bool FGuidePreview = false;
    bool FGuidePreviewVertical = false;
    double FGuidePreviewPos = 0;
};
