#pragma once

// The picture dialog: edits a private copy of a bitmap. The caller copies its picture in with
// SetBitmap, calls ShowModal and takes Bitmap() back only when the answer is 1.

#include "platform/MessageBox.h"

#include <QDialog>

#include <memory>

class QLabel;
class QScrollArea;
class QStatusBar;
class TBitmap;
class TpgnToolButton;

class TpgnPictureEditorForm : public QDialog
{
    Q_OBJECT
public:
    explicit TpgnPictureEditorForm(QWidget* AOwner = nullptr);
    ~TpgnPictureEditorForm() override;

    TBitmap* Bitmap() const { return FBitmap.get(); }
    // Copies Value (nullptr: no picture) and shows it.
    void SetBitmap(const TBitmap* Value);

    TModalResult ShowModal();

    // Asks for a file (pictures the bitmap reader takes, or all files) and reads it; a file that
    // does not decode shows its error and the picture stays.
    void LoadBClick();
    void ClearBClick();

    TpgnToolButton* LoadB = nullptr;
    TpgnToolButton* CopyB = nullptr;
    TpgnToolButton* PasteB = nullptr;
    TpgnToolButton* ClearB = nullptr;
    TpgnToolButton* CancelB = nullptr;
    TpgnToolButton* OkB = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QLabel* Image = nullptr;
    QStatusBar* StatusBar = nullptr;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void ShowPicture();

    std::unique_ptr<TBitmap> FBitmap;
};
