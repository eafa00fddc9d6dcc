// The code editor's measuring, painting, caret, gutter, footer, search and search dialog.

#include "designer/editor/kt_synmemo.h"

#include "platform/Canvas.h"
#include "platform/FitToTexts.h"
#include "platform/ModalDialog.h"
#include "platform/TextMeasurer.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace {

// Builds a Tahoma font of the given pixel size and style, used for the bookmark digits, the footer
// message and the caret position.
TCanvasFont tahoma(double Size, TFontStyles Style)
{
    return TCanvasFont{QStringLiteral("Tahoma"), Size, Style};
}

// Measures Text unwrapped in a box 1000 pixels wide; with "|" its height gives a font's line
// height for the footer.
double textHeight(platform::TextMeasurer& M, const TCanvasFont& Font, const QString& Text)
{
    return M.textSize(Font, Text, 1000, false).height();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Search dialog

TktSynMemoSearch::TktSynMemoSearch(QWidget* Parent) : QDialog(Parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Search for text"));
    // The dialog cannot be resized, and every child below is placed at a fixed pixel position.
    setFixedSize(249, 129);
    // The small dialog font the layout was made for.
    QFont small = font();
    small.setFamily(QStringLiteral("Tahoma"));
    small.setPixelSize(11);
    setFont(small);
    Label1 = new QLabel(QStringLiteral("Search :"), this);
    Label1->move(8, 16);
    Label1->adjustSize();
    Edit1 = new QLineEdit(this);
    // The edit ends at 241; it starts at 48 unless the system font makes the label wider.
    const int editLeft = std::max(48, Label1->geometry().right() + 3);
    // For example, if the label's right edge is at 50, the edit starts at 53 and is 188 wide.
    Edit1->setGeometry(editLeft, 13, 241 - editLeft, 22);
    Search = new QPushButton(QStringLiteral("Search"), this);
    Search->setGeometry(88, 48, 73, 17);
    Search->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("Cancel"), this);
    Button1->setGeometry(168, 48, 73, 17);
    // Search closes the dialog as accepted and Cancel as rejected; OpenSearchDialog turns
    // acceptance into the mrOk result.
    QObject::connect(Search, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(Edit1, Search);
    setTabOrder(Search, Button1);
    // Focus starts in the edit so the user can type the search text at once.
    Edit1->setFocus();
}

void TktSyntaxMemo::OpenSearchDialog()
{
    // The dialog lives on the stack, parented to the editor, and is gone when this method returns.
    TktSynMemoSearch dialog(this);
    platform::fitToTexts(dialog);
    const bool ok = platform::showModal(dialog) == mrOk;
    // The typed text is kept as LastSearch even when the dialog is cancelled; only Search runs
    // Find.
    FLastSearch = dialog.Edit1->text();
    if (ok)
        Find(FLastSearch);
}

// ---------------------------------------------------------------------------------------------
// Measuring and layout

void TktSyntaxMemo::MeasureCell()
{
    // The measurer is created on first use. ShowCaret and UpdateCaretPosition do nothing until it
    // exists.
    if (!FMeasurer)
        FMeasurer = platform::defaultTextMeasurer();
    TCanvasFont base = FFontSettings->Font();
    // The style is cleared so that a bold or italic setting does not change the cell; every column
    // is one "W" of the plain base font.
    base.Style = {};
    const QSizeF w = FMeasurer->textSize(base, QStringLiteral("W"), 1000, false);
    FCharWidth = w.width();
    // Two pixels of spacing separate the lines: a "W" of 8×15 gives a cell 8 wide and 17 high.
    FCharHeight = w.height() + 2.0;
    // Decided by the family asked for, not by what the system substitutes for it.
    FIsMonoType = base.Family.toUpper().contains(QStringLiteral("COURIER NEW"));
    // The visible columns and lines depend on the cell, so they are worked out again here.
    Relayout();
}

void TktSyntaxMemo::CalcWindowSize()
{
    // Until MeasureCell has run, both sizes are 0 and the previous window size is kept rather than
    // divided by zero.
    if (FCharWidth <= 0 || FCharHeight <= 0)
        return;
    const int bw = BorderWidth();
    // Only whole cells count, so the values are truncated. For example, width 300, gutter 20,
    // border 1 and cell width 8 give (300-20-2)/8 = 34.75, which becomes 34 columns.
    FWindowSize = QPoint(std::max(0, static_cast<int>((width() - FGutterWidth - 2 * bw) / FCharWidth)),
                         std::max(0, static_cast<int>((height() - FFooterHeight - 2 * bw) / FCharHeight)));
}

int TktSyntaxMemo::BorderWidth() const
{
    return FBorder->Width();
}

QRectF TktSyntaxMemo::ClientRect() const
{
    const int bw = BorderWidth();
    // The area inside the border, less the scroll bar while it is shown. Its bottom still includes
    // the footer band.
    double right = width() - bw;
    if (!FVScroll->isHidden())
        right -= FVScroll->width();
    return QRectF(QPointF(bw, bw), QPointF(right, height() - bw));
}

void TktSyntaxMemo::Relayout()
{
    // The size is recorded so that CheckSize can spot a resize that came without a resize event.
    FLaidOutSize = size();
    CalcWindowSize();
    const int bw = BorderWidth();
    // The bar is 16 pixels wide, stands inside the right border and stops above the footer.
    FVScroll->setGeometry(width() - 16 - bw, bw, 16, std::max(0, height() - FFooterHeight - bw));
    UpdateScrollBar();
}

void TktSyntaxMemo::CheckSize()
{
    if (size() != FLaidOutSize)
        Relayout();
}

QPoint TktSyntaxMemo::WindowSize()
{
    // CheckSize comes first so that a caller gets the current size even after an unannounced
    // resize.
    CheckSize();
    return FWindowSize;
}

void TktSyntaxMemo::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    Relayout();
    // The caret's rectangle depends on the layout, so it is placed again.
    ShowCaret();
}

void TktSyntaxMemo::UpdateScrollBar()
{
    // While the range and value are set, FUpdating makes ScrollBarChanged ignore the signals those
    // calls raise, so the offset is not written back.
    FUpdating = true;
    const int visible = FWindowSize.y();
    // The range lets the last line reach the bottom: 100 lines with 30 visible give 0..70 and a
    // page step of 30.
    FVScroll->setRange(0, std::max(0, LineCount() - visible));
    FVScroll->setSingleStep(1);
    FVScroll->setPageStep(std::max(1, visible));
    // The bar is hidden when all lines fit or when not even one whole line is visible.
    FVScroll->setVisible(visible > 0 && visible < LineCount());
    FVScroll->setValue(FOffset.y());
    FUpdating = false;
}

void TktSyntaxMemo::ScrollBarChanged(int Value)
{
    if (FUpdating)
        return;
    // The top line follows the user's scrolling. The caret's y depends on this offset, so it is
    // placed again.
    FOffset.ry() = std::min(Value, LineCount());
    ShowCaret();
    update();
}

void TktSyntaxMemo::SetBorder(const TktBorderSettings& Value)
{
    FBorder->Assign(&Value);
    Relayout();
    update();
}

void TktSyntaxMemo::SetFill(const TCanvasFill& Value)
{
    FFill = Value;
    update();
}

void TktSyntaxMemo::SetGutterFill(const TCanvasFill& Value)
{
    FGutterFill = Value;
    update();
}

void TktSyntaxMemo::SetShowGutter(bool Value)
{
    FShowGutter = Value;
    // The gutter is 20 pixels wide or absent. The text, the scroll layout and the caret all shift
    // with it.
    FGutterWidth = Value ? 20 : 0;
    Relayout();
    ShowCaret();
    update();
}

void TktSyntaxMemo::SetShowFooter(bool Value)
{
    FShowFooter = Value;
    FFooterHeight = Value ? 20 : 0;
    Relayout();
    update();
}

// ---------------------------------------------------------------------------------------------
// Painting

double TktSyntaxMemo::RunWidth(const TCanvasFont& Font, const QString& Text) const
{
    if (Text.isEmpty())
        return 0;
    // The "W" makes trailing blanks count.
    return FMeasurer->textWidth(Font, Text + u'W') - FMeasurer->textWidth(Font, QStringLiteral("W"));
}

// Draws one run of characters that share an attribute set, starting at X. It returns the run's
// right edge, which the caller uses as the next run's X.
double TktSyntaxMemo::DrawRun(TCanvas& Canvas, const QRectF& R, double X, double Y, const QString& Text,
                              TCharAttrs Attrs)
{
    SetAttr(Canvas, Attrs);
    // After SetAttr the canvas fill holds the style's text colour; inside a selection the block
    // colours replace both text and background.
    TAlphaColor textColor = Canvas.Fill().Color;
    TAlphaColor back = FFill.Color;
    if (Attrs.Contains(caSelected)) {
        back = FBlockColor;
        textColor = FBlockFontColor;
    }
    // The editor fill is already painted by Paint, so a background equal to it is dropped and no
    // rectangle is drawn.
    if (back == FFill.Color)
        back = 0;
    // The run's end is capped at the client rectangle's width.
    double right = X + RunWidth(Canvas.Font(), Text);
    if (right > R.right() - R.left())
        right = R.right() - R.left();
    if (back != 0) {
        Canvas.SetFillColor(back);
        Canvas.FillRect(QRectF(QPointF(X + 1, Y), QPointF(right + 1, Y + FCharHeight + 1)), 0, 0);
    }
    Canvas.SetFillColor(textColor);
    // For Courier New the run is drawn as one string. Other fonts draw each character centred in
    // its own FCharWidth cell so the columns stay on the grid.
    if (FIsMonoType) {
        Canvas.FillText(QRectF(QPointF(X, Y), QPointF(right + 1, 10000)), Text, false, 1, TTextAlign::Leading,
                        TTextAlign::Leading);
    } else {
        for (int k = 0; k < Text.size(); ++k)
            Canvas.FillText(QRectF(QPointF(X + k * FCharWidth, Y), QPointF(X + (k + 1) * FCharWidth, Y + FCharHeight)),
                            Text.mid(k, 1), false, 1, TTextAlign::Center, TTextAlign::Center);
    }
    return right;
}

void TktSyntaxMemo::PaintLineMarks(TCanvas& Canvas, int Line, double Y)
{
    if (!FShowGutter)
        return;
    const int bw = BorderWidth();
    // IsBookmark gives the number of the bookmark on this 0-based line, or a negative value when
    // there is none.
    const int mark = IsBookmark(Line);
    if (mark >= 0) {
        Canvas.SetFillColor(0xFF000000);
        Canvas.FillRect(QRectF(QPointF(bw + 3, Y + 1), QPointF(bw + 13, Y + 12)), 0, 0);
        Canvas.SetFillColor(0xFF008000);
        Canvas.FillRect(QRectF(QPointF(bw + 2, Y + 2), QPointF(bw + 12, Y + 13)), 0, 0);
        Canvas.SetFont(tahoma(7, {fsBold}));
        Canvas.SetFillColor(0xFFFFFFFF);
        // The digit's box is sized by one "7" in bold 7-pixel Tahoma, room for a single digit,
        // since bookmark numbers run from 0 to 9.
        const QSizeF seven = Canvas.TextSize(QStringLiteral("7"), 1000, false);
        Canvas.FillText(QRectF(QPointF(bw + 4, Y + 2), QPointF(bw + 4 + seven.width(), Y + 2 + seven.height())),
                        QString::number(mark), false, 1, TTextAlign::Leading, TTextAlign::Center);
    }
    if (Line == FActiveLine) {
        Canvas.SetFillColor(0xFFFF0000);
        // The active line's red dot sits at a fixed x of 4..11, not shifted by the border.
        Canvas.FillEllipse(QRectF(QPointF(4, Y + 4), QPointF(11, Y + 15)));
    }
}

void TktSyntaxMemo::Paint(TCanvas& Canvas)
{
    // Qt may resize a hidden widget without an event, so the layout is checked before anything is
    // painted.
    CheckSize();
    const int bw = BorderWidth();
    const QRectF r = ClientRect();
    const double w = width();
    const double h = height();
    // The whole widget is first filled with the border fill; the client fill then covers
    // everything except the border ring.
    Canvas.SetFill(FBorder->Fill());
    Canvas.FillRect(QRectF(0, 0, w, h), 0, 0);
    Canvas.SetFill(FFill);
    Canvas.FillRect(r, 0, 0);
    Canvas.SetFill(FGutterFill);
    // The gutter strip and the footer band are both painted with the gutter fill.
    if (FGutterWidth > 0)
        Canvas.FillRect(QRectF(QPointF(bw, bw), QPointF(FGutterWidth - bw, h - FFooterHeight - bw)), 0, 0);
    if (FFooterHeight > 0)
        Canvas.FillRect(QRectF(QPointF(bw, h - FFooterHeight - bw), QPointF(w - bw, h - bw)), 0, 0);
    TCanvasStroke stroke;
    stroke.Color = FBorder->Fill().Color;
    stroke.Thickness = bw;
    stroke.Cap = scFlat;
    Canvas.SetStroke(stroke);
    if (bw > 0) {
        // With a border, a line in the border colour separates the gutter from the text, and a
        // second line separates the footer when it is shown.
        Canvas.DrawLine(QPointF(FGutterWidth - bw, r.top() + 1), QPointF(FGutterWidth - bw, r.bottom() - FFooterHeight));
        if (FShowFooter)
            Canvas.DrawLine(QPointF(FGutterWidth - bw, r.bottom() - FFooterHeight),
                            QPointF(r.right() - 1, r.bottom() - FFooterHeight));
    }

    // Only the lines from the top offset through the window height are drawn. The window height
    // counts whole lines, so a partial line at the bottom is never painted.
    const int last = std::min(LineCount(), FOffset.y() + FWindowSize.y());
    for (int i = std::max(0, FOffset.y()); i < last; ++i) {
        const QString& s = FText[i];
        double x = FGutterWidth + bw;
        const double y = (i - FOffset.y()) * FCharHeight + r.top();
        const int endCol = std::min<int>(FOffset.x() + FWindowSize.x(), static_cast<int>(s.size()));
        // Columns are 1-based and GetCharAttr takes the 1-based line i+1. For "ab//c" with a
        // comment from column 3, two runs are drawn: "ab" and "//c".
        int runStart = FOffset.x() + 1;
        // A line shorter than the horizontal offset draws no text, but it still gets its gutter
        // marks.
        if (runStart <= s.size()) {
            TCharAttrs runAttrs = GetCharAttr(QPoint(runStart, i + 1));
            for (int j = runStart + 1; j <= endCol; ++j) {
                const TCharAttrs a = GetCharAttr(QPoint(j, i + 1));
                if (a != runAttrs) {
                    x = DrawRun(Canvas, r, x, y, s.mid(runStart - 1, j - runStart), runAttrs);
                    runStart = j;
                    runAttrs = a;
                }
            }
            // The last run ends at endCol, inclusive.
            DrawRun(Canvas, r, x, y, s.mid(runStart - 1, endCol - runStart + 1), runAttrs);
        }
        PaintLineMarks(Canvas, i, y);
    }

    platform::TextMeasurer& m = Canvas.Measurer();
    // A message replaces the caret position in the footer. It is shown as a dark red band at the
    // client bottom with white bold text, set by ShowMessage and by a failed Find.
    if (!FMessage.isEmpty()) {
        const TCanvasFont font = tahoma(8, {fsBold});
        const double bar = textHeight(m, font, QStringLiteral("|"));
        Canvas.SetFillColor(0xFF800000);
        Canvas.FillRect(QRectF(QPointF(r.left(), r.bottom() - bar - 6), QPointF(r.right(), r.bottom())), 0, 0);
        Canvas.SetFont(font);
        Canvas.SetFillColor(0xFFFFFFFF);
        const double wWidth = m.textWidth(font, QStringLiteral("W"));
        // The right end of the text box is estimated as the width of "W" times the message's
        // length, plus 6.
        Canvas.FillText(QRectF(QPointF(r.left() + 6, r.bottom() - bar - 5),
                               QPointF(wWidth * FMessage.size() + 6, r.bottom())),
                        FMessage, false, 1, TTextAlign::Leading, TTextAlign::Center);
    } else if (FShowFooter) {
        const TCanvasFont font = tahoma(11, {});
        const double bar = textHeight(m, font, QStringLiteral("|"));
        Canvas.SetFont(font);
        Canvas.SetFillColor(0xFF000000);
        // The caret's line comes first, then its column, both 1-based.
        Canvas.FillText(CaretPositionRect(bar), QStringLiteral("%1 : %2    ").arg(FPos.y()).arg(FPos.x()), false, 1,
                        TTextAlign::Leading, TTextAlign::Center);
    }

    // The caret is drawn only while it has a rectangle (focus) and is in the on phase of its
    // blink.
    if (!FCaretRect.isEmpty() && FCaretOn) {
        Canvas.SetFillColor(0xFF000000);
        Canvas.FillRect(FCaretRect, 0, 0);
    }
}

void TktSyntaxMemo::paintEvent(QPaintEvent*)
{
    // The canvas shares the editor's measurer, so painted widths match those used to place the
    // caret.
    QPainter painter(this);
    platform::PainterCanvas canvas(painter);
    canvas.SetMeasurer(FMeasurer);
    Paint(canvas);
}

// ---------------------------------------------------------------------------------------------
// Caret

double TktSyntaxMemo::CaretOffset() const
{
    // The caret's x offset in pixels from the text's left edge. It sums run widths in each run's
    // own font, as painting does. FPos.y must be a line from 1 to LineCount.
    const int y = FPos.y();
    const QString& s = FText[y - 1];
    const int endCol = std::min<int>(FPos.x() - 1, static_cast<int>(s.size()));
    double w = 0;
    int runStart = FOffset.x() + 1;
    if (runStart <= endCol) {
        TCharAttrs runAttrs = GetCharAttr(QPoint(runStart, y));
        // The loop runs one column past endCol with an empty attribute set, so the last run always
        // differs and is added.
        for (int j = runStart + 1; j <= endCol + 1; ++j) {
            const TCharAttrs a = j <= endCol ? GetCharAttr(QPoint(j, y)) : TCharAttrs();
            if (a != runAttrs) {
                w += RunWidth(StyleOf(runAttrs).Font(), s.mid(runStart - 1, j - runStart));
                runStart = j;
                runAttrs = a;
            }
        }
    }
    const int length = LineLength(y - 1);
    // Past the line's end, whole cells are added for the blank columns and the sum is rounded. For
    // example, with a line of 3 characters and the caret at column 7, three cells are added to the
    // width of the line's text.
    if (FPos.x() - 1 > length)
        w = std::nearbyint(w + (FPos.x() - 1 - std::max(length, FOffset.x())) * FCharWidth);
    return w;
}

void TktSyntaxMemo::ShowCaret()
{
    const QRectF old = FCaretRect;
    // The caret is placed only with focus and a measurer. It is 2 pixels wide and one cell high,
    // and it blinks at half the system flash time; a flash time of 0 stops the blinking.
    if (hasFocus() && FMeasurer) {
        const double w = CaretOffset();
        FCaretRect = QRectF(FGutterWidth + w + BorderWidth() + 1, (FPos.y() - 1 - FOffset.y()) * FCharHeight + 1, 2,
                            FCharHeight);
        FCaretOn = true;
        const int flash = QApplication::cursorFlashTime();
        if (flash > 0)
            FBlink->start(flash / 2);
        else
            FBlink->stop();
    } else {
        FCaretRect = QRectF();
        FBlink->stop();
    }
    // When the caret has moved, only the old and new areas are repainted, each with a one-pixel
    // margin.
    if (old != FCaretRect) {
        update(old.toAlignedRect().adjusted(-1, -1, 1, 1));
        update(FCaretRect.toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

QRectF TktSyntaxMemo::CaretRect() const
{
    return FCaretRect;
}

QRectF TktSyntaxMemo::CaretPositionRect(double Bar) const
{
    const QRectF r = ClientRect();
    // The footer area for the caret position, about ten cells wide, repainted on its own when the
    // caret moves.
    return QRectF(QPointF(FGutterWidth + r.left() + 2, r.bottom() - Bar - 8),
                  QPointF(FGutterWidth + 4 + 10 * FCharWidth, height() - Bar - 4 + FCharHeight));
}

void TktSyntaxMemo::UpdateCaretPosition()
{
    // Only the footer's position area is repainted, and only when the footer is shown.
    if (!FShowFooter || !FMeasurer)
        return;
    const double bar = textHeight(*FMeasurer, tahoma(11, {}), QStringLiteral("|"));
    update(CaretPositionRect(bar).toAlignedRect().adjusted(-1, -1, 1, 1));
}

// ---------------------------------------------------------------------------------------------
// Footer, search, active line

void TktSyntaxMemo::ShowMessage(const QString& S)
{
    FMessage = S;
    update();
}

bool TktSyntaxMemo::Find(const QString& Text)
{
    // Only a-z are folded to upper case, by subtracting 32; any other character must match
    // exactly.
    QString wanted = Text;
    for (QChar& c : wanted)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    for (int i = FPos.y(); i < LineCount(); ++i) {
        // Only a-z are folded, as in the wanted text; the line is compared through the same fold.
        const QString& line = FText[i];
        qsizetype at = -1;
        for (qsizetype from = 0; from + wanted.size() <= line.size(); ++from) {
            qsizetype k = 0;
            for (; k < wanted.size(); ++k) {
                QChar c = line[from + k];
                if (c >= u'a' && c <= u'z')
                    c = QChar(c.unicode() - 32);
                if (c != wanted[k])
                    break;
            }
            if (k == wanted.size()) {
                at = from;
                break;
            }
        }
        if (at >= 0) {
            // On a match the caret moves to its 1-based column and line; SetPos raises the
            // caret-move hook.
            SetPos(static_cast<int>(at) + 1, i + 1);
            return true;
        }
    }
    // When nothing is found the caret stays where it was, and the footer shows the search text in
    // its upper-cased form.
    ShowMessage(QStringLiteral("Text \"%1\" not found.").arg(wanted));
    return false;
}

void TktSyntaxMemo::SetActiveLine(int Line)
{
    // The line is 0-based, as PaintLineMarks compares it; -1 marks no line.
    FActiveLine = Line;
    update();
}
