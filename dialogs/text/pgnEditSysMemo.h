#pragma once

// The system-text dialog: one of the system variables, an aggregate call built from a function, a
// data band, a data-set field or an expression and two options, or free text. In aggregate-only
// mode (the memo editor's "Insert Aggregate") it shows the aggregate panel alone. Its owner is the
// designer window, whose report, current page and expression editor it uses.

#include "platform/MessageBox.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TpgnEditWithButton;
class TpgnReport;

class TpgnSysMemoEditorForm : public QDialog
{
    Q_OBJECT
public:
    // Sets the texts, fills the function and system-variable lists and prepares the dialog once.
    explicit TpgnSysMemoEditorForm(QWidget* AOwner = nullptr);

    // Set by the memo editor before preparing.
    bool FAggregateOnly = false;
    // In: the object's text (its lines, each ending in a line break); out on OK: the result.
    QString FText;

    // Prepares from FText and FAggregateOnly, centres the window, shows it modally and, on OK,
    // sets FText.
    TModalResult ShowModal();

    // Prepares the dialog: the designer's bands and data sets, the choice FText stands for, the
    // aggregate-only layout, the sample.
    void FormShow();
    // The aggregate call built from the controls, without brackets.
    QString CreateAggregate() const;
    // On OK: the selected system variable, else the aggregate call in brackets, else the text.
    void FormClose(TModalResult Result);

    void FunctionCBChange();
    // The chosen band's data set (not a user data set) is selected in the data-set box.
    void DataBandCBChange();
    // Lists the chosen data set's fields and empties the expression.
    void DataSetCBChange();
    void DataFieldCBChange();
    void ExpressionEButtonClick();
    // The sample shows the aggregate call while "Aggregate value" is checked.
    void UpdateSample();

    QRadioButton* SysVariableRB = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* SysVariableCB = nullptr;
    QRadioButton* AggregateRB = nullptr;
    QGroupBox* AggregatePanel = nullptr;
    QLabel* FunctionL = nullptr;
    QComboBox* FunctionCB = nullptr;
    QLabel* DataBandL = nullptr;
    QComboBox* DataBandCB = nullptr;
    QLabel* DataSetL = nullptr;
    QComboBox* DataSetCB = nullptr;
    QLabel* DataFieldL = nullptr;
    QComboBox* DataFieldCB = nullptr;
    QLabel* ExpressionL = nullptr;
    TpgnEditWithButton* ExpressionE = nullptr;
    QCheckBox* CountInvisibleCB = nullptr;
    QCheckBox* RunningTotalCB = nullptr;
    QLabel* SampleL = nullptr;
    QRadioButton* TextRB = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLineEdit* TextE = nullptr;
    QPushButton* OKB = nullptr;
    QPushButton* CancelB = nullptr;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    // The data band of that name on the designer's current page, or nullptr.
    class TpgnDataBand* FindBand(const QString& Name) const;

    TpgnReport* FReport = nullptr;
    // Set while the dialog changes its own boxes, so their change signals do nothing.
    bool FUpdating = false;
};
