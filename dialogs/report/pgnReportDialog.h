#pragma once

// What the report dialogs share: the modal run that checks every value before anything changes,
// lengths shown in the designer's units that give back the exact millimetres they were filled
// from, and small builders for controls placed at fixed positions.

#include "platform/MessageBox.h"

#include <QDialog>
#include <QString>

#include <map>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TpgnDesignerForm;

// The designer window that owns the designer's dialogs; nullptr without one.
TpgnDesignerForm* pgnDialogDesigner();

// A fixed-size dialog of the designer. ShowModal shows it through the platform's modal hook; on
// OK every value is read first (CheckValues), and only when all are good are they applied
// (ApplyValues). A value that does not convert, or a choice the dialog refuses, shows its message
// and the dialog is shown again with what was typed. Cancel, Esc and closing the window answer
// Cancel and change nothing. F1 asks the text store for the dialog's help topic.
class TpgnReportDialog : public QDialog
{
    Q_OBJECT
public:
    TpgnReportDialog(QWidget* AOwner, int Width, int Height);

    TModalResult ShowModal();

    // OK checks first: a bad value shows its message and the dialog stays open.
    void done(int Result) override;
    void reject() override;

protected:
    // Reads every value the dialog would apply, raising rtl::EConvertError on the first bad one
    // (an rtl::Exception for a choice it refuses).
    virtual void CheckValues() {}
    virtual void ApplyValues() = 0;
    void keyPressEvent(QKeyEvent* Event) override;

    // OKB (default) and CancelB at the bottom right, answering 1 and 2.
    void AddButtons(QPushButton*& Ok, QPushButton*& Cancel);

private:
    // The conversion message of CheckValues, shown; true when every value is good.
    bool ValuesGood();
};

// Lengths in the designer's units (centimetres without a designer window). An edit filled by Show
// gives back the exact millimetres while its text is unchanged, so OK without edits changes no
// length that was rounded for display.
class TpgnLengths
{
public:
    explicit TpgnLengths(const TpgnDesignerForm* Designer) : FDesigner(Designer) {}

    double ToUnits(double MM, bool X) const;
    double ToMM(double Units, bool X) const;
    // The millimetres as the text the edits show (pgnFloatToStr of the units).
    QString Text(double MM, bool X) const;
    void Show(QLineEdit* Edit, double MM, bool X);
    // Raises rtl::EConvertError when the text is no number.
    double MM(const QLineEdit* Edit, bool X) const;
    // The same for a text that was shown for MM.
    double MM(const QString& Text, const QString& ShownText, double ShownMM, bool X) const;

private:
    struct Shown
    {
        QString Text;
        double MM = 0;
    };
    const TpgnDesignerForm* FDesigner;
    std::map<const QLineEdit*, Shown> FShown;
};

// Controls of one height placed as pgnPlaceControl places them; the captioned ones take their text.
QGroupBox* pgnGroup(QWidget* Parent, const char* Name, const QString& Title, int X, int Y, int W, int H);
QLabel* pgnLabel(QWidget* Parent, const char* Name, const QString& Text, int X, int Y, int W);
QLineEdit* pgnEdit(QWidget* Parent, const char* Name, int X, int Y, int W);
QComboBox* pgnCombo(QWidget* Parent, const char* Name, int X, int Y, int W);
QCheckBox* pgnCheck(QWidget* Parent, const char* Name, const QString& Text, int X, int Y, int W);
QRadioButton* pgnRadio(QWidget* Parent, const char* Name, const QString& Text, int X, int Y, int W);
