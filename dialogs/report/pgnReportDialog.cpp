/*
 * Runs the report dialogs modally, applying values only after CheckValues has passed. ShowModal
 * re-shows the dialog until it gets a non-OK answer or values that check. done also refuses OK on
 * bad values, so the dialog stays open. TpgnLengths converts between millimetres and display
 * units, remembering per edit the text it showed and the exact millimetres behind it. The pgn*
 * builders create captioned controls at given positions with fixed heights.
 */
#include "dialogs/report/pgnReportDialog.h"

#include "designer/inspector/pgnDesignerHooks.h"
#include "designer/window/pgnDesgn.h"
#include "dialogs/pgnDialogUtils.h"
#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "platform/ModalDialog.h"
#include "preview/pgnCtrls.h"
#include "rtl/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TpgnDesignerForm* pgnDialogDesigner()
{
    // The dynamic_cast gives nullptr when the hooks' dialog owner is not a designer form.
    return dynamic_cast<TpgnDesignerForm*>(pgnDesignerHooks().DialogOwner());
}

TpgnReportDialog::TpgnReportDialog(QWidget* AOwner, int Width, int Height)
    : QDialog(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setModal(true);
    // Derived dialogs may loosen this afterwards, as the data sets dialog does with its minimum
    // and maximum sizes.
    setFixedSize(Width, Height);
}

TModalResult TpgnReportDialog::ShowModal()
{
    pgnPlaceDialog(*this);
    for (;;) {
        // The check repeats here even though done already checks on OK, so ApplyValues only ever
        // follows a CheckValues that passed in this loop.
        const TModalResult Result = platform::showModal(*this);
        if (Result != mrOk)
            return Result;
        // The controls keep what was typed, so the user can put it right.
        if (ValuesGood()) {
            ApplyValues();
            return Result;
        }
    }
}

bool TpgnReportDialog::ValuesGood()
{
    try {
        CheckValues();
        return true;
    } catch (const rtl::Exception& E) {
        // Only rtl::Exception is caught; any other exception leaves ShowModal.
        pgnErrorMsg(E.message());
        return false;
    }
}

void TpgnReportDialog::done(int Result)
{
    // Returning without calling QDialog::done keeps the dialog shown with what was typed.
    if (Result == mrOk && !ValuesGood())
        return;
    QDialog::done(Result);
}

void TpgnReportDialog::reject()
{
    // Esc and closing the window come here and answer Cancel without any check.
    done(mrCancel);
}

void TpgnReportDialog::keyPressEvent(QKeyEvent* Event)
{
    // Keys the help helper does not take go to QDialog, which handles Enter and Esc.
    if (!pgnDialogHelpKey(*this, *Event))
        QDialog::keyPressEvent(Event);
}

void TpgnReportDialog::AddButtons(QPushButton*& Ok, QPushButton*& Cancel)
{
    Ok = new QPushButton(pgnGet(1), this);
    Ok->setObjectName(QStringLiteral("OKB"));
    // The positions come from the size fixed in the constructor: with 229 x 239, OK is at (63,
    // 206) and Cancel at (146, 206), leaving 8 px between them.
    Ok->setGeometry(width() - 166, height() - 33, 75, 25);
    Ok->setDefault(true);
    Cancel = new QPushButton(pgnGet(2), this);
    Cancel->setObjectName(QStringLiteral("CancelB"));
    Cancel->setGeometry(width() - 83, height() - 33, 75, 25);
    connect(Ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// ---- lengths ----

double TpgnLengths::ToUnits(double MM, bool X) const
{
    // Without a designer window the units are centimetres: 25 mm gives 2.5, and ToMM multiplies
    // back by 10.
    return FDesigner ? FDesigner->mmToUnits(MM, X) : MM / 10;
}

double TpgnLengths::ToMM(double Units, bool X) const
{
    return FDesigner ? FDesigner->UnitsTomm(Units, X) : Units * 10;
}

QString TpgnLengths::Text(double MM, bool X) const
{
    return pgnFloatToStr(ToUnits(MM, X));
}

void TpgnLengths::Show(QLineEdit* Edit, double MM, bool X)
{
    const QString Shown = Text(MM, X);
    // A later Show on the same edit replaces what was remembered for it.
    FShown[Edit] = {Shown, MM};
    Edit->setText(Shown);
}

double TpgnLengths::MM(const QLineEdit* Edit, bool X) const
{
    const auto It = FShown.find(Edit);
    if (It == FShown.end())
        return ToMM(pgnStrToFloat(Edit->text()), X);
    return MM(Edit->text(), It->second.Text, It->second.MM, X);
}

double TpgnLengths::MM(const QString& Text, const QString& ShownText, double ShownMM, bool X) const
{
    // Unchanged text gives back the exact millimetres, so a length rounded for display is not
    // rounded when applied.
    return Text == ShownText ? ShownMM : ToMM(pgnStrToFloat(Text), X);
}

// ---- controls ----

QGroupBox* pgnGroup(QWidget* Parent, const char* Name, const QString& Title, int X, int Y, int W, int H)
{
    auto* G = pgnPlaceControl<QGroupBox>(Parent, Name, X, Y, W, H);
    G->setTitle(Title);
    return G;
}

QLabel* pgnLabel(QWidget* Parent, const char* Name, const QString& Text, int X, int Y, int W)
{
    // Labels, edits and combos are 22 px high, and check boxes and radio buttons 20.
    auto* L = pgnPlaceControl<QLabel>(Parent, Name, X, Y, W, 22);
    L->setText(Text);
    return L;
}

QLineEdit* pgnEdit(QWidget* Parent, const char* Name, int X, int Y, int W)
{
    return pgnPlaceControl<QLineEdit>(Parent, Name, X, Y, W, 22);
}

QComboBox* pgnCombo(QWidget* Parent, const char* Name, int X, int Y, int W)
{
    return pgnPlaceControl<QComboBox>(Parent, Name, X, Y, W, 22);
}

QCheckBox* pgnCheck(QWidget* Parent, const char* Name, const QString& Text, int X, int Y, int W)
{
    auto* C = pgnPlaceControl<QCheckBox>(Parent, Name, X, Y, W, 20);
    C->setText(Text);
    return C;
}

QRadioButton* pgnRadio(QWidget* Parent, const char* Name, const QString& Text, int X, int Y, int W)
{
    auto* R = pgnPlaceControl<QRadioButton>(Parent, Name, X, Y, W, 20);
    R->setText(Text);
    return R;
}
