#pragma once

// Objects of dialog pages and data pages: TpgnDialogComponent, a non-visual component shown as an
// icon in the designer (data sets, database connections), and TpgnDialogControl, a report object
// wrapping a Qt widget placed on a dialog page's window.

#include "model/pgnClassCore.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

// What a dialog page offers to the controls placed on it: the window they go into.
class IpgnDialogPageForm
{
public:
    virtual ~IpgnDialogPageForm() = default;
    // The page's window; nullptr while it has none.
    virtual QWidget* DialogPageForm() = 0;
};

// A non-visual component: not printed, 28 x 28, drawn in the designer as an icon. Its position is
// kept as the whole-pixel records "pLeft" and "pTop" while it belongs to a report.
class TpgnDialogComponent : public TpgnReportComponent
{
    RTL_DECLARE_CLASS(TpgnDialogComponent)
public:
    explicit TpgnDialogComponent(rtl::Component* AOwner);
    ~TpgnDialogComponent() override;

    // The wrapped Qt object, freed with this object (unless its Qt parent freed it first).
    QObject* Component() const { return FComponent.data(); }
    void SetComponent(std::unique_ptr<QObject> AComponent);

    // The designer icon (28 x 28) and the palette image it was drawn from.
    QImage& Image() { return FImage; }
    bool ImageIsLoaded() const { return FImageIsLoaded; }
    void SetImageIsLoaded(bool Value) { FImageIsLoaded = Value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }

    void DefineProperties(rtl::Filer& Filer) override;

    // The designer icon, 28 x 28 at Left and Top rounded to whole pixels, in canvas coordinates
    // (scales and offsets are not used): a light square with a black and a silver outline, the
    // class's palette image scaled into 4..24 and the name centred below. The object becomes
    // 28 x 28. The palette image is taken from the button strip on first drawing.
    void Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;

private:
    bool BelongsToReport() const;
    // Copies the class's palette cell into FImage once; false when the class has none.
    bool LoadImage();

    QPointer<QObject> FComponent;
    QImage FImage;
    bool FImageIsLoaded = false;
    int FImageIndex = 0;
};

// A report object around a Qt widget on a dialog page. Every change of bounds, visibility, font,
// caption and parent is passed on to the widget. The widget is freed with the object; when its Qt
// parent frees it first, the object carries on without one.
//
// Published: Left, Top, Width, Height, Font, GroupIndex, ParentFont, Enabled, Hint, ShowHint,
// Visible.
class TpgnDialogControl : public TpgnReportComponent
{
    RTL_DECLARE_CLASS(TpgnDialogControl)
public:
    using TNotifyEvent = std::function<void(rtl::Persistent* Sender)>;

    explicit TpgnDialogControl(rtl::Component* AOwner);
    ~TpgnDialogControl() override;

    // The class name without its first "Tpgn" and then its first "Control" (Button for
    // TpgnButtonControl).
    QString BaseName() const override;

    QWidget* Control() const { return FControl.data(); }
    // Takes the widget over (the previous one is freed) and brings it in step with the object.
    void SetControl(std::unique_ptr<QWidget> AControl);

    void SetLeft(double Value) override;
    void SetTop(double Value) override;
    void SetWidth(double Value) override;
    void SetHeight(double Value) override;
    void SetVisible(bool Value) override;
    // The generic re-parenting, then the widget goes into the parent control's widget or the
    // dialog page's window.
    void SetParent(TpgnComponent* AParent) override;
    void FontChanged(rtl::Persistent* Sender) override;
    // Paints the widget at its own size at (AbsLeft, AbsTop) moved by the canvas's translation;
    // the canvas's state is put back afterwards. Scales and offsets are not used.
    void Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;

    // The widget's text when it is a text control (a widget with a writable "text" property);
    // otherwise empty, and writing does nothing.
    QString Caption() const;
    void SetCaption(const QString& Value);
    bool Enabled() const;
    void SetEnabled(bool Value);
    bool TabStop() const;
    void SetTabStop(bool Value);
    // Hints are not shown on report windows: always empty and false, writing does nothing.
    QString Hint() const { return QString(); }
    void SetHint(const QString&) {}
    bool ShowHint() const { return false; }
    void SetShowHint(bool) {}

    // Script procedures by name.
    const QString& OnClick() const { return FOnClick; }
    void SetOnClick(const QString& Value) { FOnClick = Value; }
    const QString& OnDblClick() const { return FOnDblClick; }
    void SetOnDblClick(const QString& Value) { FOnDblClick = Value; }
    const QString& OnEnter() const { return FOnEnter; }
    void SetOnEnter(const QString& Value) { FOnEnter = Value; }
    const QString& OnExit() const { return FOnExit; }
    void SetOnExit(const QString& Value) { FOnExit = Value; }
    const QString& OnKeyDown() const { return FOnKeyDown; }
    void SetOnKeyDown(const QString& Value) { FOnKeyDown = Value; }
    const QString& OnKeyPress() const { return FOnKeyPress; }
    void SetOnKeyPress(const QString& Value) { FOnKeyPress = Value; }
    const QString& OnKeyUp() const { return FOnKeyUp; }
    void SetOnKeyUp(const QString& Value) { FOnKeyUp = Value; }
    const QString& OnMouseDown() const { return FOnMouseDown; }
    void SetOnMouseDown(const QString& Value) { FOnMouseDown = Value; }
    const QString& OnMouseMove() const { return FOnMouseMove; }
    void SetOnMouseMove(const QString& Value) { FOnMouseMove = Value; }
    const QString& OnMouseUp() const { return FOnMouseUp; }
    void SetOnMouseUp(const QString& Value) { FOnMouseUp = Value; }
    const TNotifyEvent& OnActivate() const { return FOnActivate; }
    void SetOnActivate(TNotifyEvent Value) { FOnActivate = std::move(Value); }

    // A widget with a writable "text" property (labels, edits, buttons).
    static bool IsTextControl(const QWidget* Widget);

private:
    void PlaceControl();
    void ApplyFont();

    QPointer<QWidget> FControl;
    QString FOnClick;
    QString FOnDblClick;
    QString FOnEnter;
    QString FOnExit;
    QString FOnKeyDown;
    QString FOnKeyPress;
    QString FOnKeyUp;
    QString FOnMouseDown;
    QString FOnMouseMove;
    QString FOnMouseUp;
    TNotifyEvent FOnActivate;
};
