#pragma once

// What the small dialogs of this folder share: the little pictures on their buttons, file
// dialogs, tool-button rows and sample boxes (placing, help key and errors: dialogs/pgnDialogUtils.h).

#include "dialogs/pgnDialogUtils.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <QWidget>

#include <functional>

class QKeyEvent;
class QHBoxLayout;
class QVBoxLayout;
class TCanvas;
class TpgnToolButton;

// The 16 x 16 pictures of the dialogs' tool buttons, drawn in code.
enum class TpgnGlyph
{
    FrameTop,
    FrameBottom,
    FrameLeft,
    FrameRight,
    FrameAll,
    FrameNone,
    FrameColor,
    FrameStyle,
    Shadow,
    ShadowColor,
    Add,
    Delete,
    Edit,
    Open,
    Save,
    Copy,
    Paste,
    Clear,
    Ok,
    Cancel,
    Bold,
    Italic,
    Underline,
    StrikeOut
};
QImage pgnGlyph(TpgnGlyph Glyph);

// A file dialog shown through the modal hook: Filters in Qt's form ("Pictures (*.png *.bmp)"),
// starting in Dir. The chosen file, or an empty text when cancelled.
QString pgnOpenFileName(QWidget* Owner, const QStringList& Filters, const QString& Dir = QString());
QString pgnSaveFileName(QWidget* Owner, const QStringList& Filters, const QString& Dir = QString());

// A tool button of the dialogs: 25 x 25, the picture, and the text of Caption as its hint.
TpgnToolButton* pgnDialogToolButton(QWidget* Parent, int Caption, TpgnGlyph Glyph);

// Checks a toggle tool button and shows it pressed while it is checked (the button draws its
// pressed look only while down).
void pgnSetToolButtonChecked(TpgnToolButton* Button, bool Checked);

// A column layout on Dialog without margins: a row of tool buttons (Bar) over what fills the rest.
struct TpgnDialogColumn
{
    explicit TpgnDialogColumn(QWidget& Dialog);
    // A tool button at the end of the row.
    TpgnToolButton* AddButton(int Caption, TpgnGlyph Glyph);

    QWidget& Dialog;
    QVBoxLayout* Column;
    QHBoxLayout* Bar;
};

// A sample box that paints through the canvas: OnPaint gets the canvas and the box's size.
class TpgnPaintBox : public QWidget
{
public:
    using TPaintEvent = std::function<void(TCanvas& Canvas, int Width, int Height)>;
    TpgnPaintBox(QWidget* Parent, TPaintEvent OnPaint) : QWidget(Parent), FOnPaint(std::move(OnPaint)) {}

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    TPaintEvent FOnPaint;
};
