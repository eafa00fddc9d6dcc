#pragma once

// The preview's page-setup window: paper, orientation and margins of one report page, in the unit
// the designer uses, and whether the change is for the current page only or for all pages.

#include "model/pgnPrinter.h"
#include "platform/MessageBox.h"

#include <QDialog>
#include <QString>

#include <map>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TpgnReport;
class TpgnReportPage;

// The length unit of the designer, stored under [TpgnDesignerForm] Units. Pixels and characters
// are shown as centimetres, without a unit label.
enum TpgnDesignerUnits
{
    duCM,
    duInches,
    duPixels,
    duChars
};

namespace rtl {
class StringList;
}

// The name a paper shows in a list: its own, else the paper table's name for its number, else
// the number.
QString pgnPaperName(const rtl::StringList& Papers, int Index);
// Sets Printer's view paper for what a page dialog shows: the paper at Index of its Papers (the
// custom size when Index names none), Width x Height as typed, in millimetres, and Orientation.
// The printer keeps a custom size as given, so Turning (a change of orientation) gives it with
// width and height exchanged; a standard size takes the table's, turned for landscape, and a
// custom paper the device names its own size (PaperSizeAt), turned the same way.
void pgnSetViewPaper(TpgnCustomPrinter& Printer, int Index, double Width, double Height,
                     TPrinterOrientation Orientation, bool Turning);
// The position in Printer's Papers that a page dialog shows for a page of paper number PaperSize,
// Width x Height millimetres as oriented: the entry of that number; for a number the printer does
// not list, the custom size (256) among them, the first paper of that size within half a
// millimetre (PaperSizeAt, turned for landscape); else the custom size; -1 when the list has
// none. BySize tells whether the size chose it, when the page's own number is to be kept unless
// another paper is chosen: a new report's A4 page is a custom size (256) of 210 x 297 mm.
int pgnPaperIndexOfPage(const TpgnCustomPrinter& Printer, int PaperSize, double Width, double Height,
                        TPrinterOrientation Orientation, bool* BySize = nullptr);

// A fixed 286 x 359 window. The caller sets Page and Report, calls ShowModal and, after OK,
// rebuilds every page when GetNeedRebuild is true.
//
// Choosing a paper or turning the sheet sets the current printer's view parameters (the edits then
// show the size the printer took). The paper list shows the current printer's papers in its order;
// a paper without a name shows the standard size's name, or "w × h mm". It chooses the page's
// paper as pgnPaperIndexOfPage finds it.
class TpgnPageSettingsForm : public QDialog
{
public:
    explicit TpgnPageSettingsForm(QWidget* AOwner = nullptr);

    // Fills the window from Page and shows it modally. OK applies the edits to Page; an edit that
    // is not a number then shows the conversion error and the window stays open. Cancel leaves
    // Page as it was.
    TModalResult ShowModal();

    // True when "Apply to all pages" is checked.
    bool GetNeedRebuild() const;

    double mmToUnits(double Value) const;
    double UnitsTomm(double Value) const;

    TpgnReportPage* Page = nullptr;
    TpgnReport* Report = nullptr;
    TpgnDesignerUnits Units = duCM;
    // Set while the window changes its own controls, so their change events do nothing.
    bool Updating = false;

    QGroupBox* SizeGB = nullptr;
    QComboBox* SizeCB = nullptr;
    QLabel* WidthL = nullptr;
    QLineEdit* WidthE = nullptr;
    QLabel* WidthUnitL = nullptr;
    QLabel* HeightL = nullptr;
    QLineEdit* HeightE = nullptr;
    QLabel* HeightUnitL = nullptr;
    QGroupBox* OrientationGB = nullptr;
    QRadioButton* PortraitRB = nullptr;
    QRadioButton* LandscapeRB = nullptr;
    QLabel* PortraitImg = nullptr;
    QLabel* LandscapeImg = nullptr;
    QGroupBox* MarginsGB = nullptr;
    QLabel* MarginLeftL = nullptr;
    QLineEdit* MarginLeftE = nullptr;
    QLabel* MarginLeftUnitL = nullptr;
    QLabel* MarginTopL = nullptr;
    QLineEdit* MarginTopE = nullptr;
    QLabel* MarginTopUnitL = nullptr;
    QLabel* MarginRightL = nullptr;
    QLineEdit* MarginRightE = nullptr;
    QLabel* MarginRightUnitL = nullptr;
    QLabel* MarginBottomL = nullptr;
    QLineEdit* MarginBottomE = nullptr;
    QLabel* MarginBottomUnitL = nullptr;
    QGroupBox* OtherGB = nullptr;
    QRadioButton* ApplyToCurRB = nullptr;
    QRadioButton* ApplyToAllRB = nullptr;
    QPushButton* OKB = nullptr;
    QPushButton* CancelB = nullptr;

    // Captions, unit, paper list, sizes, margins and orientation from Page and the settings file.
    void FormShow();
    // Applies the edits to Page when Result is OK. Raises the conversion error of an edit that is
    // not a number before Page changes.
    void FormClose(TModalResult Result);
    // Sets the current printer's paper from the list, the size edits and the orientation, and
    // shows the size it took. Turning (a change of orientation) exchanges a custom size's width
    // and height; choosing from the list keeps them.
    void SizeCBClick(bool Turning = false);
    void PortraitRBChange();
    void PortraitRBClick();
    void WidthEChange();
    void FormKeyDown() {}

    // OK checks the edits first: one that is not a number shows its error and the window stays.
    void done(int Result) override;
    // Esc and closing the window answer Cancel.
    void reject() override;

private:
    // The edit's value in millimetres: the exact value last shown when its text is unchanged, so a
    // length rounded for display is not rounded when stored; otherwise the text converted.
    double EditMM(const QLineEdit* Edit) const;
    void ShowMM(QLineEdit* Edit, double Value);
    // Shows the error of the first edit that is not a number; true when all are numbers.
    bool CheckEdits();
    // SizeCBClick for a change event: a conversion error is shown, never raised into Qt.
    void SizeCBClickShowingErrors(bool Turning = false);

    struct Shown
    {
        QString Text;
        double MM = 0;
    };
    std::map<const QLineEdit*, Shown> FShown;
    // The paper the list showed for the page, and whether the page's size chose it and no paper
    // has been chosen since.
    int FShownPaper = -1;
    bool FShownBySize = false;
};
