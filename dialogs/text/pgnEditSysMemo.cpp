/*
 * Builds the text of a text object from one of three choices: a system variable, an aggregate call
 * or plain text. The band list comes from the designer's current page and the dataset list from
 * the report; choosing a band selects its dataset, a dataset lists its fields, and field or
 * expression changes refresh a sample built by CreateAggregate. FUpdating is set while code fills
 * the boxes, and the guarded handlers do nothing then. FAggregateOnly hides all but the aggregate
 * panel and shrinks the window. The constructor loads once and ShowModal loads again, so FText and
 * FAggregateOnly set in between take effect; on OK FormClose puts the result into FText.
 */
#include "dialogs/text/pgnEditSysMemo.h"

#include "dialogs/text/pgnTextDialogsUtils.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassContracts.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnRes.h"
#include "platform/ModalDialog.h"
#include "preview/pgnCtrls.h"
#include "rtl/StringList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The designer's current page, or nullptr.
TpgnPage* designerPage(QWidget* Owner)
{
    // No designer, or no page in it, gives nullptr.
    const TpgnCustomDesigner* Designer = pgnTextDialogDesigner(Owner);
    return Designer ? Designer->Page() : nullptr;
}

// Fills a box without letting its change signal run a handler.
void selectIndex(QComboBox* Box, int Index, bool& Updating)
{
    // The former value is restored rather than cleared, so a call made while another fill is
    // running leaves that fill's flag set.
    const bool Was = Updating;
    Updating = true;
    Box->setCurrentIndex(Index);
    Updating = Was;
}

} // namespace

TpgnSysMemoEditorForm::TpgnSysMemoEditorForm(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("TpgnSysMemoEditorForm"));
    setModal(true);
    setFixedSize(290, 435);

    SysVariableRB = pgnPlaceControl<QRadioButton>(this, "SysVariableRB", 4, 4, 281, 17);
    GroupBox1 = pgnPlaceControl<QGroupBox>(this, "GroupBox1", 4, 24, 281, 49);
    SysVariableCB = pgnPlaceControl<QComboBox>(GroupBox1, "SysVariableCB", 8, 16, 173, 21);

    AggregateRB = pgnPlaceControl<QRadioButton>(this, "AggregateRB", 4, 80, 281, 17);
    AggregatePanel = pgnPlaceControl<QGroupBox>(this, "AggregatePanel", 4, 100, 281, 217);
    FunctionL = pgnPlaceControl<QLabel>(AggregatePanel, "FunctionL", 8, 20, 90, 17);
    FunctionCB = pgnPlaceControl<QComboBox>(AggregatePanel, "FunctionCB", 100, 16, 173, 21);
    DataBandL = pgnPlaceControl<QLabel>(AggregatePanel, "DataBandL", 8, 44, 90, 17);
    DataBandCB = pgnPlaceControl<QComboBox>(AggregatePanel, "DataBandCB", 100, 40, 173, 21);
    DataSetL = pgnPlaceControl<QLabel>(AggregatePanel, "DataSetL", 8, 76, 90, 17);
    DataSetCB = pgnPlaceControl<QComboBox>(AggregatePanel, "DataSetCB", 100, 72, 173, 21);
    DataFieldL = pgnPlaceControl<QLabel>(AggregatePanel, "DataFieldL", 8, 100, 90, 17);
    DataFieldCB = pgnPlaceControl<QComboBox>(AggregatePanel, "DataFieldCB", 100, 96, 173, 21);
    ExpressionL = pgnPlaceControl<QLabel>(AggregatePanel, "ExpressionL", 8, 124, 90, 17);
    ExpressionE = pgnPlaceControl<TpgnEditWithButton>(AggregatePanel, "ExpressionE", 100, 120, 173, 21);
    CountInvisibleCB = pgnPlaceControl<QCheckBox>(AggregatePanel, "CountInvisibleCB", 8, 148, 265, 17);
    RunningTotalCB = pgnPlaceControl<QCheckBox>(AggregatePanel, "RunningTotalCB", 8, 168, 265, 17);
    SampleL = pgnPlaceControl<QLabel>(AggregatePanel, "SampleL", 8, 196, 265, 17);

    TextRB = pgnPlaceControl<QRadioButton>(this, "TextRB", 4, 324, 281, 17);
    GroupBox2 = pgnPlaceControl<QGroupBox>(this, "GroupBox2", 4, 344, 281, 49);
    TextE = pgnPlaceControl<QLineEdit>(GroupBox2, "TextE", 8, 16, 265, 21);

    OKB = pgnPlaceControl<QPushButton>(this, "OKB", 129, 404, 75, 25);
    OKB->setDefault(true);
    CancelB = pgnPlaceControl<QPushButton>(this, "CancelB", 209, 404, 75, 25);

    setWindowTitle(pgnGet(3300));
    DataBandL->setText(pgnGet(3301));
    DataSetL->setText(pgnGet(3302));
    DataFieldL->setText(pgnGet(3303));
    FunctionL->setText(pgnGet(3304));
    ExpressionL->setText(pgnGet(3305));
    AggregateRB->setText(pgnGet(3306));
    SysVariableRB->setText(pgnGet(3307));
    CountInvisibleCB->setText(pgnGet(3308));
    TextRB->setText(pgnGet(3309));
    RunningTotalCB->setText(pgnGet(3310));
    OKB->setText(pgnGet(1));
    CancelB->setText(pgnGet(2));

    // CreateAggregate treats COUNT by this exact text; index -1 leaves no function selected.
    for (const char* Function : {"SUM", "MIN", "MAX", "AVG", "COUNT"})
        FunctionCB->addItem(QLatin1String(Function));
    FunctionCB->setCurrentIndex(-1);
    // Six system variable captions from resource keys "vt1" to "vt6"; FormShow matches the
    // object's text against them.
    for (int I = 1; I <= 6; ++I)
        SysVariableCB->addItem(pgnResources().Get(QStringLiteral("vt") + QString::number(I)));
    SysVariableCB->setCurrentIndex(-1);

    connect(OKB, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelB, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Wraps a member handler so it is skipped while FUpdating is set and its errors are shown by
    // pgnShowingErrors.
    const auto guarded = [this](void (TpgnSysMemoEditorForm::*Handler)()) {
        return [this, Handler] {
            if (!FUpdating)
                pgnShowingErrors([this, Handler] { (this->*Handler)(); });
        };
    };
    connect(FunctionCB, &QComboBox::currentIndexChanged, this, guarded(&TpgnSysMemoEditorForm::FunctionCBChange));
    connect(CountInvisibleCB, &QCheckBox::toggled, this, guarded(&TpgnSysMemoEditorForm::FunctionCBChange));
    connect(RunningTotalCB, &QCheckBox::toggled, this, guarded(&TpgnSysMemoEditorForm::FunctionCBChange));
    connect(DataBandCB, &QComboBox::currentIndexChanged, this, guarded(&TpgnSysMemoEditorForm::DataBandCBChange));
    connect(DataSetCB, &QComboBox::currentIndexChanged, this, guarded(&TpgnSysMemoEditorForm::DataSetCBChange));
    connect(DataFieldCB, &QComboBox::currentIndexChanged, this, guarded(&TpgnSysMemoEditorForm::DataFieldCBChange));
    // Fires on checking and on unchecking, so the sample clears when another choice is taken.
    connect(AggregateRB, &QRadioButton::toggled, this, guarded(&TpgnSysMemoEditorForm::UpdateSample));
    // textEdited fires only on typing, not on setText or clear, so code that sets the expression
    // calls UpdateSample itself.
    connect(ExpressionE, &QLineEdit::textEdited, this, guarded(&TpgnSysMemoEditorForm::UpdateSample));
    ExpressionE->SetOnButtonClick([this](QObject*) { pgnShowingErrors([this] { ExpressionEButtonClick(); }); });

    // Runs before the caller can set FText or FAggregateOnly; ShowModal loads again.
    FormShow();
}

TModalResult TpgnSysMemoEditorForm::ShowModal()
{
    FormShow();
    pgnPlaceDialog(*this);
    const TModalResult Result = platform::showModal(*this);
    FormClose(Result);
    return Result;
}

void TpgnSysMemoEditorForm::FormShow()
{
    // Holds back every guarded handler while the boxes are refilled.
    FUpdating = true;
    FReport = pgnTextDialogReport(parentWidget());
    SysVariableRB->setChecked(true);

    // Only data bands on the designer's current page are listed, by name.
    DataBandCB->clear();
    if (TpgnPage* Page = designerPage(parentWidget()))
        for (TpgnComponent* Object : Page->AllObjects())
            if (dynamic_cast<TpgnDataBand*>(Object))
                DataBandCB->addItem(Object->Name());
    DataBandCB->setCurrentIndex(-1);
    DataSetCB->clear();
    if (FReport) {
        rtl::StringList DataSets;
        FReport->GetDataSetList(DataSets);
        for (int I = 0; I < DataSets.Count(); ++I)
            DataSetCB->addItem(DataSets.Strings(I));
    }
    DataSetCB->setCurrentIndex(-1);

    // The object's text ends with its last line's break.
    const QString S = FText.isEmpty() ? QString() : FText.left(FText.size() - 2);
    // A text equal to a variable caption selects that variable.
    const int Variable = SysVariableCB->findText(S, Qt::MatchExactly);

    // Aggregate-only layout: the panel moves to the top and the buttons sit 18 pixels below it;
    // with the panel 217 high the buttons land at 235 and the window is 268 high.
    if (FAggregateOnly) {
        setWindowTitle(pgnResources().Get(QStringLiteral("agAggregate")));
        AggregateRB->setChecked(true);
        for (QWidget* W : std::initializer_list<QWidget*>{SysVariableRB, AggregateRB, TextRB, SysVariableCB, TextE,
                                                           GroupBox1, GroupBox2})
            W->hide();
        AggregatePanel->move(AggregatePanel->x(), 4);
        const int ButtonsY = AggregatePanel->height() + 18;
        OKB->move(OKB->x(), ButtonsY);
        CancelB->move(CancelB->x(), ButtonsY);
        setFixedSize(width(), ButtonsY + 33);
    } else if (Variable >= 0 || S.isEmpty()) {
        SysVariableRB->setChecked(true);
        SysVariableCB->setCurrentIndex(Variable);
    } else {
        TextRB->setChecked(true);
        TextE->setText(S);
        TextE->setFocus();
    }
    // The sample is built once, after all boxes are filled.
    FUpdating = false;
    UpdateSample();
}

QString TpgnSysMemoEditorForm::CreateAggregate() const
{
    // A box with no selection contributes empty text.
    const QString Function = FunctionCB->currentIndex() >= 0 ? FunctionCB->currentText() : QString();
    const QString Band = DataBandCB->currentIndex() >= 0 ? DataBandCB->currentText() : QString();
    // Bit 1 counts invisible rows and bit 2 keeps a running total; both checked give ",3".
    int Flags = 0;
    if (CountInvisibleCB->isChecked())
        Flags |= 1;
    if (RunningTotalCB->isChecked())
        Flags |= 2;
    const QString FlagsText = QStringLiteral(",") + QString::number(Flags);

    // COUNT takes only the band and the flags: band "Band1" with flags 1 gives "COUNT(Band1,1)".
    if (Function == QLatin1String("COUNT")) {
        QString Text = QStringLiteral("COUNT(") + Band;
        if (Flags != 0)
            Text += FlagsText;
        return Text + QLatin1Char(')');
    }
    // A non-empty expression wins over dataset and field; SUM with dataset "Orders", field
    // "Amount", band "Band1" and no flags gives "SUM(<Orders."Amount">,Band1)". Flags are written
    // only after a band.
    QString Text = Function + QLatin1Char('(');
    if (!ExpressionE->text().isEmpty())
        Text += ExpressionE->text();
    else if (DataSetCB->currentIndex() >= 0 && DataFieldCB->currentIndex() >= 0)
        Text += QLatin1Char('<') + DataSetCB->currentText() + QStringLiteral(".\"") + DataFieldCB->currentText() +
                QStringLiteral("\">");
    if (!Band.isEmpty()) {
        Text += QLatin1Char(',') + Band;
        if (Flags != 0)
            Text += FlagsText;
    }
    return Text + QLatin1Char(')');
}

void TpgnSysMemoEditorForm::FormClose(TModalResult Result)
{
    // Cancel leaves FText as it was.
    if (Result != mrOk)
        return;
    // The variable choice with no variable selected falls through to the text field's contents.
    if (SysVariableRB->isChecked() && SysVariableCB->currentIndex() >= 0)
        FText = SysVariableCB->currentText();
    else if (AggregateRB->isChecked())
        FText = QLatin1Char('[') + CreateAggregate() + QLatin1Char(']');
    else
        FText = TextE->text();
}

void TpgnSysMemoEditorForm::FunctionCBChange()
{
    UpdateSample();
}

// The first data band on the current page with that name; nullptr with no page or no match.
TpgnDataBand* TpgnSysMemoEditorForm::FindBand(const QString& Name) const
{
    if (TpgnPage* Page = designerPage(parentWidget()))
        for (TpgnComponent* Object : Page->AllObjects())
            if (auto* Band = dynamic_cast<TpgnDataBand*>(Object); Band && Band->Name() == Name)
                return Band;
    return nullptr;
}

void TpgnSysMemoEditorForm::DataBandCBChange()
{
    const TpgnDataBand* Band = DataBandCB->currentIndex() >= 0 ? FindBand(DataBandCB->currentText()) : nullptr;
    const TpgnDataSet* DataSet = Band ? Band->DataSet() : nullptr;
    // User datasets are skipped; the band's dataset is found by its alias, and an alias not in the
    // list leaves no dataset selected. selectIndex keeps the box's signal quiet, so
    // DataSetCBChange runs here exactly once.
    if (DataSet && !dynamic_cast<const TpgnUserDataSet*>(DataSet) && FReport) {
        selectIndex(DataSetCB, DataSetCB->findText(FReport->GetAlias(DataSet), Qt::MatchExactly), FUpdating);
        DataSetCBChange();
    }
    UpdateSample();
}

void TpgnSysMemoEditorForm::DataSetCBChange()
{
    // Clearing and filling the field box would otherwise run DataFieldCBChange for each change.
    const bool Was = FUpdating;
    FUpdating = true;
    DataFieldCB->clear();
    TpgnDataSet* DataSet =
        FReport && DataSetCB->currentIndex() >= 0 ? FReport->GetDataset(DataSetCB->currentText()) : nullptr;
    if (DataSet) {
        rtl::StringList Fields;
        DataSet->GetFieldList(Fields);
        for (int I = 0; I < Fields.Count(); ++I)
            DataFieldCB->addItem(Fields.Strings(I));
    }
    DataFieldCB->setCurrentIndex(-1);
    FUpdating = Was;
    // A new dataset clears the expression, so its field, once chosen, is what the aggregate uses.
    ExpressionE->clear();
    UpdateSample();
}

void TpgnSysMemoEditorForm::DataFieldCBChange()
{
    // Cleared because CreateAggregate prefers a non-empty expression over the chosen field.
    ExpressionE->clear();
    UpdateSample();
}

void TpgnSysMemoEditorForm::ExpressionEButtonClick()
{
    // An empty answer keeps the current expression.
    const QString Answer = pgnTextDialogExpression(parentWidget(), ExpressionE->text());
    if (!Answer.isEmpty())
        ExpressionE->setText(Answer);
    UpdateSample();
}

void TpgnSysMemoEditorForm::UpdateSample()
{
    // Only the aggregate choice shows a sample.
    SampleL->setText(AggregateRB->isChecked() ? CreateAggregate() : QString());
}

void TpgnSysMemoEditorForm::keyPressEvent(QKeyEvent* Event)
{
    // The help key is handled first; any other key gets the default dialog handling.
    if (!pgnDialogHelpKey(*this, *Event))
        QDialog::keyPressEvent(Event);
}
