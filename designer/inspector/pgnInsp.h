#pragma once

// The object inspector: the property grid of the designer. It shows the rows that the selected
// objects share (pgnCreatePropertyList), lets the user type values in place, pick them from a
// drop-down list or open an editor's dialog, and shows each property's description. A stand-alone
// widget that the designer window docks; it reaches the designer only through TpgnDesignerHooks
// and the two notifications below.

#include "model/pgnDsgnIntf.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QScrollArea;
class QSplitter;
class QTabBar;
class QToolButton;
class TCanvas;

class TpgnObjectInspector : public QWidget
{
public:
    explicit TpgnObjectInspector(TpgnCustomDesigner* Designer, QWidget* Parent = nullptr);
    ~TpgnObjectInspector() override;

    // Fills the objects combo: "Name: ClassName" per object.
    void SetObjects(const std::vector<rtl::Persistent*>& Value);
    // Takes the objects to edit and rebuilds the rows.
    void SetSelectedObjects(const std::vector<rtl::Persistent*>& Value);
    const std::vector<rtl::Persistent*>& SelectedObjects() const { return FSelectedObjects; }
    // Both of the above with the same objects.
    void Inspect(const std::vector<rtl::Persistent*>& AObjects);
    // Follows a change the designer made: drops freed objects and rebuilds the rows when the
    // selection or a sub-object it holds changed; otherwise shows the current values in them.
    void UpdateProperties();
    // How many times the rows were built.
    int Rebuilds() const { return FRebuilds; }

    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    int SplitterPos() const { return FSplitterPos; }
    void SetSplitterPos(int Value);
    // The height of the hint panel.
    int Splitter1Pos() const;
    void SetSplitter1Pos(int Value);
    void DisableUpdate() { FDisableUpdate = true; }
    void EnableUpdate() { FDisableUpdate = false; }
    void DoResize();

    // After every value the inspector applied.
    std::function<void()> OnModify;
    // After the user picked another object in the combo; the inspector then edits it alone.
    std::function<void(rtl::Persistent* Selected)> OnSelectionChanged;

    // The rows shown, depth first through expanded sub-lists.
    int RowCount() const { return static_cast<int>(FRows.size()); }
    TpgnPropertyItem* Row(int Index) const;
    int RowLevel(int Index) const;
    int RowHeight() const { return FRowHeight; }
    // Whether the Events tab is shown.
    bool EventsTab() const;

    // The controls, named as in the layout (tests drive them).
    QLabel* Label1 = nullptr;
    QComboBox* ObjectsCB = nullptr;
    QTabBar* Tabs = nullptr;
    QSplitter* Splitter1 = nullptr;
    QScrollArea* Box = nullptr;
    QWidget* Panel = nullptr;
    QWidget* PB = nullptr;
    QLineEdit* Edit1 = nullptr;
    QWidget* EditPanel = nullptr;
    QToolButton* EditBtn = nullptr;
    QWidget* ComboPanel = nullptr;
    QToolButton* ComboBtn = nullptr;
    QWidget* HintPanel = nullptr;
    QLabel* PropL = nullptr;
    QLabel* DescrL = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QFrame* Popup = nullptr;
    QListWidget* LB = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    struct VisibleRow
    {
        TpgnPropertyItem* Item;
        int Level;
    };

    TpgnCustomDesigner* FDesigner;
    std::unique_ptr<TpgnPropertyList> FPropertyList;
    std::unique_ptr<TpgnPropertyList> FEventList;
    TpgnPropertyList* FList = nullptr;
    std::vector<VisibleRow> FRows;
    std::vector<rtl::Persistent*> FSelectedObjects;
    std::vector<int32_t> FSelectedHandles;
    std::vector<int32_t> FRowsKey; // pgnPropertyListKey of the objects the rows were built for
    int FRebuilds = 0;
    int FItemIndex = -1;
    QString FLastPosition;
    int FRowHeight = 17;
    int FSplitterPos = 0;
    bool FSplitterPlaced = false;
    bool FDisableUpdate = false;
    bool FUpdatingPB = false;
    bool FUpdatingObjectsCB = false;
    bool FDisableDblClick = false;
    bool FDown = false;
    bool FTyped = false;
    bool FEditing = false; // an editor is writing a value

    void buildRows();
    void appendRows(TpgnPropertyList* List, int Level);
    void placeControls();
    void layoutForm();
    void applyValue(int Index, const QString& Text);
    void runEdit(const std::function<void()>& Edit);
    // The selected objects still alive.
    std::vector<rtl::Persistent*> liveSelection() const;
    // Builds the rows again when the objects they show changed; true when it did.
    bool followObjects();
    void doModify();
    void selectComboEntry();
    void rebuild();
    void refreshValues();
    // Selects the row of the remembered name, else the first row.
    void selectRemembered();
    void paintRows();
    void paintRow(TCanvas& Canvas, int Index);
    void toggleExpanded(int Index);
    void mousePress(QMouseEvent* Event);
    void mouseMove(QMouseEvent* Event);
    void mouseDoubleClick();
    bool editKey(QKeyEvent* Event);
    void dialogButton();
    void dropDown();
    void listClicked();
    void tabChanged(int Index);
    void objectChosen(int Index);
};
