/*
 * Edits a working copy of a frame: which sides are drawn, the width, color and style of its lines,
 * and its drop shadow. Every control sends a tag to ClickShowingErrors, which runs Click under
 * pgnShowingErrors. Click changes FFrame and always ends with UpdateControls, which writes the
 * frame back into the buttons and boxes. Color and line style are picked in popup selectors whose
 * change callbacks come back into Click with the selector's tag times ten. Widths typed into the
 * boxes are applied when editing finishes, and again by ShowModal before OK is accepted.
 */
#include "dialogs/general/pgnEditFrame.h"

#include "designer/controls/pgnDesgnCtrls.h"
#include "dialogs/general/pgnGeneralDialogUtils.h"
#include "model/pgnClassView.h"
#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "platform/ModalDialog.h"
#include "preview/pgnToolButton.h"
#include "rtl/Format.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The line list's entries in order, and the width boxes' entries as the form stores them.
constexpr int kLineCaptions[] = {5208, 5206, 5207, 5204, 5205};
// These entries are read back through pgnStrToFloat when a width is chosen or typed.
const char* const kFrameWidths[] = {"0,1", "0,5", "1", "1,5", "2", "3", "4", "5", "6", "7", "8", "9", "10"};

struct FrameButton
{
    // Pointer to the form member that receives the created button, so the Row1 table can fill six
    // fields in one loop.
    TpgnToolButton* TpgnFrameEditorForm::*Member;
    int Tag;
    int Caption;
    TpgnGlyph Glyph;
};

QLabel* rowLabel(QWidget* Parent, int Y)
{
    auto* L = new QLabel(Parent);
    L->setGeometry(8, Y, 64, 25);
    return L;
}

} // namespace

TpgnFrameEditorForm::TpgnFrameEditorForm(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), FFrame(std::make_unique<TpgnFrame>())
{
    setModal(true);
    setFixedSize(223, 159);
    setWindowTitle(pgnGet(5200));

    FrameL = rowLabel(this, 8);
    FrameL->setText(pgnGet(5201));
    FrameLineL = rowLabel(this, 38);
    FrameLineL->setText(pgnGet(5202));
    StyleL = rowLabel(this, 68);
    StyleL->setText(pgnGet(2321));
    ShadowL = rowLabel(this, 98);
    ShadowL->setText(pgnGet(5203));

    const FrameButton Row1[] = {{&TpgnFrameEditorForm::FrameTopB, tagTop, 5204, TpgnGlyph::FrameTop},
                               {&TpgnFrameEditorForm::FrameBottomB, tagBottom, 5205, TpgnGlyph::FrameBottom},
                               {&TpgnFrameEditorForm::FrameLeftB, tagLeft, 5206, TpgnGlyph::FrameLeft},
                               {&TpgnFrameEditorForm::FrameRightB, tagRight, 5207, TpgnGlyph::FrameRight},
                               {&TpgnFrameEditorForm::FrameAllB, tagAll, 5208, TpgnGlyph::FrameAll},
                               {&TpgnFrameEditorForm::FrameNoB, tagNone, 5209, TpgnGlyph::FrameNone}};
    int X = 72;
    for (const FrameButton& Entry : Row1) {
        // The six buttons sit side by side from x 72, each one ButtonSize further right.
        this->*Entry.Member = ToolButton(Entry.Tag, X, 8, Entry.Caption, Entry.Glyph);
        X += TpgnToolButton::ButtonSize;
    }
    // Only the four side buttons keep a checked state; All and None act once, and UpdateControls
    // then sets the side buttons from the frame.
    for (TpgnToolButton* B : {FrameTopB, FrameBottomB, FrameLeftB, FrameRightB})
        B->setCheckable(true);

    FrameLineCB = new QComboBox(this);
    FrameLineCB->setObjectName(QStringLiteral("FrameLineCB"));
    FrameLineCB->setGeometry(72, 40, 143, 22);
    FrameLineCB->setProperty("Tag", tagLine);
    for (int Caption : kLineCaptions)
        FrameLineCB->addItem(pgnGet(Caption));
    // Index 1 shows the left line; it is set before the change signal is connected, so the
    // constructor triggers no Click.
    FrameLineCB->setCurrentIndex(1);

    FrameWidthCB = WidthBox(tagFrameWidth, 72, 70);
    FrameWidthCB->setObjectName(QStringLiteral("FrameWidthCB"));
    for (const char* W : kFrameWidths)
        FrameWidthCB->addItem(QLatin1String(W));
    FrameColorB = ToolButton(tagFrameColor, 140, 68, 5210, TpgnGlyph::FrameColor);
    FrameStyleB = ToolButton(tagFrameStyle, 165, 68, 5211, TpgnGlyph::FrameStyle);

    ShadowWidthCB = WidthBox(tagShadowWidth, 72, 100);
    ShadowWidthCB->setObjectName(QStringLiteral("ShadowWidthCB"));
    for (int W = 1; W <= 10; ++W)
        ShadowWidthCB->addItem(QString::number(W));
    ShadowB = ToolButton(tagShadow, 140, 98, 5213, TpgnGlyph::Shadow);
    ShadowB->setCheckable(true);
    ShadowColorB = ToolButton(tagShadowColor, 165, 98, 5214, TpgnGlyph::ShadowColor);

    OkB = new QPushButton(pgnGet(1), this);
    OkB->setObjectName(QStringLiteral("OkB"));
    OkB->setGeometry(60, 129, 75, 25);
    OkB->setDefault(true);
    CancelB = new QPushButton(pgnGet(2), this);
    CancelB->setObjectName(QStringLiteral("CancelB"));
    CancelB->setGeometry(140, 129, 75, 25);
    connect(OkB, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelB, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // Click has no case for tagLine, so it only refreshes, which shows the width of the newly
    // chosen line.
    connect(FrameLineCB, &QComboBox::currentIndexChanged, this, [this] { ClickShowingErrors(tagLine); });

    ColorSelector = new TpgnColorSelector(this);
    ColorSelector->SetBtnCaption(pgnResources().Get(QStringLiteral("dsColorOth")));
    // The selector's tag times ten is passed on; Click acts only if that value matches one of its
    // chosen-value tags, and any other value just refreshes.
    ColorSelector->OnColorChanged = [this](QObject*) { ClickShowingErrors(ColorSelector->Tag() * 10); };
    LineSelector = new TpgnLineSelector(this);
    LineSelector->OnStyleChanged = [this](QObject*) { ClickShowingErrors(LineSelector->Tag() * 10); };
}

TpgnFrameEditorForm::~TpgnFrameEditorForm() = default;

TpgnToolButton* TpgnFrameEditorForm::ToolButton(int Tag, int X, int Y, int Caption, TpgnGlyph Glyph)
{
    TpgnToolButton* B = pgnDialogToolButton(this, Caption, Glyph);
    B->move(X, Y);
    B->setProperty("Tag", Tag);
    connect(B, &QToolButton::clicked, this, [this, Tag] { ClickShowingErrors(Tag); });
    return B;
}

QComboBox* TpgnFrameEditorForm::WidthBox(int Tag, int X, int Y)
{
    auto* Box = new QComboBox(this);
    Box->setGeometry(X, Y, 60, 22);
    Box->setEditable(true);
    Box->setInsertPolicy(QComboBox::NoInsert);
    Box->setProperty("Tag", Tag);
    connect(Box, &QComboBox::activated, this, [this, Tag] { ClickShowingErrors(Tag); });
    connect(Box->lineEdit(), &QLineEdit::editingFinished, this, [this, Box, Tag] { ApplyTyped(Box, Tag); });
    return Box;
}

void TpgnFrameEditorForm::SetFrame(const TpgnFrame* Value)
{
    FFrame->Assign(Value);
}

TpgnFrameLine* TpgnFrameEditorForm::CurrentLine() const
{
    // The list follows kLineCaptions: index 0, captioned like the All button, and index 1 both
    // edit the left line, 2 the right, 3 the top and 4 the bottom.
    switch (FrameLineCB->currentIndex()) {
    case 2:
        return FFrame->RightLine();
    case 3:
        return FFrame->TopLine();
    case 4:
        return FFrame->BottomLine();
    default:
        return FFrame->LeftLine();
    }
}

void TpgnFrameEditorForm::UpdateControls()
{
    const TpgnFrameTypes Typ = FFrame->Typ();
    pgnSetToolButtonChecked(FrameTopB, Typ.Contains(ftTop));
    pgnSetToolButtonChecked(FrameBottomB, Typ.Contains(ftBottom));
    pgnSetToolButtonChecked(FrameLeftB, Typ.Contains(ftLeft));
    pgnSetToolButtonChecked(FrameRightB, Typ.Contains(ftRight));
    pgnSetToolButtonChecked(ShadowB, FFrame->DropShadow());
    const TpgnFrameLine* Line = CurrentLine();
    // The width box shows the line the list selects, so switching lines changes the box's text.
    FrameWidthCB->setEditText(rtl::FloatToStr(Line->Width()));
    ShadowWidthCB->setEditText(rtl::FloatToStr(FFrame->ShadowWidth()));
    if (FrameLineCB->currentIndex() == 0) {
        // Copy the left line's values first: setting the frame's passes them to every line.
        const TpgnFrameStyle Style = Line->Style();
        const TAlphaColor Color = Line->Color();
        const double Width = Line->Width();
        FFrame->SetStyle(Style);
        FFrame->SetColor(Color);
        FFrame->SetWidth(Width);
    }
}

void TpgnFrameEditorForm::Click(int Tag)
{
    // The controls are refreshed after every click, also one that raised (the box then shows the
    // width kept).
    struct Refresh
    {
        TpgnFrameEditorForm* Form;
        ~Refresh() { Form->UpdateControls(); }
    } RefreshAfter{this};

    TpgnFrameTypes Typ = FFrame->Typ();
    // A checkable button has already toggled when clicked fires, so its new state says whether the
    // side is now drawn.
    auto side = [&](TpgnToolButton* Button, TpgnFrameType Side) {
        if (Button->isChecked())
            Typ.Include(Side);
        else
            Typ.Exclude(Side);
        FFrame->SetTyp(Typ);
    };
    switch (Tag) {
    case tagTop:
        return side(FrameTopB, ftTop);
    case tagBottom:
        return side(FrameBottomB, ftBottom);
    case tagLeft:
        return side(FrameLeftB, ftLeft);
    case tagRight:
        return side(FrameRightB, ftRight);
    case tagAll:
        // All and None replace the whole set of sides regardless of the side buttons.
        return FFrame->SetTyp(TpgnFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
    case tagNone:
        return FFrame->SetTyp(TpgnFrameTypes());
    case tagFrameColor:
    case tagShadowColor:
        ColorSelector->SetColor(Tag == tagFrameColor ? CurrentLine()->Color() : FFrame->ShadowColor());
        // The popup only opens the selector at the current value; the choice comes back later
        // through its callback.
        return ColorSelector->Popup(Tag == tagFrameColor ? FrameColorB : ShadowColorB);
    case tagFrameStyle:
        LineSelector->SetStyle(static_cast<int>(CurrentLine()->Style()));
        return LineSelector->Popup(FrameStyleB);
    case tagFrameWidth:
        return CurrentLine()->SetWidth(pgnStrToFloat(FrameWidthCB->currentText()));
    case tagShadow:
        return FFrame->SetDropShadow(ShadowB->isChecked());
    case tagShadowWidth:
        return FFrame->SetShadowWidth(pgnStrToFloat(ShadowWidthCB->currentText()));
    case tagFrameColorChosen:
        return CurrentLine()->SetColor(ColorSelector->Color());
    case tagFrameStyleChosen:
        return CurrentLine()->SetStyle(static_cast<TpgnFrameStyle>(LineSelector->Style()));
    case tagShadowColorChosen:
        return FFrame->SetShadowColor(ColorSelector->Color());
    default:
        return;
    }
}

void TpgnFrameEditorForm::ClickShowingErrors(int Tag)
{
    pgnShowingErrors([&] { Click(Tag); });
}

bool TpgnFrameEditorForm::ApplyTyped(QComboBox* Box, int Tag)
{
    // The box's text is compared with the stored width as UpdateControls formats it, so an
    // untouched box, such as "1" for width 1, applies nothing and counts as success.
    const double Shown = Tag == tagFrameWidth ? CurrentLine()->Width() : FFrame->ShadowWidth();
    if (Box->currentText() == rtl::FloatToStr(Shown))
        return true;
    // Otherwise the result of pgnShowingErrors decides whether the typed width counts as applied.
    return pgnShowingErrors([&] { Click(Tag); });
}

TModalResult TpgnFrameEditorForm::ShowModal()
{
    UpdateControls();
    pgnPlaceDialog(*this);
    // OK is accepted only once both typed widths apply; if either does not, the dialog is shown
    // again with the same frame. The shadow width is not tried when the frame width fails.
    for (;;) {
        const TModalResult Result = platform::showModal(*this);
        if (Result != mrOk)
            return Result;
        if (ApplyTyped(FrameWidthCB, tagFrameWidth) && ApplyTyped(ShadowWidthCB, tagShadowWidth))
            return Result;
    }
}

void TpgnFrameEditorForm::keyPressEvent(QKeyEvent* Event)
{
    // The help key is handled first, and every other key keeps the dialog's default handling.
    if (pgnDialogHelpKey(*this, *Event))
        return;
    QDialog::keyPressEvent(Event);
}
