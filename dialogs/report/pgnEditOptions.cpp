/*
 * Shows and edits the report designer's settings: grid units and sizes, grid display and snapping,
 * editor fonts and the workspace's band options. The constructor builds the controls and fills the
 * font and size lists, then Load copies the designer's and the workspace's current values into
 * them. ReadValues turns the edit texts into numbers. CheckValues runs it only for its conversion
 * errors, and ApplyValues runs it again and writes the controls back into the designer and, when
 * there is one, its workspace. The unit controls while disabled, the font boxes left without a
 * choice, and the workspace controls without a workspace are not written back.
 */
#include "dialogs/report/pgnEditOptions.h"

#include "designer/editor/kt_synmemo.h"
#include "designer/surface/pgnDesgnWorkspace.h"
#include "designer/window/pgnDesgn.h"
#include "model/pgnFMX.h"
#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "rtl/Format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

// The sizes the size boxes offer; a size in force that is not among them is added.
constexpr int kFontSizes[] = {8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 22, 24, 28, 36};

// Chooses Text in Box, adding it in order first when the box lacks it (a font the machine does
// not have stays the setting, shown as it is). Numbers are ordered by value, names by letters.
// No setting (an empty name, a size of 0) chooses nothing.
void chooseEntry(QComboBox& Box, const QString& Text, bool Number)
{
    // No setting means an empty text or, for a size, a text whose toInt is 0 or less; toInt also
    // gives 0 for text that is no number. The box then shows no choice, and ApplyValues skips a
    // box at index -1, so the designer keeps its value.
    if (Text.isEmpty() || (Number && Text.toInt() <= 0)) {
        Box.setCurrentIndex(-1);
        return;
    }
    int Index = Box.findText(Text);
    if (Index < 0) {
        Index = 0;
        // A missing entry goes before the first one that sorts after it. For example, size "15" in
        // the size box walks past 8 to 14, stops at 16 and is inserted at index 7.
        while (Index < Box.count() && (Number ? Box.itemText(Index).toInt() < Text.toInt()
                                              : Box.itemText(Index).compare(Text, Qt::CaseInsensitive) < 0))
            ++Index;
        Box.insertItem(Index, Text);
    }
    Box.setCurrentIndex(Index);
}

} // namespace

// Numbers read from the edits. A field stays 0 when its edit is not read: the unit grids while
// those edits are disabled, and the gap without a workspace.
struct TpgnOptionsEditor::Values
{
    double DialogGrid = 0;
    double CMGrid = 0;
    double InchGrid = 0;
    double PixelGrid = 0;
    int Gap = 0;
};

TpgnOptionsEditor::TpgnOptionsEditor(QWidget* AOwner, TpgnDesignerForm* Designer)
    : TpgnReportDialog(AOwner, 349, 443), FDesigner(Designer)
{
    setObjectName(QStringLiteral("pgnOptionsEditor"));
    setWindowTitle(pgnGet(3000));

    QGroupBox* Grid = pgnGroup(this, "GridGB", pgnGet(3001), 8, 4, 333, 164);
    pgnLabel(Grid, "", pgnGet(3002), 12, 18, 120);
    pgnLabel(Grid, "", pgnGet(3003), 150, 18, 80);
    CMRB = pgnRadio(Grid, "CMRB", pgnGet(3018), 12, 40, 130);
    CME = pgnEdit(Grid, "CME", 150, 40, 60);
    pgnLabel(Grid, "", pgnGet(3013), 214, 40, 30);
    InchesRB = pgnRadio(Grid, "InchesRB", pgnGet(3019), 12, 64, 130);
    InchesE = pgnEdit(Grid, "InchesE", 150, 64, 60);
    pgnLabel(Grid, "", pgnGet(3014), 214, 64, 30);
    PixelsRB = pgnRadio(Grid, "PixelsRB", pgnGet(3020), 12, 88, 130);
    PixelsE = pgnEdit(Grid, "PixelsE", 150, 88, 60);
    pgnLabel(Grid, "", pgnGet(3015), 214, 88, 30);
    pgnLabel(Grid, "", pgnGet(3004), 30, 112, 112);
    DialogFormE = pgnEdit(Grid, "DialogFormE", 150, 112, 60);
    pgnLabel(Grid, "", pgnGet(3016), 214, 112, 30);
    ShowGridCB = pgnCheck(Grid, "ShowGridCB", pgnGet(3021), 12, 138, 150);
    AlignGridCB = pgnCheck(Grid, "AlignGridCB", pgnGet(3022), 170, 138, 150);

    QGroupBox* Fonts = pgnGroup(this, "FontsGB", pgnGet(3006), 8, 172, 333, 104);
    pgnLabel(Fonts, "", pgnGet(3007), 12, 20, 100);
    CodeWindowFontCB = pgnCombo(Fonts, "CodeWindowFontCB", 112, 20, 130);
    pgnLabel(Fonts, "", pgnGet(3009), 248, 20, 30);
    CodeWindowSizeCB = pgnCombo(Fonts, "CodeWindowSizeCB", 280, 20, 44);
    pgnLabel(Fonts, "", pgnGet(3008), 12, 46, 100);
    MemoEditorFontCB = pgnCombo(Fonts, "MemoEditorFontCB", 112, 46, 130);
    pgnLabel(Fonts, "", pgnGet(3010), 248, 46, 30);
    MemoEditorSizeCB = pgnCombo(Fonts, "MemoEditorSizeCB", 280, 46, 44);
    ObjectFontCB = pgnCheck(Fonts, "ObjectFontCB", pgnGet(3024), 12, 76, 310);

    QGroupBox* Other = pgnGroup(this, "OtherGB", pgnGet(3005), 8, 280, 333, 120);
    EditAfterInsCB = pgnCheck(Other, "EditAfterInsCB", pgnGet(3023), 12, 20, 310);
    BandsCaptionsCB = pgnCheck(Other, "BandsCaptionsCB", pgnGet(3032), 12, 40, 310);
    DropFieldsCB = pgnCheck(Other, "DropFieldsCB", pgnGet(3029), 12, 60, 310);
    FreeBandsCB = pgnCheck(Other, "FreeBandsCB", pgnGet(3028), 12, 80, 150);
    StartupCB = pgnCheck(Other, "StartupCB", pgnGet(3030), 170, 80, 150);
    // The startup box stays hidden, with the gap label drawn in its place. Load still sets it and
    // ApplyValues still writes it, so the designer's ShowStartup value passes through unchanged.
    StartupCB->hide();
    pgnLabel(Other, "", pgnGet(3012), 170, 80, 110);
    GapE = pgnEdit(Other, "GapE", 280, 80, 30);
    pgnLabel(Other, "", pgnGet(3017), 312, 80, 18);

    RestoreDefaultsB = new QPushButton(pgnGet(3031), this);
    RestoreDefaultsB->setObjectName(QStringLiteral("RestoreDefaultsB"));
    RestoreDefaultsB->setGeometry(8, 410, 120, 25);
    // AddButtons fills OkB and CancelB, so the button's name can only be set after this call.
    AddButtons(OkB, CancelB);
    OkB->setObjectName(QStringLiteral("OkB"));
    connect(RestoreDefaultsB, &QPushButton::clicked, this, [this] { RestoreDefaultsBClick(); });

    // The lists are filled before Load, since chooseEntry searches them and adds only what they
    // lack.
    rtl::StringList Fonts1;
    FillFontsList(Fonts1);
    for (QComboBox* Box : {CodeWindowFontCB, MemoEditorFontCB})
        Box->addItems(Fonts1.toQStringList());
    for (QComboBox* Box : {CodeWindowSizeCB, MemoEditorSizeCB})
        for (int Size : kFontSizes)
            Box->addItem(QString::number(Size));
    Load();
}

void TpgnOptionsEditor::Load()
{
    const TpgnDesignerWorkspace* Workspace = FDesigner->Workspace();
    // The unit choice and the three unit grids apply only when there is no workspace, or when its
    // grid is neither the dialog grid nor the character grid. Otherwise they are disabled, and
    // ReadValues and ApplyValues skip them.
    const bool Units = !Workspace || (Workspace->GridType() != gtDialog && Workspace->GridType() != gtChar);
    for (QWidget* W : std::initializer_list<QWidget*>{CMRB, InchesRB, PixelsRB, CME, InchesE, PixelsE})
        W->setEnabled(Units);
    // A designer in characters checks none of the three.
    for (QRadioButton* R : {CMRB, InchesRB, PixelsRB})
        R->setAutoExclusive(false);
    // With auto-exclusivity off, setChecked(false) can really clear a button; Qt refuses that for
    // the checked button of an exclusive group. Auto-exclusivity is turned back on once all three
    // states are set.
    CMRB->setChecked(FDesigner->Units() == duCM);
    InchesRB->setChecked(FDesigner->Units() == duInches);
    PixelsRB->setChecked(FDesigner->Units() == duPixels);
    for (QRadioButton* R : {CMRB, InchesRB, PixelsRB})
        R->setAutoExclusive(true);
    // GridSize1 to GridSize3 go with the centimetre, inch and pixel edits and GridSize4 with the
    // dialog form edit, matching the setters in ApplyValues.
    CME->setText(rtl::FloatToStr(FDesigner->GridSize1()));
    InchesE->setText(rtl::FloatToStr(FDesigner->GridSize2()));
    PixelsE->setText(rtl::FloatToStr(FDesigner->GridSize3()));
    DialogFormE->setText(rtl::FloatToStr(FDesigner->GridSize4()));
    ShowGridCB->setChecked(FDesigner->ShowGrid());
    AlignGridCB->setChecked(FDesigner->GridAlign());
    EditAfterInsCB->setChecked(FDesigner->EditAfterInsert());
    DropFieldsCB->setChecked(FDesigner->DropFields());
    StartupCB->setChecked(FDesigner->ShowStartup());
    // Without a workspace these three controls keep their initial state, and ApplyValues does not
    // write them back.
    if (Workspace) {
        BandsCaptionsCB->setChecked(Workspace->ShowBandCaptions());
        FreeBandsCB->setChecked(Workspace->FreeBandsPlacement());
        GapE->setText(QString::number(Workspace->GapBetweenBands()));
    }
    chooseEntry(*MemoEditorFontCB, FDesigner->MemoFontName(), false);
    chooseEntry(*MemoEditorSizeCB, QString::number(FDesigner->MemoFontSize()), true);
    // The code window's boxes show the code editor's font; they change nothing.
    IpgnScriptEditor* Code = FDesigner->CodeWindow();
    // The font is shown only for a code window whose control is a TktSyntaxMemo. The size is
    // rounded to a whole number with lround, so 10.5 becomes 11.
    if (const auto* Editor = Code ? dynamic_cast<const TktSyntaxMemo*>(Code->Control()) : nullptr) {
        const TCanvasFont& Font = Editor->FontSettings().Font();
        chooseEntry(*CodeWindowFontCB, Font.Family, false);
        chooseEntry(*CodeWindowSizeCB, QString::number(std::lround(Font.Size)), true);
    }
    ObjectFontCB->setChecked(FDesigner->UseObjectFont());
}

TpgnOptionsEditor::Values TpgnOptionsEditor::ReadValues() const
{
    Values V;
    // pgnStrToFloat raises rtl::EConvertError on text that is no number, which leaves ReadValues
    // before any value is returned.
    V.DialogGrid = pgnStrToFloat(DialogFormE->text());
    if (CMRB->isEnabled()) {
        V.CMGrid = pgnStrToFloat(CME->text());
        V.InchGrid = pgnStrToFloat(InchesE->text());
        V.PixelGrid = pgnStrToFloat(PixelsE->text());
    }
    if (FDesigner->Workspace())
        V.Gap = rtl::StrToInt(GapE->text());
    return V;
}

void TpgnOptionsEditor::CheckValues()
{
    // Called only for its exceptions: the values are read and dropped, so a conversion error
    // surfaces here before the designer is touched.
    ReadValues();
}

void TpgnOptionsEditor::ApplyValues()
{
    // The values are read again here rather than kept from CheckValues. The dialog grid is written
    // even while the unit grids are disabled.
    const Values V = ReadValues();
    FDesigner->SetGridSize4(V.DialogGrid);
    if (CMRB->isEnabled()) {
        FDesigner->SetGridSize1(V.CMGrid);
        FDesigner->SetGridSize2(V.InchGrid);
        FDesigner->SetGridSize3(V.PixelGrid);
        // The checked button picks the unit. With neither centimetres nor inches checked, pixels
        // are chosen.
        FDesigner->SetUnits(CMRB->isChecked() ? duCM : InchesRB->isChecked() ? duInches : duPixels);
    }
    FDesigner->SetShowGrid(ShowGridCB->isChecked());
    FDesigner->SetGridAlign(AlignGridCB->isChecked());
    FDesigner->SetEditAfterInsert(EditAfterInsCB->isChecked());
    FDesigner->SetDropFields(DropFieldsCB->isChecked());
    FDesigner->SetShowStartup(StartupCB->isChecked());
    if (TpgnDesignerWorkspace* Workspace = FDesigner->Workspace()) {
        Workspace->SetShowBandCaptions(BandsCaptionsCB->isChecked());
        Workspace->SetFreeBandsPlacement(FreeBandsCB->isChecked());
        Workspace->SetGapBetweenBands(V.Gap);
    }
    // A box left at index -1 by chooseEntry keeps the designer's setting. The code window's boxes
    // are never read here.
    if (MemoEditorFontCB->currentIndex() >= 0)
        FDesigner->SetMemoFontName(MemoEditorFontCB->currentText());
    if (MemoEditorSizeCB->currentIndex() >= 0)
        FDesigner->SetMemoFontSize(MemoEditorSizeCB->currentText().toInt());
    FDesigner->SetUseObjectFont(ObjectFontCB->isChecked());
}

void TpgnOptionsEditor::RestoreDefaultsBClick()
{
    // Load then shows the restored values, and done(mrOk) ends the dialog with the OK result.
    FDesigner->RestoreState(true, false);
    Load();
    done(mrOk);
}
