#pragma once

// The style sheet editor: edits a private copy of the report's styles (add, delete, rename in
// place, colour, font and frame of the selected style, load and save style files) and gives it
// back to the report only when closed with 1.

#include "platform/MessageBox.h"

#include <QDialog>
#include <QString>

#include <memory>

class QPushButton;
class QWidget;
class TCanvas;
class TpgnColorSelector;
class TpgnReport;
class TpgnStyleItem;
class TpgnStyles;
class TpgnToolButton;
class TpgnTreeView;

class TpgnStyleEditorForm : public QDialog
{
    Q_OBJECT
public:
    // The tags of the style buttons; the colour selector answers with 20.
    enum Tags
    {
        tagColor = 2,
        tagFont = 3,
        tagFrame = 4,
        tagColorChosen = 20
    };

    TpgnStyleEditorForm(QWidget* AOwner, TpgnReport* AReport);
    ~TpgnStyleEditorForm() override;

    TpgnStyles* Styles() const { return FStyles.get(); }
    // The style of the selected item; nullptr when none.
    TpgnStyleItem* SelectedStyle() const;

    // Copies the report's styles and lists them, the first selected.
    void FormShow();
    // FormShow, then the dialog; with 1 the report takes the edited styles.
    TModalResult ShowModal();

    // Lists the styles and selects Index (the last one past the end, none for an empty list).
    void UpdateStyles(int Index);
    void AddBClick();
    void DeleteBClick();
    void EditBClick();
    // Colour, font and frame of the selected style (tags 2, 3, 4), and the chosen colour (20).
    void StyleBClick(int Tag);
    // Reads a style file into a separate list and takes it over only when it was read; a file
    // that cannot be read, is not XML or holds no style sheet shows the error and changes nothing.
    void LoadBClick();
    // Writes the styles under the chosen name with the extension ".qst"; asks before replacing
    // another file that this extension names. A failed write shows its error.
    void SaveBClick();
    // Reads FileName the way LoadBClick does; raises on failure, the styles unchanged.
    void LoadStyleFile(const QString& FileName);

    // The sample: a grey outline along the edges and, with a selected style, "Style sample" drawn
    // in that style, centred.
    void PaintSample(TCanvas& Canvas, int Width, int Height);

    TpgnToolButton* AddB = nullptr;
    TpgnToolButton* DeleteB = nullptr;
    TpgnToolButton* EditB = nullptr;
    TpgnToolButton* LoadB = nullptr;
    TpgnToolButton* SaveB = nullptr;
    TpgnToolButton* CancelB = nullptr;
    TpgnToolButton* OkB = nullptr;
    TpgnTreeView* StylesTV = nullptr;
    QPushButton* ColorB = nullptr;
    QPushButton* FontB = nullptr;
    QPushButton* FrameB = nullptr;
    QWidget* PaintBox = nullptr;
    TpgnColorSelector* ColorSelector = nullptr;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void SelectionChanged();
    void EndRename();

    TpgnReport* FReport;
    std::unique_ptr<TpgnStyles> FStyles;
};

// Copies the name and every style of Source into Dest, which is emptied first.
void pgnCopyStyles(TpgnStyles& Dest, const TpgnStyles& Source);
