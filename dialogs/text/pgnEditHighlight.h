#pragma once

// The highlight dialog: the condition of a text object's highlight, its font style and colour and
// its background. It works on the object's own highlight and writes to it only when it closes
// with OK. Stand-alone it is shown modally; hosted, the memo editor moves its three group boxes
// onto its own tab and decides by its own answer whether the highlight is applied.

#include "platform/MessageBox.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TpgnColorBox;
class TpgnCustomMemoView;
class TpgnEditWithButton;
class TpgnHighlight;

class TpgnHighlightEditorForm : public QDialog
{
    Q_OBJECT
public:
    explicit TpgnHighlightEditorForm(QWidget* AOwner = nullptr);

    // The text object whose highlight is edited; set by the caller before loading.
    TpgnCustomMemoView* FMemoView = nullptr;

    // Loads the controls, centres the window, shows it modally and applies on OK.
    TModalResult ShowModal();

    // Loads the controls from the object's highlight.
    void FormShow();
    // Applies the controls to the highlight when Result is OK: the condition, the object's font
    // with exactly the checked styles and the font colour, the background colour. Active stays.
    void FormClose(TModalResult Result);
    // Moves the three group boxes onto Host, then loads them.
    void HostControls(QWidget* Host);
    // Applies as FormClose does for AModalResult and takes the group boxes back.
    void UnhostControls(TModalResult AModalResult);
    // The background colour box is enabled only with "Other"; "Transparent" sets it to 0.
    void TransparentRBClick();
    // The condition through the designer's expression editor; a non-empty answer replaces it.
    void ConditionEButtonClick();

    QPushButton* OKB = nullptr;
    QPushButton* CancelB = nullptr;
    QGroupBox* ConditionL = nullptr;
    TpgnEditWithButton* ConditionE = nullptr;
    QGroupBox* FontL = nullptr;
    QCheckBox* BoldCB = nullptr;
    QCheckBox* ItalicCB = nullptr;
    QCheckBox* UnderlineCB = nullptr;
    TpgnColorBox* FontColorB = nullptr;
    QGroupBox* BackgroundL = nullptr;
    QRadioButton* TransparentRB = nullptr;
    QRadioButton* OtherRB = nullptr;
    TpgnColorBox* BackColorB = nullptr;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    TpgnHighlight* FHighlight = nullptr;
};
