#pragma once

// Tool-bar controls of the library's windows and the designer's: a flat button showing a 16 x 16
// image with a hint text, an etched separator and a grip. They paint themselves through TCanvas
// (Paint), so tests record what they draw.

#include <QColor>
#include <QImage>
#include <QString>
#include <QToolButton>
#include <QWidget>

class QPainter;
class TCanvas;

// A flat 25 x 25 button showing Bitmap. The hint is kept as text for the window to show in its
// own callout, not as a Qt tool tip, so the two never show at once.
class TpgnToolButton : public QToolButton
{
public:
    static constexpr int ButtonSize = 25;

    explicit TpgnToolButton(QWidget* AOwner = nullptr);

    const QImage& Bitmap() const { return FBitmap; }
    // The image is shown as the button's icon.
    void SetBitmap(const QImage& Value);
    // The image becomes the cell at RowId, ColId of the text store's button strip.
    void LoadBitmap(int RowId, int ColId);

    const QString& Hint() const { return FHint; }
    void SetHint(const QString& Value) { FHint = Value; }

    // Enabling also releases a pressed state, so a button pressed while disabled never stays down.
    void SetEnabled(bool Value);

    // The bitmap centred (at 0.2 opacity while disabled); while the pointer is over the button or
    // it is pressed or checked, a light shade with a darker outline over it.
    void Paint(TCanvas& Canvas);
    bool MouseOver() const { return FMouseOver; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;

private:
    QImage FBitmap;
    QString FHint;
    bool FMouseOver = false;
};

// An etched line between groups of tool-bar controls: across when wider than high, else down.
// 5 x 16 at creation.
class TpgnToolSeparator : public QWidget
{
public:
    static constexpr int SeparatorWidth = 5;
    static constexpr int SeparatorHeight = 16;

    explicit TpgnToolSeparator(QWidget* AOwner = nullptr);

    void Paint(TCanvas& Canvas);

protected:
    void paintEvent(QPaintEvent* Event) override;
};

// The handle of a tool bar: four small grey squares along the top edge when wider than high,
// else down the left edge.
class TpgnToolGrip : public QWidget
{
public:
    explicit TpgnToolGrip(QWidget* AOwner = nullptr);

    void Paint(TCanvas& Canvas);

protected:
    void paintEvent(QPaintEvent* Event) override;
};

// One cell of the text store's button strip and what draws into it, on a 16 x 16 grid.
struct TpgnButtonCell
{
    int Row;
    int Col;
    void (*Draw)(QPainter&);
};
// Draws each cell into the strip, scaled to its cell size, where the cell is still empty (fully
// transparent); cells a host's own strip fills are left as they are. Without a strip, one of the
// built-in size (10 x 26 cells) is made to draw into.
void pgnDrawButtonCells(const TpgnButtonCell* Cells, int Count);
// The outline and the blue the strip's pictures share, so pictures drawn in different places match.
inline const QColor pgnPictureInk(0x30, 0x30, 0x30);
inline const QColor pgnPictureBlue(0x20, 0x60, 0xC0);

// Draws the preview window's images into the text store's button strip, each into its cell
// (row, column): print (19, 5), open (0, 1), save (0, 2), export (17, 9), page settings (19, 4),
// edit page (19, 8), first (18, 5), prior (18, 6), next (18, 7), last (18, 8), full screen
// (19, 9), outline (19, 6), thumbnails (7, 8), page width (23, 5), whole page (23, 6). A cell that
// already holds a picture (a host's own strip) is left as it is. Further calls do nothing new.
void pgnDrawPreviewButtonImages();
