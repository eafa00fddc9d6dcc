/*
 * Builds the font dialog at fixed pixel positions around a private copy of the font (FFontS), and
 * each control in the end writes one property into that copy and repaints the sample box. FormShow
 * fills the controls from the copy while FUpdating is set, so their change signals do not write
 * back; ShowModal calls it before placing and showing the dialog. The name edit selects the first
 * listed family whose upper-cased name starts with the upper-cased typed text, and FIsCallFromEdit
 * keeps that selection from overwriting what is being typed. OK first runs SizeEExit, so a size
 * text that is no number is put back before the dialog closes.
 */
#include "dialogs/general/pgnFontForm.h"

#include "designer/controls/pgnDesgnCtrls.h"
#include "dialogs/general/pgnGeneralDialogUtils.h"
#include "model/pgnFMX.h"
#include "platform/Canvas.h"
#include "platform/ModalDialog.h"
#include "preview/pgnToolButton.h"
#include "rtl/Format.h"
#include "rtl/StringList.h"

#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <optional>

namespace {

// Sizes offered in the size list; picking one only writes it into the size edit, whose textChanged
// handler then sets the font.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// A 60 x 16 label at X, Y, its text read as Latin-1 as it stands.
QLabel* label(QWidget* Parent, const char* Text, int X, int Y)
{
    auto* L = new QLabel(QLatin1String(Text), Parent);
    L->setGeometry(X, Y, 60, 16);
    return L;
}

// A 16 x 12 picture for a colour-box entry: the colour, alpha included through fromRgba, framed in
// black on the picture's outermost pixels.
QIcon swatch(TAlphaColor Color)
{
    QPixmap Pixmap(16, 12);
    Pixmap.fill(QColor::fromRgba(Color));
    QPainter P(&Pixmap);
    P.setPen(Qt::black);
    P.drawRect(0, 0, 15, 11);
    return QIcon(Pixmap);
}

// The colour as "$" and eight zero-padded upper-case hex digits, e.g. 0x0080FF00 gives
// "$0080FF00".
QString colorName(TAlphaColor Color)
{
    return QStringLiteral("$%1").arg(Color, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// The family list is filled once here and the size list from kSizes; the connections at the end
// route each control into the font copy.
TpgnFontForm::TpgnFontForm(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), FFontS(std::make_unique<TpgnFont>())
{
    setModal(true);
    setFixedSize(328, 293);
    setWindowTitle(QStringLiteral("Font selector"));

    FontL = label(this, "Font:", 8, 6);
    FontE = new QLineEdit(this);
    FontE->setObjectName(QStringLiteral("FontE"));
    FontE->setGeometry(8, 22, 180, 22);
    FontLB = new QListWidget(this);
    FontLB->setObjectName(QStringLiteral("FontLB"));
    FontLB->setGeometry(8, 46, 180, 108);
    rtl::StringList Families;
    // Families are listed in the order FillFontsList returns them.
    FillFontsList(Families);
    for (int I = 0; I < Families.Count(); ++I)
        FontLB->addItem(Families.Strings(I));

    SizeL = label(this, "Size:", 196, 6);
    SizeE = new QLineEdit(this);
    SizeE->setObjectName(QStringLiteral("SizeE"));
    SizeE->setGeometry(196, 22, 60, 22);
    SizeLB = new QListWidget(this);
    SizeLB->setObjectName(QStringLiteral("SizeLB"));
    SizeLB->setGeometry(196, 46, 60, 108);
    for (int Size : kSizes)
        SizeLB->addItem(QString::number(Size));

    FontTypeGB = new QGroupBox(QStringLiteral("Font Type"), this);
    FontTypeGB->setGeometry(8, 158, 150, 50);
    // X moves on by a button width plus 2 for each button made, so the four style buttons stand in
    // a row in creation order.
    int X = 10;
    auto styleButton = [&](TpgnGlyph Glyph, int Style) {
        auto* B = new TpgnToolButton(FontTypeGB);
        B->setGeometry(X, 18, TpgnToolButton::ButtonSize, TpgnToolButton::ButtonSize);
        B->SetBitmap(pgnGlyph(Glyph));
        B->setCheckable(true);
        X += TpgnToolButton::ButtonSize + 2;
        // The button and its style bit are captured, so one handler serves all four toggles.
        connect(B, &QToolButton::clicked, this, [this, B, Style] { StyleBClick(B, Style); });
        return B;
    };
    BoldB = styleButton(TpgnGlyph::Bold, fsBold);
    ItalicB = styleButton(TpgnGlyph::Italic, fsItalic);
    UnderlineB = styleButton(TpgnGlyph::Underline, fsUnderline);
    StrikeoutB = styleButton(TpgnGlyph::StrikeOut, fsStrikeOut);

    ColorL = label(this, "Color:", 166, 164);
    ComboColorBox1 = new QComboBox(this);
    ComboColorBox1->setObjectName(QStringLiteral("ComboColorBox1"));
    ComboColorBox1->setGeometry(166, 182, 154, 24);

    SampleGB = new QGroupBox(QStringLiteral("Sample"), this);
    SampleGB->setGeometry(8, 212, 228, 74);
    // The sample box calls PaintSample with its own size on each repaint; every change to the font
    // ends with update() on it.
    PaintBox1 = new TpgnPaintBox(SampleGB, [this](TCanvas& Canvas, int W, int H) { PaintSample(Canvas, W, H); });
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->setGeometry(8, 18, 212, 48);

    OkB = new QPushButton(QStringLiteral("Ok"), this);
    OkB->setObjectName(QStringLiteral("OkB"));
    OkB->setGeometry(245, 226, 75, 25);
    OkB->setDefault(true);
    CancelB = new QPushButton(QStringLiteral("Cancel"), this);
    CancelB->setObjectName(QStringLiteral("CancelB"));
    CancelB->setGeometry(245, 258, 75, 25);

    // SizeEExit runs before done, so a size text that is no number is shown back as the font's
    // size; the font already holds the last size that parsed.
    connect(OkB, &QPushButton::clicked, this, [this] {
        SizeEExit();
        done(mrOk);
    });
    connect(CancelB, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // textEdited fires only on typing, not on setText, so filling FontE in FormShow or FontLBClick
    // starts no search.
    connect(FontE, &QLineEdit::textEdited, this, [this] { FontEChange(); });
    connect(FontLB, &QListWidget::currentRowChanged, this, [this] { FontLBClick(); });
    // textChanged also fires on setText, so a size picked from the list reaches SizeEChange;
    // during FormShow FUpdating stops it there.
    connect(SizeE, &QLineEdit::textChanged, this, [this] { SizeEChange(); });
    connect(SizeE, &QLineEdit::editingFinished, this, [this] { SizeEExit(); });
    // Row is -1 when the list has no current item; the edit is then left alone.
    connect(SizeLB, &QListWidget::currentRowChanged, this, [this](int Row) {
        if (Row >= 0)
            SizeE->setText(SizeLB->item(Row)->text());
    });
    // activated fires only on a user choice, so the clear and refill in ShowColor do not write the
    // font.
    connect(ComboColorBox1, &QComboBox::activated, this, [this] { ColorChange(); });
}

TpgnFontForm::~TpgnFontForm() = default;

void TpgnFontForm::SetFont(const TpgnFont* Value)
{
    FFontS->Assign(Value);
}

// The name goes into the edit only; setText raises no textEdited, so the family list is not
// selected to match it. One repaint follows the fill.
void TpgnFontForm::FormShow()
{
    FUpdating = true;
    UpdateStyleButtons();
    FontE->setText(FFontS->Name());
    SizeE->setText(rtl::FloatToStr(FFontS->Size()));
    ShowColor();
    FUpdating = false;
    PaintBox1->update();
}

TModalResult TpgnFontForm::ShowModal()
{
    FormShow();
    pgnPlaceDialog(*this);
    return platform::showModal(*this);
}

// Each button is checked and held down from the font's style set through pgnSetToolButtonChecked.
void TpgnFontForm::UpdateStyleButtons()
{
    const TFontStyles Style = FFontS->Style();
    pgnSetToolButtonChecked(BoldB, Style.Contains(fsBold));
    pgnSetToolButtonChecked(ItalicB, Style.Contains(fsItalic));
    pgnSetToolButtonChecked(UnderlineB, Style.Contains(fsUnderline));
    pgnSetToolButtonChecked(StrikeoutB, Style.Contains(fsStrikeOut));
}

void TpgnFontForm::ShowColor()
{
    // The box is rebuilt each time, so a later call does not pile up entries.
    ComboColorBox1->clear();
    const TAlphaColor Current = FFontS->Color();
    bool Listed = false;
    for (TAlphaColor Color : pgnSelectorColors()) {
        // A colour listed already is skipped, so a repeated selector colour gives one entry.
        if (ComboColorBox1->findData(QVariant::fromValue(Color)) >= 0)
            continue;
        ComboColorBox1->addItem(swatch(Color), colorName(Color), QVariant::fromValue(Color));
        Listed = Listed || Color == Current;
    }
    if (!Listed)
        ComboColorBox1->addItem(swatch(Current), colorName(Current), QVariant::fromValue(Current));
    // The font's colour was added either among the selector colours or after them, so findData
    // always finds an entry to select.
    ComboColorBox1->setCurrentIndex(ComboColorBox1->findData(QVariant::fromValue(Current)));
}

void TpgnFontForm::FontEChange()
{
    // Case-insensitive prefix match: typing "ar" selects the first family whose upper-cased name
    // begins with "AR". An empty text matches the first entry; no match leaves the selection as it
    // was.
    const QString Typed = FontE->text().toUpper();
    for (int I = 0; I < FontLB->count(); ++I)
        if (FontLB->item(I)->text().toUpper().startsWith(Typed)) {
            // Tells FontLBClick not to write the family's full name into the edit while the user
            // types.
            FIsCallFromEdit = true;
            FontLB->setCurrentRow(I);
            FIsCallFromEdit = false;
            return;
        }
}

void TpgnFontForm::FontLBClick()
{
    const QListWidgetItem* Item = FontLB->currentItem();
    // With no current item, or while the form fills its controls, the font is left unchanged.
    if (!Item || FUpdating)
        return;
    FFontS->SetName(Item->text());
    if (!FIsCallFromEdit)
        FontE->setText(Item->text());
    PaintBox1->update();
}

void TpgnFontForm::SizeEChange()
{
    if (FUpdating)
        return;
    // A text that is no number yet ("", "12,") waits for the next key.
    if (const std::optional<double> Size = rtl::TryStrToFloat(SizeE->text())) {
        // The parsed double is narrowed to the font's float size.
        FFontS->SetSize(static_cast<float>(*Size));
        PaintBox1->update();
    }
}

// A text that parses stays as typed. Otherwise the edit shows the font's size under FUpdating, so
// putting it back skips SizeEChange; e.g. typing "1" then "x" leaves the font at 1 and the edit
// shows "1" again on exit.
void TpgnFontForm::SizeEExit()
{
    if (rtl::TryStrToFloat(SizeE->text()))
        return;
    FUpdating = true;
    SizeE->setText(rtl::FloatToStr(FFontS->Size()));
    FUpdating = false;
}

void TpgnFontForm::StyleBClick(TpgnToolButton* Button, int Style)
{
    // The button's new checked state decides whether Style's bit is added or removed;
    // UpdateStyleButtons then sets all four buttons from the stored set so their down state
    // matches.
    TFontStyles Styles = FFontS->Style();
    if (Button->isChecked())
        Styles.Include(static_cast<TFontStyle>(Style));
    else
        Styles.Exclude(static_cast<TFontStyle>(Style));
    FFontS->SetStyle(Styles);
    UpdateStyleButtons();
    PaintBox1->update();
}

void TpgnFontForm::ColorChange()
{
    // The colour comes from the chosen entry's data, not from its text.
    FFontS->SetColor(ComboColorBox1->currentData().value<TAlphaColor>());
    PaintBox1->update();
}

void TpgnFontForm::PaintSample(TCanvas& Canvas, int Width, int Height)
{
    // The whole box is filled white with no corner rounding, then the text is drawn with the
    // font's settings.
    Canvas.SetFillColor(0xFFFFFFFF);
    const QRectF Box(0, 0, Width, Height);
    Canvas.FillRect(Box, 0, 0);
    FFontS->AssignToCanvas(Canvas);
    Canvas.FillText(Box, QStringLiteral("Sample Text"), false, 1, TTextAlign::Center, TTextAlign::Center);
}

void TpgnFontForm::keyPressEvent(QKeyEvent* Event)
{
    // The shared helper gets the help key first; other keys go to QDialog, which handles Esc and
    // the default button on Enter.
    if (pgnDialogHelpKey(*this, *Event))
        return;
    QDialog::keyPressEvent(Event);
}

void TpgnFontForm::resizeEvent(QResizeEvent* Event)
{
    // Each resize applies the font's style to the buttons' checked and down state again.
    UpdateStyleButtons();
    QDialog::resizeEvent(Event);
}
