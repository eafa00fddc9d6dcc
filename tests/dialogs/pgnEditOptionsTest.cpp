// The designer options dialog on a designer window: loading, applying, the unit choice on dialog
// pages and in characters, bad numbers, restoring the defaults.

#include "dialogs/report/pgnEditOptions.h"

#include "designer/surface/pgnDesgnWorkspace.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnFMX.h"
#include "rtl/StringList.h"
#include "tests/dialogs/ReportDialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using reportdialogs::ReportDialog;

// Drives the designer options dialog through the fixture's answer callback, which receives the
// shown dialog, sets its widgets as a user would and returns the modal result that closes it. Each
// test opens a designer in some units, may seed designer or workspace values, runs the dialog and
// then checks what reached the designer. state() flattens the settings it lists into one string,
// so comparing it before and after proves that a cancel or a refused number left them untouched.
// The constructor gives the report a data page and one defaulted report page for the designer to
// show.
class DesignerOptions : public ReportDialog
{
protected:
    DesignerOptions()
    {
        auto* data = new TpgnDataPage(&report);
        data->SetName(QStringLiteral("Data"));
        auto* page = new TpgnReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->SetDefaults();
    }

    // The dialog is found by its registered name and gets no object to edit; the tests expect true
    // after OK and false after Cancel or when there is no designer window.
    bool run() { return pgnRunDesignerDialog(QStringLiteral("TpgnOptionsEditor"), nullptr); }

    // What the dialog may change, as text.
    QString state() const
    {
        const TpgnDesignerWorkspace* w = designer->Workspace();
        QStringList parts;
        // Booleans and enum units go through double so one loop formats them all, a shown grid as
        // 1 and a hidden one as 0.
        for (double v : {double(designer->Units()), designer->GridSize1(), designer->GridSize2(), designer->GridSize3(),
                         designer->GridSize4(), double(designer->ShowGrid()), double(designer->GridAlign()),
                         double(designer->EditAfterInsert()), double(designer->DropFields()),
                         double(w->ShowBandCaptions()), double(w->FreeBandsPlacement()), double(w->GapBetweenBands()),
                         double(designer->MemoFontSize()), double(designer->UseObjectFont())})
            parts << QString::number(v);
        // The font name is the only text value, so it is appended after the numbers, separated by
        // one space.
        return parts.join(QLatin1Char(' ')) + QLatin1Char(' ') + designer->MemoFontName();
    }
};

TEST_F(DesignerOptions, LoadsAndApplies)
{
    // Opened in centimetres, so the centimetre radio is checked and its edit holds the designer's
    // centimetre grid step, 0.1.
    open(duCM);
    designer->SetMemoFontName(QStringLiteral("Arial"));
    designer->SetMemoFontSize(10);
    // Runs while the dialog is shown: it first checks the loaded values, then changes every page
    // and returns OK so that everything is applied.
    answer = [](QDialog& d) {
        auto& form = dynamic_cast<TpgnOptionsEditor&>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Designer Options"));
        EXPECT_TRUE(form.CMRB->isChecked());
        EXPECT_TRUE(form.CMRB->isEnabled());
        EXPECT_EQ(form.CME->text(), QStringLiteral("0.1"));
        EXPECT_EQ(form.PixelsE->text(), QStringLiteral("4"));
        EXPECT_TRUE(form.StartupCB->isHidden());
        // The machine's fonts with the one in force chosen, listed even where the machine lacks it.
        rtl::StringList families;
        // The same font list the dialog fills from, so each family in it must appear in both font
        // boxes.
        FillFontsList(families);
        for (const QString& family : families.toQStringList()) {
            EXPECT_GE(form.MemoEditorFontCB->findText(family), 0) << family.toStdString();
            EXPECT_GE(form.CodeWindowFontCB->findText(family), 0) << family.toStdString();
        }
        EXPECT_EQ(form.MemoEditorFontCB->currentText(), QStringLiteral("Arial"));
        EXPECT_EQ(form.MemoEditorSizeCB->currentText(), QStringLiteral("10"));
        EXPECT_EQ(form.CodeWindowFontCB->currentText(), QStringLiteral("Courier New"));
        EXPECT_EQ(form.CodeWindowSizeCB->currentText(), QStringLiteral("13"));
        EXPECT_GT(form.MemoEditorSizeCB->count(), 10);
        // The first family of that list, which must come back as the memo font after OK.
        form.MemoEditorFontCB->setCurrentText(families.Strings(0));
        form.MemoEditorSizeCB->setCurrentText(QStringLiteral("14"));

        form.InchesRB->setChecked(true);
        // Typed with a comma, yet GridSize2 must come out as 0.25, so a comma is accepted as the
        // decimal separator here.
        form.InchesE->setText(QStringLiteral("0,25"));
        form.PixelsE->setText(QStringLiteral("8"));
        form.DialogFormE->setText(QStringLiteral("5"));
        form.ShowGridCB->setChecked(false);
        form.EditAfterInsCB->setChecked(true);
        form.DropFieldsCB->setChecked(false);
        form.FreeBandsCB->setChecked(true);
        form.BandsCaptionsCB->setChecked(false);
        form.GapE->setText(QStringLiteral("6"));
        form.ObjectFontCB->setChecked(false);
        return mrOk;
    };
    ASSERT_TRUE(run());
    EXPECT_EQ(designer->Units(), duInches);
    // Each unit keeps its own step: GridSize1 for centimetres, 2 for inches, 3 for pixels, 4 for
    // dialog pages. The centimetre step was not edited and stays 0.1.
    EXPECT_DOUBLE_EQ(designer->GridSize1(), 0.1);
    EXPECT_DOUBLE_EQ(designer->GridSize2(), 0.25);
    EXPECT_DOUBLE_EQ(designer->GridSize3(), 8);
    EXPECT_DOUBLE_EQ(designer->GridSize4(), 5);
    EXPECT_FALSE(designer->ShowGrid());
    // No widget for grid alignment was touched, so its value must be kept.
    EXPECT_TRUE(designer->GridAlign());
    EXPECT_TRUE(designer->EditAfterInsert());
    EXPECT_FALSE(designer->DropFields());
    EXPECT_TRUE(designer->Workspace()->FreeBandsPlacement());
    EXPECT_FALSE(designer->Workspace()->ShowBandCaptions());
    EXPECT_EQ(designer->Workspace()->GapBetweenBands(), 6);
    EXPECT_FALSE(designer->UseObjectFont());
    rtl::StringList families;
    FillFontsList(families);
    EXPECT_EQ(designer->MemoFontName(), families.Strings(0));
    EXPECT_EQ(designer->MemoFontSize(), 14);
}

TEST_F(DesignerOptions, BadNumberShowsTheMessageAndChangesNothing)
{
    open(duCM);
    // Taken before the dialog runs so that the end can compare every listed setting.
    const QString before = state();
    answer = [this](QDialog& d) {
        auto& form = dynamic_cast<TpgnOptionsEditor&>(d);
        // First showing: a valid dialog-page step next to a bad pixel step. OK must reject the
        // whole form, so the 7 is not applied either.
        if (shown == 1) {
            form.DialogFormE->setText(QStringLiteral("7"));
            form.PixelsRB->setChecked(true);
            form.PixelsE->setText(QStringLiteral("abc"));
            return mrOk;
        }
        // The dialog reappears with the bad text kept. Fixing it exposes the next check, the gap,
        // which must be an integer.
        if (shown == 2) {
            EXPECT_EQ(form.PixelsE->text(), QStringLiteral("abc"));
            form.PixelsE->setText(QStringLiteral("5"));
            form.GapE->setText(QStringLiteral("1.5"));
            return mrOk;
        }
        // Third showing, after the second message: cancel.
        EXPECT_EQ(form.GapE->text(), QStringLiteral("1.5"));
        return mrCancel;
    };
    // False because the last showing was cancelled. The two refused OKs applied nothing.
    EXPECT_FALSE(run());
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(messages, QStringList({QStringLiteral("'abc' is not a valid floating point value"),
                                     QStringLiteral("'1.5' is not a valid integer value")}));
    EXPECT_EQ(state(), before);
}

TEST_F(DesignerOptions, UnitChoiceOnDialogPagesAndInCharacters)
{
    open(duCM);
    // With the dialog grid type the unit choice is not offered; only the dialog-page step can be
    // edited.
    designer->Workspace()->SetGridType(gtDialog);
    answer = [](QDialog& d) {
        auto& form = dynamic_cast<TpgnOptionsEditor&>(d);
        for (QWidget* w : std::initializer_list<QWidget*>{form.CMRB, form.InchesRB, form.PixelsRB, form.CME,
                                                          form.InchesE, form.PixelsE})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // These edits go to disabled widgets and must be ignored on OK.
        form.InchesRB->setChecked(true);
        form.CME->setText(QStringLiteral("not applied"));
        form.DialogFormE->setText(QStringLiteral("6"));
        return mrOk;
    };
    ASSERT_TRUE(run());
    // The units and the centimetre step survive the ignored edits, while the dialog step 6 is
    // applied.
    EXPECT_EQ(designer->Units(), duCM);
    EXPECT_DOUBLE_EQ(designer->GridSize1(), 0.1);
    EXPECT_DOUBLE_EQ(designer->GridSize4(), 6);

    // Characters have no radio button of their own, so none is checked.
    designer->SetUnits(duChars);
    designer->Workspace()->SetGridType(gt1cm);
    answer = [](QDialog& d) {
        auto& form = dynamic_cast<TpgnOptionsEditor&>(d);
        EXPECT_FALSE(form.CMRB->isChecked() || form.InchesRB->isChecked() || form.PixelsRB->isChecked());
        return mrOk;
    };
    ASSERT_TRUE(run());
    // OK with no unit radio checked stores pixels, so character units do not survive the dialog.
    EXPECT_EQ(designer->Units(), duPixels);
}

TEST_F(DesignerOptions, RestoreDefaultsKeepsTheDefaults)
{
    // Inches, a hidden grid, a 0.5 step and hidden band captions give each default something to
    // restore.
    open(duInches);
    designer->SetShowGrid(false);
    designer->SetGridSize1(0.5);
    designer->Workspace()->SetShowBandCaptions(false);
    answer = [](QDialog& d) {
        auto& form = dynamic_cast<TpgnOptionsEditor&>(d);
        // The button resets the widgets at once: centimetres and the 0.1 step.
        form.RestoreDefaultsB->click();
        EXPECT_TRUE(form.CMRB->isChecked());
        EXPECT_EQ(form.CME->text(), QStringLiteral("0.1"));
        // Returns whatever result the button left on the form; run() must still report acceptance
        // for the defaults to reach the designer.
        return static_cast<TModalResult>(form.result());
    };
    ASSERT_TRUE(run());
    EXPECT_EQ(designer->Units(), duCM);
    EXPECT_TRUE(designer->ShowGrid());
    EXPECT_DOUBLE_EQ(designer->GridSize1(), 0.1);
    EXPECT_TRUE(designer->Workspace()->ShowBandCaptions());
}

TEST_F(DesignerOptions, CancelChangesNothing)
{
    open(duCM);
    const QString before = state();
    answer = [](QDialog& d) {
        auto& form = dynamic_cast<TpgnOptionsEditor&>(d);
        // Changes on several pages, plus another memo font when the machine offers more than one;
        // Cancel must drop them all.
        form.PixelsRB->setChecked(true);
        form.CME->setText(QStringLiteral("2"));
        form.ShowGridCB->setChecked(false);
        form.GapE->setText(QStringLiteral("9"));
        if (form.MemoEditorFontCB->count() > 1)
            form.MemoEditorFontCB->setCurrentIndex(1);
        return mrCancel;
    };
    EXPECT_FALSE(run());
    EXPECT_EQ(state(), before);
    // Without a designer window there is nothing to edit.
    designer.reset();
    EXPECT_FALSE(run());
}

} // namespace
