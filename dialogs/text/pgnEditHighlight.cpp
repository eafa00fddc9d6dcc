/*
 * Shows a text object's highlight in condition, font and background controls and writes them back
 * only when the answer is OK. ShowModal runs FormShow, centres the window, shows it modally and
 * hands the answer to FormClose. Hosted, HostControls moves the three group boxes onto a host and
 * loads them, and UnhostControls applies them for the given answer and takes them back. FHighlight
 * is read from FMemoView each time the controls are loaded, so FMemoView must be set first. With
 * no object or no highlight, loading leaves the controls as they are and FormClose writes nothing.
 */
#include "dialogs/text/pgnEditHighlight.h"

#include "dialogs/text/pgnTextDialogsUtils.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassView.h"
#include "model/pgnFMX.h"
#include "model/pgnRes.h"
#include "platform/ModalDialog.h"
#include "preview/pgnCtrls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

// Fixed geometry through pgnPlaceControl, captions from resource strings; OK and Cancel end the
// dialog with mrOk and mrCancel, and the condition's button runs inside pgnShowingErrors so its
// errors are shown.
TpgnHighlightEditorForm::TpgnHighlightEditorForm(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("TpgnHighlightEditorForm"));
    setModal(true);
    setFixedSize(294, 263);

    OKB = pgnPlaceControl<QPushButton>(this, "OKB", 134, 232, 75, 25);
    OKB->setDefault(true);
    CancelB = pgnPlaceControl<QPushButton>(this, "CancelB", 214, 232, 75, 25);

    ConditionL = pgnPlaceControl<QGroupBox>(this, "ConditionL", 4, 4, 285, 53);
    ConditionE = pgnPlaceControl<TpgnEditWithButton>(ConditionL, "ConditionE", 8, 20, 269, 21);

    FontL = pgnPlaceControl<QGroupBox>(this, "FontL", 4, 64, 285, 85);
    BoldCB = pgnPlaceControl<QCheckBox>(FontL, "BoldCB", 8, 20, 130, 17);
    ItalicCB = pgnPlaceControl<QCheckBox>(FontL, "ItalicCB", 8, 40, 130, 17);
    UnderlineCB = pgnPlaceControl<QCheckBox>(FontL, "UnderlineCB", 8, 60, 130, 17);
    FontColorB = pgnPlaceControl<TpgnColorBox>(FontL, "FontColorB", 144, 48, 129, 25);

    BackgroundL = pgnPlaceControl<QGroupBox>(this, "BackgroundL", 4, 156, 285, 65);
    TransparentRB = pgnPlaceControl<QRadioButton>(BackgroundL, "TransparentRB", 8, 20, 130, 17);
    OtherRB = pgnPlaceControl<QRadioButton>(BackgroundL, "OtherRB", 8, 40, 130, 17);
    BackColorB = pgnPlaceControl<TpgnColorBox>(BackgroundL, "BackColorB", 144, 28, 129, 25);

    setWindowTitle(pgnGet(4600));
    ConditionL->setTitle(pgnGet(4603));
    FontL->setTitle(pgnGet(4604));
    BackgroundL->setTitle(pgnGet(4605));
    BoldCB->setText(pgnGet(4606));
    ItalicCB->setText(pgnGet(4607));
    UnderlineCB->setText(pgnGet(4608));
    TransparentRB->setText(pgnGet(4609));
    OtherRB->setText(pgnGet(4610));
    OKB->setText(pgnGet(1));
    CancelB->setText(pgnGet(2));

    connect(OKB, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelB, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Both radio buttons go to one handler: a switch fires toggled on each of them, and the
    // handler reads only the current states, so running twice gives the same result.
    connect(TransparentRB, &QRadioButton::toggled, this, [this] { TransparentRBClick(); });
    connect(OtherRB, &QRadioButton::toggled, this, [this] { TransparentRBClick(); });
    ConditionE->SetOnButtonClick([this](QObject*) { pgnShowingErrors([this] { ConditionEButtonClick(); }); });
}

TModalResult TpgnHighlightEditorForm::ShowModal()
{
    FormShow();
    pgnPlaceDialog(*this);
    const TModalResult Result = platform::showModal(*this);
    FormClose(Result);
    return Result;
}

void TpgnHighlightEditorForm::FormShow()
{
    FHighlight = FMemoView ? FMemoView->Highlight() : nullptr;
    if (!FHighlight)
        return;
    ConditionE->setText(FHighlight->Condition());
    const TFontStyles Style = FHighlight->Font()->Style();
    BoldCB->setChecked(Style.Contains(fsBold));
    ItalicCB->setChecked(Style.Contains(fsItalic));
    UnderlineCB->setChecked(Style.Contains(fsUnderline));
    FontColorB->SetColor(FHighlight->Font()->Color());
    // A background colour of 0 is shown as Transparent, any other value as Other.
    if (FHighlight->Color() == 0)
        TransparentRB->setChecked(true);
    else
        OtherRB->setChecked(true);
    BackColorB->SetColor(FHighlight->Color());
    // Called directly because setChecked on a button that is already checked emits no toggled
    // signal, so the colour box's enabled state would not be refreshed.
    TransparentRBClick();
}

void TpgnHighlightEditorForm::FormClose(TModalResult Result)
{
    // Cancel, a missing highlight or a missing object leaves the highlight untouched.
    if (Result != mrOk || !FHighlight || !FMemoView)
        return;
    FHighlight->SetCondition(ConditionE->text());
    TpgnFont* Font = FHighlight->Font();
    // The highlight's font first takes the object's whole font, so name and size follow the
    // object; only the style, built from an empty set, and the colour are then replaced.
    Font->Assign(FMemoView->Font());
    TFontStyles Style;
    if (BoldCB->isChecked())
        Style.Include(fsBold);
    if (ItalicCB->isChecked())
        Style.Include(fsItalic);
    if (UnderlineCB->isChecked())
        Style.Include(fsUnderline);
    Font->SetStyle(Style);
    Font->SetColor(FontColorB->Color());
    // With Transparent chosen this stores 0, since TransparentRBClick set the colour box to 0.
    FHighlight->SetColor(BackColorB->Color());
}

void TpgnHighlightEditorForm::HostControls(QWidget* Host)
{
    for (QGroupBox* Box : {ConditionL, FontL, BackgroundL}) {
        // setParent hides a widget, so show() is needed for the box to appear on the host.
        Box->setParent(Host);
        Box->show();
    }
    FormShow();
}

void TpgnHighlightEditorForm::UnhostControls(TModalResult AModalResult)
{
    // The answer is recorded as this dialog's result even though the dialog itself was never
    // shown.
    setResult(AModalResult);
    FormClose(AModalResult);
    for (QGroupBox* Box : {ConditionL, FontL, BackgroundL}) {
        Box->setParent(this);
        Box->show();
    }
}

void TpgnHighlightEditorForm::TransparentRBClick()
{
    BackColorB->setEnabled(OtherRB->isChecked());
    if (TransparentRB->isChecked())
        BackColorB->SetColor(0);
}

void TpgnHighlightEditorForm::ConditionEButtonClick()
{
    // The expression editor is reached through the owner; an empty answer keeps the current
    // condition.
    const QString Answer = pgnTextDialogExpression(parentWidget(), ConditionE->text());
    if (!Answer.isEmpty())
        ConditionE->setText(Answer);
}

void TpgnHighlightEditorForm::keyPressEvent(QKeyEvent* Event)
{
    // The help key is handled first; any other key gets the default dialog handling.
    if (!pgnDialogHelpKey(*this, *Event))
        QDialog::keyPressEvent(Event);
}
