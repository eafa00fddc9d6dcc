// Commands of the designer window: the Edit, Report, View and Help menus, the key table, the
// clipboard, find and replace, the report dialogs, preview from the designer, the script commands
// of the code tab and the watch window.

#include "designer/window/pgnDesgn.h"

#include "designer/controls/pgnDesgnCtrls.h"
#include "designer/inspector/pgnDesgnEditors.h"
#include "designer/inspector/pgnInsp.h"
#include "designer/surface/pgnDesgnWorkspace.h"
#include "designer/surface/pgnDesgnWorkspace1.h"
#include "designer/trees/pgnDragData.h"
#include "designer/window/pgnCodeUtils.h"
#include "designer/window/pgnDesgnImages.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDialog.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnClassStyle.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "model/pgnVariables.h"
#include "platform/MessageBox.h"
#include "preview/pgnToolButton.h"
#include "rtl/Format.h"
#include "script/kt_iinterpreter.h"

#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <map>

namespace {

// Whether Receiver is Control or lies in it (an editable box takes keys in its line edit).
bool liesIn(const QObject* Receiver, const QWidget* Control)
{
    // The answer is false for a null Control or for a receiver that is not a widget.
    const auto* widget = qobject_cast<const QWidget*>(Receiver);
    return Control && widget && (widget == Control || Control->isAncestorOf(widget));
}

// Hands every event of the application to a function before its receiver sees it.
class ApplicationFilter : public QObject
{
public:
    using TFilter = std::function<bool(QObject* Watched, QEvent* Event)>;
    explicit ApplicationFilter(TFilter Filter) : FFilter(std::move(Filter))
    {
        // Once installed, every event in the application passes through FFilter first, and a true
        // result swallows the event. Qt drops a filter object when it is destroyed, so filtering
        // lasts only as long as the owner keeps this object.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override { return FFilter(Watched, Event); }

private:
    TFilter FFilter;
};

// The designer string table's number, the command's control and its image in the button strip
// (row -1: none).
struct CommandText
{
    int Number;
    const char* Control;
    int Row;
    int Col;
};

// LocalizeCommands reads this table. Each Control must match the object name an action got in
// BuildCommandMenus.
const CommandText kCommandTexts[] = {
    {2426, "PageSettingsMI", 1, 3},  {2427, "PreviewMI", 0, 3},        {2407, "CutMI", 0, 5},
    {2408, "CopyMI", 0, 6},          {2412, "DeleteMI", 5, 1},         {2414, "SelectAllMI", -1, 0},
    {2410, "GroupMI", 1, 7},         {2411, "UngroupMI", 1, 6},        {2380, "FindMI", 18, 1},
    {2382, "ReplaceMI", -1, 0},      {2381, "FindNextMI", -1, 0},      {2416, "BringtoFrontMI", 1, 4},
    {2417, "SendtoBackMI", 1, 5},    {2384, "ReportDataMI", 5, 3},     {2425, "VariablesMI", 11, 3},
    {2386, "ReportStylesMI", 8, 7},  {2385, "ReportSettingsMI", 4, 0}, {2403, "AboutMI", -1, 0},
};

// "line:column" of a script error; (1, 1) for anything else.
QPoint errorPoint(const QString& Pos)
{
    // Example: "12:5" gives x 5 (the column) and y 12 (the line). "abc" or "0:3" fall back to 1
    // for the part that is missing or not positive.
    const QStringList parts = Pos.split(QLatin1Char(':'));
    bool okLine = false;
    bool okColumn = false;
    const int line = parts.value(0).toInt(&okLine);
    const int column = parts.value(1).toInt(&okColumn);
    return QPoint(okColumn && column > 0 ? column : 1, okLine && line > 0 ? line : 1);
}

void copyVariables(const TpgnVariables& From, TpgnVariables& To)
{
    // To is emptied first, so it ends with From's items in From's order and nothing of its own.
    To.Clear();
    for (int i = 0; i < From.Count(); ++i)
        To.Add()->Assign(From.Items(i));
}

} // namespace

// ---- menus and texts ----

void TpgnDesignerForm::BuildCommandMenus()
{
    QAction* exitItem = MenuItem(QStringLiteral("ExitMI"));
    // AddItem appends the action; removing it and inserting it again moves it in front of Exit, so
    // File items stay above the Exit entry.
    const auto fileItem = [&](const char* Name, std::function<void()> Click) {
        QAction* a = AddItem(FFileMenu, QString::fromLatin1(Name), std::move(Click));
        FFileMenu->removeAction(a);
        FFileMenu->insertAction(exitItem, a);
    };
    fileItem("PageSettingsMI", [this] { PageSettingsCmdExecute(); });
    fileItem("PreviewMI", [this] { PreviewCmdExecute(); });
    FFileMenu->insertSeparator(exitItem);

    // The Edit menu in its order; Undo, Redo, Paste, Delete Page and Edit exist already.
    const auto existing = [this](const char* Name) {
        // The action already exists and is moved to the end of the menu, so the order of the calls
        // below sets the menu's order.
        QAction* a = MenuItem(QString::fromLatin1(Name));
        FEditMenu->removeAction(a);
        FEditMenu->addAction(a);
    };
    const auto editItem = [this](const char* Name, std::function<void()> Click) {
        AddItem(FEditMenu, QString::fromLatin1(Name), std::move(Click));
    };
    existing("UndoMI");
    existing("RedoMI");
    FEditMenu->addSeparator();
    editItem("CutMI", [this] { CutCmdExecute(); });
    editItem("CopyMI", [this] { CopyCmdExecute(); });
    existing("PasteMI");
    editItem("DeleteMI", [this] { DeleteCmdExecute(); });
    existing("DeletePageMI");
    editItem("SelectAllMI", [this] { SelectAllCmdExecute(); });
    FEditMenu->addSeparator();
    editItem("GroupMI", [this] { GroupCmdExecute(); });
    editItem("UngroupMI", [this] { UngroupCmdExecute(); });
    existing("EditMI");
    FEditMenu->addSeparator();
    editItem("FindMI", [this] { FindCmdExecute(); });
    editItem("ReplaceMI", [this] { ReplaceCmdExecute(); });
    editItem("FindNextMI", [this] { FindNextCmdExecute(); });
    // Find Next stays disabled until a search dialog has been confirmed once.
    MenuItem(QStringLiteral("FindNextMI"))->setEnabled(false);
    FEditMenu->addSeparator();
    editItem("BringtoFrontMI", [this] { BringToFrontCmdExecute(); });
    editItem("SendtoBackMI", [this] { SendToBackCmdExecute(); });

    AddItem(FReportMenu, QStringLiteral("ReportDataMI"), [this] { ReportDataCmdExecute(); });
    AddItem(FReportMenu, QStringLiteral("VariablesMI"), [this] { VariablesCmdExecute(); });
    AddItem(FReportMenu, QStringLiteral("ReportStylesMI"), [this] { ReportStylesCmdExecute(); });
    AddItem(FReportMenu, QStringLiteral("ReportSettingsMI"), [this] { ReportOptionsCmdExecute(); });
    AddItem(FHelpMenu, QStringLiteral("AboutMI"), [this] { AboutCmdExecute(); });
}

void TpgnDesignerForm::LocalizeCommands()
{
    // An entry whose control cannot be found is skipped.
    for (const CommandText& t : kCommandTexts)
        if (QAction* a = MenuItem(QString::fromLatin1(t.Control))) {
            a->setText(pgnGet(t.Number));
            a->setIcon(pgnStripIcon(t.Row, t.Col));
        }
}

void TpgnDesignerForm::CreateCommandParts()
{
    // From here on, every input event in the application goes through FilterWindowInput, for as
    // long as FWindowInput holds the filter.
    FWindowInput = std::make_unique<ApplicationFilter>(
        [this](QObject* Watched, QEvent* Event) { return FilterWindowInput(Watched, Event); });
    if (FCodeWindow) {
        FCodeWindow->OnDragOver = [this](const QMimeData* Data) { return CodeWindowDragOver(Data); };
        // Only the drop runs under Guarded; the drag-over handler just answers whether the data
        // carries tree text.
        FCodeWindow->OnDragDrop = [this](const QMimeData* Data) { Guarded([this, Data] { CodeWindowDragDrop(Data); }); };
    }
    const auto& factory = pgnDialogTable().TpgnWatchForm;
    // With no watch form factory, or when a watch list already exists, nothing more is made, so a
    // second call creates no second list.
    if (!factory || FWatchList)
        return;
    FWatchList = factory(this);
    FWatchWidget = FWatchList ? FWatchList->Widget() : nullptr;
    if (FWatchList && FRep)
        FWatchList->SetScript(FRep->Script());
}

IpgnWatchWindow* TpgnDesignerForm::WatchWindow() const
{
    // A watch list that gave no widget is treated as absent by every caller of this method.
    return FWatchWidget ? FWatchList : nullptr;
}

// ---- keys ----

bool TpgnDesignerForm::FilterWindowInput(QObject* Watched, QEvent* Event)
{
    // Only input events go on to the checks below; every other event passes through untouched.
    switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        break;
    default:
        return false;
    }
    auto* control = qobject_cast<QWidget*>(Watched);
    if (!control)
        return false;
    if (control != this && !isAncestorOf(control)) {
        // The windows a build opens (the progress window, the preview) take the focus: Ctrl+F2
        // pressed there stops the build's script as it does here.
        if (!FPreviewRunning || Event->type() != QEvent::KeyPress ||
            KeyCommand(*static_cast<QKeyEvent*>(Event), control) != TKeyCommand::Terminate)
            return false;
        Guarded([this] { StopScriptBClick(); });
        return true;
    }
    if (Event->type() == QEvent::KeyPress) {
        bool handled = false;
        Guarded([&] { handled = FormKeyDown(static_cast<QKeyEvent*>(Event), control); });
        // While a build runs, every key press inside the window is swallowed, whether or not it is
        // a command.
        return handled || FPreviewRunning;
    }
    // While a build runs the rest of the window's input waits, so nothing edits the report under
    // it; the stop button still takes its click.
    return FPreviewRunning && control != Button(QStringLiteral("StopScriptB"));
}

TpgnDesignerForm::TKeyCommand TpgnDesignerForm::KeyCommand(const QKeyEvent& Event, const QObject* Receiver) const
{
    const int key = Event.key();
    // Only Shift, Ctrl, Alt and Meta count. The keypad flag is masked out, so keypad Enter counts
    // as plain Enter.
    const Qt::KeyboardModifiers shift =
        Event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool plain = shift == Qt::NoModifier;
    const bool ctrl = shift == Qt::ControlModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain) {
        if (liesIn(Receiver, FFontSizeCB))
            return TKeyCommand::FontSize;
        if (liesIn(Receiver, FScaleCB))
            return TKeyCommand::Zoom;
    }
    // The clipboard keys are commands only when the surface itself receives them with a page
    // shown; anywhere else they reach their own control.
    if (FPage && FWorkspace && Receiver == FWorkspace) {
        if ((key == Qt::Key_Insert && shift == Qt::ShiftModifier) || (key == Qt::Key_V && ctrl))
            return TKeyCommand::Paste;
        if ((key == Qt::Key_Insert && ctrl) || (key == Qt::Key_C && ctrl))
            return TKeyCommand::Copy;
        if ((key == Qt::Key_Delete && shift == Qt::ShiftModifier) || (key == Qt::Key_X && ctrl))
            return TKeyCommand::Cut;
    }
    // No page shown means the code tab is active.
    const bool code = FPage == nullptr;
    if (key == Qt::Key_E && ctrl)
        return TKeyCommand::CodeTab;
    if (key == Qt::Key_F4 && plain && code)
        return TKeyCommand::RunToCursor;
    if (key == Qt::Key_F5 && plain && code)
        return TKeyCommand::Breakpoint;
    // Ctrl+F2 and F9 work on either tab. Ctrl+F7 is tested before plain F7, so the two never
    // clash.
    if (key == Qt::Key_F2 && ctrl)
        return TKeyCommand::Terminate;
    if (key == Qt::Key_F7 && ctrl && code)
        return TKeyCommand::Evaluate;
    if (key == Qt::Key_F9)
        return TKeyCommand::Run;
    if ((key == Qt::Key_F7 || key == Qt::Key_F8) && plain && code)
        return TKeyCommand::Step;
    return TKeyCommand::None;
}

bool TpgnDesignerForm::FormKeyDown(QKeyEvent* Event, const QObject* Receiver)
{
    const TKeyCommand command = KeyCommand(*Event, Receiver);
    if (command == TKeyCommand::None)
        return false;
    // During a build only stop, run, run-to-cursor and step go through. The others return false
    // here, but FilterWindowInput still swallows the key.
    if (FPreviewRunning && command != TKeyCommand::Terminate && command != TKeyCommand::Run &&
        command != TKeyCommand::RunToCursor && command != TKeyCommand::Step)
        return false;
    // The key is the window's even when its command fails: passed on, the control would run the
    // command again (Enter in the font size box through the box's own signal), and a bad size
    // showed its error twice.
    Guarded([&] { RunKeyCommand(command); });
    return true;
}

void TpgnDesignerForm::RunKeyCommand(TKeyCommand Command)
{
    switch (Command) {
    case TKeyCommand::None:
        break;
    case TKeyCommand::FontSize:
        ToolButtonClick(FFontSizeCB);
        break;
    case TKeyCommand::Zoom:
        ScaleCBClick();
        break;
    case TKeyCommand::Paste:
        PasteCmdExecute();
        break;
    case TKeyCommand::Copy:
        CopyCmdExecute();
        break;
    case TKeyCommand::Cut:
        CutCmdExecute();
        break;
    case TKeyCommand::CodeTab:
        SwitchToCodeWindow();
        break;
    case TKeyCommand::RunToCursor:
        RunToCursorBClick();
        break;
    case TKeyCommand::Breakpoint:
        BreakPointBClick();
        break;
    case TKeyCommand::Terminate:
        StopScriptBClick();
        break;
    case TKeyCommand::Evaluate:
        EvaluateBClick();
        break;
    case TKeyCommand::Run:
        RunScriptBClick(false);
        break;
    case TKeyCommand::Step:
        RunScriptBClick(true);
        break;
    }
}

// ---- clipboard and editing ----

void TpgnDesignerForm::CutCmdExecute()
{
    // On the code tab the command goes to the code editor instead of the report objects.
    if (!FPage) {
        if (FCodeWindow)
            FCodeWindow->Cut();
        return;
    }
    if (!FWorkspace || FWorkspace->SelectedCount() == 0)
        return;
    // The objects are copied before they are deleted, so the clipboard still holds them.
    FClipboard->Copy();
    // The surface records the deletion (its modify event) and reports the new selection.
    FWorkspace->DeleteObjects();
    InspectSelection();
}

void TpgnDesignerForm::CopyCmdExecute()
{
    if (!FPage) {
        if (FCodeWindow)
            FCodeWindow->Copy();
        return;
    }
    if (!FWorkspace || FWorkspace->SelectedCount() == 0)
        return;
    FClipboard->Copy();
    ClipboardTimer();
}

bool TpgnDesignerForm::SimulatePastedMove()
{
    // The surface with guides starts a move that follows the mouse and records the change when it
    // ends; the plain surface has none, so the paste is recorded at once.
    auto* surface = dynamic_cast<TDesignerWorkspace*>(FWorkspace);
    if (!surface)
        return false;
    surface->SimulateMove();
    return true;
}

void TpgnDesignerForm::PasteCmdExecute()
{
    if (!FPage) {
        if (FCodeWindow)
            FCodeWindow->Paste();
        return;
    }
    if (!FClipboard || !FClipboard->PasteAvailable())
        return;
    // A pasted subreport brings a page of its own, which gets its tab.
    const int pages = FRep ? FRep->PagesCount() : 0;
    FClipboard->Paste(CheckOp(drDontCreatePage));
    if (FRep && FRep->PagesCount() != pages)
        FillPageTabs();
    FWorkspace->raise();
    InspectSelection();
    FWorkspace->UpdateView();
    TpgnComponent* first = FSelectedObjects.empty() ? nullptr : FSelectedObjects.front();
    // Modified is set directly when the first pasted object is a dialog control or the page, or
    // when no move could be started. Otherwise the simulated move records the change when it ends.
    // With an empty selection, first is null, so only the move is tried.
    if (dynamic_cast<TpgnDialogComponent*>(first) || first == FPage || !SimulatePastedMove())
        SetModified(true);
}

void TpgnDesignerForm::DeleteCmdExecute()
{
    // The surface's modify event records the deletion, as it does for Cut.
    if (FPage && FWorkspace)
        FWorkspace->DeleteObjects();
}

void TpgnDesignerForm::GroupCmdExecute()
{
    if (!FPage || !FWorkspace || FWorkspace->SelectedCount() == 0)
        return;
    FWorkspace->GroupObjects();
    SetModified(true);
}

void TpgnDesignerForm::UngroupCmdExecute()
{
    if (!FPage || !FWorkspace || FWorkspace->SelectedCount() == 0)
        return;
    FWorkspace->UngroupObjects();
    SetModified(true);
}

void TpgnDesignerForm::EditCmdExecute()
{
    if (FPage && FWorkspace)
        FWorkspace->EditObject();
}

void TpgnDesignerForm::SelectAllCmdExecute()
{
    if (!FPage)
        return;
    // The page is the default container. A single selected band makes its own objects the
    // selection; a single object inside a band selects that band's objects.
    TpgnComponent* container = FPage;
    if (FSelectedObjects.size() == 1) {
        TpgnComponent* c = FSelectedObjects.front();
        if (dynamic_cast<TpgnBand*>(c))
            container = c;
        else if (dynamic_cast<TpgnBand*>(c->Parent()))
            container = c->Parent();
    }
    // An empty container leaves the selection as it was, but the change is still announced.
    if (!container->Objects().empty())
        FSelectedObjects = container->Objects();
    OnSelectionChanged(this);
}

void TpgnDesignerForm::RestackSelection(bool ToFront)
{
    if (!FPage || !FWorkspace)
        return;
    // Only the first SelectedCount entries are report objects (the page or the report alone count
    // as nothing), so a page is never moved among the report's pages.
    const int count = FWorkspace->SelectedCount();
    const std::vector<TpgnComponent*> chosen(FSelectedObjects.begin(), FSelectedObjects.begin() + count);
    for (TpgnComponent* c : chosen) {
        TpgnComponent* parent = c->Parent();
        if (!parent || !dynamic_cast<TpgnReportComponent*>(c) || dynamic_cast<TpgnPage*>(c) ||
            c->Restrictions().Contains(rfDontMove))
            continue;
        // To the front means the last index and to the back means index 0. Objects are moved in
        // selection order, so the one moved last ends at the edge: sending A and then B to the
        // back leaves B first and A second.
        parent->SetChildIndex(c, ToFront ? static_cast<int>(parent->Objects().size()) - 1 : 0);
    }
    ReloadObjects();
    SetModified(true);
}

void TpgnDesignerForm::BringToFrontCmdExecute()
{
    RestackSelection(true);
}

void TpgnDesignerForm::SendToBackCmdExecute()
{
    RestackSelection(false);
}

// ---- the page's context menu ----

void TpgnDesignerForm::PagePopupPopup(double X, double Y)
{
    // The menu is rebuilt from nothing each time it opens.
    FPagePopup->clear();
    TpgnComponent* first = FSelectedObjects.empty() ? nullptr : FSelectedObjects.front();
    std::unique_ptr<TpgnComponentEditor> editor =
        first ? pgnComponentEditors().GetComponentEditor(first, this, FPagePopup) : nullptr;
    const auto item = [this](int Number, const char* Name, int Row, int Col, std::function<void()> Click) {
        QAction* a = FPagePopup->addAction(pgnStripIcon(Row, Col), pgnGet(Number));
        a->setObjectName(QString::fromLatin1(Name));
        connect(a, &QAction::triggered, this, [this, Click] { Guarded(Click); });
        return a;
    };
    item(2415, "EditMI1", -1, 0, [this] { EditCmdExecute(); })->setEnabled(editor && editor->HasEditor());
    auto* band = dynamic_cast<TpgnBand*>(first);
    // Add Child is offered for any band except column footers and overlays.
    if (band && !dynamic_cast<TpgnColumnFooter*>(band) && !dynamic_cast<TpgnOverlay*>(band))
        item(2478, "AddChildMI", -1, 0, [this] { AddChildMIClick(); });
    if (editor)
        editor->GetMenuItems([this](QAction* Item) { Guarded([this, Item] { OnComponentMenuClick(Item); }); });
    editor.reset();
    FPagePopup->addSeparator();
    item(2407, "CutMI1", 0, 5, [this] { CutCmdExecute(); });
    item(2408, "CopyMI1", 0, 6, [this] { CopyCmdExecute(); });
    item(2409, "PasteMI1", 0, 7, [this] { PasteCmdExecute(); });
    item(2412, "DeleteMI1", 5, 1, [this] { DeleteCmdExecute(); });
    item(2414, "SelectAllMI1", -1, 0, [this] { SelectAllCmdExecute(); });
    item(2416, "BringtoFrontMI1", 1, 4, [this] { BringToFrontCmdExecute(); });
    item(2417, "SendtoBackMI1", 1, 5, [this] { SendToBackCmdExecute(); });
    if (dynamic_cast<TpgnDialogPage*>(FPage))
        item(2404, "TabOrderMI", -1, 0, [this] { TabOrderMIClick(); });
    // The point is moved by pgnSurfaceInset on both axes before it is mapped to screen
    // coordinates.
    FPagePopup->popup(FWorkspace->mapToGlobal(QPointF(X + pgnSurfaceInset, Y + pgnSurfaceInset).toPoint()));
}

void TpgnDesignerForm::OnComponentMenuClick(QAction* Item)
{
    if (FSelectedObjects.empty())
        return;
    std::unique_ptr<TpgnComponentEditor> editor =
        pgnComponentEditors().GetComponentEditor(FSelectedObjects.front(), this, nullptr);
    // The report is marked modified only when executing the item reports true.
    if (editor && pgnExecuteComponent(*editor, pgnActionTag(Item), Item->isChecked()))
        SetModified(true);
}

void TpgnDesignerForm::AddChildMIClick()
{
    auto* band = FSelectedObjects.empty() ? nullptr : dynamic_cast<TpgnBand*>(FSelectedObjects.front());
    if (!band || !FPage)
        return;
    TpgnChild* old = band->Child();
    // The new child goes between the band and the child it had before, giving the chain band, new
    // child, old child. It takes the band's width and height and sits one unit below it: a band at
    // Top 100 with Height 40 gives the child Top 141.
    auto* child = new TpgnChild(band->Parent());
    child->CreateUniqueName();
    child->SetBounds(band->Left(), band->Top() + band->Height() + 1, band->Width(), band->Height());
    band->SetChild(child);
    child->SetChild(old);
    // The child is put at the front of FObjects, and AdjustBands then lays the bands out around
    // it.
    FObjects.insert(FObjects.begin(), child);
    FSelectedObjects = {child};
    FWorkspace->AdjustBands(true);
    OnSelectionChanged(this);
    SetModified(true);
}

// ---- find and replace ----

void TpgnDesignerForm::FindOrReplace(bool Replace)
{
    const auto& dialog = pgnDialogTable().TpgnSearchDialog;
    TpgnSearchOptions options;
    options.Replace = Replace;
    // Searching from the beginning is offered only on the code tab.
    options.FromBeginningEnabled = FPage == nullptr;
    options.Text = FSearchText;
    options.ReplaceText = FSearchReplaceText;
    options.CaseSensitive = FSearchCase;
    FSearchReplace = Replace;
    if (!dialog || !dialog(this, options))
        return;
    FSearchText = options.Text;
    FSearchReplaceText = options.ReplaceText;
    FSearchCase = options.CaseSensitive;
    // A new search on a page starts again at the first object.
    FSearchIndex = 0;
    if (!FPage && options.FromBeginning && FCodeWindow)
        FCodeWindow->SetPos(1, 1);
    MenuItem(QStringLiteral("FindNextMI"))->setEnabled(true);
    FindText();
}

bool TpgnDesignerForm::AllowReplace()
{
    if (FSearchReplaceAll)
        return true;
    const QString question = rtl::Format(pgnResources().Get(QStringLiteral("dsReplace")), {rtl::Variant(FSearchText)});
    const TModalResult answer = pgnConfirmMsg(question, {mbYes, mbNo, mbCancel, mbAll});
    // Choosing All stops the questions and keeps FindText looping; FindText clears the flag when
    // it finishes.
    if (answer == mrAll)
        FSearchReplaceAll = true;
    return answer == mrYes || answer == mrAll;
}

bool TpgnDesignerForm::FindOnPage()
{
    const Qt::CaseSensitivity cs = FSearchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Case-insensitive matching upper-cases both sides, while the replacement itself uses the case
    // flag.
    const QString wanted = FSearchCase ? FSearchText : FSearchText.toUpper();
    for (int i = std::max(FSearchIndex, 0); i < static_cast<int>(FObjects.size()); ++i) {
        auto* memo = dynamic_cast<TpgnCustomMemoView*>(FObjects[static_cast<size_t>(i)]);
        if (!memo)
            continue;
        const QString text = memo->Text();
        if (!(FSearchCase ? text : text.toUpper()).contains(wanted))
            continue;
        FSelectedObjects = {memo};
        OnSelectionChanged(this);
        // The next search resumes after this object. Once the last match is passed the search
        // returns false and does not wrap around.
        FSearchIndex = i + 1;
        if (FSearchReplace && AllowReplace()) {
            // Every occurrence in this memo's text is replaced in one go.
            memo->SetText(QString(text).replace(FSearchText, FSearchReplaceText, cs));
            SetModified(true);
        }
        return true;
    }
    return false;
}

bool TpgnDesignerForm::FindInCode()
{
    if (!FCodeWindow || !FCodeWindow->Find(FSearchText))
        return false;
    if (FSearchReplace && AllowReplace()) {
        // The editor's search leaves the caret at the hit and selects nothing: the hit is selected
        // first, so the replacement takes its place.
        FCodeWindow->SelectFromCaret(static_cast<int>(FSearchText.size()));
        FCodeWindow->SetSelText(FSearchReplaceText);
        SetModified(true);
    }
    return true;
}

void TpgnDesignerForm::FindText()
{
    // Qt finds an empty text everywhere; an empty search finds nothing.
    bool found = false;
    if (!FSearchText.isEmpty()) {
        bool hit = false;
        // Without All there is one search. With All the search repeats until it finds no hit, and
        // found tells whether any hit happened.
        do {
            hit = FPage ? FindOnPage() : FindInCode();
            found = found || hit;
        } while (FSearchReplaceAll && hit);
    }
    // The All choice lasts for a single FindText only.
    FSearchReplaceAll = false;
    if (!found)
        pgnInfoMsg(rtl::Format(pgnResources().Get(QStringLiteral("dsTextNotFound")), {rtl::Variant(FSearchText)}));
}

// ---- report dialogs ----

bool TpgnDesignerForm::RunReportDialog(const char* FormClass, TpgnDesignerRestriction Op, rtl::Persistent* Value)
{
    // A refused operation opens no dialog and returns false.
    return CheckOp(Op) && pgnRunDesignerDialog(QString::fromLatin1(FormClass), Value);
}

void TpgnDesignerForm::PageSettingsCmdExecute()
{
    auto* page = dynamic_cast<TpgnReportPage*>(FPage);
    // Subreport pages have no page settings.
    if (!page || page->IsSubReport())
        return;
    if (RunReportDialog("TpgnPageEditorForm", drDontChangePageOptions, page)) {
        SetModified(true);
        UpdatePageDimensions();
    }
}

void TpgnDesignerForm::ReportDataCmdExecute()
{
    if (RunReportDialog("TpgnReportDataForm", drDontEditReportData, FRep)) {
        SetModified(true);
        UpdateDataTree();
    }
}

void TpgnDesignerForm::VariablesCmdExecute()
{
    if (RunReportDialog("TpgnVarEditorForm", drDontEditVariables, FRep)) {
        SetModified(true);
        UpdateDataTree();
    }
}

void TpgnDesignerForm::ReportStylesCmdExecute()
{
    if (RunReportDialog("TpgnStyleEditorForm", drDontChangeReportOptions, FRep)) {
        SetModified(true);
        UpdateStyles();
        // The styles are applied to the objects before the surface is redrawn.
        FRep->Styles()->Apply();
        if (FWorkspace && FPage)
            FWorkspace->UpdateView();
    }
}

void TpgnDesignerForm::ReportOptionsCmdExecute()
{
    if (RunReportDialog("TpgnReportEditorForm", drDontChangeReportOptions, FRep)) {
        UpdateFontNames();
        SetModified(true);
    }
}

void TpgnDesignerForm::TabOrderMIClick()
{
    if (!FPage)
        return;
    TpgnComponent* first = FSelectedObjects.empty() ? FPage : FSelectedObjects.front();
    // Tab order is edited for the parent of the first selected object. The page is used when
    // nothing is selected, when the page itself is selected, or when the object has no parent.
    TpgnComponent* parent = first == FPage || !first->Parent() ? FPage : first->Parent();
    if (pgnRunDesignerDialog(QStringLiteral("TpgnTabOrderEditorForm"), parent))
        SetModified(true);
    // The objects are reloaded even when the dialog was cancelled.
    ReloadObjects();
}

void TpgnDesignerForm::AboutCmdExecute()
{
    pgnRunDesignerDialog(QStringLiteral("TpgnAboutForm"), nullptr);
}

// ---- preview and script ----

void TpgnDesignerForm::PreviewCmdExecute()
{
    if (!FRep || FPreviewRunning)
        return;
    if (FInspector && FInspector->ItemIndex() >= 0)
        FInspector->SetItemIndex(FInspector->ItemIndex());
    if (!CheckOp(drDontPreviewReport))
        return;
    SaveScrollPosition();
    if (FCodeWindow)
        FRep->SetScriptText(rtl::StringList(FCodeWindow->Lines()));

    // Preparing takes the objects out of design state; a script that fails keeps the designer's.
    std::map<const TpgnComponent*, bool> designing;
    // Each object's design flag is recorded before preparing. On failure the flags are put back,
    // and objects missing from the map are left as they are.
    for (TpgnComponent* c : FRep->AllObjects())
        designing[c] = c->IsDesigning();
    if (!FRep->PrepareScript()) {
        FRep->ClearScriptItems();
        for (TpgnComponent* c : FRep->AllObjects())
            if (const auto it = designing.find(c); it != designing.end())
                c->SetIsDesigning(it->second);
        SwitchToCodeWindow();
        if (FCodeWindow) {
            // The error position moves the caret to the failing line and column.
            const QPoint at = errorPoint(FRep->Script()->ErrorPos());
            FCodeWindow->SetPos(at.x(), at.y());
            FCodeWindow->ShowMessage(FRep->Script()->ErrorMsg());
        }
        return;
    }

    // On the code tab index is -1; after the build the page list is reloaded with -2 and no page
    // is shown, which returns to the code tab.
    const int index = FPage ? PageIndex() : -1;
    TpgnPreviewOptions* options = FRep->PreviewOptions();
    const bool modal = options->Modal();
    const bool mdiChild = options->MDIChild();
    const bool destroyForms = FRep->EngineOptions()->DestroyForms();
    TpgnVariables variables;
    copyVariables(*FRep->Variables(), variables);
    // The report is saved to the undo buffer here and read back after the build, so nothing the
    // build changed stays in the designer's report.
    FUndoBuffer->AddUndo(FRep);
    const QPointer<TpgnCustomPreview> preview = FRep->Preview();
    // The preview is detached for the build and restored afterwards.
    FRep->SetPreview(nullptr);

    // These options are overridden for the build and set back to the saved values once it ends.
    options->SetModal(true);
    options->SetMDIChild(false);
    FRep->EngineOptions()->SetDestroyForms(false);
    if (IpgnWatchWindow* watches = WatchWindow())
        watches->SetScriptRunning(true);
    // While the report builds, the window's line handler lets Ctrl+F2 in; a host's handler comes
    // back afterwards.
    struct Running
    {
        TpgnDesignerForm& Form;
        TktScript* Script;
        TktScript::TktRunLineEvent Saved;
        // The destructor runs on every way out of this method, including the rethrow below. It
        // restores the saved line handler and clears FPreviewRunning.
        ~Running()
        {
            Script->SetOnRunLine(std::move(Saved));
            Form.FPreviewRunning = false;
        }
    } running{*this, FRep->Script(), FRep->Script()->OnRunLine()};
    FPreviewRunning = true;
    // The clock starts here, so OnRunLine's 100 ms count begins with the build.
    FInputClock.start();
    FRep->Script()->SetOnRunLine([this](TktScript*, const QString&, const QString&) { OnRunLine(); });
    try {
        FRep->ShowReport();
    } catch (...) {
        // What the build raised has been shown by the report; the designer restores all the same.
    }
    // A preview closed before the build's first tick: nothing may be built on the designer's report.
    FRep->Timer()->stop();
    if (IpgnWatchWindow* watches = WatchWindow())
        watches->SetScriptRunning(false);

    Lock();
    FRep->SetReloading(true);
    // If restoring from the undo buffer throws, the reloading flag is cleared before the exception
    // moves on.
    try {
        FUndoBuffer->GetLast(FRep);
    } catch (...) {
        FRep->SetReloading(false);
        throw;
    }
    FRep->SetReloading(false);
    FRep->Script()->ClearItems(FRep);
    FRep->SetPreview(preview);
    options->SetModal(modal);
    options->SetMDIChild(mdiChild);
    FRep->EngineOptions()->SetDestroyForms(destroyForms);
    // The variables copied before the build are put back in place.
    copyVariables(variables, *FRep->Variables());

    if (index == -1) {
        ReloadPages(-2);
        SetPage(nullptr);
    } else {
        ReloadPages(index);
    }
    RestoreScrollPosition();
    UpdateWatches();
}

void TpgnDesignerForm::UpdateWatches()
{
    IpgnWatchWindow* watches = WatchWindow();
    if (!watches || !FRep)
        return;
    // Lines the evaluations add to the report's error list are dropped again.
    rtl::StringList& errors = FRep->Errors();
    // Error lines are counted before the watches are evaluated, so only the lines added after this
    // point are removed.
    const int before = errors.Count();
    watches->UpdateWatches();
    while (errors.Count() > before)
        errors.Delete(errors.Count() - 1);
}

void TpgnDesignerForm::RunScriptBClick(bool Step)
{
    // During a run, another Run or Step starts nothing new. It only sets step mode and clears
    // FScriptStopped.
    if (FScriptRunning) {
        FScriptStep = Step;
        FScriptStopped = false;
        return;
    }
    if (!FRep || FPreviewRunning)
        return;
    FScriptRunning = true;
    FScriptFirstTime = true;
    FScriptStep = Step;
    // The running flag is cleared even when the build throws, and the exception then moves on.
    try {
        PreviewCmdExecute();
    } catch (...) {
        FScriptRunning = false;
        throw;
    }
    FScriptRunning = false;
}

void TpgnDesignerForm::OnRunLine()
{
    // Often enough for a key to stop the script at once, seldom enough to cost the run nothing.
    if (FInputClock.elapsed() < 100)
        return;
    FInputClock.start();
    QCoreApplication::processEvents();
}

void TpgnDesignerForm::StopScriptBClick()
{
    if (!FRep)
        return;
    // During a build the window's line handler is the caller of this very key: it stays until
    // the build ends.
    if (!FPreviewRunning)
        FRep->Script()->SetOnRunLine(nullptr);
    // Both the script and the report are told to stop.
    FRep->Script()->Terminate();
    FRep->SetTerminated(true);
    FScriptStopped = false;
}

void TpgnDesignerForm::EvaluateBClick()
{
    const auto& dialog = pgnDialogTable().TpgnEvaluateForm;
    if (dialog && FRep)
        dialog(this, FRep->Script(), FCodeWindow ? FCodeWindow->SelText() : QString());
}

void TpgnDesignerForm::LangCBClick()
{
    if (!FRep)
        return;
    // Signals from the box are blocked, so resetting its index after a No does not run this
    // handler again.
    const QSignalBlocker detached(FLangCB);
    if (pgnConfirmMsg(pgnResources().Get(QStringLiteral("dsClearScript")), {mbYes, mbNo}) != mrYes) {
        // Any answer other than Yes puts the box back to the report's current language.
        FLangCB->setCurrentIndex(FLangCB->findText(FRep->ScriptLanguage()));
        return;
    }
    FRep->SetScriptLanguage(FLangCB->currentText());
    if (FCodeWindow) {
        rtl::StringList code;
        // The code is replaced with the empty code for the new language.
        pgnEmptyCode(code, FRep->ScriptLanguage());
        FCodeWindow->SetLines(code.toQStringList());
    }
    UpdateSyntaxType();
    SetModified(true);
    if (FCodeWindow)
        FCodeWindow->Control()->setFocus();
}

void TpgnDesignerForm::UpdateSyntaxType()
{
    if (!FCodeWindow || !FRep)
        return;
    // Another language keeps the highlighting it has.
    static const char* const known[] = {"PascalScript", "C++Script", "JScript", "BasicScript"};
    const QString language = FRep->ScriptLanguage();
    for (const char* k : known)
        if (language.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            FCodeWindow->SetSyntax(language);
}

bool TpgnDesignerForm::CodeWindowDragOver(const QMimeData* Data) const
{
    // A drag is accepted only when the data carries non-empty tree text.
    return !pgnDataTreeText(Data).isEmpty();
}

void TpgnDesignerForm::CodeWindowDragDrop(const QMimeData* Data)
{
    if (!CodeWindowDragOver(Data) || !FCodeWindow)
        return;
    // The dropped text replaces the current selection in the code editor.
    FCodeWindow->SetSelText(pgnDataTreeText(Data));
    FCodeWindow->Control()->setFocus();
}
