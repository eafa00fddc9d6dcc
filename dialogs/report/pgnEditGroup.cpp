/*
 * Dialog that edits a group header's break condition and options. The condition is either a data
 * set with a field, written back as Alias."Field", or a free expression. FormShow splits the
 * existing condition through the report's GetDatasetAndField and picks the matching mode.
 * UpdateControls enables only the checked mode's controls, and FillFields refills the field list
 * whenever the data set changes. ApplyValues builds the condition and, when Outline is checked,
 * uses it as the outline text as well.
 */
#include "dialogs/report/pgnEditGroup.h"

#include "designer/window/pgnDesgn.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassReport.h"
#include "model/pgnRes.h"
#include "preview/pgnCtrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

TpgnGroupEditorForm::TpgnGroupEditorForm(QWidget* AOwner, TpgnGroupHeader* GroupHeader)
    : TpgnReportDialog(AOwner, 365, 307), FGroupHeader(GroupHeader)
{
    setObjectName(QStringLiteral("pgnGroupEditorForm"));
    setWindowTitle(pgnGet(3200));
    QGroupBox* BreakOn = pgnGroup(this, "BreakOnL", pgnGet(3201), 8, 4, 349, 150);
    DataFieldRB = pgnRadio(BreakOn, "DataFieldRB", pgnGet(3203), 12, 20, 320);
    DataSetCB = new QComboBox(BreakOn);
    DataSetCB->setObjectName(QStringLiteral("DataSetCB"));
    DataSetCB->setGeometry(28, 44, 150, 22);
    DataFieldCB = new QComboBox(BreakOn);
    DataFieldCB->setObjectName(QStringLiteral("DataFieldCB"));
    DataFieldCB->setGeometry(184, 44, 153, 22);
    ExpressionRB = pgnRadio(BreakOn, "ExpressionRB", pgnGet(3204), 12, 80, 320);
    ExpressionE = new TpgnEditWithButton(BreakOn);
    ExpressionE->setObjectName(QStringLiteral("ExpressionE"));
    ExpressionE->setGeometry(28, 104, 309, 22);
    // Opens the designer's expression editor on the current text. An empty result keeps the old
    // text, and with no designer nothing happens.
    ExpressionE->SetOnButtonClick([this](QObject*) {
        if (TpgnDesignerForm* Designer = pgnDialogDesigner()) {
            const QString Expr = Designer->InsertExpression(ExpressionE->text());
            if (!Expr.isEmpty())
                ExpressionE->setText(Expr);
        }
    });

    QGroupBox* Options = pgnGroup(this, "OptionsL", pgnGet(3202), 8, 158, 349, 110);
    KeepGroupTogetherCB = pgnCheck(Options, "KeepGroupTogetherCB", pgnGet(3205), 12, 20, 160);
    StartNewPageCB = pgnCheck(Options, "StartNewPageCB", pgnGet(3206), 12, 42, 160);
    OutlineCB = pgnCheck(Options, "OutlineCB", pgnGet(3207), 12, 64, 160);
    DrillCB = pgnCheck(Options, "DrillCB", pgnResources().Get(QStringLiteral("bvDrillDown")), 180, 20, 160);
    ResetCB = pgnCheck(Options, "ResetCB", pgnResources().Get(QStringLiteral("bvResetPageNo")), 180, 42, 160);
    AddButtons(OKB, CancelB);

    // Only DataFieldRB is connected. Both radio buttons share one group box, so Qt makes them
    // exclusive, and checking either one toggles DataFieldRB.
    connect(DataFieldRB, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    // Fires on programmatic changes too, including clear() and setCurrentIndex(-1) in FormShow, so
    // the field list always follows the data set.
    connect(DataSetCB, &QComboBox::currentIndexChanged, this, [this] { FillFields(); });
}

void TpgnGroupEditorForm::FormShow()
{
    // FReport is set here, and FillFields depends on it.
    FReport = dynamic_cast<TpgnReport*>(FGroupHeader->Report());
    DataSetCB->clear();
    if (FReport) {
        rtl::StringList List;
        FReport->GetDataSetList(List);
        DataSetCB->addItems(List.toQStringList());
    }
    // Qt chooses the first entry of a filled list; nothing is chosen until the condition says so.
    DataSetCB->setCurrentIndex(-1);
    // Field mode is the default; only the last branch below switches to expression mode.
    DataFieldRB->setChecked(true);
    TpgnDataSet* DataSet = nullptr;
    QString Field;
    if (FReport)
        FReport->GetDatasetAndField(FGroupHeader->Condition(), DataSet, Field);
    // An empty condition selects the first data set and no field, because FillFields leaves the
    // field index at -1.
    if (FGroupHeader->Condition().isEmpty()) {
        DataSetCB->setCurrentIndex(DataSetCB->count() > 0 ? 0 : -1);
        FillFields();
        DataFieldCB->setFocus();
    } else if (DataSet && !Field.isEmpty()) {
        DataSetCB->setCurrentIndex(DataSetCB->findText(FReport->GetAlias(DataSet)));
        FillFields();
        DataFieldCB->setCurrentIndex(DataFieldCB->findText(Field));
        DataFieldCB->setFocus();
    } else {
        ExpressionE->setText(FGroupHeader->Condition());
        ExpressionRB->setChecked(true);
        ExpressionE->setFocus();
    }
    // Called explicitly because setChecked on an already checked button emits no toggled signal.
    UpdateControls();
    KeepGroupTogetherCB->setChecked(FGroupHeader->KeepTogether());
    StartNewPageCB->setChecked(FGroupHeader->StartNewPage());
    // The Outline box is checked when the outline text is not blank; the text itself is not shown.
    OutlineCB->setChecked(!FGroupHeader->OutlineText().trimmed().isEmpty());
    DrillCB->setChecked(FGroupHeader->DrillDown());
    ResetCB->setChecked(FGroupHeader->ResetPageNumbers());
}

void TpgnGroupEditorForm::FillFields()
{
    DataFieldCB->clear();
    // With no data set chosen (index -1) the field list stays empty.
    TpgnDataSet* DataSet = FReport && DataSetCB->currentIndex() >= 0 ? FReport->GetDataset(DataSetCB->currentText())
                                                                     : nullptr;
    if (!DataSet)
        return;
    rtl::StringList Fields;
    DataSet->GetFieldList(Fields);
    DataFieldCB->addItems(Fields.toQStringList());
    // No field is preselected, so ApplyValues uses the expression text until a field is picked.
    DataFieldCB->setCurrentIndex(-1);
}

void TpgnGroupEditorForm::UpdateControls()
{
    const bool Field = DataFieldRB->isChecked();
    DataSetCB->setEnabled(Field);
    DataFieldCB->setEnabled(Field);
    ExpressionE->setEnabled(!Field);
}

void TpgnGroupEditorForm::ApplyValues()
{
    QString Condition = ExpressionE->text();
    // With both choices made in field mode, for example Orders and Total, the condition becomes
    // Orders."Total". Otherwise the expression box's text is stored, even in field mode.
    if (DataFieldRB->isChecked() && DataSetCB->currentIndex() >= 0 && DataFieldCB->currentIndex() >= 0)
        Condition = DataSetCB->currentText() + QStringLiteral(".\"") + DataFieldCB->currentText() + QLatin1Char('"');
    FGroupHeader->SetCondition(Condition);
    FGroupHeader->SetKeepTogether(KeepGroupTogetherCB->isChecked());
    FGroupHeader->SetStartNewPage(StartNewPageCB->isChecked());
    FGroupHeader->SetDrillDown(DrillCB->isChecked());
    FGroupHeader->SetResetPageNumbers(ResetCB->isChecked());
    // The outline text is the condition itself, and clearing the box clears it.
    FGroupHeader->SetOutlineText(OutlineCB->isChecked() ? Condition : QString());
}
