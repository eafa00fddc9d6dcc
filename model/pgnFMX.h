#pragma once

#include "platform/Canvas.h"
#include "rtl/Reflection.h"
#include "rtl/StringList.h"

#include <QString>
#include <QTransform>
#include <QtGlobal>

#include <functional>

class QFont;
class QObject;
class QWidget;

// The report font: the font of every report object and style. Size is in points; the height in
// pixels follows from PixelsPerInch (Height = -Size * PixelsPerInch / 72) and is what templates
// store. Sizes, heights and resolutions are 32-bit floats and compare exactly, so a value read
// back from a file compares equal to the one written.
//
// Published: Name, Size (not stored: the height is), PixelsPerInch, Style, Color, Height, OnChange.
class TpgnFont : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TpgnFont)
public:
    using TNotifyEvent = std::function<void(rtl::Persistent* Sender)>;

    TpgnFont();

    // From another font: copies Name, Size, Style and Color (PixelsPerInch stays) and raises the
    // change event once. Anything else raises "Cannot assign a ... to a TpgnFont".
    void Assign(const rtl::Persistent* Source) override;
    // Family, point size and style into a Qt font; the colour is not part of a Qt font.
    void AssignToFont(QFont& Font) const;
    // Gives a canvas the font (family, pixel size Size * PixelsPerInch / 72, style) and a solid
    // fill in the font's colour, which is what text is drawn with.
    void AssignToCanvas(TCanvas& Canvas) const;
    // The font's height in pixels, positive; the canvas does not change it.
    float GetHeight(const TCanvas& Canvas) const;

    const QString& Name() const { return FName; }
    void SetName(const QString& Value);
    float Size() const { return FSize; }
    void SetSize(float Value);
    float PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(float Value) { FPixelsPerInch = Value; }
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value);
    float Height() const;
    void SetHeight(float Value);

    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

protected:
    virtual void DoChange();

private:
    // Stores Value into Field and reports the change; an equal value changes nothing.
    template <class T> void Change(T& Field, const T& Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        DoChange();
    }

    QString FName;
    float FSize;
    float FPixelsPerInch;
    TFontStyles FStyle;
    TAlphaColor FColor;
    TNotifyEvent FOnChange;
};

// The screen resolution the library lays reports out at.
inline constexpr float pgnScreenPixelsPerInch = 96.0f;

// Fills List with the installed font families, sorted (case-insensitive) and each once; when the
// families cannot be had, List holds the one line "Unable to retrieve fonts". A family that several
// foundries provide is listed once, by its own name (pgnFontFamily), the name templates store.
void FillFontsList(rtl::StringList& List);

// The family of a font name as Qt lists it: Qt names a family that several foundries provide
// "Family [Foundry]", a name no other machine's list holds; any other name is its own family.
QString pgnFontFamily(const QString& Name);

// Plain text on the system clipboard; without a GUI application nothing is stored and the text read
// is empty.
void SetClipboard(const QString& Text);
QString GetClipboard();

// A hint "short|long": the text before the first '|' and the text after it; without '|' both are
// the whole hint.
QString GetShortHint(const QString& Hint);
QString GetLongHint(const QString& Hint);

// Row-vector matrices (a point is transformed as p * M, translation in the third row); the cells
// are 32-bit floats widened into QTransform.
QTransform CreateRotationMatrix(float Angle);
QTransform CreateTranslateMatrix(float DX, float DY);
// The rotation by Angle (radians) about Centre, then the canvas matrix Outer. Where Outer only
// translates, the rotation takes Centre moved by that translation as its own (single floats).
QTransform CreateRotationAbout(float Angle, const QPointF& Centre, const QTransform& Outer);

// The window that holds a widget: the first of its parents that is a window; nullptr when none.
QWidget* GetComponentForm(const QObject* Control);
