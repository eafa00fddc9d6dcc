#pragma once

// The font dialog: picks name, size, style and colour of a private report font. The caller copies
// its font in with SetFont, calls ShowModal and takes Font() back only when the answer is 1. Its
// texts are fixed English ones.

#include "platform/MessageBox.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;
class TCanvas;
class TpgnFont;
class TpgnToolButton;

class TpgnFontForm : public QDialog
{
    Q_OBJECT
public:
    explicit TpgnFontForm(QWidget* AOwner = nullptr);
    ~TpgnFontForm() override;

    TpgnFont* Font() const { return FFontS.get(); }
    void SetFont(const TpgnFont* Value);

    // The style buttons, name, size and colour from the font.
    void FormShow();
    // FormShow, then the dialog, centred on its owner.
    TModalResult ShowModal();

    // "Sample Text" in the font, centred on white.
    void PaintSample(TCanvas& Canvas, int Width, int Height);

    QLabel* FontL = nullptr;
    QLineEdit* FontE = nullptr;
    QListWidget* FontLB = nullptr;
    QLabel* SizeL = nullptr;
    QLineEdit* SizeE = nullptr;
    QListWidget* SizeLB = nullptr;
    QLabel* ColorL = nullptr;
    QComboBox* ComboColorBox1 = nullptr;
    QGroupBox* FontTypeGB = nullptr;
    TpgnToolButton* BoldB = nullptr;
    TpgnToolButton* ItalicB = nullptr;
    TpgnToolButton* UnderlineB = nullptr;
    TpgnToolButton* StrikeoutB = nullptr;
    QGroupBox* SampleGB = nullptr;
    QWidget* PaintBox1 = nullptr;
    QPushButton* OkB = nullptr;
    QPushButton* CancelB = nullptr;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void UpdateStyleButtons();
    void FontEChange();
    void FontLBClick();
    // A size is taken as it is typed; a text that is no number is put back to the size when the
    // editing ends (Enter, the focus leaving, OK), so keys never add to a size put back meanwhile.
    void SizeEChange();
    void SizeEExit();
    void StyleBClick(TpgnToolButton* Button, int Style);
    void ColorChange();
    // Lists the selector's colours and the font's own when it is not among them, and selects it.
    void ShowColor();

    std::unique_ptr<TpgnFont> FFontS;
    bool FIsCallFromEdit = false;
    // Set while the form fills its own controls, so their change events do nothing.
    bool FUpdating = false;
};
