#pragma once

// Small controls of the preview and the dialogs: a scroll window whose owner paints the content,
// a splitter that reports its movement, and an edit field with a ".." button at its right end.

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QRectF>
#include <QSplitter>
#include <QString>

#include <functional>

class QScrollBar;
class QToolButton;
class TCanvas;

// A window with its own horizontal and vertical scroll bars over a content area (the viewport)
// that descendants paint in DoContentPaint. A range is the whole content's size along an axis; a
// position runs from 0 to range - viewport, so the bar's maximum is range - viewport and its page
// step the viewport. A bar is shown only while its range exceeds the viewport.
class TpgnScrollWin : public QAbstractScrollArea
{
public:
    explicit TpgnScrollWin(QWidget* AOwner = nullptr);

    int HorzPosition() const;
    void SetHorzPosition(int Value);
    int VertPosition() const;
    void SetVertPosition(int Value);
    int HorzRange() const { return FHorzRange; }
    void SetHorzRange(int Value);
    int VertRange() const { return FVertRange; }
    void SetVertRange(int Value);

    QScrollBar* HScrollBar() const;
    QScrollBar* VScrollBar() const;

    // The content area's size as the bars leave it; computed from the window's size, so it holds
    // before the window is first shown too.
    int ViewportWidth() const { return FViewportWidth; }
    int ViewportHeight() const { return FViewportHeight; }

protected:
    // Called when a position changes, by the user or by code (clamping included). Both repaint
    // the content by default.
    virtual void OnHScrollChange();
    virtual void OnVScrollChange();
    // Paints the content; ARect is the whole content area. Nothing by default.
    virtual void DoContentPaint(TCanvas& Canvas, const QRectF& ARect);

    // Shows or hides the bars for the current ranges and window size, and sets their maxima,
    // steps and the clamped positions.
    void UpdateScrollBars();

    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    // The hooks repaint; the viewport's pixels are never shifted.
    void scrollContentsBy(int dx, int dy) override;

private:
    int FHorzRange = 0;
    int FVertRange = 0;
    int FViewportWidth = 0;
    int FViewportHeight = 0;
};

// A splitter whose OnMove runs while a handle is dragged (each move, not only on release), so that
// its owner can lay its panes' content out again as the user drags.
class TpgnSplitter : public QSplitter
{
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    explicit TpgnSplitter(QWidget* AOwner = nullptr);
    TpgnSplitter(Qt::Orientation Orientation, QWidget* AOwner = nullptr);

    const TNotifyEvent& OnMove() const { return FOnMove; }
    void SetOnMove(TNotifyEvent Value) { FOnMove = std::move(Value); }

private:
    void Init();

    TNotifyEvent FOnMove;
};

// An edit field with a 22 x 22 ".." button at its right end; the text stops 2 pixels short of the
// button. Clicking the button calls OnButtonClick.
class TpgnEditWithButton : public QLineEdit
{
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    static constexpr int ButtonSize = 22;

    explicit TpgnEditWithButton(QWidget* AOwner = nullptr);

    QToolButton* Button() const { return FButton; }

    const TNotifyEvent& OnButtonClick() const { return FOnButtonClick; }
    void SetOnButtonClick(TNotifyEvent Value) { FOnButtonClick = std::move(Value); }

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void PlaceButton();

    QToolButton* FButton = nullptr;
    TNotifyEvent FOnButtonClick;
};

// A control of class T on Parent at a fixed place (Parent's coordinates), named so that tests and
// help find it. The preview's and the designer's dialogs all place their controls this way, and
// grow them to their texts before they are shown (platform::fitToTexts).
template <class T> T* pgnPlaceControl(QWidget* Parent, const char* Name, int X, int Y, int W, int H)
{
    auto* C = new T(Parent);
    C->setObjectName(QLatin1String(Name));
    C->setGeometry(X, Y, W, H);
    return C;
}

