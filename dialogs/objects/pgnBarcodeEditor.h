#pragma once

// The designer's support for the linear barcode object: its component editor (two context-menu
// switches and the double-click editor) and the editing dialog with a live sample.

#include "designer/inspector/pgnCustomEditors.h"
#include "platform/MessageBox.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TCanvas;
class TpgnBarCodeView;

// Calc Checksum (tag 1) and Show Text (tag 2) for every selected barcode that may be modified,
// after the view items; Edit opens TpgnBarcodeEditorForm.
class TpgnBarcodeEditor : public TpgnViewEditor
{
    RTL_DECLARE_CLASS(TpgnBarcodeEditor)
public:
    using TpgnViewEditor::TpgnViewEditor;
    bool Edit() override;
    bool HasEditor() const override { return true; }
    void GetMenuItems(const TClickHandler& OnClickEvent) override;
    bool Execute(int Tag, bool Checked) override;
};

// Edits code, symbology, check digit, text, zoom and rotation of one barcode view. The values
// reach the view only when OK closes the dialog and the zoom reads as a number.
class TpgnBarcodeEditorForm : public QDialog
{
    Q_OBJECT
public:
    explicit TpgnBarcodeEditorForm(QWidget* AOwner);

    TpgnBarCodeView* Barcode() const { return FBarcode; }
    void SetBarcode(TpgnBarCodeView* Value) { FBarcode = Value; }
    // Fills the controls from the barcode view.
    void FormShow();
    // Shows the dialog until it is cancelled or its values apply; answers the modal result.
    TModalResult ShowModal();
    // The sample as the paint box shows it: the object as the designer draws it once OK has
    // applied the controls (the code as typed, type, check digit, text, zoom and rotation), at
    // SampleScale, smaller where it would not fit, centred. What the symbology cannot encode shows
    // the generator's message in red, as the object does. Never raises.
    void PaintSample(TCanvas& Canvas);
    // The object's drawing scale in the sample where it fits.
    static constexpr double SampleScale = 1.5;

    QLabel* CodeL = nullptr;
    QComboBox* CodeE = nullptr;
    QLabel* TypeL = nullptr;
    QComboBox* TypeCB = nullptr;
    QGroupBox* OptionsGB = nullptr;
    QCheckBox* CalcCheckSumCB = nullptr;
    QCheckBox* ViewTextCB = nullptr;
    QLabel* ZoomL = nullptr;
    QLineEdit* ZoomE = nullptr;
    QGroupBox* RotationGB = nullptr;
    QRadioButton* Rotation0RB = nullptr;
    QRadioButton* Rotation90RB = nullptr;
    QRadioButton* Rotation180RB = nullptr;
    QRadioButton* Rotation270RB = nullptr;
    QWidget* ExamplePB = nullptr;
    QPushButton* OkB = nullptr;
    QPushButton* CancelB = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void reject() override;

private:
    void FormCreate();
    // A copy of the edited object with the controls' values, sized by its drawing.
    std::unique_ptr<TpgnBarCodeView> SampleView() const;
    int Angle() const;
    // The controls' values into View, Zoom the zoom its edit gives.
    void StoreControls(TpgnBarCodeView& View, double Zoom) const;
    // Stores the controls into the view; false, with the conversion message shown and nothing
    // stored, when the zoom is no number.
    bool Apply();

    TpgnBarCodeView* FBarcode = nullptr;
};
