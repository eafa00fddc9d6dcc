/*
 * Builds the report preview window around a TpgnPreview: a tool bar of picture buttons, a
 * right-click menu, an export menu, a three-panel status bar, and a hint callout that appears
 * under the tool-bar control the pointer is over. Init reads the report's preview options to
 * decide which controls are shown. Buttons, menu items and keys are routed through Guarded, which
 * shows exceptions as messages, or through Command, which also refuses to act while the preview is
 * busy. The preview reports page moves back through PageChanged. The destructor detaches those
 * callbacks before deleting the preview.
 */
#include "preview/pgnPreviewForm.h"

#include "engine/pgnPreviewPagesOutput.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnFileIO.h"
#include "model/pgnRes.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "preview/pgnToolButton.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/Rounding.h"
#include "rtl/Variant.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <cstdlib>
#include <exception>

namespace {

// A text of the text store, or Fallback when no table defines Key.
QString textOr(const QString& Key, const QString& Fallback)
{
    // An unknown key comes back from Get unchanged, so equality with Key marks a miss; a text that
    // happens to equal its own key is also treated as missing.
    const QString Text = pgnResources().Get(Key);
    return Text == Key ? Fallback : Text;
}

QString preparedReportFilter()
{
    // Both file dialogs offer only .qpg files, labelled with the text stored under clQPGfiles.
    return pgnResources().Get(QStringLiteral("clQPGfiles")) + QStringLiteral(" (*.qpg)");
}

// FileName with its extension (the part of the file name from its last ".") replaced by Ext.
QString changeFileExt(const QString& FileName, const QString& Ext)
{
    const int Slash = FileName.lastIndexOf(QLatin1Char('/'));
    const int Dot = FileName.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the last slash counts as an extension: "/x/r.txt" gives "/x/r.qpg", while
    // "/a.b/report" (dot at 2, slash at 4) and a name with no dot or slash (both -1) get the
    // extension appended.
    if (Dot > Slash)
        return FileName.left(Dot) + Ext;
    return FileName + Ext;
}

void showError(const QString& Text)
{
    // Guarded sends every caught message through here.
    pgnErrorMsg(Text);
}

// The callout under a tool-bar control: a rounded box with a spike pointing up at the control.
class THintCallout : public QWidget
{
public:
    explicit THintCallout(QWidget* AOwner) : QWidget(AOwner)
    {
        // Clicks and hovering pass through to whatever lies beneath, so the callout never blocks
        // the preview or the tool bar.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    // Where the spike points, from the panel's left edge.
    void SetSpikeX(int Value)
    {
        FSpikeX = Value;
        // Repaints so the spike moves at once.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter P(this);
        P.setRenderHint(QPainter::Antialiasing);
        const double L = TpgnPreviewForm::CalloutLength;
        const double Half = TpgnPreviewForm::CalloutWidth / 2.0;
        // The box starts CalloutLength below the top, leaving that band for the spike; the
        // half-pixel offsets put the 1-pixel pen on whole pixels.
        const QRectF Box(0.5, L + 0.5, width() - 1.0, height() - L - 1.0);
        QPainterPath Path;
        Path.addRoundedRect(Box, 3, 3);
        QPainterPath Spike;
        // Clamped so the spike's base stays within the box: with width 100 and CalloutWidth 10, X
        // stays within 6..94 whatever the anchor.
        const double X = qBound(Half + 1, double(FSpikeX), width() - Half - 1);
        Spike.moveTo(X - Half, L + 1);
        Spike.lineTo(X, 0.5);
        Spike.lineTo(X + Half, L + 1);
        Spike.closeSubpath();
        // The spike's base reaches one pixel into the box, and uniting the two paths makes a
        // single outline, so no box edge is drawn across the spike's base.
        Path = Path.united(Spike);
        P.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
        P.setBrush(QColor(0xFF, 0xFF, 0xE1));
        P.drawPath(Path);
    }

private:
    int FSpikeX = 0;
};

} // namespace

// ---- the open and save dialogs ----

QString pgnOpenPreparedReportDialog(QWidget* Parent)
{
    // An empty return means the user cancelled or chose nothing; ExistingFile mode accepts only
    // files that exist.
    QFileDialog Dialog(Parent, pgnGet(104), QString(), preparedReportFilter());
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::ExistingFile);
    if (platform::showModal(Dialog) != mrOk)
        return QString();
    return Dialog.selectedFiles().value(0);
}

QString pgnSavePreparedReportDialog(QWidget* Parent)
{
    QFileDialog Dialog(Parent, pgnGet(106), QString(), preparedReportFilter());
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog adds "qpg" only to a name without a suffix; changeFileExt below then forces .qpg
    // on every name.
    Dialog.setDefaultSuffix(QStringLiteral("qpg"));
    if (platform::showModal(Dialog) != mrOk)
        return QString();
    const QString Chosen = Dialog.selectedFiles().value(0);
    if (Chosen.isEmpty())
        return QString();
    // For example, "report.txt" becomes "report.qpg", a different file from the one the dialog
    // confirmed.
    const QString Name = changeFileExt(Chosen, QStringLiteral(".qpg"));
    // The dialog asked about the name the user chose; the forced extension may name another file.
    if (Name != Chosen && QFileInfo::exists(Name)) {
        const QString Question = textOr(QStringLiteral("clFileExists"),
                                        QStringLiteral("The file %1 already exists. Do you want to replace it?"));
        // Only Yes continues; any other answer returns an empty name, which SaveBClick treats as
        // cancelled.
        if (pgnConfirmMsg(QString(Question).replace(QStringLiteral("%1"), Name), TMsgDlgButtons{mbYes, mbNo}) != mrYes)
            return QString();
    }
    return Name;
}

// ---- creation ----

TpgnPreviewForm::TpgnPreviewForm(QWidget* AOwner) : QMainWindow(AOwner)
{
    // Every child widget and the preview are created here, so every pointer member used by the
    // handlers is set once the constructor returns.
    FormCreate();
}

TpgnPreviewForm::~TpgnPreviewForm()
{
    // The preview goes first, while the window is whole, and calls nothing back on its way out.
    if (FPreview) {
        FPreview->SetWindow(nullptr);
        FPreview->SetOnPageChanged(nullptr);
        FPreview->SetOnDblClick(nullptr);
        FPreview->Workspace()->SetOnMouseUp(nullptr);
        delete FPreview;
        // Cleared so GetReport and Busy report no preview if anything runs during the rest of
        // teardown.
        FPreview = nullptr;
    }
}

void TpgnPreviewForm::FormCreate()
{
    setWindowTitle(pgnGet(100));
    setContextMenuPolicy(Qt::NoContextMenu);
    // Called before CreateToolBar, whose AddButton calls load each button's picture.
    pgnDrawPreviewButtonImages();

    CreateToolBar();
    CreateMenus();
    CreateStatusBar();

    // Created after the tool bar and status bar because its callbacks reach PageChanged, which
    // writes to Panel0 and PageE.
    FPreview = new TpgnPreview(this);
    setCentralWidget(FPreview);
    FPreview->SetWindow(this);
    FPreview->SetOnPageChanged([this](TpgnPreview*, int PageNo) { PageChanged(PageNo); });
    FPreview->SetOnDblClick([this](TpgnPreview*) {
        // A double-click only leaves full screen; in windowed mode it does nothing here.
        if (FFullScreen)
            Guarded([this] { SwitchToFullScreen(); });
    });
    FPreview->Workspace()->SetOnMouseUp([this](TpgnPreviewWorkspace*, QMouseEvent* Event) {
        if (Event->button() == Qt::RightButton)
            RightMenuPopup(Event->globalPosition().toPoint());
    });

    auto* Callout = new THintCallout(this);
    // Kept as a plain widget; ShowControlHint casts it back to THintCallout to place the spike.
    HintPanel = Callout;
    // A child of the panel, so it moves and hides with the callout.
    Label1 = new QLabel(HintPanel);

    // Tool-bar and status-bar heights are added to 584 so that roughly that much height is left
    // for the preview itself.
    resize(803, 584 + ToolBar->sizeHint().height() + statusBar()->sizeHint().height());
    if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
        QRect Frame = geometry();
        // Centres the window on the primary screen's free area; with no screen it stays where Qt
        // put it.
        Frame.moveCenter(Screen->availableGeometry().center());
        move(Frame.topLeft());
    }
    // Focus goes to the preview so page keys work at once; UpdateSeparators runs again in Init
    // after the options have hidden controls.
    FPreview->setFocus();
    UpdateSeparators();
}

TpgnToolButton* TpgnPreviewForm::AddButton(QWidget* Bar, int Row, int Col, const QString& Hint)
{
    auto* Button = new TpgnToolButton(Bar);
    Button->LoadBitmap(Row, Col);
    Button->SetHint(Hint);
    // The window's event filter shows and hides the hint callout as the pointer enters and leaves
    // the button.
    Button->installEventFilter(this);
    // Buttons are appended in call order, so the order of AddButton calls in CreateToolBar is the
    // order on screen.
    Bar->layout()->addWidget(Button);
    return Button;
}

void TpgnPreviewForm::CreateToolBar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setFixedHeight(31);
    addToolBar(Qt::TopToolBarArea, ToolBar);

    // Hidden controls leave no gap: the row closes up around them.
    auto* Bar = new QWidget(ToolBar);
    auto* Row = new QHBoxLayout(Bar);
    Row->setContentsMargins(2, 3, 2, 3);
    Row->setSpacing(1);
    ToolBar->addWidget(Bar);

    PrintB = AddButton(Bar, 19, 5, pgnGet(102));
    OpenB = AddButton(Bar, 0, 1, pgnGet(104));
    SaveB = AddButton(Bar, 0, 2, pgnGet(106));
    ExportB = AddButton(Bar, 17, 9, pgnGet(108));
    // Separators are ordinary row widgets; UpdateSeparators hides each one when the whole group
    // that follows it is hidden.
    Line1 = new TpgnToolSeparator(Bar);
    Row->addWidget(Line1);
    PageWidthB = AddButton(Bar, 23, 5, pgnResources().Get(QStringLiteral("zmPageWidth")));
    WholePageB = AddButton(Bar, 23, 6, pgnResources().Get(QStringLiteral("zmWholePage")));
    FullScreenBtn = AddButton(Bar, 19, 9, pgnGet(150));
    Line2 = new TpgnToolSeparator(Bar);
    Row->addWidget(Line2);
    OutlineB = AddButton(Bar, 19, 6, pgnGet(129));
    ThumbB = AddButton(Bar, 7, 8, pgnGet(131));
    PageSettingsB = AddButton(Bar, 19, 4, pgnGet(121));
    DesignerB = AddButton(Bar, 19, 8, pgnGet(133));
    Line3 = new TpgnToolSeparator(Bar);
    Row->addWidget(Line3);
    FirstB = AddButton(Bar, 18, 5, pgnGet(135));
    PriorB = AddButton(Bar, 18, 6, pgnGet(137));
    // Any text can be typed; PageEEnter parses it only when Enter is pressed.
    PageE = new QLineEdit(Bar);
    PageE->setFixedWidth(49);
    PageE->setAlignment(Qt::AlignCenter);
    Row->addWidget(PageE);
    NextB = AddButton(Bar, 18, 7, pgnGet(139));
    LastB = AddButton(Bar, 18, 8, pgnGet(141));
    // Unlike the other controls it shows a word rather than a picture, first from the store and
    // later from SetCancelButtonText.
    CancelB = new QToolButton(Bar);
    CancelB->setAutoRaise(true);
    CancelB->setFocusPolicy(Qt::NoFocus);
    CancelB->setFixedHeight(TpgnToolButton::ButtonSize);
    CancelB->setText(pgnResources().Get(QStringLiteral("clClose")));
    Row->addWidget(CancelB);
    ZoomCB = new QComboBox(Bar);
    ZoomCB->setEditable(true);
    // Typed values never become new list entries.
    ZoomCB->setInsertPolicy(QComboBox::NoInsert);
    ZoomCB->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                      QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("300%")});
    // A typed zoom is taken as typed: inline completion would turn "20" into the list's "200%".
    ZoomCB->setCompleter(nullptr);
    ZoomCB->setFixedWidth(80);
    Row->addWidget(ZoomCB);
    // The stretch keeps all controls packed to the left of the bar.
    Row->addStretch(1);

    // Clicking toggles the check mark, but OutlineBClick and ThumbBClick then reset it from the
    // panes' real state.
    OutlineB->setCheckable(true);
    ThumbB->setCheckable(true);

    QObject::connect(PrintB, &QToolButton::clicked, this, [this] { PrintBClick(); });
    QObject::connect(OpenB, &QToolButton::clicked, this, [this] { OpenBClick(); });
    QObject::connect(SaveB, &QToolButton::clicked, this, [this] { SaveBClick(); });
    QObject::connect(ExportB, &QToolButton::clicked, this, [this] {
        // Opens below the button; the menu stays empty until BuildExportMenus fills it in Init.
        ExportPopup->popup(ExportB->mapToGlobal(QPoint(0, ExportB->height())));
    });
    QObject::connect(PageWidthB, &QToolButton::clicked, this, [this] { PageWidthBClick(); });
    QObject::connect(WholePageB, &QToolButton::clicked, this, [this] { WholePageBClick(); });
    // Guarded rather than Command, so full screen can be switched even while the preview is busy.
    QObject::connect(FullScreenBtn, &QToolButton::clicked, this, [this] { Guarded([this] { SwitchToFullScreen(); }); });
    QObject::connect(OutlineB, &QToolButton::clicked, this, [this] { OutlineBClick(); });
    QObject::connect(ThumbB, &QToolButton::clicked, this, [this] { ThumbBClick(); });
    QObject::connect(PageSettingsB, &QToolButton::clicked, this, [this] { PageSettingsBClick(); });
    QObject::connect(DesignerB, &QToolButton::clicked, this, [this] { DesignerBClick(); });
    // The navigation buttons use Guarded, not Command: they are checked only against the preview's
    // lock, not against a running build.
    QObject::connect(FirstB, &QToolButton::clicked, this, [this] { FirstBClick(); });
    QObject::connect(PriorB, &QToolButton::clicked, this, [this] { PriorBClick(); });
    QObject::connect(NextB, &QToolButton::clicked, this, [this] { NextBClick(); });
    QObject::connect(LastB, &QToolButton::clicked, this, [this] { LastBClick(); });
    QObject::connect(CancelB, &QToolButton::clicked, this, [this] { CancelBClick(); });
    QObject::connect(PageE, &QLineEdit::returnPressed, this, [this] { PageEEnter(); });
    // activated fires whenever a list entry is picked, even the one already shown.
    QObject::connect(ZoomCB, &QComboBox::activated, this, [this](int Index) { ZoomCBChange(ZoomCB->itemText(Index)); });
    // Enter in the zoom box goes to the window's event filter. The box has the focus and hands
    // its keys straight to its line edit, past the edit's filters, so the filter watches the box
    // too. Left to itself, the box takes only the texts of its list.
    ZoomCB->installEventFilter(this);
    ZoomCB->lineEdit()->installEventFilter(this);
}

void TpgnPreviewForm::CreateMenus()
{
    RightMenu = new QMenu(this);
    CollapseMI = RightMenu->addAction(pgnGet(601), this, [this] { CollapseMIClick(); });
    ExpandMI = RightMenu->addAction(pgnGet(600), this, [this] { ExpandMIClick(); });
    N1 = RightMenu->addSeparator();
    OpenMI = RightMenu->addAction(pgnGet(104), this, [this] { OpenBClick(); });
    SaveMI = RightMenu->addAction(pgnGet(106), this, [this] { SaveBClick(); });
    PrintMI = RightMenu->addAction(pgnGet(102), this, [this] { PrintBClick(); });
    ExportMenu = RightMenu->addMenu(pgnGet(108));
    // The submenu's own action, kept so the whole Export submenu can be hidden like a single item.
    ExportMI = ExportMenu->menuAction();
    // FPDFExport is null until BuildExportMenus finds a PDF filter; ExportClick ignores null.
    ExportPDFMI = RightMenu->addAction(pgnGet(151), this, [this] { ExportClick(FPDFExport); });
    ExportMailMI = RightMenu->addAction(pgnGet(152), this, [this] { ExportClick(FEmailExport); });
    // Finding text has no behaviour yet: the item exists but is never shown.
    FindMI = RightMenu->addAction(pgnGet(110));
    FindMI->setVisible(false);
    FullScrMI = RightMenu->addAction(pgnGet(150), this, [this] { Guarded([this] { SwitchToFullScreen(); }); });
    // Shown in the menu; the key itself is handled by the window, wherever the focus is.
    FullScrMI->setShortcut(QKeySequence(Qt::Key_F11));
    FullScrMI->setShortcutContext(Qt::WidgetShortcut);
    ZoomInMI = RightMenu->addAction(pgnGet(125), this, [this] { ZoomInMIClick(); });
    ZoomOutMI = RightMenu->addAction(pgnGet(127), this, [this] { ZoomOutMIClick(); });
    ExportPopup = new QMenu(this);

    // These start hidden; UpdateControls shows the drill-down items and BuildExportMenus the
    // export items when they apply.
    for (QAction* Item : {CollapseMI, ExpandMI, N1, ExportMI, ExportPDFMI, ExportMailMI})
        Item->setVisible(false);
}

void TpgnPreviewForm::CreateStatusBar()
{
    Panel0 = new QLabel(this);
    // Panel0 holds the page counter at a fixed minimum width; the message panel Panel1 and the
    // hint panel Panel2 share the rest equally.
    Panel0->setMinimumWidth(160);
    Panel1 = new QLabel(this);
    Panel2 = new QLabel(this);
    statusBar()->addWidget(Panel0, 0);
    statusBar()->addWidget(Panel1, 1);
    statusBar()->addWidget(Panel2, 1);
}

// ---- initialisation ----

void TpgnPreviewForm::Init()
{
    // The preview is initialised before the report's options are applied to it.
    FPreview->Init();
    if (TpgnReport* Report = GetReport()) {
        const TpgnPreviewOptions* Options = Report->PreviewOptions();
        if (Options->Maximized())
            setWindowState(windowState() | Qt::WindowMaximized);
        FPreview->SetZoom(Options->Zoom());
        FPreview->SetZoomMode(Options->ZoomMode());
        FPreview->Workspace()->SetRTLLanguage(Options->RTLPreview());

        const TpgnPreviewButtons Buttons = Options->Buttons();
        PrintB->setVisible(Buttons.Contains(pbPrint));
        OpenB->setVisible(Buttons.Contains(pbLoad));
        SaveB->setVisible(Buttons.Contains(pbSave));
        ExportB->setVisible(Buttons.Contains(pbExport));
        PageWidthB->setVisible(Buttons.Contains(pbZoom));
        WholePageB->setVisible(Buttons.Contains(pbZoom));
        ZoomCB->setVisible(Buttons.Contains(pbZoom));
        FullScreenBtn->setVisible(Buttons.Contains(pbFullScreen));
        OutlineB->setVisible(Buttons.Contains(pbOutline));
        ThumbB->setVisible(Buttons.Contains(pbThumbnails));
        PageSettingsB->setVisible(Buttons.Contains(pbPageSetup));
        // Editing a page needs the designer: without one the button is not offered.
        DesignerB->setVisible(Buttons.Contains(pbEdit) && static_cast<bool>(DesignerClassRef()));
        for (QWidget* Control : {static_cast<QWidget*>(FirstB), static_cast<QWidget*>(PriorB),
                                 static_cast<QWidget*>(PageE), static_cast<QWidget*>(NextB),
                                 static_cast<QWidget*>(LastB)})
            Control->setVisible(Buttons.Contains(pbNavigator));
        CancelB->setVisible(Buttons.Contains(pbClose));
    }
    // Runs after all visibility choices so each separator sees its group's final state.
    UpdateSeparators();
    BuildExportMenus();
    SetCaptionFromReport();
    // Without pages no layout runs to name the zoom, and the box would show its list's first entry.
    UpdateZoom();
    UpdateControls();
}

void TpgnPreviewForm::UpdateSeparators()
{
    const auto AnyShown = [](std::initializer_list<QWidget*> Controls) {
        for (QWidget* Control : Controls)
            if (!Control->isHidden())
                return true;
        return false;
    };
    Line1->setVisible(AnyShown({ZoomCB, PageWidthB, WholePageB, FullScreenBtn}));
    Line2->setVisible(AnyShown({OutlineB, ThumbB, PageSettingsB, DesignerB}));
    Line3->setVisible(AnyShown({FirstB, PriorB, PageE, NextB, LastB, CancelB}));
}

void TpgnPreviewForm::BuildExportMenus()
{
    // Both menus are emptied first, so calling this again leaves no duplicate items.
    ExportPopup->clear();
    ExportMenu->clear();
    FPDFExport = nullptr;
    FEmailExport = nullptr;
    const TpgnCustomExportFilter* DotMatrix = DotMatrixExportFilterRef();
    TpgnExportFilterCollection& Filters = pgnExportFilters();
    for (int i = 0; i < Filters.Count(); ++i) {
        TpgnCustomExportFilter* Filter = Filters.Items(i).Filter;
        // Empty slots and the dot-matrix filter are left out of both menus.
        if (!Filter || Filter == DotMatrix)
            continue;
        // A filter described as "PDF file" appears as "PDF file...".
        const QString Text = Filter->GetDescription() + QStringLiteral("...");
        // The filter is looked up again when chosen: it may have gone meanwhile.
        const auto Choose = [this, i, Filter] {
            TpgnExportFilterCollection& Now = pgnExportFilters();
            if (i < Now.Count() && Now.Items(i).Filter == Filter)
                ExportClick(Filter);
        };
        // Each item's data keeps the filter's index in the collection.
        ExportPopup->addAction(Text, this, Choose)->setData(i);
        ExportMenu->addAction(Text, this, Choose)->setData(i);
        // The PDF filter is found by class name; if several match, the last one wins.
        if (Filter->ClassName() == QLatin1String("TpgnPDFExport"))
            FPDFExport = Filter;
    }
    FPopUpMItemsCount = static_cast<int>(ExportMenu->actions().size());
    FPopUpExporttemsCount = static_cast<int>(ExportPopup->actions().size());
    const bool Any = FPopUpExporttemsCount > 0;
    // Only hidden here, never shown, so a button Init already hid stays hidden.
    if (!Any)
        ExportB->setVisible(false);
    ExportMI->setVisible(Any);
    ExportPDFMI->setVisible(FPDFExport != nullptr);
    ExportMailMI->setVisible(FEmailExport != nullptr);
}

void TpgnPreviewForm::SetCaptionFromReport()
{
    if (!FProgramCaption.isEmpty()) {
        // With caption "Sales" and file "/d/jan.qpg" the title is "Sales - jan.qpg"; with no file
        // it is just "Sales".
        setWindowTitle(FFileName.isEmpty() ? FProgramCaption
                                           : FProgramCaption + QStringLiteral(" - ") + QFileInfo(FFileName).fileName());
        return;
    }
    const TpgnReport* Report = GetReport();
    const QString Name = Report ? Report->ReportOptions()->Name() : QString();
    // Without a program caption, the report's name is used, falling back to the default title text
    // when the name is empty or there is no report.
    setWindowTitle(Name.isEmpty() ? pgnGet(100) : Name);
}

void TpgnPreviewForm::SetProgramCaption(const QString& Value)
{
    FProgramCaption = Value;
    SetCaptionFromReport();
}

void TpgnPreviewForm::SetFileName(const QString& Value)
{
    FFileName = Value;
    SetCaptionFromReport();
}

// ---- state shown ----

TpgnReport* TpgnPreviewForm::GetReport() const
{
    // Null only while FPreview is unset, before FormCreate assigns it or after the destructor
    // clears it.
    return FPreview ? FPreview->ReportRoot() : nullptr;
}

bool TpgnPreviewForm::Busy() const
{
    // Covers both a running job and a lock; Command and closeEvent refuse to act while this is
    // true.
    return FPreview && (FPreview->Busy() || FPreview->Locked());
}

bool TpgnPreviewForm::HasDrillDown() const
{
    TpgnReport* Report = GetReport();
    if (!Report)
        return false;
    // Scans every object on each call; one drill-down group header is enough.
    for (TpgnComponent* Object : Report->AllObjects())
        if (const auto* Header = dynamic_cast<const TpgnGroupHeader*>(Object); Header && Header->DrillDown())
            return true;
    return false;
}

void TpgnPreviewForm::UpdateControls()
{
    const bool Running = FPreview->Running();
    // Print, save, export and page setup need a finished run with at least one page.
    const bool Enable = !Running && FPreview->PageCount() > 0;
    for (TpgnToolButton* Button : {PrintB, OpenB, SaveB, ExportB, PageSettingsB})
        Button->SetEnabled(Enable);
    // Open is set again after the loop because loading needs no pages, only that nothing is
    // running.
    OpenB->SetEnabled(!Running);
    PrintMI->setEnabled(Enable);
    SaveMI->setEnabled(Enable);
    OpenMI->setEnabled(!Running);
    const TpgnReport* Report = GetReport();
    // Disabled when there is no report or while a run is in progress.
    DesignerB->SetEnabled(!Running && Report && Report->PreviewOptions()->AllowEdit());
    // The drill-down items and their separator are shown only for reports that have drill-down
    // groups and only when no run is active.
    const bool DrillDown = !Running && HasDrillDown();
    ExpandMI->setVisible(DrillDown);
    CollapseMI->setVisible(DrillDown);
    N1->setVisible(DrillDown);
}

void TpgnPreviewForm::UpdateZoom()
{
    // ZoomCBChange returns at once while this flag is set, so showing the zoom never feeds back
    // into setting it.
    FUpdatingZoom = true;
    // Half-even rounding: a zoom of 0.125 shows as "12%", and 0.375 as "38%".
    ZoomCB->setEditText(QString::number(static_cast<qint64>(rtl::roundHalfEven(FPreview->Zoom() * 100))) +
                        QStringLiteral("%"));
    FUpdatingZoom = false;
}

void TpgnPreviewForm::UpdatePaneButtons()
{
    // The buttons follow the panes' actual state, so a click refused by a locked preview leaves
    // them as they were.
    OutlineB->setChecked(FPreview->OutlineVisible());
    ThumbB->setChecked(FPreview->ThumbnailVisible());
}

void TpgnPreviewForm::SetCancelButtonText(const QString& Text)
{
    CancelB->setText(Text);
}

void TpgnPreviewForm::PageChanged(int PageNo)
{
    // A string table's text may hold a directive that does not fit: shown, never raised.
    Guarded([this, PageNo] {
        const int Count = FPreview->PageCount();
        const TpgnCustomPreviewPages* Pages = FPreview->PreviewPages();
        const TpgnCustomEngine* Engine = Pages ? Pages->Engine() : nullptr;
        // During the first pass of a double-pass run, only the running page count is shown.
        if (Engine && Engine->Running() && Engine->DoublePass() && !Engine->FinalPass())
            Panel0->setText(pgnResources().Get(QStringLiteral("clFirstPass")) + QStringLiteral(" ") +
                            QString::number(Count));
        else
            Panel0->setText(rtl::Format(pgnResources().Get(QStringLiteral("clPageOf")),
                                        {rtl::Variant(PageNo), rtl::Variant(Count)}));
        PageE->setText(QString::number(PageNo));
    });
}

void TpgnPreviewForm::SetMessageText(const QString& Value, bool IsHint)
{
    if (IsHint) {
        // An empty hint is skipped when the panel is already empty, so repeated clears do not
        // rewrite it.
        if (!Value.isEmpty() || !Panel2->text().isEmpty())
            Panel2->setText(Value);
    } else {
        Panel1->setText(Value);
    }
    if (TpgnReport* Report = GetReport())
        Report->AppHandleMessage();
}

// ---- guarding handlers ----

template <class F> void TpgnPreviewForm::Guarded(F&& Handler)
{
    try {
        Handler();
    } catch (const rtl::Exception& E) {
        showError(E.message());
    } catch (const std::exception& E) {
        showError(QString::fromUtf8(E.what()));
    }
}

template <class F> void TpgnPreviewForm::Command(F&& Handler)
{
    // A request made while busy is dropped without any message.
    if (Busy())
        return;
    Guarded(std::forward<F>(Handler));
}

// ---- commands ----

void TpgnPreviewForm::PrintBClick()
{
    Command([this] { FPreview->Print(); });
}

void TpgnPreviewForm::OpenBClick()
{
    Command([this] {
        const QString Name = pgnOpenPreparedReportDialog(this);
        if (Name.isEmpty())
            return;
        // The store treats a missing file as nothing to load; a user who named one hears why.
        if (!QFileInfo::exists(Name))
            pgnReadFile(Name, [](QIODevice&) {});
        // Redraws the area the dialog covered before the load begins.
        repaint();
        // A file that cannot be read raises here and leaves the report shown, and its title, as
        // they were.
        FPreview->LoadFromFile(Name);
        // Reached only when the load succeeded, so the file name and title change only then.
        FFileName = Name;
        SetCaptionFromReport();
        UpdateControls();
        // After a load with no pages, the counter and page box are cleared instead of showing a
        // page.
        if (FPreview->PageCount() > 0) {
            PageChanged(FPreview->PageNo());
        } else {
            Panel0->clear();
            PageE->clear();
        }
    });
}

void TpgnPreviewForm::SaveBClick()
{
    Command([this] {
        const QString Name = pgnSavePreparedReportDialog(this);
        if (Name.isEmpty())
            return;
        repaint();
        // Any save failure surfaces as a message through Guarded.
        FPreview->SaveToFile(Name);
    });
}

void TpgnPreviewForm::ZoomInMIClick()
{
    Guarded([this] {
        if (!FPreview->Locked())
            FPreview->SetZoom(FPreview->Zoom() + 0.25);
    });
}

void TpgnPreviewForm::ZoomOutMIClick()
{
    Guarded([this] {
        if (!FPreview->Locked())
            FPreview->SetZoom(FPreview->Zoom() - 0.25);
    });
}

void TpgnPreviewForm::PageWidthBClick()
{
    Guarded([this] {
        if (!FPreview->Locked())
            FPreview->SetZoomMode(zmPageWidth);
    });
}

void TpgnPreviewForm::WholePageBClick()
{
    Guarded([this] {
        if (!FPreview->Locked())
            FPreview->SetZoomMode(zmWholePage);
    });
}

void TpgnPreviewForm::ZoomCBChange(const QString& Text)
{
    if (FUpdatingZoom || !FPreview || FPreview->Locked())
        return;
    QString Number = Text;
    // Everything from the first "%" is dropped, so "12%3" reads as 12.
    if (const int Percent = Number.indexOf(QLatin1Char('%')); Percent >= 0)
        Number.truncate(Percent);
    Number.remove(QLatin1Char(' '));
    Number = Number.trimmed();
    if (Number.isEmpty())
        return;
    Number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool Ok = false;
    // Traced: "150 %" becomes "150", giving 1.5; "1,5%" becomes "1.5", giving 0.015; "abc" fails
    // to parse and is ignored.
    const double Value = Number.toDouble(&Ok);
    if (!Ok)
        return;
    Guarded([this, Value] { FPreview->SetZoom(Value / 100); });
}

void TpgnPreviewForm::PageEEnter()
{
    if (FPreview->Locked())
        return;
    bool Ok = false;
    // " 7 " gives page 7; "7a" is rejected; whether the number is a real page is left to
    // SetPageNo.
    const int Page = PageE->text().trimmed().toInt(&Ok);
    if (!Ok)
        return;
    Guarded([this, Page] {
        FPreview->SetPageNo(Page);
        // Focus returns to the preview so keys work on pages again.
        FPreview->setFocus();
    });
}

void TpgnPreviewForm::FirstBClick()
{
    Guarded([this] {
        if (!FPreview->Locked())
            FPreview->First();
    });
}

void TpgnPreviewForm::PriorBClick()
{
    Guarded([this] {
        if (!FPreview->Locked())
            FPreview->Prior();
    });
}

void TpgnPreviewForm::NextBClick()
{
    Guarded([this] {
        if (!FPreview->Locked())
            FPreview->Next();
    });
}

void TpgnPreviewForm::LastBClick()
{
    Guarded([this] {
        if (!FPreview->Locked())
            FPreview->Last();
    });
}

void TpgnPreviewForm::PageSettingsBClick()
{
    Command([this] { FPreview->PageSetupDlg(); });
}

void TpgnPreviewForm::DesignerBClick()
{
    Command([this] { FPreview->Edit(); });
}

void TpgnPreviewForm::OutlineBClick()
{
    Guarded([this] {
        if (!FPreview->Locked())
            FPreview->SetOutlineVisible(!FPreview->OutlineVisible());
        // Runs even when the preview is locked, to undo the check mark the click itself toggled.
        UpdatePaneButtons();
    });
}

void TpgnPreviewForm::ThumbBClick()
{
    Guarded([this] {
        if (!FPreview->Locked())
            FPreview->SetThumbnailVisible(!FPreview->ThumbnailVisible());
        UpdatePaneButtons();
    });
}

void TpgnPreviewForm::CancelBClick()
{
    Guarded([this] {
        // The same control both stops a running job and closes the window when idle; while only
        // locked it does nothing.
        if (FPreview->Running())
            FPreview->Cancel();
        else if (!Busy())
            close();
    });
}

void TpgnPreviewForm::ExpandMIClick()
{
    Command([this] {
        TpgnReport* Report = GetReport();
        if (!Report)
            return;
        for (TpgnComponent* Object : Report->AllObjects())
            if (auto* Header = dynamic_cast<TpgnGroupHeader*>(Object); Header && Header->DrillDown())
                Header->SetExpandDrillDown(true);
        Report->DrillState().Clear();
        FPreview->RefreshReport();
    });
}

void TpgnPreviewForm::CollapseMIClick()
{
    Command([this] {
        TpgnReport* Report = GetReport();
        if (!Report)
            return;
        for (TpgnComponent* Object : Report->AllObjects())
            if (auto* Header = dynamic_cast<TpgnGroupHeader*>(Object); Header && Header->DrillDown())
                Header->SetExpandDrillDown(false);
        Report->DrillState().Clear();
        FPreview->RefreshReport();
        // Unlike expanding, collapsing ends by calling SetPosition(1, 0) after the rebuild.
        FPreview->SetPosition(1, 0);
    });
}

void TpgnPreviewForm::ExportClick(TpgnCustomExportFilter* Filter)
{
    // A null filter, as FPDFExport is when no PDF filter exists, does nothing.
    if (!Filter)
        return;
    Command([this, Filter] { FPreview->Export(Filter); });
}

// ---- full screen ----

void TpgnPreviewForm::SwitchToFullScreen()
{
    // The top-level window is switched, so this works also when the form sits inside another
    // window.
    QWidget* Top = window();
    // The callout's position belongs to the old layout, so it goes before the bars appear or
    // disappear.
    HideControlHint();
    if (!FFullScreen) {
        // The earlier state is saved so leaving full screen restores it, including a maximized
        // window.
        FOldState = Top->windowState();
        ToolBar->hide();
        statusBar()->hide();
        Top->setWindowState(FOldState | Qt::WindowFullScreen);
        FFullScreen = true;
    } else {
        Top->setWindowState(FOldState);
        ToolBar->show();
        statusBar()->show();
        FFullScreen = false;
    }
}

// ---- closing ----

void TpgnPreviewForm::closeEvent(QCloseEvent* Event)
{
    if (Busy()) {
        // The close is refused while busy and the window stays open.
        Event->ignore();
        return;
    }
    HideControlHint();
    Guarded([this] {
        // The report's close handler runs only when one is set; if it throws, the message is shown
        // and the close still goes ahead.
        if (TpgnReport* Report = GetReport(); Report && Report->OnClosePreview())
            Report->OnClosePreview()(Report);
    });
    QMainWindow::closeEvent(Event);
}

// ---- keys, wheel, hints ----

void TpgnPreviewForm::keyPressEvent(QKeyEvent* Event)
{
    switch (Event->key()) {
    case Qt::Key_Escape:
        // Escape acts like the Close button: it stops a run, or closes the window when nothing is
        // running.
        CancelBClick();
        break;
    case Qt::Key_F11:
        Guarded([this] { SwitchToFullScreen(); });
        break;
    case Qt::Key_F1:
        // No help viewer exists: asking for help shows nothing.
        break;
    default:
        // Keys not handled here go to the base class and are not accepted.
        QMainWindow::keyPressEvent(Event);
        return;
    }
    Event->accept();
}

void TpgnPreviewForm::wheelEvent(QWheelEvent* Event)
{
    // Accepted before the lock check, so a wheel event never reaches the parent even while locked.
    Event->accept();
    if (FPreview->Locked())
        return;
    const bool Zoom = Event->modifiers().testFlag(Qt::ControlModifier);
    // Deltas accumulate across events: two deltas of 60 make one step, and one of 200 makes one
    // step and keeps 80 for later.
    FWheelRest += Event->angleDelta();
    Guarded([this, Zoom] {
        // One notch (120) is one step; smaller deltas add up.
        while (std::abs(FWheelRest.y()) >= 120) {
            const int Step = FWheelRest.y() > 0 ? 120 : -120;
            FWheelRest.ry() -= Step;
            // Ctrl turns the vertical wheel into zoom; the horizontal wheel always scrolls.
            FPreview->MouseWheelScroll(Step, false, Zoom);
        }
        while (std::abs(FWheelRest.x()) >= 120) {
            const int Step = FWheelRest.x() > 0 ? 120 : -120;
            FWheelRest.rx() -= Step;
            FPreview->MouseWheelScroll(Step, true, false);
        }
    });
}

bool TpgnPreviewForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress && (Watched == ZoomCB || Watched == ZoomCB->lineEdit())) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            ZoomCBChange(ZoomCB->lineEdit()->text());
            // Consumed so the combo box never applies its own list match to the typed text.
            return true;
        }
    } else if (Event->type() == QEvent::Enter) {
        // Every watched widget is passed on; ShowControlHint hides the callout for widgets without
        // a hint, such as the zoom box.
        if (auto* Control = qobject_cast<QWidget*>(Watched))
            ShowControlHint(Control);
    } else if (Event->type() == QEvent::Leave) {
        HideControlHint();
    }
    // Every event, including those handled above, is still passed to the base filter, whose result
    // is returned.
    return QMainWindow::eventFilter(Watched, Event);
}

void TpgnPreviewForm::ShowControlHint(QWidget* Control)
{
    const auto* Button = dynamic_cast<TpgnToolButton*>(Control);
    const QString Hint = Button ? Button->Hint() : QString();
    if (Hint.isEmpty()) {
        HideControlHint();
        return;
    }
    Label1->setText(Hint);
    const QSize Text = Label1->fontMetrics().size(0, Hint);
    // With text 80 by 16 pixels the panel is 92 wide and 16 + CalloutLength + 10 high.
    const int W = Text.width() + 12;
    const int H = Text.height() + CalloutLength + 10;
    const QPoint Anchor = Control->mapTo(this, QPoint(Control->width() / 2, Control->height()));
    // Kept inside the window: an anchor at x 20 with W 92 gives 20 - 46 = -26, clamped to 0.
    const int X = qBound(0, Anchor.x() - W / 2, qMax(0, width() - W));
    const int Y = qBound(0, Anchor.y(), qMax(0, height() - H));
    HintPanel->setGeometry(X, Y, W, H);
    // The spike points at the control's centre relative to the panel; in the case above it sits at
    // 20.
    static_cast<THintCallout*>(HintPanel)->SetSpikeX(Anchor.x() - X);
    // The label sits 6 pixels in and 5 below the spike band, within the margins added to W and H.
    Label1->setGeometry(6, CalloutLength + 5, Text.width(), Text.height());
    // Raised above the preview and the bars so the callout is never covered.
    HintPanel->raise();
    HintPanel->show();
}

void TpgnPreviewForm::HideControlHint()
{
    // HintPanel is created after the tool-bar buttons get their event filter, so a Leave can
    // arrive while it is still null.
    if (HintPanel)
        HintPanel->hide();
}

void TpgnPreviewForm::RightMenuPopup(QPoint GlobalPos)
{
    RightMenu->popup(GlobalPos);
}
