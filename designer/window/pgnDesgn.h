#pragma once

// The designer window: edits one report in place (or, as the preview designer, one prepared
// page). It owns the design surface, the undo history, the object clipboard and the picture cache
// they share, the page tabs, the code area and the tool windows, and every change of the report
// ends in SetModified, which records a snapshot so that the newest undo entry always equals the
// current state.
//
// Built in code: a menu bar, the standard tool bar, the page tabs, the scroll box with both
// rulers and the surface, the code area, the dock panels and the status bar.

#include "model/pgnClassContracts.h"
#include "model/pgnClassCore.h"
#include "model/pgnPrinter.h"
#include "model/pgnUtils.h"
#include "designer/window/pgnDesgnFormat.h"
#include "preview/pgnPreviewPageSettings.h" // TpgnDesignerUnits, shared with the page-settings dialog
#include "rtl/Reflection.h"
#include "rtl/StringList.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QMimeData;
class QMenu;
class QMenuBar;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTabBar;
class QTimer;
class TpgnClipboard;
class TpgnCustomMemoView;
class TpgnDataTreeForm;
class TpgnDesignerForm;
class TpgnDesignerWorkspace;
class TpgnFont;
class TpgnObjectInspector;
class TpgnPictureCache;
class TpgnReportTreeForm;
class TpgnReport;
class TpgnRuler;
class TpgnScrollBox;
class TpgnToolButton;
class TpgnUndoBuffer;
class QToolBar;
class TpgnColorSelector;
class TpgnLineSelector;
class IpgnWatchWindow;
namespace rtl {
class IniFile;
}

// ---- the designer component ----

enum TpgnDesignerRestriction
{
    drDontInsertObject,
    drDontDeletePage,
    drDontCreatePage,
    drDontChangePageOptions,
    drDontCreateReport,
    drDontLoadReport,
    drDontSaveReport,
    drDontPreviewReport,
    drDontEditVariables,
    drDontChangeReportOptions,
    drDontEditReportData,
    drDontShowRecentFiles,
    drDontEditReportScript,
    drDontEditInternalDatasets
};
using TpgnDesignerRestrictions = rtl::EnumSet<TpgnDesignerRestriction>;

// The optional component that configures every designer window: the one created last is in
// force (pgnDesignerComponent) until it, or any other, is destroyed.
//
// The settings are plain fields a host sets directly; all of them and the events are published, so
// the component's stored form and the inspector know them. The events are host functions: they
// are listed, never written.
class TpgnDesigner : public rtl::Component
{
    RTL_DECLARE_CLASS(TpgnDesigner)
public:
    using TpgnLoadReportEvent = std::function<bool(TpgnReport* Report)>;
    using TpgnLoadRecentReportEvent = std::function<bool(TpgnReport* Report, const QString& FileName)>;
    using TpgnSaveReportEvent = std::function<bool(TpgnReport* Report, bool SaveAs)>;
    using TpgnNotifyEvent = std::function<void(QObject* Sender)>;
    // The sender is the object just inserted.
    using TpgnInsertObjectEvent = std::function<void(TpgnComponent* Sender)>;
    using TpgnGetTemplateListEvent = std::function<void(rtl::StringList& List)>;

    explicit TpgnDesigner(rtl::Component* AOwner);
    ~TpgnDesigner() override;

    // Lets a window that keeps this component notice when it is freed.
    std::weak_ptr<TpgnDesigner*> WeakRef() const { return FSelf; }

    // The font of a new report's page and of new text objects (Arial, 10 pt); owned, the setter
    // copies Value.
    TpgnFont* DefaultFont() const { return FDefaultFont.get(); }
    void SetDefaultFont(const TpgnFont* Value);

    bool CloseQuery = true;
    QString DefaultScriptLanguage = QStringLiteral("PascalScript");
    double DefaultLeftMargin = 10;
    double DefaultRightMargin = 10;
    double DefaultTopMargin = 10;
    double DefaultBottomMargin = 10;
    int DefaultPaperSize = 9;
    TPrinterOrientation DefaultOrientation = poPortrait;
    QString OpenDir;
    QString SaveDir;
    QString TemplatesExt = QStringLiteral("qtm");
    QString TemplateDir;
    bool Standalone = false;
    TpgnDesignerRestrictions Restrictions;
    bool RTLLanguage = false;
    bool MemoParentFont = false;
    TpgnLoadReportEvent OnLoadReport;
    TpgnLoadRecentReportEvent OnLoadRecentReport;
    TpgnSaveReportEvent OnSaveReport;
    TpgnNotifyEvent OnShow;
    TpgnInsertObjectEvent OnInsertObject;
    TpgnNotifyEvent OnShowStartupScreen;
    TpgnGetTemplateListEvent OnGetTemplateList;

private:
    // The class table's setter of a field above.
    template <auto Field, class V = std::remove_cvref_t<decltype(std::declval<TpgnDesigner&>().*Field)>>
    void SetField(V Value)
    {
        this->*Field = std::move(Value);
    }

    std::unique_ptr<TpgnFont> FDefaultFont;
    std::shared_ptr<TpgnDesigner*> FSelf;
};

// The restrictions by name, in their order.
const rtl::EnumInfo& TpgnDesignerRestrictionInfo();

// The component in force; nullptr when none.
TpgnDesigner* pgnDesignerComponent();

// ---- stand-ins the window talks to ----

// The script editor of the code area, as the window sees it: its lines, its syntax, its own undo and
// paste, and a change event.
class IpgnScriptEditor
{
public:
    virtual ~IpgnScriptEditor() = default;
    virtual QWidget* Control() = 0;
    virtual QStringList Lines() const = 0;
    virtual void SetLines(const QStringList& Value) = 0;
    virtual void SetSyntax(const QString& Language) = 0;
    virtual void Undo() = 0;
    virtual void Paste() = 0;
    // Puts the caret at column X of line Y, both 1-based, and shows it.
    virtual void SetPos(int X, int Y) = 0;
    // Raised by edits of the user, not by SetLines.
    std::function<void()> OnChange;
    // The caret: X the column, Y the line, both 1-based; OnCaretMove follows it.
    virtual QPoint CaretPos() const { return QPoint(1, 1); }
    std::function<void()> OnCaretMove;

    // ---- what the edit, find and script commands ask (an editor without them does nothing) ----
    virtual void Cut() {}
    virtual void Copy() {}
    virtual QString SelText() const { return QString(); }
    // Replaces the selection (or inserts at the caret) and raises OnChange.
    virtual void SetSelText(const QString& Value) { (void)Value; }
    // Finds Text, ignoring case, from the line below the caret's on; the caret goes to the start of
    // the first hit and nothing is selected.
    virtual bool Find(const QString& Text)
    {
        (void)Text;
        return false;
    }
    // Selects Length characters from the caret on.
    virtual void SelectFromCaret(int Length) { (void)Length; }
    // The footer message.
    virtual void ShowMessage(const QString& Text) { (void)Text; }
    // Drags over the editor: accepted when OnDragOver answers true; OnDragDrop takes the drop.
    std::function<bool(const QMimeData* Data)> OnDragOver;
    std::function<void(const QMimeData* Data)> OnDragDrop;
};

// Makes the script editor inside Parent (the code editor; tests may put a stand-in here).
using TpgnScriptEditorClass = std::function<std::unique_ptr<IpgnScriptEditor>(QWidget* Parent)>;
TpgnScriptEditorClass& pgnScriptEditorClass();
// Makes the design surface of Designer inside Parent; the designer's own surface (guides, drops,
// field chooser) unless another is installed.
using TpgnWorkspaceClass = std::function<TpgnDesignerWorkspace*(TpgnDesignerForm* Designer, QWidget* Parent)>;
TpgnWorkspaceClass& pgnWorkspaceClass();


// An optional save filter a host installs: one more entry in the save dialog.
struct TpgnDesignerSaveFilter
{
    QString Filter; // description|mask
    std::function<void(TpgnReport* Report, const QString& FileName)> Save;
};
TpgnDesignerSaveFilter*& pgnDesignerSaveFilter();

// Hooks for the window's file dialogs (tests answer them): the chosen name, empty when cancelled;
// FilterIndex is 1-based, in and out.
struct TpgnDesignerFileDialogs
{
    std::function<QString(QWidget* Owner, const QString& Dir, const QString& Filter)> Open;
    std::function<QString(QWidget* Owner, const QString& Dir, const QString& Filter, const QString& DefaultExt,
                          int& FilterIndex)>
        Save;
};
TpgnDesignerFileDialogs& pgnDesignerFileDialogs();
// The designer's open and save dialogs, for every file its windows read or write: the hooks above
// when set, else Qt's dialog shown through the platform's modal hook. Filter is "Description|mask|...";
// FilterIndex counts from 1. An empty text means cancelled.
QString pgnDesignerOpenDialog(QWidget* Owner, const QString& Dir, const QString& Filter);
QString pgnDesignerSaveDialog(QWidget* Owner, const QString& Dir, const QString& Filter, const QString& DefaultExt,
                              int& FilterIndex);

// ---- the window ----

class TpgnDesignerForm : public TpgnCustomDesigner
{
public:
    static constexpr int PagePositionCount = 256;

    TpgnDesignerForm(QWidget* AOwner, IpgnReport* AReport, bool APreviewDesigner = false);
    ~TpgnDesignerForm() override;

    // ---- operations of the report object model ----
    void SetModified(bool Value) override;
    void SetPage(TpgnPage* Value) override;
    rtl::StringList* GetCode() override;
    void FormShow(QObject* Sender) override;
    QString InsertExpression(const QString& Expr) override;
    void Lock() override;
    void ReloadPages(int Index) override;
    void ReloadReport() override;
    void UpdateDataTree() override;
    void UpdatePage() override;
    void UpdateInspector() override;
    void Done() override;
    void Init() override;

    bool CheckOp(TpgnDesignerRestriction Op) const;
    void SwitchToCodeWindow() { SetPage(nullptr); }
    QString GetReportName() const;
    void UpdateCaption();
    TpgnReport* Rep() const { return FRep; }

    // ---- change notifications ----
    void OnModify(QObject* Sender);
    void OnSelectionChanged(QObject* Sender);
    void OnEditObject();
    void OnCodeChanged();
    // The surface's context menu at (X, Y) of the surface: "Edit..." and the component editor's
    // items for the first selected object.
    void PagePopupPopup(double X, double Y);
    // A component editor's item: a fresh editor runs its command; a change records a snapshot.
    void OnComponentMenuClick(QAction* Item);
    // The window's key table, for a key Qt delivers to Receiver, a control of the window (the one
    // with the focus); true when handled, also when the command failed (its error is shown). While
    // a build runs only the keys that run or stop the script act.
    bool FormKeyDown(QKeyEvent* Event, const QObject* Receiver);
    // The surface reports the cursor or the selection (report pixels): the position texts and
    // the rulers' marks follow, in the current units. On the code tab the texts hold the caret's
    // line and column instead, whatever R is.
    void OnNotifyPosition(const TpgnRect& R);
    // With Ctrl the wheel zooms by 0.05 per notch, never below 0.3; Delta in notches.
    void FormMouseWheel(Qt::KeyboardModifiers Shift, int Delta);
    const QString& Coord1() const { return FCoord1; }
    const QString& Coord2() const { return FCoord2; }
    const QString& Coord3() const { return FCoord3; }

    // ---- commands (run guarded when Qt calls them) ----
    void UndoCmdExecute();
    void RedoCmdExecute();
    void PasteCmdExecute();
    void NewReportCmdExecute(QObject* Sender);
    void OpenCmdExecute(QObject* Sender);
    void OpenRecentFile(const QString& FileName);
    void SaveCmdExecute(QObject* Sender);
    void SaveAsCmdExecute(QObject* Sender);
    void ExitCmdExecute();
    void NewPageCmdExecute();
    void NewDialogCmdExecute();
    void DeletePageCmdExecute();
    void TabChange(int Index);
    // The zoom box's choice or typed text. A text it refuses (no number, NaN or infinite, a fit
    // on a page without width or height) gives way to the zoom in force, after the error of a text
    // that is no number; an empty text changes nothing.
    void ScaleCBClick();
    void ClipboardTimer();

    // ---- files ----
    void LoadFile(const QString& FileName, bool UseOnLoadEvent);
    bool SaveFile(bool SaveAs, bool UseOnSaveEvent);
    void SetReportDefaults();
    void GetTemplateList(rtl::StringList& List);
    static QString NormalDir(const QString& Dir);
    void UpdateRecentFiles(const QString& NewFile);
    const rtl::StringList& RecentFiles() const { return FRecentFiles; }
    // Yes 6, No 7, Cancel 2.
    int AskSave();

    // ---- view state ----
    void UpdateControls();
    // Undo and Redo (buttons and menu items) as the undo buffer stands: after every change,
    // whoever made it.
    void EnableUndoRedo();
    void SetScale(double Value);
    double Scale() const { return FScale; }
    // The zoom box shows the zoom in force, as a whole percentage.
    void ShowScale();
    void SetUnits(TpgnDesignerUnits Value);
    TpgnDesignerUnits Units() const { return FUnits; }
    TpgnDesignerUnits OldUnits() const { return FOldUnits; }
    void SetShowGrid(bool Value);
    void SetGridAlign(bool Value);
    void SetShowRulers(bool Value);
    void SetShowGuides(bool Value);
    bool ShowGrid() const { return FShowGrid; }
    bool GridAlign() const { return FGridAlign; }
    bool ShowRulers() const { return FShowRulers; }
    bool ShowGuides() const { return FShowGuides; }
    // Values above 0 only; others (and values that are not finite) are ignored.
    void SetGridSize1(double Value);
    void SetGridSize2(double Value);
    void SetGridSize3(double Value);
    void SetGridSize4(double Value);
    double GridSize1() const { return FGridSize1; }
    double GridSize2() const { return FGridSize2; }
    double GridSize3() const { return FGridSize3; }
    double GridSize4() const { return FGridSize4; }
    bool EditAfterInsert() const { return FEditAfterInsert; }
    double mmToUnits(double mm, bool X = true) const;
    double UnitsTomm(double mm, bool X = true) const;
    void UpdatePageDimensions();
    void ScrollBoxResize();
    void SaveScrollPosition();
    void RestoreScrollPosition();

    // ---- settings and texts ----
    void SaveState();
    void RestoreState(bool RestoreDefault, bool RestoreMainForm);
    void Localize();
    void CreateLangMenu() {}

    // ---- parts (tests) ----
    TpgnDesignerWorkspace* Workspace() const { return FWorkspace; }
    TpgnUndoBuffer* UndoBuffer() const { return FUndoBuffer.get(); }
    TpgnClipboard* Clipboard() const { return FClipboard.get(); }
    TpgnPictureCache* PictureCache() const { return FPictureCache.get(); }
    IpgnScriptEditor* CodeWindow() const { return FCodeWindow.get(); }
    QTabBar* Tabs() const { return FTabs; }
    TpgnScrollBox* ScrollBox() const { return FScrollBox; }
    TpgnRuler* TopRuler() const { return FTopRuler; }
    TpgnRuler* LeftRuler() const { return FLeftRuler; }
    QComboBox* ScaleCB() const { return FScaleCB; }
    QComboBox* LangCB() const { return FLangCB; }
    QMenu* FileMenu() const { return FFileMenu; }
    // Opened by a right-button release on the page tabs; its items have no action yet.
    QMenu* TabPopup() const { return FTabPopup; }
    QStatusBar* StatusBar() const { return FStatusBar; }
    // The docked object inspector; its changes come through OnModify with it as sender.
    TpgnObjectInspector* Inspector() const { return FInspector; }
    QMenu* PagePopup() const { return FPagePopup; }
    TpgnToolButton* Button(const QString& Name) const;
    QAction* MenuItem(const QString& Name) const;
    const std::array<QString, PagePositionCount>& PagePositions() const { return FPagePositions; }

    // ---- tool bars and view state ----
    // Refills the style box: the "no style" text, then the report's style names.
    void UpdateStyles();
    // Refills the font-name box with the installed font families; the text shown stays.
    void UpdateFontNames();
    void ShowGridBClick();
    void AlignToGridBClick();
    // Clears the guides of a report page; other pages are left alone.
    void DeleteGuidesCmdExecute();
    // The options dialog (dialog table slot "TpgnOptionsEditor"), then the view follows it.
    void OptionsCmdExecute();
    // The hint balloon under Control while the mouse is over it.
    void NewPageBMouseEnter(QWidget* Control);
    void NewPageBMouseLeave(QWidget* Control);
    QWidget* HintPanel() const { return FHintPanel; }
    QLabel* HintLabel() const { return FHintLabel; }
    // The inspector, respectively the data tree, re-fits to its dock.
    void LeftDockTBResize();
    void RightDockTBResize();
    QToolBar* ToolBar(const QString& Name) const;
    QComboBox* Box(const QString& Name) const;
    // Enables the button, menu item or box of that name; a command button and its menu item
    // (PreviewB and PreviewMI, CutB and CutMI, ...) go together.
    void EnableCommand(const QString& Name, bool Value);
    // Shows Text in a tool-bar box (or the zoom box) with the entry of that text, if any, as its
    // current one: Qt's box chooses a typed entry when the focus leaves it, unless it is the
    // current one already, so a value shown or applied is never applied again by the focus
    // passing through.
    static void ShowInBox(QComboBox* Box, const QString& Text);

    // ---- formatting ----
    // Applies the attribute that Sender's tag names to every selected object (one undo entry).
    void ToolButtonClick(QObject* Sender);
    void FontColorBClick(QObject* Sender);
    void CreateColorSelector(TpgnToolButton* Button);
    void OnColorChanged(QObject* Sender);
    void FrameStyleBClick(QObject* Sender);
    void OnStyleChanged(QObject* Sender);
    void RotateBClick(QObject* Sender);
    void FontBClick(QObject* Sender);
    void HighlightBClick(QObject* Sender);
    // Whether the frame-width box takes a typed key (digits, one separator, editing keys).
    bool FrameWidthCBKeyDown(QKeyEvent* Event);
    TSampleFormat* SampleFormat() const { return FSampleFormat.get(); }
    TpgnColorSelector* ColorSelector() const { return FColorSelector; }
    TpgnLineSelector* LineSelector() const { return FLineSelector; }
    QMenu* RotationPopup() const { return FRotationPopup; }
    // The dot-matrix printer styles; its check marks follow the first selected object.
    QMenu* DMPPopup() const { return FDMPPopup; }

    // ---- alignment ----
    void AlignLeftsBClick();
    void AlignHorzCentersBClick();
    void AlignRightsBClick();
    void AlignTopsBClick();
    void AlignVertCentersBClick();
    void AlignBottomsBClick();
    void SpaceHorzBClick();
    void SpaceVertBClick();
    void CenterHorzBClick();
    void CenterVertBClick();
    void SameWidthBClick();
    void SameHeightBClick();
    // ---- data tree and report tree ----
    TpgnDataTreeForm* DataTree() const { return FDataTree.get(); }
    TpgnReportTreeForm* ReportTree() const { return FReportTree; }
    // ---- objects bar and insertion ----
    // The objects bar: the select tool, the band menu, one button per category with members and
    // one per object without category; tags are registry indexes (1000 for the band button).
    void CreateObjectsToolbar();
    // Shows the buttons that fit the current page kind; presses the select tool.
    void SwitchToolbar();
    void SelectToolBClick(QObject* Sender);
    void ObjectBandBClick();
    // A registry entry chosen on the bar or in the category menu (Sender: the button or item).
    void ObjectsButtonClick(int Index, QObject* Sender);
    // A band menu item: the band class at Tag mod 100, vertical from 100 on.
    void InsertBandClick(int Tag);
    // Report pixels of a new object (X width, Y height) and of a new band, by the current units.
    TpgnPoint GetDefaultObjectSize() const;
    double DefaultBandHeight() const;
    // The surface drew the frame of a new object.
    void OnInsertObject();
    // Where a horizontal band goes when bands are placed freely.
    double FindFreeSpace() const;
    QMenu* BandsPopup() const { return FBandsPopup; }
    QMenu* ObjectsPopup() const { return FObjectsPopup; }
    TpgnToolButton* ObjectSelectB() const { return FObjectSelectB; }
    TpgnToolButton* ObjectBandB() const { return FObjectBandB; }
    // The registry's buttons in bar order.
    const std::vector<TpgnToolButton*>& ObjectButtons() const { return FObjectButtons; }
    // New text objects and dropped fields take the format sample.
    void ApplyFormatSample(TpgnCustomMemoView* Memo);

    // ---- guides, data-field drops and field chooser ----
    // The field chooser is offered on texts in data bands.
    bool DropFields() const { return FDropFields; }
    void SetDropFields(bool Value) { FDropFields = Value; }
    // ---- report dialogs: template folder and the options dialog's flags ----
    const QString& TemplatePath() const { return FTemplatePath; }
    void SetTemplatePath(const QString& Value) { FTemplatePath = Value; }
    void SetEditAfterInsert(bool Value) { FEditAfterInsert = Value; }
    bool ShowStartup() const { return FShowStartup; }
    void SetShowStartup(bool Value) { FShowStartup = Value; }
    // ---- edit, report and script commands ----
    void CutCmdExecute();
    void CopyCmdExecute();
    void DeleteCmdExecute();
    void SelectAllCmdExecute();
    void GroupCmdExecute();
    void UngroupCmdExecute();
    void EditCmdExecute();
    // Never moves a page: only the selected report objects change places among their siblings.
    void BringToFrontCmdExecute();
    void SendToBackCmdExecute();
    void FindCmdExecute() { FindOrReplace(false); }
    void ReplaceCmdExecute() { FindOrReplace(true); }
    void FindNextCmdExecute() { FindText(); }
    void FindOrReplace(bool Replace);
    // An empty search text is found nowhere.
    void FindText();
    void PageSettingsCmdExecute();
    void TabOrderMIClick();
    void AddChildMIClick();
    void ReportDataCmdExecute();
    void VariablesCmdExecute();
    void ReportStylesCmdExecute();
    void ReportOptionsCmdExecute();
    void AboutCmdExecute();
    // Builds and shows the report from a snapshot that is loaded back afterwards: the report, the
    // undo list and the page shown are as before.
    void PreviewCmdExecute();
    // Run (F9), run to cursor (F4) and step (F7, F8): the preview with a script run; the script runs
    // on nothing else.
    void RunScriptBClick(bool Step = false);
    void RunToCursorBClick() { RunScriptBClick(false); }
    // Stops the script and the build: the report's Terminated flag.
    void StopScriptBClick();
    // The line handler while the designer builds: lets the pending input in, at most every 100 ms,
    // so that Ctrl+F2 reaches a script that never ends.
    void OnRunLine();
    void EvaluateBClick();
    void BreakPointBClick() {}
    void LangCBClick();
    void UpdateWatches();
    bool CodeWindowDragOver(const QMimeData* Data) const;
    void CodeWindowDragDrop(const QMimeData* Data);
    // The watch window, nullptr while the dialog table has none.
    IpgnWatchWindow* WatchWindow() const;
    bool ScriptRunning() const { return FScriptRunning; }
    // A preview (or a script run) from the designer is building or showing the report.
    bool PreviewRunning() const { return FPreviewRunning; }
    const QString& SearchText() const { return FSearchText; }
    int SearchIndex() const { return FSearchIndex; }
    QMenu* EditMenu() const { return FEditMenu; }
    QMenu* ReportMenu() const { return FReportMenu; }
    QMenu* HelpMenu() const { return FHelpMenu; }

protected:
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // Escape that no control took ends here: shown modally, the window sits in a dialog that
    // would take it as closing the designer.
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void BuildLayout();
    void CreateWorkspace();
    // The current page's position among the report's pages; 0 without one.
    int PageIndex() const;
    // The page tabs built again from the report's pages, the shown page's tab current; the page
    // shown and the selection stay (a paste that made pages keeps its objects selected).
    void FillPageTabs();
    // The page of a page tab (1 for the first page), nullptr for none. Tabs list only the
    // report's pages, never the other components a report built in code may hold.
    TpgnPage* TabPage(int Tab) const;
    // Whether Delete Page may take the shown page: never the data page, an inherited page or the
    // last report page (the window would have no page to show), whatever else the report holds.
    bool CanDeletePage() const;
    // Shows the Save menu item and enables or disables Save, button and item alike.
    void OfferSave(bool Enabled);
    // The preview designer's undo and redo: a new empty page of the current page's kind to read a
    // snapshot into, and that page put in place of the current one at Index.
    std::unique_ptr<TpgnReportPage> NewPageOfCurrentKind() const;
    void ReplacePage(std::unique_ptr<TpgnReportPage> Page, int Index);
    // What the undo list records: the report, or the page the preview designer edits.
    TpgnComponent* Document() const;
    // After a step that stacks the bands without recording a change (undo, a page shown, other
    // units or options): when the bands moved, the last snapshot takes the report as shown.
    void KeepLastSnapshot();
    void CreateToolWindows();
    void ReloadObjects();
    // Closing: whether the window may close (asks to save), and the work after it closed.
    bool FormCloseQuery();
    void FormClose();
    // Runs a handler Qt called: errors show in the platform's message box and never reach Qt.
    template <class F> void Guarded(F&& Handler)
    {
        try {
            Handler();
        } catch (const std::exception& e) {
            ReportError(e);
        }
    }
    static void ReportError(const std::exception& E);
    QAction* AddItem(QMenu* Menu, const QString& Name, std::function<void()> Click);
    // Empties the report to a data page "Data" and a report page "Page1".
    void EmptyReport();
    void NewReportPage(const QString& Name);
    void UpdateSyntaxType();
    void ApplyDefaults();
    void ReadSettings(rtl::IniFile& Ini);
    // A memo editor font that is unset (no name, no size), as in a new window or read so from
    // the settings, becomes Arial, 10 pt; the defaults of the options dialog keep a font set.
    void DefaultMemoFont();
    // The inspector's column boundary and hint height (the defaults without Ini). They are checked
    // against, and given to, the inspector once the window is laid out, at its first showing.
    void ReadInspectorSettings(rtl::IniFile* Ini);
    void ApplyInspectorSettings();
    void ApplyDockSizes();
    // The process-wide designer hooks answer for this window while it lives.
    void InstallHooks();
    void RemoveHooks();
    // The inspector shows the window's objects and edits its selection.
    void InspectSelection();

    TpgnReport* FRep;
    TpgnDesignerWorkspace* FWorkspace = nullptr;
    std::unique_ptr<IpgnScriptEditor> FCodeWindow;
    rtl::StringList FCode;
    std::unique_ptr<TpgnPictureCache> FPictureCache;
    std::unique_ptr<TpgnUndoBuffer> FUndoBuffer;
    std::unique_ptr<TpgnClipboard> FClipboard;
    rtl::StringList FRecentFiles;
    std::vector<QAction*> FRecentItems;
    std::array<QString, PagePositionCount> FPagePositions;
    QObject* FModifiedBy = nullptr;
    bool FLockSelectionChanged = false;
    bool FUpdatingControls = false;
    bool FShown = false;
    bool FClosing = false;
    double FScale = 1;
    TpgnDesignerUnits FUnits = duCM;
    TpgnDesignerUnits FOldUnits = duCM;
    double FGridSize1 = 0.1;
    double FGridSize2 = 0.1;
    double FGridSize3 = 4;
    double FGridSize4 = 3.77953;
    bool FShowGrid = true;
    bool FGridAlign = true;
    bool FShowRulers = true;
    bool FShowGuides = true;
    bool FEditAfterInsert = false;
    bool FDropFields = true;
    bool FLocalizedOI = false;
    QString FTemplatePath;
    QString FTemplateExt = QStringLiteral("qtm");
    // The component in force before a preview designer put its own; forgotten when freed.
    std::weak_ptr<TpgnDesigner*> FOldDesignerComp;
    std::unique_ptr<TpgnDesigner> FPreviewDesignerComp;
    bool FScriptRunning = false;
    QString FCoord1;
    QString FCoord2;
    QString FCoord3;

    // Controls.
    QMenuBar* FMenuBar = nullptr;
    QMenu* FFileMenu = nullptr;
    QMenu* FEditMenu = nullptr;
    QMenu* FReportMenu = nullptr;
    QMenu* FViewMenu = nullptr;
    QMenu* FHelpMenu = nullptr;
    QMenu* FTabPopup = nullptr;
    QWidget* FStandardTB = nullptr;
    QComboBox* FScaleCB = nullptr;
    QTabBar* FTabs = nullptr;
    // The docks and the page area; the left dock splits into the report tree and the inspector.
    QSplitter* FDockSplitter = nullptr;
    QSplitter* FLeftDockTB = nullptr;
    QWidget* FRightDockTB = nullptr;
    // Dock widths and the report tree's height, read from the settings and given to the splitters
    // once the window is laid out, at its first showing; -1 for half the dock's height.
    bool FDockSizesPending = true;
    int FLeftDockSize = 200;
    int FRightDockSize = 150;
    int FLeftDockSplit = -1;
    QWidget* FObjectsTB = nullptr;
    QStackedWidget* FCenter = nullptr;
    QWidget* FScrollBoxPanel = nullptr;
    QWidget* FCodePanel = nullptr;
    QWidget* FCodeTB = nullptr;
    QComboBox* FLangCB = nullptr;
    TpgnScrollBox* FScrollBox = nullptr;
    TpgnRuler* FTopRuler = nullptr;
    TpgnRuler* FLeftRuler = nullptr;
    QStatusBar* FStatusBar = nullptr;
    TpgnObjectInspector* FInspector = nullptr;
    QMenu* FPagePopup = nullptr;
    // Read from the settings and not yet given to the inspector; -1 for the default.
    bool FInspectorSettingsPending = false;
    int FSplitPos = -1;
    int FSplit1Pos = 65;
    QTimer* FTimer = nullptr;
    std::vector<TpgnToolButton*> FButtons;
    std::vector<QAction*> FItems;

    // ---- tool bars and view state ----
    void CreateToolBars();
    void LocalizeToolBars();
    // Draws the bars' images into the strip's cells a host's strip leaves empty.
    static void DrawToolBarImages();
    // The select tool's arrow, or the band button's band, for the objects bar.
    static QImage ObjectToolImage(bool Band);
    TpgnToolButton* AddToolButton(QWidget* Bar, const QString& Name, int Tag, std::function<void()> Click);
    QComboBox* AddToolBox(QToolBar* Bar, const QString& Name, int Tag, int Width);
    QToolBar* FTextTB = nullptr;
    QToolBar* FFrameTB = nullptr;
    QToolBar* FAlignTB = nullptr;
    QToolBar* FExtraToolsTB = nullptr;
    QComboBox* FStyleCB = nullptr;
    QComboBox* FFontNameCB = nullptr;
    QComboBox* FFontSizeCB = nullptr;
    QComboBox* FFrameWidthCB = nullptr;
    QWidget* FHintPanel = nullptr;
    QLabel* FHintLabel = nullptr;
    // Owned here, not by Qt, so it goes before the controls it watches and never sees the window
    // half destroyed.
    std::unique_ptr<QObject> FHintWatcher;

    // ---- formatting ----
    std::unique_ptr<TSampleFormat> FSampleFormat;
    TAlphaColor FColor = 0xFF000000;
    int FLineStyle = 0;
    TpgnColorSelector* FColorSelector = nullptr;
    TpgnLineSelector* FLineSelector = nullptr;
    QMenu* FRotationPopup = nullptr;
    QMenu* FDMPPopup = nullptr;

    // ---- alignment ----
    // Objects from index 1 on, unless Skip restricts them, get Apply(object, reference).
    void AlignToFirst(int Minimum, TpgnRestriction Skip, const std::function<void(TpgnComponent*, TpgnComponent*)>& Apply);
    void SpaceEvenly(bool Horizontal);
    void CenterInBand(bool Horizontal);
    // ---- data tree and report tree ----
    void CreateTrees();
    // The report tree's choice may lie on another page: that page is shown with the choice kept.
    void ReportTreeSelection(QObject* Sender);
    // Freed before the window's children: its main panel lies in the right dock.
    std::unique_ptr<TpgnDataTreeForm> FDataTree;
    TpgnReportTreeForm* FReportTree = nullptr;
    // ---- objects bar and insertion ----
    void BuildBandsPopup();
    TpgnToolButton* FObjectSelectB = nullptr;
    TpgnToolButton* FObjectBandB = nullptr;
    std::vector<TpgnToolButton*> FObjectButtons;
    QMenu* FBandsPopup = nullptr;
    QMenu* FObjectsPopup = nullptr;
    // ---- report dialogs ----
    // Kept for the options dialog; no startup screen exists.
    bool FShowStartup = false;
    // ---- edit, report and script commands ----
    void BuildCommandMenus();
    void LocalizeCommands();
    // The watch window, the window's key table, drops on the editor.
    void CreateCommandParts();
    enum class TKeyCommand
    {
        None,
        FontSize,
        Zoom,
        Paste,
        Copy,
        Cut,
        CodeTab,
        RunToCursor,
        Breakpoint,
        Terminate,
        Evaluate,
        Run,
        Step
    };
    // The row of the key table that Event, delivered to Receiver, matches, its condition met.
    TKeyCommand KeyCommand(const QKeyEvent& Event, const QObject* Receiver) const;
    // Runs the command of a row of the key table; raises as the command does.
    void RunKeyCommand(TKeyCommand Command);
    // Every event of the application passes here before its receiver sees it: a key pressed in
    // any control of the window goes through the key table first, and while a build runs the
    // window's other input is held back and Ctrl+F2 in any other window (the build's progress
    // window and preview) stops the script. True when the event was taken.
    bool FilterWindowInput(QObject* Watched, QEvent* Event);
    // Starts the move of pasted objects that follows the mouse; false when the surface offers none.
    bool SimulatePastedMove();
    void RestackSelection(bool ToFront);
    // One search step on the page or in the code editor; true when something was found.
    bool FindOnPage();
    bool FindInCode();
    // The replace question; true when the replacement may go in.
    bool AllowReplace();
    // A report dialog of the table on Value; true on OK.
    bool RunReportDialog(const char* FormClass, TpgnDesignerRestriction Op, rtl::Persistent* Value);
    QString FSearchText;
    QString FSearchReplaceText;
    bool FSearchCase = false;
    bool FSearchReplace = false;
    bool FSearchReplaceAll = false;
    int FSearchIndex = 0;
    bool FScriptStep = false;
    bool FScriptStopped = false;
    bool FScriptFirstTime = false;
    IpgnWatchWindow* FWatchList = nullptr;
    QPointer<QWidget> FWatchWidget;
    // Shows the application's input to FilterWindowInput; freed first in the destructor.
    std::unique_ptr<QObject> FWindowInput;
    bool FPreviewRunning = false;
    // Since input was last let in during a build.
    QElapsedTimer FInputClock;
};
