#pragma once

// The frame dialog: edits a private copy of a frame (lines drawn, the line chosen in the line
// list, its width, colour and style, and the drop shadow). The caller copies its frame in with
// SetFrame, calls ShowModal and takes Frame() back only when the answer is 1.

#include "platform/MessageBox.h"

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class TpgnColorSelector;
class TpgnFrame;
class TpgnFrameLine;
class TpgnLineSelector;
class TpgnToolButton;
enum class TpgnGlyph;

class TpgnFrameEditorForm : public QDialog
{
    Q_OBJECT
public:
    // The tags of the controls, which the one click handler dispatches on. The pop-up selectors
    // answer with the tag of the button that opened them times ten.
    enum Tags
    {
        tagLine = 0,
        tagTop = 1,
        tagBottom = 2,
        tagLeft = 3,
        tagRight = 4,
        tagAll = 5,
        tagNone = 6,
        tagFrameColor = 7,
        tagFrameStyle = 8,
        tagFrameWidth = 9,
        tagShadow = 10,
        tagShadowColor = 11,
        tagShadowWidth = 12,
        tagFrameColorChosen = 70,
        tagFrameStyleChosen = 80,
        tagShadowColorChosen = 110
    };

    explicit TpgnFrameEditorForm(QWidget* AOwner = nullptr);
    ~TpgnFrameEditorForm() override;

    TpgnFrame* Frame() const { return FFrame.get(); }
    // Copies Value into the dialog's frame.
    void SetFrame(const TpgnFrame* Value);

    // Refreshes and shows the dialog. OK first applies widths still typed in the width boxes; one
    // that is no number shows its error and the dialog is shown again.
    TModalResult ShowModal();

    // The line the width, colour and style controls edit: the left line for "All Frame Lines"
    // and "Left Line", else the line chosen.
    TpgnFrameLine* CurrentLine() const;
    // Buttons, widths and, on "All Frame Lines", the whole frame from the left line.
    void UpdateControls();
    // What the control with Tag does; raises when a width is no number (the frame keeps it).
    // Every click ends with UpdateControls.
    void Click(int Tag);

    QLabel* FrameL = nullptr;
    QLabel* FrameLineL = nullptr;
    QLabel* StyleL = nullptr;
    QLabel* ShadowL = nullptr;
    TpgnToolButton* FrameTopB = nullptr;
    TpgnToolButton* FrameBottomB = nullptr;
    TpgnToolButton* FrameLeftB = nullptr;
    TpgnToolButton* FrameRightB = nullptr;
    TpgnToolButton* FrameAllB = nullptr;
    TpgnToolButton* FrameNoB = nullptr;
    QComboBox* FrameLineCB = nullptr;
    QComboBox* FrameWidthCB = nullptr;
    TpgnToolButton* FrameColorB = nullptr;
    TpgnToolButton* FrameStyleB = nullptr;
    QComboBox* ShadowWidthCB = nullptr;
    TpgnToolButton* ShadowB = nullptr;
    TpgnToolButton* ShadowColorB = nullptr;
    QPushButton* OkB = nullptr;
    QPushButton* CancelB = nullptr;
    TpgnColorSelector* ColorSelector = nullptr;
    TpgnLineSelector* LineSelector = nullptr;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    // Click for a control's signal: errors are shown, and the controls refreshed either way.
    void ClickShowingErrors(int Tag);
    // Applies a width box whose text differs from what it was filled with; false when it is no
    // number.
    bool ApplyTyped(QComboBox* Box, int Tag);
    TpgnToolButton* ToolButton(int Tag, int X, int Y, int Caption, TpgnGlyph Glyph);
    QComboBox* WidthBox(int Tag, int X, int Y);

    std::unique_ptr<TpgnFrame> FFrame;
};
