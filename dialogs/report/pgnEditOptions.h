#pragma once

// The designer options dialog: units and grid sizes, grid display and snapping, the text editor's
// font and the workspace's options, written into the designer window on OK.

#include "dialogs/report/pgnReportDialog.h"

class QComboBox;

class TpgnOptionsEditor : public TpgnReportDialog
{
    Q_OBJECT
public:
    // Fills the controls from Designer (not owned).
    TpgnOptionsEditor(QWidget* AOwner, TpgnDesignerForm* Designer);

    // The designer's defaults into the designer and the controls, then OK: the defaults stay.
    void RestoreDefaultsBClick();

    QRadioButton* CMRB = nullptr;
    QRadioButton* InchesRB = nullptr;
    QRadioButton* PixelsRB = nullptr;
    QLineEdit* CME = nullptr;
    QLineEdit* InchesE = nullptr;
    QLineEdit* PixelsE = nullptr;
    QLineEdit* DialogFormE = nullptr;
    QCheckBox* ShowGridCB = nullptr;
    QCheckBox* AlignGridCB = nullptr;
    QComboBox* CodeWindowFontCB = nullptr;
    QComboBox* CodeWindowSizeCB = nullptr;
    QComboBox* MemoEditorFontCB = nullptr;
    QComboBox* MemoEditorSizeCB = nullptr;
    QCheckBox* ObjectFontCB = nullptr;
    QCheckBox* EditAfterInsCB = nullptr;
    QCheckBox* BandsCaptionsCB = nullptr;
    QCheckBox* DropFieldsCB = nullptr;
    QCheckBox* FreeBandsCB = nullptr;
    QCheckBox* StartupCB = nullptr;
    QLineEdit* GapE = nullptr;
    QPushButton* RestoreDefaultsB = nullptr;
    QPushButton* OkB = nullptr;
    QPushButton* CancelB = nullptr;

protected:
    void CheckValues() override;
    void ApplyValues() override;

private:
    struct Values;
    Values ReadValues() const;
    void Load();

    TpgnDesignerForm* FDesigner;
};
