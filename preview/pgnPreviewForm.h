#pragma once

// The preview window: one preview control with a tool bar (commands, a zoom box and a page-number
// box), a status bar (page indicator, message, hint), a right-click menu and an export menu. The
// viewer makes it, and so does the report when it shows prepared pages.

#include "preview/pgnPreview.h"

#include <QMainWindow>
#include <QPoint>
#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
class TpgnCustomExportFilter;
class TpgnReport;
class TpgnToolButton;
class TpgnToolSeparator;

// Asks for a prepared report to open, through the platform's modal hook; empty when cancelled.
QString pgnOpenPreparedReportDialog(QWidget* Parent);
// Asks for the file to save a prepared report to, through the platform's modal hook. The chosen
// name gets the extension ".qpg"; when that names another file that exists, the user is asked
// before it is overwritten. Empty when cancelled or not confirmed.
QString pgnSavePreparedReportDialog(QWidget* Parent);

// The window is built in code, 803 x 584 inside, centred on the screen. Every handler catches
// what it raises and shows the message through the platform's message box. While a build, a
// print or an export runs (or the preview is locked), the commands are refused and the window
// refuses to close; Esc and the close button then cancel a build. Closing calls the report's
// OnClosePreview.
class TpgnPreviewForm : public QMainWindow, public IpgnPreviewWindowLink
{
public:
    explicit TpgnPreviewForm(QWidget* AOwner = nullptr);
    ~TpgnPreviewForm() override;

    // The preview control the window made.
    TpgnPreview* Preview() const { return FPreview; }
    // After the caller gave the preview its report and store: the preview's Init, then the
    // report's preview options (maximised, zoom, edit, right-to-left, visible buttons), the export
    // menu, the caption from ReportOptions.Name, UpdateControls.
    void Init();

    // ---- what the preview tells the window ----
    // The zoom box shows the preview's zoom as a rounded percentage ("125%").
    void UpdateZoom() override;
    // Enables the commands that apply to the preview's state.
    void UpdateControls() override;
    // The outline and thumbnail buttons show whether their panes are shown.
    void UpdatePaneButtons() override;
    void SetCancelButtonText(const QString& Text) override;
    // Hints go to the hint field (an empty hint only clears it), other texts to the message
    // field; then pending window events run.
    void SetMessageText(const QString& Value, bool IsHint) override;

    // A program that names itself in the title (the viewer) sets its name here: the title is
    // then that name, followed by " - " and the shown file's name once there is one, whatever
    // the report is called, also after Open.
    void SetProgramCaption(const QString& Value);
    // The file the shown pages were read from; Open sets it too.
    void SetFileName(const QString& Value);
    const QString& FileName() const { return FFileName; }

    // The preview's report; nullptr when it has none.
    TpgnReport* GetReport() const;
    bool FullScreen() const { return FFullScreen; }
    // Entering hides the tool bar and the status bar and fills the screen; leaving brings back
    // the window state and both bars.
    void SwitchToFullScreen();
    // The window frees itself when closed (Qt::WA_DeleteOnClose).
    bool FreeOnClose() const { return testAttribute(Qt::WA_DeleteOnClose); }
    void SetFreeOnClose(bool Value) { setAttribute(Qt::WA_DeleteOnClose, Value); }
    // True while a build, print or export runs or the preview is locked.
    bool Busy() const;

    // ---- commands ----
    void PrintBClick();
    void OpenBClick();
    void SaveBClick();
    void ZoomInMIClick();
    void ZoomOutMIClick();
    void PageWidthBClick();
    void WholePageBClick();
    // Reads Text up to "%" without blanks as a number (either decimal separator): zoom := number
    // / 100. A text that is empty or not a number changes nothing.
    void ZoomCBChange(const QString& Text);
    // Enter in the page box: that page; a text that is not a number changes nothing.
    void PageEEnter();
    void FirstBClick();
    void PriorBClick();
    void NextBClick();
    void LastBClick();
    void PageSettingsBClick();
    void DesignerBClick();
    void OutlineBClick();
    void ThumbBClick();
    // While a build runs it is cancelled; otherwise the window closes (close() on the window
    // itself, also when it sits in another window).
    void CancelBClick();
    void ExpandMIClick();
    void CollapseMIClick();
    void ExportClick(TpgnCustomExportFilter* Filter);

    // ---- controls ----
    QToolBar* ToolBar = nullptr;
    TpgnToolButton* PrintB = nullptr;
    TpgnToolButton* OpenB = nullptr;
    TpgnToolButton* SaveB = nullptr;
    TpgnToolButton* ExportB = nullptr;
    TpgnToolSeparator* Line1 = nullptr;
    TpgnToolButton* PageWidthB = nullptr;
    TpgnToolButton* WholePageB = nullptr;
    TpgnToolButton* FullScreenBtn = nullptr;
    TpgnToolSeparator* Line2 = nullptr;
    TpgnToolButton* OutlineB = nullptr;
    TpgnToolButton* ThumbB = nullptr;
    TpgnToolButton* PageSettingsB = nullptr;
    TpgnToolButton* DesignerB = nullptr;
    TpgnToolSeparator* Line3 = nullptr;
    TpgnToolButton* FirstB = nullptr;
    TpgnToolButton* PriorB = nullptr;
    QLineEdit* PageE = nullptr;
    TpgnToolButton* NextB = nullptr;
    TpgnToolButton* LastB = nullptr;
    QToolButton* CancelB = nullptr;
    QComboBox* ZoomCB = nullptr;
    QLabel* Panel0 = nullptr;
    QLabel* Panel1 = nullptr;
    QLabel* Panel2 = nullptr;
    QMenu* RightMenu = nullptr;
    QAction* CollapseMI = nullptr;
    QAction* ExpandMI = nullptr;
    QAction* N1 = nullptr;
    QAction* OpenMI = nullptr;
    QAction* SaveMI = nullptr;
    QAction* PrintMI = nullptr;
    QMenu* ExportMenu = nullptr;
    QAction* ExportMI = nullptr;
    QAction* ExportPDFMI = nullptr;
    QAction* ExportMailMI = nullptr;
    QAction* FindMI = nullptr;
    QAction* FullScrMI = nullptr;
    QAction* ZoomInMI = nullptr;
    QAction* ZoomOutMI = nullptr;
    QMenu* ExportPopup = nullptr;
    // The callout under a tool-bar control showing its hint.
    QWidget* HintPanel = nullptr;
    QLabel* Label1 = nullptr;

    static constexpr int CalloutWidth = 23;
    static constexpr int CalloutLength = 11;

protected:
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormCreate();
    void CreateToolBar();
    void CreateMenus();
    void CreateStatusBar();
    TpgnToolButton* AddButton(QWidget* Bar, int Row, int Col, const QString& Hint);
    void BuildExportMenus();
    void UpdateSeparators();
    // Shows the page indicator and the page box for PageNo.
    void PageChanged(int PageNo);
    void ShowControlHint(QWidget* Control);
    void HideControlHint();
    void SetCaptionFromReport();
    void RightMenuPopup(QPoint GlobalPos);
    // Whether the report has a group header that can be folded in the preview.
    bool HasDrillDown() const;
    // Runs a handler so that no exception reaches Qt's event dispatch: its message is shown.
    template <class F> void Guarded(F&& Handler);
    // Guarded, and only while not busy.
    template <class F> void Command(F&& Handler);

    TpgnPreview* FPreview = nullptr;
    bool FFullScreen = false;
    Qt::WindowStates FOldState;
    TpgnCustomExportFilter* FPDFExport = nullptr;
    TpgnCustomExportFilter* FEmailExport = nullptr;
    int FPopUpMItemsCount = 0;
    int FPopUpExporttemsCount = 0;
    // Wheel angle not yet turned into a whole notch.
    QPoint FWheelRest;
    // Set while the window writes the zoom box itself, so that is not read back as typing.
    bool FUpdatingZoom = false;
    QString FProgramCaption;
    QString FFileName;
};
