/*
 * Provides the designer's barcode support: a component editor that toggles two barcode switches
 * from the context menu and opens an editing dialog, plus that dialog with a live sample. Edit
 * hands the view to TpgnBarcodeEditorForm, FormShow copies the view's values into the controls,
 * and ShowModal writes them back through Apply only when OK is pressed and the zoom parses. Every
 * control change repaints ExamplePB, whose paint event is routed through eventFilter to
 * PaintSample. PaintSample builds a throwaway copy of the view from the current controls, so the
 * edited object is never touched before OK.
 */
#include "dialogs/objects/pgnBarcodeEditor.h"

#include "designer/inspector/pgnDesignerHooks.h"
#include "dialogs/pgnDialogUtils.h"
#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "objects/barcode/pgnBarcode.h"
#include "platform/Canvas.h"
#include "platform/ModalDialog.h"
#include "preview/pgnCtrls.h"
#include "rtl/Format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <memory>

RTL_DEFINE_PLAIN_CLASS(TpgnBarcodeEditor, TpgnViewEditor)

// ---- component editor ----

bool TpgnBarcodeEditor::Edit()
{
    // Any component that is not a barcode view has no dialog, and false tells the caller nothing
    // was edited.
    auto* view = dynamic_cast<TpgnBarCodeView*>(Component());
    if (!view)
        return false;
    TpgnBarcodeEditorForm form(pgnDesignerHooks().DialogOwner());
    form.SetBarcode(view);
    // FormShow must follow SetBarcode, because it reads FBarcode to fill the controls.
    form.FormShow();
    // The form writes into the view itself when OK applies, so true here means the view has
    // already changed.
    return form.ShowModal() == mrOk;
}

void TpgnBarcodeEditor::GetMenuItems(const TClickHandler& OnClickEvent)
{
    // The barcode's own switches come first, in a group of their own before the view's items.
    if (auto* view = dynamic_cast<TpgnBarCodeView*>(Component())) {
        // The barcode items are added only for a barcode view, so a mixed or foreign component
        // gets just the view editor's items.
        TpgnComponentEditor::GetMenuItems(OnClickEvent);
        // Tags 1 and 2 are the values Execute checks; the third argument shows each switch's
        // current state as the check mark.
        AddItem(pgnResources().Get(QStringLiteral("bcCalcChecksum")), 1, view->CalcCheckSum());
        AddItem(pgnResources().Get(QStringLiteral("bcShowText")), 2, view->ShowText());
    }
    TpgnViewEditor::GetMenuItems(OnClickEvent);
}

bool TpgnBarcodeEditor::Execute(int Tag, bool Checked)
{
    // The base editor runs first for every tag, so its own items keep working, and its answer
    // survives when no barcode changes.
    bool result = TpgnViewEditor::Execute(Tag, Checked);
    if (Tag != 1 && Tag != 2)
        return result;
    for (TpgnComponent* c : Selection()) {
        auto* view = dynamic_cast<TpgnBarCodeView*>(c);
        // Non-barcode components and barcodes restricted with rfDontModify are skipped, while the
        // rest of the selection still changes.
        if (!view || view->Restrictions().Contains(rfDontModify))
            continue;
        if (Tag == 1)
            view->SetCalcCheckSum(Checked);
        else
            view->SetShowText(Checked);
        // True as soon as one barcode was changed, even when the base editor reported nothing.
        result = true;
    }
    return result;
}

// ---- dialog ----

TpgnBarcodeEditorForm::TpgnBarcodeEditorForm(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("pgnBarcodeEditorForm"));
    // Every control is placed with fixed pixel geometry inside this 539 by 255 client area; there
    // is no layout.
    resize(539, 255);

    CodeL = new QLabel(this);
    CodeL->setGeometry(8, 8, 250, 16);
    CodeE = new QComboBox(this);
    CodeE->setObjectName(QStringLiteral("CodeE"));
    CodeE->setEditable(true);
    CodeE->setGeometry(8, 26, 250, 23);

    TypeL = new QLabel(this);
    TypeL->setGeometry(8, 56, 250, 16);
    TypeCB = new QComboBox(this);
    TypeCB->setObjectName(QStringLiteral("TypeCB"));
    TypeCB->setMaxVisibleItems(12);
    TypeCB->setGeometry(8, 74, 250, 23);

    OptionsGB = new QGroupBox(this);
    OptionsGB->setGeometry(8, 104, 130, 112);
    CalcCheckSumCB = new QCheckBox(OptionsGB);
    CalcCheckSumCB->setObjectName(QStringLiteral("CalcCheckSumCB"));
    CalcCheckSumCB->setGeometry(8, 22, 118, 18);
    ViewTextCB = new QCheckBox(OptionsGB);
    ViewTextCB->setObjectName(QStringLiteral("ViewTextCB"));
    ViewTextCB->setGeometry(8, 44, 118, 18);
    ZoomL = new QLabel(OptionsGB);
    ZoomL->setGeometry(8, 74, 48, 18);
    ZoomE = new QLineEdit(OptionsGB);
    ZoomE->setObjectName(QStringLiteral("ZoomE"));
    ZoomE->setGeometry(58, 72, 62, 23);

    RotationGB = new QGroupBox(this);
    RotationGB->setGeometry(146, 104, 112, 112);
    // Each rotation radio repaints the sample when toggled; ExamplePB is read when the signal
    // fires, not when the lambda is made.
    const auto radio = [this](const char* Name, int Top) {
        auto* rb = pgnPlaceControl<QRadioButton>(RotationGB, Name, 8, Top, 96, 18);
        connect(rb, &QRadioButton::toggled, this, [this] { ExamplePB->update(); });
        return rb;
    };
    // ExamplePB must exist before the radios are checked: setChecked on Rotation0RB fires toggled,
    // whose handler calls ExamplePB->update().
    ExamplePB = new QWidget(this);
    ExamplePB->setObjectName(QStringLiteral("ExamplePB"));
    ExamplePB->setGeometry(278, 8, 253, 233);
    // Paint events of this plain widget reach eventFilter, which draws the sample in its place.
    ExamplePB->installEventFilter(this);
    Rotation0RB = radio("Rotation0RB", 20);
    Rotation90RB = radio("Rotation90RB", 42);
    Rotation180RB = radio("Rotation180RB", 64);
    Rotation270RB = radio("Rotation270RB", 86);
    Rotation0RB->setChecked(true);

    OkB = new QPushButton(this);
    OkB->setObjectName(QStringLiteral("OkB"));
    OkB->setGeometry(102, 224, 75, 25);
    OkB->setDefault(true);
    // OK only closes with mrOk; storing the values and reopening on a bad zoom happen in
    // ShowModal.
    connect(OkB, &QPushButton::clicked, this, [this] { done(mrOk); });
    CancelB = new QPushButton(this);
    CancelB->setObjectName(QStringLiteral("CancelB"));
    CancelB->setGeometry(183, 224, 75, 25);
    connect(CancelB, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // Every edit repaints the sample, and each repaint rebuilds the sample view from the controls,
    // so the sample always matches them.
    const auto repaint = [this] { ExamplePB->update(); };
    connect(CodeE, &QComboBox::editTextChanged, this, repaint);
    connect(TypeCB, &QComboBox::currentIndexChanged, this, repaint);
    connect(CalcCheckSumCB, &QCheckBox::toggled, this, repaint);
    connect(ViewTextCB, &QCheckBox::toggled, this, repaint);
    connect(ZoomE, &QLineEdit::textChanged, this, repaint);

    FormCreate();
}

void TpgnBarcodeEditorForm::FormCreate()
{
    // Captions come from the numbered resource strings, so the dialog follows the resource
    // language.
    setWindowTitle(pgnGet(3500));
    CodeL->setText(pgnGet(3501));
    TypeL->setText(pgnGet(3502));
    ZoomL->setText(pgnGet(3503));
    OptionsGB->setTitle(pgnGet(3504));
    RotationGB->setTitle(pgnGet(3505));
    CalcCheckSumCB->setText(pgnGet(3506));
    ViewTextCB->setText(pgnGet(3507));
    Rotation0RB->setText(pgnGet(3508));
    Rotation90RB->setText(pgnGet(3509));
    Rotation180RB->setText(pgnGet(3510));
    Rotation270RB->setText(pgnGet(3511));
    OkB->setText(pgnGet(1));
    CancelB->setText(pgnGet(2));
}

void TpgnBarcodeEditorForm::FormShow()
{
    // The list is rebuilt in BarcodeTypeInfo order, so a row's index is the bar type value that
    // setCurrentIndex and StoreControls exchange.
    TypeCB->clear();
    for (const TpgnBarcodeTypeInfoRow& row : BarcodeTypeInfo)
        TypeCB->addItem(pgnResources().Get(QLatin1String(row.Name)));
    // Without a barcode the controls keep their constructor defaults: empty code, no type, boxes
    // unchecked, rotation 0.
    if (!FBarcode)
        return;
    CodeE->setEditText(FBarcode->Text());
    TypeCB->setCurrentIndex(FBarcode->BarType());
    CalcCheckSumCB->setChecked(FBarcode->CalcCheckSum());
    ViewTextCB->setChecked(FBarcode->ShowText());
    ZoomE->setText(rtl::FloatToStr(FBarcode->Zoom()));
    // Any angle other than 90, 180 or 270 shows as 0.
    switch (FBarcode->Rotation()) {
    case 90:
        Rotation90RB->setChecked(true);
        break;
    case 180:
        Rotation180RB->setChecked(true);
        break;
    case 270:
        Rotation270RB->setChecked(true);
        break;
    default:
        Rotation0RB->setChecked(true);
        break;
    }
    ExamplePB->update();
}

TModalResult TpgnBarcodeEditorForm::ShowModal()
{
    pgnPlaceDialog(*this);
    // OK with a zoom that does not parse reopens the dialog with the typed values intact; Cancel
    // or closing returns at once.
    for (;;) {
        const TModalResult result = platform::showModal(*this);
        if (result != mrOk || Apply())
            return result;
    }
}

bool TpgnBarcodeEditorForm::Apply()
{
    // With no barcode there is nothing to store, so OK always closes.
    if (!FBarcode)
        return true;
    double zoom = 0;
    try {
        // The zoom is parsed before anything is written, so a bad zoom leaves the view wholly
        // unchanged.
        zoom = pgnStrToFloat(ZoomE->text());
    } catch (const rtl::Exception& e) {
        pgnErrorMsg(e.message());
        return false;
    }
    StoreControls(*FBarcode, zoom);
    return true;
}

void TpgnBarcodeEditorForm::StoreControls(TpgnBarCodeView& View, double Zoom) const
{
    View.SetText(CodeE->currentText());
    // currentIndex is -1 when no type is chosen; max maps that to type 0 instead of casting -1.
    View.SetBarType(static_cast<TpgnBarcodeType>(std::max(0, TypeCB->currentIndex())));
    View.SetCalcCheckSum(CalcCheckSumCB->isChecked());
    View.SetShowText(ViewTextCB->isChecked());
    View.SetZoom(Zoom);
    View.SetRotation(Angle());
}

int TpgnBarcodeEditorForm::Angle() const
{
    // The radios share one group box, so at most one is checked; the first checked match wins, and
    // none checked gives 0.
    if (Rotation90RB->isChecked())
        return 90;
    if (Rotation180RB->isChecked())
        return 180;
    if (Rotation270RB->isChecked())
        return 270;
    return 0;
}

std::unique_ptr<TpgnBarCodeView> TpgnBarcodeEditorForm::SampleView() const
{
    // The copy has no owner, so it belongs to no report and dies with the unique_ptr.
    auto view = std::make_unique<TpgnBarCodeView>(nullptr);
    // Everything the dialog does not edit (font, colours, ratio, frame, the side across the bars)
    // is the edited object's own.
    if (FBarcode)
        view->Assign(FBarcode);
    // A zoom that is no number (yet) shows the object's own.
    double zoom = view->Zoom();
    try {
        zoom = pgnStrToFloat(ZoomE->text());
    } catch (const rtl::Exception&) {
    }
    // The settings size the object to its symbol, moving the edges HAlign does not keep: placed
    // after them, it stands at the corner.
    StoreControls(*view, zoom);
    view->SetLeft(0);
    view->SetTop(0);
    return view;
}

void TpgnBarcodeEditorForm::PaintSample(TCanvas& Canvas)
{
    // The background is cleared first, because the view draws only its own area.
    Canvas.SetFillColor(0xFFFFFFFF);
    Canvas.FillRect(QRectF(0, 0, Canvas.Width(), Canvas.Height()), 0, 0);
    QString error;
    try {
        const std::unique_ptr<TpgnBarCodeView> view = SampleView();
        // At the sample's scale, or smaller where the object would not fit; centred on whole
        // pixels, so the bars are drawn as on a page.
        constexpr double margin = 8;
        // max(1.0, …) keeps a zero-sized view from dividing by zero. Example: a 200 by 100 view on
        // a 253 by 233 canvas gives room = min(237/200, 217/100) = 1.185, which is below
        // SampleScale, so the scale is 1.185; x = nearbyint(16/2) = 8 and y = nearbyint(114.5/2) =
        // 57.
        const double room = std::min((Canvas.Width() - 2 * margin) / std::max(1.0, view->Width()),
                                     (Canvas.Height() - 2 * margin) / std::max(1.0, view->Height()));
        const double scale = std::min(SampleScale, room);
        const double x = std::nearbyint((Canvas.Width() - view->Width() * scale) / 2);
        const double y = std::nearbyint((Canvas.Height() - view->Height() * scale) / 2);
        // Returning here skips the error drawing; any throw from building or drawing the sample
        // falls through to it.
        view->Draw(Canvas, scale, scale, x, y);
        return;
    } catch (const rtl::Exception& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // The canvas is cleared again because a drawing that threw part-way may have left bars behind.
    Canvas.SetFillColor(0xFFFFFFFF);
    Canvas.FillRect(QRectF(0, 0, Canvas.Width(), Canvas.Height()), 0, 0);
    TCanvasFont font;
    font.Family = QStringLiteral("Arial");
    // 8 * 96 / 72 is 10.67, the size of 8 points at 96 dots per inch.
    font.Size = 8 * 96 / 72.0;
    Canvas.SetFont(font);
    Canvas.SetFillColor(0xFFFF0000);
    // The message wraps inside a 4-pixel inset from the top left corner.
    Canvas.FillText(QRectF(4, 4, Canvas.Width() - 8, Canvas.Height() - 8), error, true, 1, TTextAlign::Leading,
                    TTextAlign::Leading);
}

bool TpgnBarcodeEditorForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ExamplePB && Event->type() == QEvent::Paint) {
        platform::PainterCanvas canvas(*ExamplePB);
        PaintSample(canvas);
        // Returning true stops the widget's own paint handling, so only the sample is drawn.
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TpgnBarcodeEditorForm::keyPressEvent(QKeyEvent* Event)
{
    // F1 or the help key is handled by pgnDialogHelpKey; every other key keeps the dialog's
    // default handling, such as Escape.
    if (!pgnDialogHelpKey(*this, *Event))
        QDialog::keyPressEvent(Event);
}

void TpgnBarcodeEditorForm::reject()
{
    // Escape and the title-bar close give mrCancel, the same result the Cancel button gives.
    done(mrCancel);
}
