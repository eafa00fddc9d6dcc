// The designer window: creation, pages and tabs, the Modified protocol, undo and redo, the
// selection hub, the view state and closing. File commands are in pgnDesgnFile.cpp, settings and
// texts in pgnDesgnSettings.cpp.

#include "designer/window/pgnDesgn.h"

#include "designer/controls/pgnDesgnCtrls.h"
#include "designer/editor/kt_synmemo.h"
#include "designer/inspector/pgnDesgnEditors.h"
#include "designer/inspector/pgnDesignerHooks.h"
#include "designer/inspector/pgnInsp.h"
#include "designer/surface/pgnDesgnWorkspace.h"
#include "designer/surface/pgnDesgnWorkspace1.h"
#include "designer/trees/pgnDataTree.h"
#include "designer/trees/pgnReportTree.h"
#include "designer/window/pgnCodeUtils.h"
#include "engine/pgnPictureCache.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnFMX.h"
#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "objects/pgnDMPClass.h"
#include "platform/MessageBox.h"
#include "preview/pgnToolButton.h"
#include "rtl/Exception.h"
#include "script/kt_itools.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// ---- the designer component ----

namespace {

// The one slot behind pgnDesignerComponent: each TpgnDesigner stores itself here on construction,
// its destructor empties it, and Done writes back the designer a preview designer displaced.
TpgnDesigner*& designerSlot()
{
    static TpgnDesigner* slot = nullptr;
    return slot;
}

// The code editor on the code tab. The editor is the code panel's child and may outlive this object.
class SyntaxMemoScriptEditor : public IpgnScriptEditor
{
public:
    // The memo becomes a child of Parent, so Qt frees it with that widget. Each memo callback
    // forwards to the matching interface callback only when one is set; with no handler a drag is
    // refused and a drop is left untouched.
    explicit SyntaxMemoScriptEditor(QWidget* Parent) : FMemo(new TktSyntaxMemo(Parent))
    {
        FMemo->setObjectName(QStringLiteral("CodeWindow"));
        FMemo->SetOnChange([this](TktSyntaxMemo*) {
            if (OnChange)
                OnChange();
        });
        FMemo->SetOnDragOver([this](TktSyntaxMemo*, QDragMoveEvent* Event) {
            return OnDragOver && OnDragOver(Event->mimeData());
        });
        FMemo->SetOnCaretMove([this](TktSyntaxMemo*) {
            if (OnCaretMove)
                OnCaretMove();
        });
        FMemo->SetOnDragDrop([this](TktSyntaxMemo*, QDropEvent* Event) {
            if (!OnDragDrop)
                return;
            OnDragDrop(Event->mimeData());
            // The drop is taken as a copy, so the drag source keeps its data.
            Event->setDropAction(Qt::CopyAction);
            Event->accept();
        });
    }
    ~SyntaxMemoScriptEditor() override
    {
        // The lambdas capture this, so a memo that outlives this object must lose them; a memo
        // already freed leaves FMemo null and nothing to clear.
        if (FMemo) {
            FMemo->SetOnChange(nullptr);
            FMemo->SetOnCaretMove(nullptr);
            FMemo->SetOnDragOver(nullptr);
            FMemo->SetOnDragDrop(nullptr);
        }
    }
    // Null once the memo has been freed.
    QWidget* Control() override { return FMemo; }
    QStringList Lines() const override { return FMemo ? FMemo->Lines() : QStringList(); }
    void SetLines(const QStringList& Value) override
    {
        if (FMemo)
            FMemo->SetLines(Value);
    }
    void SetSyntax(const QString& Language) override
    {
        if (FMemo)
            FMemo->SetSyntaxType(ktSyntaxTypeOfLanguage(Language));
    }
    void Undo() override
    {
        if (FMemo)
            FMemo->Undo();
    }
    void Paste() override
    {
        if (FMemo)
            FMemo->PasteFromClipboard();
    }
    void SetPos(int X, int Y) override
    {
        if (FMemo)
            FMemo->SetPos(X, Y);
    }
    void Cut() override
    {
        if (FMemo)
            FMemo->CutToClipboard();
    }
    void Copy() override
    {
        if (FMemo)
            FMemo->CopyToClipboard();
    }
    // (1, 1) without a memo, the same first caret position that OnNotifyPosition uses when there
    // is no code window.
    QPoint CaretPos() const override { return FMemo ? FMemo->GetPos() : QPoint(1, 1); }
    QString SelText() const override { return FMemo ? FMemo->SelText() : QString(); }
    void SetSelText(const QString& Value) override
    {
        if (FMemo)
            FMemo->SetSelText(Value);
    }
    bool Find(const QString& Text) override { return FMemo && FMemo->Find(Text); }
    void SelectFromCaret(int Length) override
    {
        if (FMemo)
            FMemo->SelectFromCaret(Length);
    }
    void ShowMessage(const QString& Text) override
    {
        if (FMemo)
            FMemo->ShowMessage(Text);
    }

private:
    // A guarded pointer that turns null when the code panel frees the memo, which is why every
    // member checks it first.
    QPointer<TktSyntaxMemo> FMemo;
};

// The windows alive, oldest first: the newest answers the designer hooks, and when it goes the
// one before it takes them back, so no hook ever points at a freed window.
std::vector<TpgnDesignerForm*>& hookedWindows()
{
    static std::vector<TpgnDesignerForm*> windows;
    return windows;
}

} // namespace

// Names of the restriction values for the type system; Init walks the restrictions from
// drDontInsertObject to drDontEditInternalDatasets, the first and last names here.
const rtl::EnumInfo& TpgnDesignerRestrictionInfo()
{
    static const rtl::EnumInfo info(
        QStringLiteral("TpgnDesignerRestriction"),
        {QStringLiteral("drDontInsertObject"), QStringLiteral("drDontDeletePage"), QStringLiteral("drDontCreatePage"),
         QStringLiteral("drDontChangePageOptions"), QStringLiteral("drDontCreateReport"),
         QStringLiteral("drDontLoadReport"), QStringLiteral("drDontSaveReport"), QStringLiteral("drDontPreviewReport"),
         QStringLiteral("drDontEditVariables"), QStringLiteral("drDontChangeReportOptions"),
         QStringLiteral("drDontEditReportData"), QStringLiteral("drDontShowRecentFiles"),
         QStringLiteral("drDontEditReportScript"), QStringLiteral("drDontEditInternalDatasets")});
    return info;
}

const rtl::ClassInfo& TpgnDesigner::staticClassInfo()
{
    using T = TpgnDesigner;
    // Built once, on first use, on top of the component base class: each published property and
    // event is registered by name with its field and setter.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<T>(QStringLiteral("TpgnDesigner"), &rtl::Component::staticClassInfo())
            .boolean(QStringLiteral("CloseQuery"), &T::CloseQuery, &T::SetField<&T::CloseQuery>)
            .def(1)
            .string(QStringLiteral("DefaultScriptLanguage"), &T::DefaultScriptLanguage,
                    &T::SetField<&T::DefaultScriptLanguage>)
            .subObject(QStringLiteral("DefaultFont"), &T::DefaultFont, &T::SetDefaultFont, TpgnFont::staticClassInfo())
            .float64(QStringLiteral("DefaultLeftMargin"), &T::DefaultLeftMargin, &T::SetField<&T::DefaultLeftMargin>)
            .float64(QStringLiteral("DefaultRightMargin"), &T::DefaultRightMargin, &T::SetField<&T::DefaultRightMargin>)
            .float64(QStringLiteral("DefaultTopMargin"), &T::DefaultTopMargin, &T::SetField<&T::DefaultTopMargin>)
            .float64(QStringLiteral("DefaultBottomMargin"), &T::DefaultBottomMargin,
                     &T::SetField<&T::DefaultBottomMargin>)
            .integer(QStringLiteral("DefaultPaperSize"), &T::DefaultPaperSize, &T::SetField<&T::DefaultPaperSize>)
            .enumeration(QStringLiteral("DefaultOrientation"), &T::DefaultOrientation,
                         &T::SetField<&T::DefaultOrientation>, TPrinterOrientationInfo())
            .string(QStringLiteral("OpenDir"), &T::OpenDir, &T::SetField<&T::OpenDir>)
            .string(QStringLiteral("SaveDir"), &T::SaveDir, &T::SetField<&T::SaveDir>)
            .string(QStringLiteral("TemplatesExt"), &T::TemplatesExt, &T::SetField<&T::TemplatesExt>)
            .string(QStringLiteral("TemplateDir"), &T::TemplateDir, &T::SetField<&T::TemplateDir>)
            .boolean(QStringLiteral("Standalone"), &T::Standalone, &T::SetField<&T::Standalone>)
            .def(0)
            .set(QStringLiteral("Restrictions"), &T::Restrictions, &T::SetField<&T::Restrictions>,
                 TpgnDesignerRestrictionInfo(), QStringLiteral("TpgnDesignerRestrictions"))
            .boolean(QStringLiteral("RTLLanguage"), &T::RTLLanguage, &T::SetField<&T::RTLLanguage>)
            .boolean(QStringLiteral("MemoParentFont"), &T::MemoParentFont, &T::SetField<&T::MemoParentFont>)
            .event(QStringLiteral("OnLoadReport"), &T::OnLoadReport, &T::SetField<&T::OnLoadReport>,
                   QStringLiteral("TpgnLoadReportEvent"))
            .event(QStringLiteral("OnLoadRecentReport"), &T::OnLoadRecentReport, &T::SetField<&T::OnLoadRecentReport>,
                   QStringLiteral("TpgnLoadRecentReportEvent"))
            .event(QStringLiteral("OnSaveReport"), &T::OnSaveReport, &T::SetField<&T::OnSaveReport>,
                   QStringLiteral("TpgnSaveReportEvent"))
            .event(QStringLiteral("OnShow"), &T::OnShow, &T::SetField<&T::OnShow>, QStringLiteral("TNotifyEvent"))
            .event(QStringLiteral("OnInsertObject"), &T::OnInsertObject, &T::SetField<&T::OnInsertObject>,
                   QStringLiteral("TNotifyEvent"))
            .event(QStringLiteral("OnShowStartupScreen"), &T::OnShowStartupScreen,
                   &T::SetField<&T::OnShowStartupScreen>, QStringLiteral("TNotifyEvent"))
            .event(QStringLiteral("OnGetTemplateList"), &T::OnGetTemplateList, &T::SetField<&T::OnGetTemplateList>,
                   QStringLiteral("TpgnGetTemplateListEvent"))
            .creatable()
            .build();
    return info;
}

TpgnDesigner::TpgnDesigner(rtl::Component* AOwner)
    : rtl::Component(AOwner), FDefaultFont(std::make_unique<TpgnFont>()),
      FSelf(std::make_shared<TpgnDesigner*>(this))
{
    // A new designer becomes at once the one that pgnDesignerComponent, and so CheckOp, answers.
    designerSlot() = this;
}

TpgnDesigner::~TpgnDesigner()
{
    // After this, pgnDesignerComponent answers null until another designer is made or Done
    // restores one.
    designerSlot() = nullptr;
}

void TpgnDesigner::SetDefaultFont(const TpgnFont* Value)
{
    // A null font is ignored; otherwise its settings are copied into the owned font.
    if (Value)
        FDefaultFont->Assign(Value);
}

TpgnDesigner* pgnDesignerComponent()
{
    return designerSlot();
}

TpgnScriptEditorClass& pgnScriptEditorClass()
{
    // A replaceable factory for the code tab's editor, a syntax memo by default; CreateWorkspace
    // calls it once per window with the code panel as parent.
    static TpgnScriptEditorClass slot = [](QWidget* Parent) -> std::unique_ptr<IpgnScriptEditor> {
        return std::make_unique<SyntaxMemoScriptEditor>(Parent);
    };
    return slot;
}

TpgnWorkspaceClass& pgnWorkspaceClass()
{
    // A replaceable factory for the design surface; CreateWorkspace sets the guides and the field
    // drop options only when it makes a TDesignerWorkspace.
    static TpgnWorkspaceClass slot = [](TpgnDesignerForm* Designer, QWidget* Parent) -> TpgnDesignerWorkspace* {
        return new TDesignerWorkspace(Designer, Parent);
    };
    return slot;
}

TpgnDesignerSaveFilter*& pgnDesignerSaveFilter()
{
    // Null until something assigns a filter.
    static TpgnDesignerSaveFilter* slot = nullptr;
    return slot;
}

// ---- creation ----

void TpgnDesignerForm::ReportError(const std::exception& E)
{
    // An rtl exception shows its own message; any other exception shows its what() text read as
    // UTF-8.
    const auto* error = dynamic_cast<const rtl::Exception*>(&E);
    pgnErrorMsg(error ? error->message() : QString::fromUtf8(E.what()));
}


TpgnDesignerForm::TpgnDesignerForm(QWidget* AOwner, IpgnReport* AReport, bool APreviewDesigner)
    : TpgnCustomDesigner(AOwner, AReport, APreviewDesigner), FRep(dynamic_cast<TpgnReport*>(AReport))
{
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("TpgnDesignerForm"));
    resize(988, 610);
    // FRep is null when the report is not a TpgnReport, and most methods check it. Only the frame
    // is built here: the surface, code editor, trees, inspector and caches come with FormShow, so
    // code reached before it finds them null.
    if (TpgnDesigner* comp = pgnDesignerComponent()) {
        QString ext = comp->TemplatesExt;
        // Only a leading dot is dropped, and only from a longer text: ".pgn" becomes "pgn", while
        // "." stays as it is.
        if (ext.size() > 1 && ext.startsWith(QLatin1Char('.')))
            ext.remove(0, 1);
        FTemplateExt = ext;
    }
    DefaultMemoFont();
    BuildLayout();
    CreateToolBars();
}

TpgnDesignerForm::~TpgnDesignerForm()
{
    // The hooks go first so that no shared hook reaches this window while it is taken apart; the
    // inspector's callbacks are cleared because they capture this.
    FWindowInput.reset();
    RemoveHooks();
    if (FInspector) {
        FInspector->OnModify = nullptr;
        FInspector->OnSelectionChanged = nullptr;
    }
    if (FTimer)
        FTimer->stop();
    // A preview designer window hands the designer slot back to its predecessor; when FormClose
    // has already run Done, the preview designer is gone and this is skipped.
    if (FPreviewDesignerComp)
        Done();
    // The surface is a child widget; it must not reach the lists while they go.
    if (FWorkspace) {
        FWorkspace->SetObjects(nullptr);
        FWorkspace->SetSelectedObjects(nullptr);
        FWorkspace->SetPage(nullptr);
    }
    // QWidget's destructor closes a shown window before it frees the children, and the focus
    // leaving the zoom box makes it choose its text: no child signal may reach this window then.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

QAction* TpgnDesignerForm::AddItem(QMenu* Menu, const QString& Name, std::function<void()> Click)
{
    // The object name is the key that MenuItem looks items up by; a null Click leaves an item with
    // no handler, as NewMI.
    QAction* a = Menu->addAction(Name);
    a->setObjectName(Name);
    if (Click)
        connect(a, &QAction::triggered, this, [this, Click] { Guarded(Click); });
    FItems.push_back(a);
    return a;
}

TpgnToolButton* TpgnDesignerForm::Button(const QString& Name) const
{
    // Linear search by object name; null when no such button exists, which callers check.
    for (TpgnToolButton* b : FButtons)
        if (b->objectName() == Name)
            return b;
    return nullptr;
}

QAction* TpgnDesignerForm::MenuItem(const QString& Name) const
{
    for (QAction* a : FItems)
        if (a->objectName() == Name)
            return a;
    return nullptr;
}

void TpgnDesignerForm::BuildLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    FMenuBar = new QMenuBar(this);
    root->setMenuBar(FMenuBar);
    FFileMenu = FMenuBar->addMenu(QStringLiteral("FileMenu"));
    FFileMenu->setObjectName(QStringLiteral("FileMenu"));
    FEditMenu = FMenuBar->addMenu(QStringLiteral("EditMenu"));
    FEditMenu->setObjectName(QStringLiteral("EditMenu"));
    FReportMenu = FMenuBar->addMenu(QStringLiteral("ReportMenu"));
    FReportMenu->setObjectName(QStringLiteral("ReportMenu"));
    FViewMenu = FMenuBar->addMenu(QStringLiteral("ViewMenu"));
    FViewMenu->setObjectName(QStringLiteral("ViewMenu"));
    FHelpMenu = FMenuBar->addMenu(QStringLiteral("HelpMenu"));
    FHelpMenu->setObjectName(QStringLiteral("HelpMenu"));

    AddItem(FFileMenu, QStringLiteral("NewMI"), nullptr);
    AddItem(FFileMenu, QStringLiteral("NewReportMI"), [this] { NewReportCmdExecute(nullptr); });
    AddItem(FFileMenu, QStringLiteral("OpenMI"), [this] { OpenCmdExecute(nullptr); });
    AddItem(FFileMenu, QStringLiteral("SaveMI"), [this] { SaveCmdExecute(nullptr); });
    AddItem(FFileMenu, QStringLiteral("SaveAsMI"), [this] { SaveAsCmdExecute(nullptr); });
    FFileMenu->addSeparator();
    AddItem(FFileMenu, QStringLiteral("NewPageMI"), [this] { NewPageCmdExecute(); });
    AddItem(FFileMenu, QStringLiteral("NewDialogMI"), [this] { NewDialogCmdExecute(); });
    FFileMenu->addSeparator();
    AddItem(FFileMenu, QStringLiteral("ExitMI"), [this] { ExitCmdExecute(); });
    FFileMenu->addSeparator();
    AddItem(FEditMenu, QStringLiteral("UndoMI"), [this] { UndoCmdExecute(); });
    AddItem(FEditMenu, QStringLiteral("RedoMI"), [this] { RedoCmdExecute(); });
    AddItem(FEditMenu, QStringLiteral("PasteMI"), [this] { PasteCmdExecute(); });
    AddItem(FEditMenu, QStringLiteral("DeletePageMI"), [this] { DeletePageCmdExecute(); });
    AddItem(FEditMenu, QStringLiteral("EditMI"), [this] { OnEditObject(); });
    FPagePopup = new QMenu(this);
    FPagePopup->setObjectName(QStringLiteral("PagePopup"));
    FTabPopup = new QMenu(this);
    FTabPopup->setObjectName(QStringLiteral("TabPopup"));
    // The tab menu repeats four commands: each item runs its original and is enabled as that is
    // when the menu opens, so it never runs what the original would refuse.
    static const std::pair<const char*, const char*> kTabItems[] = {{"NewPageMI1", "NewPageMI"},
                                                                     {"NewDialogMI1", "NewDialogMI"},
                                                                     {"DeletePageMI1", "DeletePageMI"},
                                                                     {"PageSettingsMI1", "PageSettingsMI"}};
    // The original's name is captured and looked up at trigger time, so each copy acts through the
    // original's handler.
    for (const auto& [name, original] : kTabItems)
        AddItem(FTabPopup, QString::fromLatin1(name), [this, original = original] {
            if (QAction* a = MenuItem(QString::fromLatin1(original)))
                a->trigger();
        });
    connect(FTabPopup, &QMenu::aboutToShow, this, [this] {
        // The copies were added by the loop above, so MenuItem(name) is not null here.
        for (const auto& [name, original] : kTabItems)
            if (QAction* a = MenuItem(QString::fromLatin1(original)))
                MenuItem(QString::fromLatin1(name))->setEnabled(a->isEnabled());
    });
    // Toggles from the stored flag, not from the action's check state; the setter then puts the
    // check mark right.
    QAction* rulers = AddItem(FViewMenu, QStringLiteral("ShowRulersMI"), [this] { SetShowRulers(!FShowRulers); });
    rulers->setCheckable(true);
    QAction* guides = AddItem(FViewMenu, QStringLiteral("ShowGuidesMI"), [this] { SetShowGuides(!FShowGuides); });
    guides->setCheckable(true);

    FStandardTB = new QWidget(this);
    FStandardTB->setObjectName(QStringLiteral("StandardTB"));
    auto* bar = new QHBoxLayout(FStandardTB);
    bar->setContentsMargins(2, 1, 2, 1);
    bar->setSpacing(0);
    // The buttons come with the tool bars (CreateToolBars), each running its menu item.
    FScaleCB = new QComboBox(FStandardTB);
    FScaleCB->setObjectName(QStringLiteral("ScaleCB"));
    FScaleCB->setEditable(true);
    FScaleCB->setInsertPolicy(QComboBox::NoInsert);
    // A typed zoom is taken as typed: Qt's inline completion would make "20" the entry "200%".
    FScaleCB->setCompleter(nullptr);
    FScaleCB->setMinimumWidth(90);
    bar->addWidget(FScaleCB);
    bar->addStretch(1);
    // A chosen entry and Return in the typed text both lead to ScaleCBClick.
    connect(FScaleCB, &QComboBox::activated, this, [this](int) { Guarded([this] { ScaleCBClick(); }); });
    connect(FScaleCB->lineEdit(), &QLineEdit::returnPressed, this, [this] { Guarded([this] { ScaleCBClick(); }); });
    root->addWidget(FStandardTB);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    FObjectsTB = new QFrame(this);
    FObjectsTB->setObjectName(QStringLiteral("ObjectsTB1"));
    FObjectsTB->setFixedWidth(30);
    middle->addWidget(FObjectsTB);

    auto* back = new QWidget(this);
    back->setObjectName(QStringLiteral("BackPanel"));
    auto* backLayout = new QVBoxLayout(back);
    backLayout->setContentsMargins(0, 0, 0, 0);
    backLayout->setSpacing(0);
    FTabs = new QTabBar(back);
    FTabs->setObjectName(QStringLiteral("TabPanel"));
    FTabs->setExpanding(false);
    FTabs->setContextMenuPolicy(Qt::NoContextMenu);
    // The window filters the tab bar's events so that a right-button release opens the tab menu
    // (see eventFilter).
    FTabs->installEventFilter(this);
    // FillPageTabs and SetPage block the bar's signals while they set the current tab, so only a
    // change by the user reaches TabChange.
    connect(FTabs, &QTabBar::currentChanged, this, [this](int Index) { Guarded([this, Index] { TabChange(Index); }); });
    backLayout->addWidget(FTabs);
    // The docks and the page area share one splitter, so the user sizes the docks; the left dock
    // is itself split between the report tree and the inspector.
    FDockSplitter = new QSplitter(Qt::Horizontal, back);
    FDockSplitter->setObjectName(QStringLiteral("DockSplitter"));
    FDockSplitter->setChildrenCollapsible(false);
    // The left dock is the splitter's first widget, the page area its second and the right dock
    // its third, the order that the stretch factors and the splitterMoved handler below rely on.
    FLeftDockTB = new QSplitter(Qt::Vertical, FDockSplitter);
    FLeftDockTB->setObjectName(QStringLiteral("LeftDockTB"));
    FLeftDockTB->setChildrenCollapsible(false);
    FLeftDockTB->setHandleWidth(5);
    FDockSplitter->addWidget(FLeftDockTB);

    // One stacked area shows either the scroll box with its rulers or the code panel; SetPage
    // switches between them.
    FCenter = new QStackedWidget(back);
    FScrollBoxPanel = new QWidget(FCenter);
    FScrollBoxPanel->setObjectName(QStringLiteral("ScrollBoxPanel"));
    auto* grid = new QGridLayout(FScrollBoxPanel);
    grid->setContentsMargins(0, 2, 0, 0);
    grid->setSpacing(0);
    FTopRuler = new TpgnRuler(FScrollBoxPanel);
    FTopRuler->setObjectName(QStringLiteral("TopRuler"));
    FTopRuler->setFixedHeight(20);
    FLeftRuler = new TpgnRuler(FScrollBoxPanel);
    FLeftRuler->setObjectName(QStringLiteral("LeftRuler"));
    FLeftRuler->SetVertical(true);
    FLeftRuler->setFixedWidth(20);
    FScrollBox = new TpgnScrollBox(FScrollBoxPanel);
    FScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    FScrollBox->OnPositionChanged = [this](QObject*) { ScrollBoxResize(); };
    // The viewport is filtered so that Ctrl+wheel zooms instead of scrolling.
    FScrollBox->viewport()->installEventFilter(this);
    grid->addWidget(FTopRuler, 0, 1);
    grid->addWidget(FLeftRuler, 1, 0);
    grid->addWidget(FScrollBox, 1, 1);
    FCenter->addWidget(FScrollBoxPanel);

    FCodePanel = new QWidget(FCenter);
    FCodePanel->setObjectName(QStringLiteral("CodePanel"));
    auto* code = new QVBoxLayout(FCodePanel);
    code->setContentsMargins(0, 0, 0, 0);
    code->setSpacing(0);
    FCodeTB = new QWidget(FCodePanel);
    FCodeTB->setObjectName(QStringLiteral("CodeTB"));
    auto* codeBar = new QHBoxLayout(FCodeTB);
    codeBar->setContentsMargins(2, 1, 2, 1);
    FLangCB = new QComboBox(FCodeTB);
    FLangCB->setObjectName(QStringLiteral("LangCB"));
    FLangCB->setMinimumWidth(120);
    codeBar->addWidget(FLangCB);
    codeBar->addStretch(1);
    connect(FLangCB, &QComboBox::currentIndexChanged, this, [this](int) { Guarded([this] { LangCBClick(); }); });
    // The bar keeps its own height; the editor (added with the surface) takes the rest.
    FCodeTB->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    code->addWidget(FCodeTB);
    FCenter->addWidget(FCodePanel);
    FDockSplitter->addWidget(FCenter);

    FRightDockTB = new QWidget(FDockSplitter);
    FRightDockTB->setObjectName(QStringLiteral("RightDockTB"));
    new QVBoxLayout(FRightDockTB);
    FRightDockTB->layout()->setContentsMargins(0, 0, 0, 0);
    FDockSplitter->addWidget(FRightDockTB);
    // A larger window gives the page area the room; the docks keep their widths.
    FDockSplitter->setStretchFactor(0, 0);
    FDockSplitter->setStretchFactor(1, 1);
    FDockSplitter->setStretchFactor(2, 0);
    connect(FDockSplitter, &QSplitter::splitterMoved, this, [this](int, int Index) {
        Guarded([this, Index] {
            // Handle 1 lies between the left dock and the page area; any other handle belongs to
            // the right dock.
            if (Index == 1)
                LeftDockTBResize();
            else
                RightDockTBResize();
        });
    });
    backLayout->addWidget(FDockSplitter, 1);
    middle->addWidget(back, 1);
    root->addLayout(middle, 1);

    FStatusBar = new QStatusBar(this);
    FStatusBar->setObjectName(QStringLiteral("StatusBar"));
    root->addWidget(FStatusBar);

    FTimer = new QTimer(this);
    // Each second ClipboardTimer refreshes the paste button; Init starts the timer, and Done and
    // the destructor stop it.
    FTimer->setInterval(1000);
    connect(FTimer, &QTimer::timeout, this, [this] { Guarded([this] { ClipboardTimer(); }); });
    BuildCommandMenus();
}

void TpgnDesignerForm::CreateWorkspace()
{
    // The surface is parented to the scroll box's content and works on this window's two object
    // lists through pointers, which is why the destructor detaches it from them.
    FWorkspace = pgnWorkspaceClass()(this, FScrollBox->Content());
    if (auto* ws = dynamic_cast<TDesignerWorkspace*>(FWorkspace)) {
        ws->SetShowGuides(FShowGuides);
        // A drop makes the field and its caption as the data tree's two boxes say.
        ws->OnFieldDropOptions = [this] {
            TDesignerWorkspace::TFieldDropOptions options;
            if (FDataTree) {
                options.CreateField = FDataTree->InsFieldCB()->isChecked();
                options.CreateCaption = FDataTree->InsCaptionCB()->isChecked();
            }
            return options;
        };
    }
    FWorkspace->SetObjects(&FObjects);
    FWorkspace->SetSelectedObjects(&FSelectedObjects);
    FWorkspace->SetOnModify([this](TpgnDesignerWorkspace* Sender) { OnModify(Sender); });
    FWorkspace->SetOnSelectionChanged([this](TpgnDesignerWorkspace* Sender) { OnSelectionChanged(Sender); });
    FWorkspace->SetOnEdit([this](TpgnDesignerWorkspace*) { OnEditObject(); });
    FWorkspace->SetOnNotifyPosition([this](const TpgnRect& R) { OnNotifyPosition(R); });
    FWorkspace->SetOnInsert([this](TpgnDesignerWorkspace*) { Guarded([this] { OnInsertObject(); }); });
    FWorkspace->SetOnPopup(
        [this](TpgnDesignerWorkspace*, float X, float Y) { Guarded([this, X, Y] { PagePopupPopup(X, Y); }); });

    FCodeWindow = pgnScriptEditorClass()(FCodePanel);
    static_cast<QVBoxLayout*>(FCodePanel->layout())->addWidget(FCodeWindow->Control(), 1);
    // The editor starts with the report's script; ReloadReport, undo and redo overwrite it later.
    if (FRep)
        FCodeWindow->SetLines(FRep->ScriptText()->toQStringList());
    FCodeWindow->OnChange = [this] { OnCodeChanged(); };
    // Caret moves update the status bar only while the code tab is shown.
    FCodeWindow->OnCaretMove = [this] {
        if (!FPage)
            OnNotifyPosition(TpgnRect());
    };
}

void TpgnDesignerForm::CreateToolWindows()
{
    // CreateTrees comes first because FReportTree is used below for the left dock's split.
    CreateTrees();
    FInspector = new TpgnObjectInspector(this, FLeftDockTB);
    FInspector->setObjectName(QStringLiteral("Inspector"));
    FLeftDockTB->addWidget(FInspector);
    // Neither side of the left dock's split shrinks below 100 px, so the user cannot lose one.
    FReportTree->setMinimumHeight(100);
    FInspector->setMinimumHeight(100);
    FInspector->OnModify = [this] {
        Guarded([this] {
            OnModify(FInspector);
            FInspector->UpdateProperties();
        });
    };
    // Only component selections are taken, and the selection becomes that one component.
    FInspector->OnSelectionChanged = [this](rtl::Persistent* Selected) {
        Guarded([this, Selected] {
            auto* c = dynamic_cast<TpgnComponent*>(Selected);
            if (!c)
                return;
            FSelectedObjects = {c};
            OnSelectionChanged(FInspector);
        });
    };
    InspectSelection();
    CreateCommandParts();
}

void TpgnDesignerForm::InspectSelection()
{
    if (!FInspector)
        return;
    // The lists are copied, so the inspector sees later changes only at the next call.
    FInspector->SetObjects(std::vector<rtl::Persistent*>(FObjects.begin(), FObjects.end()));
    FInspector->SetSelectedObjects(std::vector<rtl::Persistent*>(FSelectedObjects.begin(), FSelectedObjects.end()));
}

void TpgnDesignerForm::UpdateInspector()
{
    if (FInspector)
        FInspector->UpdateProperties();
}

void TpgnDesignerForm::InstallHooks()
{
    auto& windows = hookedWindows();
    // A window is listed once, however often it installs the hooks.
    if (std::find(windows.begin(), windows.end(), this) == windows.end())
        windows.push_back(this);
    TpgnDesignerHooks& hooks = pgnDesignerHooks();
    // Every hook is reassigned to this window, taking them from whichever window held them before.
    hooks.Units = [this] { return FUnits; };
    hooks.CanEditScript = [this] { return CheckOp(drDontEditReportScript); };
    // The editor takes the column as X and the line as Y.
    hooks.ShowCode = [this](int Line, int Column) {
        SwitchToCodeWindow();
        if (FCodeWindow)
            FCodeWindow->SetPos(Column, Line);
    };
    // GetCode reads the editor, so handlers typed but not yet stored in the report are listed.
    hooks.EventHandlers = [this](const QString& EventType) {
        rtl::StringList list;
        if (FRep)
            pgnGetEventHandlersList(*GetCode(), FRep->ScriptLanguage(), EventType, list);
        return list.toQStringList();
    };
    hooks.LocateEventHandler = [this](const QString& Handler) {
        return FRep ? pgnLocateEventHandler(*GetCode(), FRep->ScriptLanguage(), Handler) : -1;
    };
    // The new handler is written into the script list and then shown in the editor; -1 without
    // report, editor or main block.
    hooks.AddEvent = [this](const QString& Handler, const QString& EventType) {
        if (!FRep || !FCodeWindow)
            return -1;
        rtl::StringList* code = GetCode();
        const int line = pgnAddEvent(*code, FRep->ScriptLanguage(), EventType, Handler);
        if (line >= 0)
            FCodeWindow->SetLines(code->toQStringList());
        return line;
    };
    hooks.Styles = [this]() -> TpgnStyles* { return FRep ? FRep->Styles() : nullptr; };
    hooks.Window = [this]() -> QWidget* { return this; };
    hooks.CachePicture = [this](TpgnPictureView* Picture) {
        if (FPictureCache && Picture)
            FPictureCache->AddPicture(Picture);
    };
}

void TpgnDesignerForm::RemoveHooks()
{
    auto& windows = hookedWindows();
    const auto it = std::find(windows.begin(), windows.end(), this);
    if (it == windows.end())
        return;
    // Only the newest window holds the hooks, so only its leaving resets them and hands them to
    // the window listed before it. Example: with A, B and C listed, B leaving changes nothing; C
    // leaving then resets the hooks and A installs its own.
    const bool newest = it + 1 == windows.end();
    windows.erase(it);
    if (!newest)
        return;
    pgnDesignerHooks() = TpgnDesignerHooks();
    if (!windows.empty())
        windows.back()->InstallHooks();
}

void TpgnDesignerForm::FormShow(QObject* Sender)
{
    (void)Sender;
    // Init creates the picture cache and undo buffer that ReloadReport fills and clears, so it
    // runs before the report is loaded; the hooks are installed once the window parts exist.
    CreateWorkspace();
    CreateToolWindows();
    CreateObjectsToolbar();
    Init();
    InstallHooks();
    Localize();
    {
        const QSignalBlocker block(FScaleCB);
        FScaleCB->clear();
        // The six fixed zooms take entries 0 to 5, so page width and whole page are entries 6 and
        // 7, the indexes ScaleCBClick tests.
        for (const char* s : {"25%", "50%", "75%", "100%", "150%", "200%"})
            FScaleCB->addItem(QString::fromLatin1(s));
        FScaleCB->addItem(pgnResources().Get(QStringLiteral("zmPageWidth")));
        FScaleCB->addItem(pgnResources().Get(QStringLiteral("zmWholePage")));
    }
    RestoreState(false, false);
    ReloadReport();
    RestoreState(false, true);
    if (TpgnDesigner* comp = pgnDesignerComponent()) {
        FTemplatePath = comp->TemplateDir;
        if (comp->OnShow)
            comp->OnShow(this);
    }
    // The template path is the designer component's TemplateDir, else the report's application
    // folder.
    if (FTemplatePath.isEmpty() && FRep)
        FTemplatePath = FRep->GetApplicationFolder();
    FFileMenu->menuAction()->setVisible(true);
    MenuItem(QStringLiteral("OpenMI"))->setVisible(true);
    // FShown is set only after everything above has run.
    FShown = true;
}

void TpgnDesignerForm::Init()
{
    // The picture cache is made first because the undo buffer and the clipboard are given it.
    FPictureCache = std::make_unique<TpgnPictureCache>();
    FScale = 1;
    {
        const QSignalBlocker block(FLangCB);
        QStringList languages;
        ktGetLanguageList(languages);
        FLangCB->clear();
        FLangCB->addItems(languages);
    }
    // Puts the script templates into the text store each time a window initializes; the code
    // utilities read them from there.
    pgnAddCodeRes();
    FUndoBuffer = std::make_unique<TpgnUndoBuffer>();
    FUndoBuffer->SetPictureCache(FPictureCache.get());
    FClipboard = std::make_unique<TpgnClipboard>(this);
    FClipboard->SetPictureCache(FPictureCache.get());
    FTimer->start();
    FRecentFiles.Clear();
    FPagePositions.fill(QString());
    if (FIsPreviewDesigner) {
        TpgnDesigner* old = pgnDesignerComponent();
        if (old)
            FOldDesignerComp = old->WeakRef();
        // Constructing it makes the preview designer the one pgnDesignerComponent and CheckOp
        // answer, with the fixed restrictions below plus every one the displaced designer had.
        // Done frees it and puts the old designer back if that still exists.
        FPreviewDesignerComp = std::make_unique<TpgnDesigner>(nullptr);
        FPreviewDesignerComp->Restrictions = {drDontDeletePage,    drDontCreatePage,   drDontCreateReport,
                                              drDontLoadReport,    drDontPreviewReport, drDontEditVariables,
                                              drDontChangeReportOptions};
        // Walks every restriction value from the first to the last in turn.
        if (old)
            for (int r = drDontInsertObject; r <= drDontEditInternalDatasets; ++r)
                if (old->Restrictions.Contains(static_cast<TpgnDesignerRestriction>(r)))
                    FPreviewDesignerComp->Restrictions.Include(static_cast<TpgnDesignerRestriction>(r));
        // One page is designed: no bands are added to it.
        if (FObjectBandB)
            FObjectBandB->SetEnabled(false);
    }
    if (FRep)
        FRep->SelectPrinter();
    // NewMI is hidden in this window.
    MenuItem(QStringLiteral("NewMI"))->setVisible(false);
    const struct
    {
        const char* Name;
        TpgnDesignerRestriction Op;
    } items[] = {{"NewReportMI", drDontCreateReport},
                 {"NewPageMI", drDontCreatePage},
                 {"NewDialogMI", drDontCreatePage},
                 {"SaveAsMI", drDontSaveReport},
                 {"OpenMI", drDontLoadReport},
                 {"ReportSettingsMI", drDontChangeReportOptions},
                 {"ReportStylesMI", drDontChangeReportOptions},
                 {"ReportDataMI", drDontEditReportData},
                 {"VariablesMI", drDontEditVariables},
                 {"PreviewMI", drDontPreviewReport}};
    // The tab menu's copy can only lose its enabled state here, never gain it.
    if (QAction* a = MenuItem(QStringLiteral("NewDialogMI1")))
        a->setEnabled(a->isEnabled() && CheckOp(drDontCreatePage));
    for (const auto& i : items)
        EnableCommand(QString::fromLatin1(i.Name), CheckOp(i.Op));
}

void TpgnDesignerForm::Done()
{
    // RemoveHooks returns at once when the window is no longer listed, so it is harmless after an
    // earlier call.
    RemoveHooks();
    if (FTimer)
        FTimer->stop();
    if (FIsPreviewDesigner && FPreviewDesignerComp) {
        // Freeing the preview designer empties the slot; the displaced designer is written back
        // only if its shared cell still exists.
        FPreviewDesignerComp.reset();
        if (std::shared_ptr<TpgnDesigner*> old = FOldDesignerComp.lock())
            designerSlot() = *old;
        FOldDesignerComp.reset();
    }
}

bool TpgnDesignerForm::CheckOp(TpgnDesignerRestriction Op) const
{
    const TpgnDesigner* comp = pgnDesignerComponent();
    // True means allowed: without a designer component nothing is restricted.
    return !comp || !comp->Restrictions.Contains(Op);
}

QString TpgnDesignerForm::GetReportName() const
{
    // Example: with no file name and extension "pgn" the name is "Untitled.pgn"; "/r/a.pgn" gives
    // "a.pgn", and a name without slash is returned whole.
    if (!FRep || FRep->FileName().isEmpty())
        return QStringLiteral("Untitled.") + FTemplateExt;
    const QString name = FRep->FileName();
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

void TpgnDesignerForm::UpdateCaption()
{
    setWindowTitle(QStringLiteral("Paginor - ") + GetReportName());
}

rtl::StringList* TpgnDesignerForm::GetCode()
{
    // Rebuilt in one member list on each call, from the editor's lines when there is an editor and
    // from the report's script otherwise; a pointer from an earlier call sees the new contents.
    FCode.Clear();
    if (FCodeWindow)
        FCode.AddStrings(FCodeWindow->Lines());
    else if (FRep)
        FCode.Assign(*FRep->ScriptText());
    return &FCode;
}

QString TpgnDesignerForm::InsertExpression(const QString& Expr)
{
    const auto& slot = pgnDialogTable().TpgnExprEditorForm;
    QString text = Expr;
    // Empty when no expression editor is registered or the user cancels it.
    if (!slot || !slot(this, text))
        return QString();
    return text;
}

void TpgnDesignerForm::Lock()
{
    // Before undo or redo replaces the report's objects, the lists are emptied and the surface and
    // inspector stop updating, so neither reads a component about to be freed; ReloadObjects turns
    // updating back on.
    FObjects.clear();
    FSelectedObjects.clear();
    if (FWorkspace) {
        FWorkspace->DisableUpdate();
        FWorkspace->SetPage(nullptr);
    }
    if (FInspector)
        FInspector->DisableUpdate();
}

// ---- pages ----

void TpgnDesignerForm::NewReportPage(const QString& Name)
{
    // A dot-matrix report gets a dot-matrix page; the page joins the report through its
    // constructor.
    TpgnReportPage* page = FRep->DotMatrixReport() ? new TpgnDMPPage(FRep) : new TpgnReportPage(FRep);
    page->SetName(Name);
    page->SetDefaults();
}

void TpgnDesignerForm::EmptyReport()
{
    FRep->Clear();
    auto* data = new TpgnDataPage(FRep);
    data->SetName(QStringLiteral("Data"));
    NewReportPage(QStringLiteral("Page1"));
}

void TpgnDesignerForm::ReloadReport()
{
    if (!FRep)
        return;
    // A report with no page at all gets a data page and Page1, as EmptyReport makes them.
    if (!TabPage(1)) {
        auto* data = new TpgnDataPage(FRep);
        data->SetName(QStringLiteral("Data"));
        NewReportPage(QStringLiteral("Page1"));
    }
    if (!FIsPreviewDesigner)
        FRep->CheckDataPage();
    {
        // Blocked so that setting the box does not run LangCBClick.
        const QSignalBlocker block(FLangCB);
        FLangCB->setCurrentIndex(FLangCB->findText(FRep->ScriptLanguage()));
    }
    if (FCodeWindow)
        FCodeWindow->SetLines(FRep->ScriptText()->toQStringList());
    UpdateSyntaxType();
    // -2 shows the first page that is not the data page.
    ReloadPages(-2);
    UpdateRecentFiles(FRep->FileName());
    UpdateCaption();
    UpdateStyles();
    if (FPictureCache) {
        FPictureCache->Clear();
        // Iterates a copy of the object list.
        for (TpgnComponent* c : std::vector<TpgnComponent*>(FRep->AllObjects()))
            if (auto* p = dynamic_cast<TpgnPictureView*>(c))
                FPictureCache->AddPicture(p);
    }
    // After the clear, SetModified(false) takes the first snapshot, the state that undo never goes
    // past.
    if (FUndoBuffer)
        FUndoBuffer->ClearUndo();
    SetModified(false);
}

void TpgnDesignerForm::FillPageTabs()
{
    // Blocked so that rebuilding the tabs does not run TabChange.
    const QSignalBlocker block(FTabs);
    while (FTabs->count() > 0)
        FTabs->removeTab(0);
    // Tab 0 is the code tab; page tabs follow in report order, one per non-null page, the
    // numbering TabPage and SetPage use.
    FTabs->addTab(pgnResources().Get(QStringLiteral("dsCode")));
    int shown = 0;
    for (int i = 0; i < FRep->PagesCount(); ++i) {
        // A report built in code may hold other components (its data sets) beside its pages.
        TpgnPage* p = FRep->Pages(i);
        if (!p)
            continue;
        p->SetIsDesigning(true);
        auto* rp = dynamic_cast<TpgnReportPage*>(p);
        // A sub-report page is named after its sub-report, and an unnamed page is numbered by its
        // report index plus 1, not by its tab.
        QString text;
        if (rp && rp->IsSubReport())
            text = rp->SubReport()->Name();
        else if (dynamic_cast<TpgnDataPage*>(p))
            text = pgnResources().Get(QStringLiteral("dsData"));
        else if (p->Name().isEmpty())
            text = pgnResources().Get(QStringLiteral("dsPage")) + QString::number(i + 1);
        else
            text = p->Name();
        FTabs->addTab(text);
        if (p == FPage)
            shown = FTabs->count() - 1;
    }
    // The tab of the shown page, or the code tab when that page is not listed.
    FTabs->setCurrentIndex(shown);
}

void TpgnDesignerForm::ReloadPages(int Index)
{
    if (!FRep)
        return;
    FillPageTabs();
    // -1 shows the code tab; any other index out of range falls back to the first page's tab.
    if (Index == -1) {
        SetPage(nullptr);
    } else if (Index == -2) {
        // The first page that is not the data page; without one the data page, and without any
        // page the code tab: the window never keeps showing a page that is gone.
        TpgnPage* shown = TabPage(1);
        for (int i = 0; i < FRep->PagesCount(); ++i)
            if (TpgnPage* p = FRep->Pages(i); p && !dynamic_cast<TpgnDataPage*>(p)) {
                shown = p;
                break;
            }
        SetPage(shown);
    } else {
        TpgnPage* p = Index >= 0 && Index < FRep->PagesCount() ? FRep->Pages(Index) : nullptr;
        SetPage(p ? p : TabPage(1));
    }
}

TpgnPage* TpgnDesignerForm::TabPage(int Tab) const
{
    // Tabs are counted 1-based over non-null pages only. Example: pages data, null and Page1 make
    // tab 2 Page1; tab 0 or a tab past the last gives null.
    int tab = 0;
    for (int i = 0; FRep && i < FRep->PagesCount(); ++i)
        if (TpgnPage* p = FRep->Pages(i); p && ++tab == Tab)
            return p;
    return nullptr;
}

void TpgnDesignerForm::SetPage(TpgnPage* Value)
{
    TpgnCustomDesigner::SetPage(Value);
    int tab = 0;
    // The tab is the page's position among non-null pages; a null page, or one not in the report,
    // selects the code tab.
    if (Value && FRep)
        for (int i = 0, t = 0; i < FRep->PagesCount(); ++i)
            if (TpgnPage* p = FRep->Pages(i)) {
                ++t;
                if (p == Value)
                    tab = t;
            }
    {
        const QSignalBlocker block(FTabs);
        FTabs->setCurrentIndex(tab);
    }
    // A null page means the code tab: the code panel is shown, takes the focus below, and the
    // status bar shows the caret.
    FCenter->setCurrentWidget(Value ? FScrollBoxPanel : FCodePanel);
    UpdateControls();
    SwitchToolbar();
    if (!Value) {
        if (FCodeWindow)
            FCodeWindow->Control()->setFocus();
        OnNotifyPosition(TpgnRect());
        return;
    }
    if (!FWorkspace)
        return;
    // The surface re-stacks bands while units and sizes change: it works on the new page, and on
    // its objects only once ReloadObjects has listed them.
    FObjects.clear();
    FSelectedObjects.clear();
    FWorkspace->SetPage(Value);
    FWorkspace->SetParent(FScrollBox->Content());
    if (auto* rp = dynamic_cast<TpgnReportPage*>(Value)) {
        FWorkspace->SetColor(0xFFFFFFFF);
        FWorkspace->SetScale(FScale);
        // Dot-matrix pages are laid out in characters; other report pages go back to the units
        // kept in FOldUnits.
        SetUnits(dynamic_cast<TpgnDMPPage*>(rp) ? duChars : FOldUnits);
    } else if (dynamic_cast<TpgnDialogPage*>(Value)) {
        // Dialog and data pages use pixels at scale 1 with a grid step of FGridSize4; dialog pages
        // get the dialog grid and their own colour, data pages no grid.
        SetUnits(duPixels);
        FWorkspace->SetGridType(gtDialog);
        FWorkspace->SetGridX(FGridSize4);
        FWorkspace->SetGridY(FGridSize4);
        FWorkspace->SetColor(static_cast<TpgnDialogPage*>(Value)->Color());
        FWorkspace->SetScale(1);
    } else if (dynamic_cast<TpgnDataPage*>(Value)) {
        SetUnits(duPixels);
        FWorkspace->SetColor(0xFFFFFFFF);
        FWorkspace->SetScale(1);
        FWorkspace->SetGridType(gtNone);
        FWorkspace->SetGridX(FGridSize4);
        FWorkspace->SetGridY(FGridSize4);
    } else {
        // Any other page type is only logged in the report's errors; its dimensions are still set
        // below.
        FRep->Errors().Add(QStringLiteral("Page object is not page"));
    }
    UpdatePageDimensions();
    if (isVisible())
        FScrollBox->setFocus();
    ReloadObjects();
    RestoreScrollPosition();
}

void TpgnDesignerForm::ReloadObjects()
{
    // The report and the page are added to the page's objects so the inspector can offer them, and
    // the page alone is selected. FPage and FWorkspace must be set, which SetPage checks before
    // calling this.
    FObjects = FPage->AllObjects();
    FObjects.push_back(FRep);
    FObjects.push_back(FPage);
    FSelectedObjects = {FPage};
    FWorkspace->SetPage(FPage);
    FWorkspace->EnableUpdate();
    FWorkspace->AdjustBands(true);
    if (FInspector)
        FInspector->EnableUpdate();
    UpdateDataTree();
    if (FReportTree)
        FReportTree->UpdateItems();
    // Sent as this window, so the surface and the inspector both refresh.
    OnSelectionChanged(this);
}

void TpgnDesignerForm::TabChange(int Index)
{
    if (!FRep || Index < 0)
        return;
    // The code tab is shown only when script editing is allowed, else tab 1; tab 1 in turn only
    // when internal datasets may be edited, else tab 2.
    if (Index == 0) {
        if (CheckOp(drDontEditReportScript)) {
            SetPage(nullptr);
            return;
        }
        Index = 1;
    }
    if (Index == 1 && !CheckOp(drDontEditInternalDatasets))
        Index = 2;
    // A tab with no page keeps the current page, which puts the tab bar back on it.
    if (TpgnPage* p = TabPage(Index))
        SetPage(p);
    else
        SetPage(FPage);
    KeepLastSnapshot(); // a page shown the first time gets its bands stacked
}

void TpgnDesignerForm::SaveScrollPosition()
{
    const int tab = FTabs->currentIndex();
    // Only tabs 1 to 254 keep a position; the code tab and later tabs keep none.
    if (tab < 1 || tab > 254)
        return;
    // Stored as "x:y" of the two scroll bars, for example "0:340".
    FPagePositions[static_cast<size_t>(tab)] = QStringLiteral("%1:%2")
                                                   .arg(FScrollBox->horizontalScrollBar()->value())
                                                   .arg(FScrollBox->verticalScrollBar()->value());
}

void TpgnDesignerForm::RestoreScrollPosition()
{
    const int tab = FTabs->currentIndex();
    int x = 0;
    int y = 0;
    if (tab >= 1 && tab <= 254) {
        // A missing or malformed entry scrolls to 0, 0.
        const QStringList parts = FPagePositions[static_cast<size_t>(tab)].split(QLatin1Char(':'));
        if (parts.size() == 2) {
            x = parts[0].toInt();
            y = parts[1].toInt();
        }
    }
    FScrollBox->horizontalScrollBar()->setValue(x);
    FScrollBox->verticalScrollBar()->setValue(y);
}

// ---- the Modified protocol ----

void TpgnDesignerForm::SetModified(bool Value)
{
    TpgnCustomDesigner::SetModified(Value);
    // The editor's script is copied into the report first, so the snapshot below holds it.
    if (FRep && FCodeWindow)
        FRep->SetScriptText(rtl::StringList(FCodeWindow->Lines()));
    // The bands are stacked before the snapshot, so that it holds the report as shown (the
    // surface stacks them itself before it reports its own edits).
    const bool restack = FWorkspace && FPage && FModifiedBy != FWorkspace;
    if (restack)
        FWorkspace->AdjustBands(true);
    if (FUndoBuffer && FRep) {
        if (TpgnComponent* document = Document())
            FUndoBuffer->AddUndo(document);
        // A new change drops everything that could be redone.
        FUndoBuffer->ClearRedo();
    }
    // Also when the window made the change and keeps its tool bars as they are.
    EnableUndoRedo();
    if (FWorkspace)
        FWorkspace->TakeBandsMoved(); // the snapshot holds them
    // The save item is shown only while there are changes.
    if (QAction* save = MenuItem(QStringLiteral("SaveMI")))
        save->setVisible(Value);
    EnableCommand(QStringLiteral("SaveB"), Value);
    if (FModifiedBy != this)
        UpdateControls();
    // A page renamed in the inspector gets its new tab text.
    if (FInspector && FModifiedBy == FInspector && FPage && !FSelectedObjects.empty() &&
        FSelectedObjects.front() == FPage) {
        // While set, the ReloadPages below cannot run the selection hub, which returns at once.
        FLockSelectionChanged = true;
        ReloadPages(PageIndex());
        FLockSelectionChanged = false;
    }
    if (restack)
        FWorkspace->UpdateView();
    if (FInspector && FModifiedBy != FInspector)
        FInspector->UpdateProperties();
    if (FReportTree)
        FReportTree->UpdateItems();
    // Cleared so that the next SetModified without OnModify has no sender.
    FModifiedBy = nullptr;
}

void TpgnDesignerForm::OnModify(QObject* Sender)
{
    // Each view reports its edits here, so SetModified knows which view not to refresh.
    FModifiedBy = Sender;
    SetModified(true);
}

void TpgnDesignerForm::OnCodeChanged()
{
    // Typing counts only on the code tab; it marks the report modified and enables undo without
    // taking a snapshot, which is why undo compares the code text.
    if (FPage)
        return;
    FModified = true;
    // The save button is enabled only when saving is not restricted.
    OfferSave(CheckOp(drDontSaveReport));
    EnableCommand(QStringLiteral("UndoB"), true);
}

void TpgnDesignerForm::OfferSave(bool Enabled)
{
    // Qt disables a hidden action: the item is shown wherever the button may save.
    if (QAction* save = MenuItem(QStringLiteral("SaveMI")))
        save->setVisible(true);
    EnableCommand(QStringLiteral("SaveB"), Enabled);
}

int TpgnDesignerForm::PageIndex() const
{
    if (!FPage || !FRep)
        return 0;
    const auto& pages = FRep->Objects();
    // The page's position among the report's objects; 0 without page or report, and the list size
    // when the page is not in it.
    return static_cast<int>(std::find(pages.begin(), pages.end(), FPage) - pages.begin());
}

std::unique_ptr<TpgnReportPage> TpgnDesignerForm::NewPageOfCurrentKind() const
{
    // A page without parent, of the current page's kind, for undo or redo to fill.
    if (dynamic_cast<TpgnDMPPage*>(FPage))
        return std::make_unique<TpgnDMPPage>(nullptr);
    return std::make_unique<TpgnReportPage>(nullptr);
}

TpgnComponent* TpgnDesignerForm::Document() const
{
    // A preview designer edits one page, so its snapshots hold that page; otherwise they hold the
    // whole report.
    return FIsPreviewDesigner ? static_cast<TpgnComponent*>(FPage) : FRep;
}

void TpgnDesignerForm::KeepLastSnapshot()
{
    // Re-stacking alone is no undo step: when the surface answers that bands moved, the last
    // snapshot is overwritten with the present state instead of adding one.
    if (!FWorkspace || !FWorkspace->TakeBandsMoved())
        return;
    if (FUndoBuffer && FUndoBuffer->UndoCount() > 0 && FRep)
        if (TpgnComponent* document = Document())
            FUndoBuffer->ReplaceLast(document);
}

void TpgnDesignerForm::ReplacePage(std::unique_ptr<TpgnReportPage> Page, int Index)
{
    // The shown page is freed first; the new page is parented to the report at Index and shown
    // through ReloadPages(Index).
    delete FPage;
    FPage = nullptr;
    TpgnReportPage* page = Page.release();
    page->SetParent(FRep);
    FRep->SetChildIndex(page, Index);
    ReloadPages(Index);
}

void TpgnDesignerForm::UndoCmdExecute()
{
    // On the code tab, undo is the editor's own.
    if (!FPage) {
        if (FCodeWindow)
            FCodeWindow->Undo();
        return;
    }
    // The last snapshot is the current state, so at least two are needed to go back one step.
    if (!FUndoBuffer || FUndoBuffer->UndoCount() < 2)
        return;
    const int index = PageIndex();
    // Lock runs before the buffer replaces the objects, and KeepLastSnapshot first folds any band
    // re-stacking into the last snapshot.
    Lock();
    KeepLastSnapshot();
    // Every change but typing code records a snapshot, so the last one holds the current state
    // unless the code changed since: then the state is written anew.
    bool codeKept = true;
    if (FCodeWindow) {
        const QStringList lines = FCodeWindow->Lines();
        codeKept = FRep->ScriptText()->toQStringList() == lines;
        FRep->SetScriptText(rtl::StringList(lines));
    }
    SaveScrollPosition();
    if (FIsPreviewDesigner) {
        std::unique_ptr<TpgnReportPage> fresh = NewPageOfCurrentKind();
        // The current page goes to redo, and a fresh page filled from the previous snapshot takes
        // its place.
        FUndoBuffer->AddRedo(FPage);
        FUndoBuffer->GetUndo(fresh.get());
        ReplacePage(std::move(fresh), index);
    } else {
        // When the code is unchanged the last snapshot already equals the current state and moves
        // to redo; otherwise the current report, with its typed code, is written to redo.
        if (codeKept)
            FUndoBuffer->AddRedoFromLast();
        else
            FUndoBuffer->AddRedo(FRep);
        FUndoBuffer->GetUndo(FRep);
        if (FCodeWindow)
            FCodeWindow->SetLines(FRep->ScriptText()->toQStringList());
        ReloadPages(index);
    }
    KeepLastSnapshot(); // the grid may have changed since the snapshot was taken
    RestoreScrollPosition();
    // After undoing past a save, saving is offered again.
    if (!FModified)
        OfferSave(true);
}

void TpgnDesignerForm::RedoCmdExecute()
{
    // Needs one redo step; a preview designer also needs its page.
    if (!FUndoBuffer || FUndoBuffer->RedoCount() < 1 || !FRep || (FIsPreviewDesigner && !FPage))
        return;
    const int index = PageIndex();
    Lock();
    SaveScrollPosition();
    if (FIsPreviewDesigner) {
        std::unique_ptr<TpgnReportPage> fresh = NewPageOfCurrentKind();
        FUndoBuffer->GetRedo(fresh.get());
        ReplacePage(std::move(fresh), index);
    } else {
        // The report is marked as reloading while the snapshot is read, and unmarked again before
        // an exception goes on.
        FRep->SetReloading(true);
        try {
            FUndoBuffer->GetRedo(FRep);
        } catch (...) {
            FRep->SetReloading(false);
            throw;
        }
        FRep->SetReloading(false);
        if (FCodeWindow)
            FCodeWindow->SetLines(FRep->ScriptText()->toQStringList());
        ReloadPages(index);
    }
    // Taken once the reload has stacked the bands, so that it holds the report as shown.
    if (TpgnComponent* document = Document())
        FUndoBuffer->AddUndo(document);
    EnableUndoRedo(); // the reload refreshed the tool bars before this entry
    if (FWorkspace)
        FWorkspace->TakeBandsMoved();
    RestoreScrollPosition();
}

void TpgnDesignerForm::ClipboardTimer()
{
    // On the code tab paste stays enabled, since the editor pastes for itself; on a page only
    // while the clipboard holds something to paste.
    EnableCommand(QStringLiteral("PasteB"), (FClipboard && FClipboard->PasteAvailable()) || !FPage);
}

// ---- selection and editing ----

void TpgnDesignerForm::OnSelectionChanged(QObject* Sender)
{
    // The hub for every view: Sender is the view the change came from, which is not refreshed from
    // itself, and nothing happens while FLockSelectionChanged is set.
    if (FLockSelectionChanged)
        return;
    ReportTreeSelection(Sender);
    if (FWorkspace && Sender != FWorkspace && FPage)
        FWorkspace->UpdateView();
    if (Sender != FInspector)
        InspectSelection();
    if (FDataTree)
        FDataTree->UpdateSelection();
    UpdateControls();
}

void TpgnDesignerForm::OnEditObject()
{
    if (FSelectedObjects.empty())
        return;
    TpgnComponent* c = FSelectedObjects.front();
    // Only the first selected object is edited, and one restricted from editing is left alone.
    if (c->Restrictions().Contains(rfDontEdit))
        return;
    std::unique_ptr<TpgnComponentEditor> editor = pgnComponentEditors().GetComponentEditor(c, this, nullptr);
    // Marked modified only when an editor exists and the edit is confirmed; editing the page
    // itself resizes the surface.
    if (editor && pgnEditComponent(*editor)) {
        SetModified(true);
        if (c == FPage)
            UpdatePageDimensions();
    }
}

void TpgnDesignerForm::UpdatePage()
{
    if (FWorkspace)
        FWorkspace->UpdateView();
}

// ---- view state ----

void TpgnDesignerForm::SetScale(double Value)
{
    // !(Value > 0) also catches NaN. Example: 0 or NaN becomes 1 and 35 becomes 20, the largest
    // zoom surfacePixels allows for.
    if (!(Value > 0))
        Value = 1;
    if (Value > 20)
        Value = 20;
    FScale = Value;
    FTopRuler->SetScale(Value);
    FLeftRuler->SetScale(Value);
    if (FWorkspace)
        FWorkspace->SetScale(Value);
    ShowScale();
    if (FPage)
        UpdatePageDimensions();
}

void TpgnDesignerForm::ShowScale()
{
    const QSignalBlocker block(FScaleCB);
    // Example: a scale of 1.5 shows "150%"; blocked so that showing it does not run ScaleCBClick.
    ShowInBox(FScaleCB, QString::number(std::lround(FScale * 100)) + QLatin1Char('%'));
}

void TpgnDesignerForm::ScaleCBClick()
{
    // What the box refuses gives way to the zoom in force: a click on the page changes nothing
    // that would put the box right.
    auto* page = dynamic_cast<TpgnReportPage*>(FPage);
    QString text = FScaleCB->currentText();
    // An entry counts as page width or whole page only while the box's text is still that entry's
    // text, since typing can leave the index behind.
    const int entry = FScaleCB->currentIndex();
    // A page without width or height has no page-width or whole-page zoom.
    if (page && entry == 6 && text == FScaleCB->itemText(6)) {
        // Example: 210 mm paper is 793.7 px; with an 834 px scroll box, (834 - 40) / 793.7 * 100
        // gives "100".
        const double width = page->PaperWidth() * 96 / 25.4;
        if (!(width > 0) || !std::isfinite(width)) {
            ShowScale();
            return;
        }
        text = QString::number(std::nearbyint((FScrollBox->width() - 40) / width * 100));
    } else if (page && entry == 7 && text == FScaleCB->itemText(7)) {
        // Example: 210 x 297 mm is 794 x 1123 px; an 834 x 600 box gives min(814 / 794, 580 /
        // 1123) * 100, about 51.6, so "52".
        const double width = std::nearbyint(page->PaperWidth() * 96 / 25.4);
        const double height = std::nearbyint(page->PaperHeight() * 96 / 25.4);
        if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) {
            ShowScale();
            return;
        }
        text = QString::number(
            std::nearbyint(std::min((FScrollBox->width() - 20) / width, (FScrollBox->height() - 20) / height) * 100));
    }
    // Only the first % becomes a blank, then every blank is removed: "150 %" and "150%" both
    // become "150".
    const qsizetype percent = text.indexOf(QLatin1Char('%'));
    if (percent >= 0)
        text[percent] = QLatin1Char(' ');
    text.remove(QLatin1Char(' '));
    if (text.isEmpty())
        return;
    double value = 0;
    try {
        value = pgnStrToFloat(text);
    } catch (const rtl::EConvertError&) {
        ShowScale();
        throw;
    }
    // A zoom is never NaN or infinite.
    if (!std::isfinite(value)) {
        ShowScale();
        return;
    }
    // The box holds percent, so 150 becomes a scale of 1.5.
    SetScale(value / 100);
    FScrollBox->setFocus();
}

void TpgnDesignerForm::SetUnits(TpgnDesignerUnits Value)
{
    FUnits = Value;
    FTopRuler->SetUnits(static_cast<TpgnRulerUnits>(Value));
    FLeftRuler->SetUnits(static_cast<TpgnRulerUnits>(Value));
    if (!FWorkspace)
        return;
    switch (Value) {
    // Each unit brings its own grid: FGridSize1 for centimetres, FGridSize2 for inches, FGridSize3
    // for pixels, and a fixed 9.6 x 17 pixel cell for characters, the cell mmToUnits uses.
    case duCM:
        FWorkspace->SetGridType(gt1cm);
        FWorkspace->SetGridX(FGridSize1 * pg1cm);
        FWorkspace->SetGridY(FGridSize1 * pg1cm);
        break;
    case duInches:
        FWorkspace->SetGridType(gt1in);
        FWorkspace->SetGridX(FGridSize2 * pg1in);
        FWorkspace->SetGridY(FGridSize2 * pg1in);
        break;
    case duPixels:
        FWorkspace->SetGridType(gt1pt);
        FWorkspace->SetGridX(FGridSize3);
        FWorkspace->SetGridY(FGridSize3);
        break;
    case duChars:
        FWorkspace->SetGridType(gtChar);
        FWorkspace->SetGridX(9.6);
        FWorkspace->SetGridY(17);
        break;
    }
    // On a page the bands are re-stacked on the new grid, and the selection is refreshed.
    if (FPage) {
        FWorkspace->AdjustBands(true);
        KeepLastSnapshot(); // the bands stand on the new grid
        if (!FSelectedObjects.empty())
            OnSelectionChanged(this);
    }
}

void TpgnDesignerForm::SetShowGrid(bool Value)
{
    FShowGrid = Value;
    if (TpgnToolButton* b = Button(QStringLiteral("ShowGridB")))
        b->setChecked(Value);
    if (FWorkspace)
        FWorkspace->SetShowGrid(Value);
}

void TpgnDesignerForm::SetGridAlign(bool Value)
{
    FGridAlign = Value;
    if (TpgnToolButton* b = Button(QStringLiteral("AlignToGridB")))
        b->setChecked(Value);
    if (FWorkspace)
        FWorkspace->SetGridAlign(Value);
}

void TpgnDesignerForm::SetShowRulers(bool Value)
{
    FShowRulers = Value;
    FTopRuler->setVisible(Value);
    FLeftRuler->setVisible(Value);
    if (QAction* a = MenuItem(QStringLiteral("ShowRulersMI")))
        a->setChecked(Value);
}

void TpgnDesignerForm::SetShowGuides(bool Value)
{
    FShowGuides = Value;
    if (auto* ws = dynamic_cast<TDesignerWorkspace*>(FWorkspace))
        ws->SetShowGuides(Value);
    if (QAction* a = MenuItem(QStringLiteral("ShowGuidesMI")))
        a->setChecked(Value);
}

namespace {

// Grid steps are divided by and looped over: only values above 0 that are finite are taken.
void setGridSize(double& Field, double Value)
{
    // Zero, negative, NaN and infinite values leave the field unchanged.
    if (std::isfinite(Value) && Value > 0)
        Field = Value;
}

} // namespace

void TpgnDesignerForm::SetGridSize1(double Value)
{
    setGridSize(FGridSize1, Value);
}

void TpgnDesignerForm::SetGridSize2(double Value)
{
    setGridSize(FGridSize2, Value);
}

void TpgnDesignerForm::SetGridSize3(double Value)
{
    setGridSize(FGridSize3, Value);
}

void TpgnDesignerForm::SetGridSize4(double Value)
{
    setGridSize(FGridSize4, Value);
}

double TpgnDesignerForm::mmToUnits(double mm, bool X) const
{
    // 3.77953 is pixels per millimetre at 96 per inch. Example: 25.4 mm is 2.54 cm, 1 inch and 96
    // pixels; in characters it is 96 / 9.6 = 10 across and 96 / 17 = 5.6, rounded to 6, down.
    switch (FUnits) {
    case duCM:
        return mm / 10;
    case duInches:
        return mm / 25.4;
    case duPixels:
        return mm * 96 / 25.4;
    case duChars:
        return std::nearbyint(mm * 3.77953 / (X ? 9.6 : 17));
    }
    return mm;
}

double TpgnDesignerForm::UnitsTomm(double mm, bool X) const
{
    switch (FUnits) {
    case duCM:
        return mm * 10;
    case duInches:
        return mm * 25.4;
    case duPixels:
        return mm / 96 * 25.4;
    case duChars:
        // The character count is rounded first: 10 across gives 10 * 9.6 / 3.77953 = 25.4 mm.
        return std::nearbyint(mm) * (X ? 9.6 : 17) / 3.77953;
    }
    return mm;
}

namespace {

// Report lengths become surface pixels within what a widget can be at the largest zoom (20), so
// a page size from a template can never overflow the surface's geometry.
int surfacePixels(double Pixels)
{
    // At the largest zoom of 20 the scaled page still fits a widget; zero, negative and NaN
    // lengths give 0.
    constexpr double limit = QWIDGETSIZE_MAX / 20;
    if (!(Pixels > 0))
        return 0;
    return static_cast<int>(std::nearbyint(std::min(Pixels, limit)));
}

int mmPixels(double mm)
{
    // Example: 210 mm is 793.7 px, giving 794.
    return surfacePixels(mm * 96 / 25.4);
}

} // namespace

void TpgnDesignerForm::UpdatePageDimensions()
{
    if (!FWorkspace || !FPage)
        return;
    // The scroll box returns to the top left whenever the page is sized.
    FScrollBox->horizontalScrollBar()->setValue(0);
    FScrollBox->verticalScrollBar()->setValue(0);
    if (auto* rp = dynamic_cast<TpgnReportPage*>(FPage)) {
        FWorkspace->SetOrigin(QPoint(10, 10));
        // A page with LargeDesignHeight is designed five times as tall: 297 mm becomes 1485 mm.
        const double height = rp->LargeDesignHeight() ? rp->PaperHeight() * 5 : rp->PaperHeight();
        FWorkspace->SetPageDimensions(mmPixels(rp->PaperWidth()), mmPixels(height),
                                      QMargins(mmPixels(rp->LeftMargin()), mmPixels(rp->TopMargin()),
                                               mmPixels(rp->RightMargin()), mmPixels(rp->BottomMargin())));
    } else if (auto* dp = dynamic_cast<TpgnDialogPage*>(FPage)) {
        FWorkspace->SetOrigin(QPoint(10, 10));
        // Dialog pages are sized from their client area in pixels without margins; other pages sit
        // at origin 0, 0 with their own width and height.
        FWorkspace->SetPageDimensions(surfacePixels(dp->ClientWidth()), surfacePixels(dp->ClientHeight()), QMargins());
    } else {
        FWorkspace->SetOrigin(QPoint(0, 0));
        FWorkspace->SetPageDimensions(surfacePixels(FPage->Width()), surfacePixels(FPage->Height()), QMargins());
    }
    ScrollBoxResize();
}

void TpgnDesignerForm::ScrollBoxResize()
{
    if (!FWorkspace)
        return;
    // The rulers' zero is where the surface draws report point 0.
    const QPoint at = FWorkspace->mapTo(FScrollBoxPanel, QPoint(pgnSurfaceInset, pgnSurfaceInset));
    const int x = at.x() - FTopRuler->x();
    const int y = at.y() - FLeftRuler->y();
    // Example: a surface scrolled 50 px left of the ruler's start gives offset 0 and start 50; one
    // 30 px to the right gives offset 30 and start 0.
    FTopRuler->SetOffset(std::max(0, x));
    FTopRuler->SetStart(std::max(0, -x));
    FLeftRuler->SetOffset(std::max(0, y));
    FLeftRuler->SetStart(std::max(0, -y));
}

void TpgnDesignerForm::OnNotifyPosition(const TpgnRect& R)
{
    if (!FPage) {
        // On the code tab the status bar shows the caret as "line; column", caret y before x.
        const QPoint caret = FCodeWindow ? FCodeWindow->CaretPos() : QPoint(1, 1);
        FCoord1 = QString::asprintf("%d; %d", caret.y(), caret.x());
        FCoord2.clear();
        FCoord3.clear();
        FStatusBar->showMessage(FCoord1);
        return;
    }
    double fx = 1;
    double fy = 1;
    // R is in surface pixels, and the factors turn it into the current units: 96 px is 1.00 inch,
    // 2.54 cm, or 10 characters across.
    switch (FUnits) {
    case duCM:
        fx = fy = 2.54 / 96;
        break;
    case duInches:
        fx = fy = 1.0 / 96;
        break;
    case duPixels:
        break;
    case duChars:
        fx = 1 / 9.6;
        fy = 1.0 / 17;
        break;
    }
    // While scaling, Right and Bottom are ratios shown as percentages, "%%" printing one %: 1.25
    // shows "%125.00".
    const bool scaling = FWorkspace && FWorkspace->Mode() == TpgnDesignMode1::dmScale;
    double left = R.Left * fx;
    double top = R.Top * fy;
    double right = scaling ? R.Right : R.Right * fx;
    double bottom = scaling ? R.Bottom : R.Bottom * fy;
    // Characters are whole numbers, truncated toward zero.
    if (FUnits == duChars) {
        left = std::trunc(left);
        top = std::trunc(top);
        right = std::trunc(right);
        bottom = std::trunc(bottom);
    }
    const bool onlyPage = FSelectedObjects.size() == 1 && FSelectedObjects.front() == FPage;
    if (scaling) {
        FCoord1 = QString::asprintf("%.2f; %.2f", left, top);
        FCoord3 = QString::asprintf("%%%.2f; %%%.2f", right * 100, bottom * 100);
    } else {
        FCoord1 = QString::asprintf("%.2f; %.2f", left, top);
        // The second pair is left out when only the page is selected and no mouse button is down.
        FCoord2 = onlyPage && FWorkspace && !FWorkspace->IsMouseDown() ? QString()
                                                                     : QString::asprintf("%.2f; %.2f", right, bottom);
    }
    FLeftRuler->SetPosition(top);
    FTopRuler->SetPosition(left);
    FStatusBar->showMessage(FCoord1 + QStringLiteral("    ") + (scaling ? FCoord3 : FCoord2));
}

void TpgnDesignerForm::FormMouseWheel(Qt::KeyboardModifiers Shift, int Delta)
{
    if (!(Shift & Qt::ControlModifier) || Delta == 0)
        return;
    // Each wheel notch changes the zoom by 0.05, never below 0.3, and SetScale caps it at 20.
    // Example: 1.0 with two notches up gives 1.1.
    double scale = FScale + 0.05 * Delta;
    if (scale < 0.3)
        scale = 0.3;
    SetScale(scale);
    FScrollBox->setFocus();
}

bool TpgnDesignerForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::MouseButtonRelease && Watched == FTabs) {
        auto* mouse = static_cast<QMouseEvent*>(Event);
        if (mouse->button() == Qt::RightButton) {
            // A right-button release on the tab bar opens the tab menu and is consumed.
            FTabPopup->popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    if (Event->type() == QEvent::Wheel && FScrollBox && Watched == FScrollBox->viewport()) {
        auto* wheel = static_cast<QWheelEvent*>(Event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // A notch is 120 units of angle, so smaller deltas round to 0 and change nothing; a
            // Ctrl+wheel event is consumed either way, so the scroll box does not scroll.
            const int notches = wheel->angleDelta().y() / 120;
            Guarded([&] { FormMouseWheel(wheel->modifiers(), notches); });
            return true;
        }
    }
    return TpgnCustomDesigner::eventFilter(Watched, Event);
}

void TpgnDesignerForm::keyPressEvent(QKeyEvent* Event)
{
    // Escape is consumed here and never reaches the base class.
    if (Event->key() == Qt::Key_Escape) {
        Event->accept();
        return;
    }
    TpgnCustomDesigner::keyPressEvent(Event);
}

void TpgnDesignerForm::resizeEvent(QResizeEvent* Event)
{
    TpgnCustomDesigner::resizeEvent(Event);
    // A new size moves the surface, so the rulers follow it.
    ScrollBoxResize();
}

void TpgnDesignerForm::showEvent(QShowEvent* Event)
{
    TpgnCustomDesigner::showEvent(Event);
    // Dock sizes and inspector settings are applied each time the window is shown.
    Guarded([this] {
        ApplyDockSizes();
        ApplyInspectorSettings();
    });
}

// ---- closing ----

int TpgnDesignerForm::AskSave()
{
    QString text;
    if (FIsPreviewDesigner) {
        text = pgnResources().Get(QStringLiteral("dsSavePreviewChanges"));
    } else {
        // The table's text ends with its blank ("Save changes to "); one is added only where a
        // table's does not, so the name follows one blank.
        text = pgnResources().Get(QStringLiteral("dsSaveChangesTo"));
        // Example: "Save changes to" gains a blank, "Save changes to " keeps its own, and both
        // give "Save changes to a.pgn?".
        if (!text.isEmpty() && !text.back().isSpace())
            text += QLatin1Char(' ');
        text += GetReportName() + QLatin1Char('?');
    }
    return pgnConfirmMsg(text, {mbYes, mbNo, mbCancel});
}

bool TpgnDesignerForm::FormCloseQuery()
{
    // A value typed into the inspector and not yet applied is applied now, so closing keeps it.
    if (FInspector && FInspector->ItemIndex() >= 0)
        FInspector->SetItemIndex(FInspector->ItemIndex());
    // The window does not close while a script or a preview runs.
    if (FScriptRunning || FPreviewRunning)
        return false;
    // The editor's text is written to the report so the question and the save both see it.
    if (FRep && FCodeWindow)
        FRep->SetScriptText(rtl::StringList(FCodeWindow->Lines()));
    TpgnDesigner* comp = pgnDesignerComponent();
    // Asked only when any designer component wants close queries, there are changes and saving is
    // allowed; Cancel keeps the window open.
    if ((!comp || comp->CloseQuery) && FModified && CheckOp(drDontSaveReport)) {
        const int answer = AskSave();
        if (answer == mrCancel)
            return false;
        // A preview designer saves nothing here, and No only drops the modified state; otherwise
        // Yes saves, and a failed save keeps the window open.
        if (FIsPreviewDesigner) {
            if (answer == mrNo)
                SetModified(false);
        } else {
            if (answer == mrYes && !SaveFile(false, true))
                return false;
            SetModified(answer != mrNo);
        }
    }
    return true;
}

void TpgnDesignerForm::FormClose()
{
    // The report learns at the end whether unsaved changes remain.
    SaveState();
    Done();
    if (FRep)
        FRep->SetModified(FModified);
}

void TpgnDesignerForm::closeEvent(QCloseEvent* Event)
{
    // A close already decided is accepted without asking again, as when QWidget's destructor
    // closes the shown window.
    if (FClosing) {
        Event->accept();
        return;
    }
    bool allowed = false;
    // allowed stays false unless FormCloseQuery returns true, so in every other case the close is
    // ignored.
    Guarded([&] { allowed = FormCloseQuery(); });
    if (!allowed) {
        Event->ignore();
        return;
    }
    // Set before FormClose, so any close request made from it passes straight through.
    FClosing = true;
    Guarded([this] { FormClose(); });
    Event->accept();
}

void TpgnDesignerForm::ExitCmdExecute()
{
    // Closing goes through closeEvent, which asks about saving.
    close();
}
