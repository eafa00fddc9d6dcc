#include "model/pgnFMX.h"

#include "rtl/RememberedCast.h"
#include "rtl/Rounding.h"

#include <QClipboard>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QWidget>

#include <cmath>

namespace {

// Pixels of a font of Size points at PixelsPerInch: the product is formed in double and rounded
// once to a 32-bit float, so the result is the float nearest the exact value.
float pointsToPixels(float Size, float PixelsPerInch)
{
    return static_cast<float>(static_cast<double>(Size) * PixelsPerInch / 72.0);
}

} // namespace

const rtl::ClassInfo& TpgnFont::staticClassInfo()
{
    // The height, not the size, is stored: it is what drawing uses, and reading it back sets the
    // size through the resolution the font holds at that time. Colours cross as signed 32-bit
    // values (opaque black is -16777216), as files hold them.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnFont>(QStringLiteral("TpgnFont"), &rtl::Persistent::staticClassInfo())
            .string(QStringLiteral("Name"), &TpgnFont::Name, &TpgnFont::SetName)
            .float32(QStringLiteral("Size"), &TpgnFont::Size, &TpgnFont::SetSize)
            .stored(false)
            .float32(QStringLiteral("PixelsPerInch"), &TpgnFont::PixelsPerInch, &TpgnFont::SetPixelsPerInch)
            .set(QStringLiteral("Style"), &TpgnFont::Style, &TpgnFont::SetStyle, TFontStyleInfo(),
                 QStringLiteral("TFontStyles"))
            .def(0)
            .integer(
                QStringLiteral("Color"), [](const TpgnFont& f) { return static_cast<qint32>(f.Color()); },
                &TpgnFont::SetColor, QStringLiteral("TAlphaColor"))
            .def(-16777216)
            .float32(QStringLiteral("Height"), &TpgnFont::Height, &TpgnFont::SetHeight)
            .event(QStringLiteral("OnChange"), &TpgnFont::OnChange, &TpgnFont::SetOnChange,
                   QStringLiteral("TNotifyEvent"))
            .build();
    return info;
}

TpgnFont::TpgnFont()
    : FName(QStringLiteral("Arial")), FSize(10.0f), FPixelsPerInch(pgnScreenPixelsPerInch), FColor(0xFF000000)
{}

void TpgnFont::DoChange()
{
    if (FOnChange)
        FOnChange(this);
}

void TpgnFont::Assign(const rtl::Persistent* Source)
{
    // Every new object takes its parent's font, and every drawn text a copy: a remembered cast.
    const auto* font = rtl::rememberedCast<const TpgnFont>(Source);
    if (font == nullptr) {
        rtl::Persistent::Assign(Source);
        return;
    }
    FName = font->FName;
    FSize = font->FSize;
    FStyle = font->FStyle;
    FColor = font->FColor;
    DoChange();
}

void TpgnFont::SetName(const QString& Value)
{
    Change(FName, Value);
}

void TpgnFont::SetSize(float Value)
{
    Change(FSize, Value);
}

void TpgnFont::SetStyle(TFontStyles Value)
{
    Change(FStyle, Value);
}

void TpgnFont::SetColor(TAlphaColor Value)
{
    Change(FColor, Value);
}

float TpgnFont::Height() const
{
    return -pointsToPixels(FSize, FPixelsPerInch);
}

void TpgnFont::SetHeight(float Value)
{
    // No size follows from a height at zero pixels per inch (a broken file); the size stays.
    if (FPixelsPerInch == 0.0f)
        return;
    SetSize(static_cast<float>(-static_cast<double>(Value) * 72.0 / FPixelsPerInch));
}

float TpgnFont::GetHeight(const TCanvas&) const
{
    return pointsToPixels(FSize, FPixelsPerInch);
}

void TpgnFont::AssignToFont(QFont& Font) const
{
    Font.setFamily(FName);
    // Qt refuses sizes that are not positive, and an infinite one cannot be drawn; such a font keeps
    // its size.
    if (FSize > 0 && std::isfinite(FSize))
        Font.setPointSizeF(FSize);
    Font.setBold(FStyle.Contains(fsBold));
    Font.setItalic(FStyle.Contains(fsItalic));
    Font.setUnderline(FStyle.Contains(fsUnderline));
    Font.setStrikeOut(FStyle.Contains(fsStrikeOut));
}

void TpgnFont::AssignToCanvas(TCanvas& Canvas) const
{
    TCanvasFont font = Canvas.Font();
    font.Family = FName;
    // The product in double keeps the fraction (13.333... pixels for 10 points at 96 pixels per
    // inch). A size that cannot be drawn leaves the canvas's size.
    const double pixels = static_cast<double>(FSize) * FPixelsPerInch / 72.0;
    if (pixels > 0 && std::isfinite(pixels))
        font.Size = pixels;
    font.Style = FStyle;
    Canvas.SetFont(font);
    // Text is drawn in the fill colour.
    Canvas.SetFillColor(FColor);
}

void FillFontsList(rtl::StringList& List)
{
    rtl::StringList names;
    names.SetSorted(true);
    names.SetDuplicates(rtl::dupIgnore);
    // Qt's font database needs a GUI application; without one the families cannot be had.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        for (const QString& family : QFontDatabase::families())
            names.Add(pgnFontFamily(family));
    }

    List.Clear();
    if (names.Count() == 0)
        List.Add(QStringLiteral("Unable to retrieve fonts"));
    else
        List.AddStrings(names);
}

QString pgnFontFamily(const QString& Name)
{
    if (!Name.endsWith(u']'))
        return Name;
    const qsizetype foundry = Name.lastIndexOf(QLatin1String(" ["));
    return foundry > 0 ? Name.left(foundry) : Name;
}

namespace {

QClipboard* clipboard()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return nullptr;
    return QGuiApplication::clipboard();
}

} // namespace

void SetClipboard(const QString& Text)
{
    if (QClipboard* c = clipboard())
        c->setText(Text);
}

QString GetClipboard()
{
    if (QClipboard* c = clipboard())
        return c->text();
    return QString();
}

QString GetShortHint(const QString& Hint)
{
    const qsizetype i = Hint.indexOf(QLatin1Char('|'));
    return i < 0 ? Hint : Hint.left(i);
}

QString GetLongHint(const QString& Hint)
{
    const qsizetype i = Hint.indexOf(QLatin1Char('|'));
    return i < 0 ? Hint : Hint.mid(i + 1);
}

QTransform CreateRotationMatrix(float Angle)
{
    const float c = rtl::roundToFloat32(std::cos(static_cast<double>(Angle)));
    const float s = rtl::roundToFloat32(std::sin(static_cast<double>(Angle)));
    return QTransform(c, s, 0, -s, c, 0, 0, 0, 1);
}

QTransform CreateTranslateMatrix(float DX, float DY)
{
    return QTransform(1, 0, 0, 0, 1, 0, DX, DY, 1);
}

QTransform CreateRotationAbout(float Angle, const QPointF& Centre, const QTransform& Outer)
{
    if (Outer.type() <= QTransform::TxTranslate)
        return CreateRotationMatrix(Angle) * CreateTranslateMatrix(static_cast<float>(Centre.x() + Outer.dx()),
                                                                   static_cast<float>(Centre.y() + Outer.dy()));
    return CreateRotationMatrix(Angle) *
           CreateTranslateMatrix(static_cast<float>(Centre.x()), static_cast<float>(Centre.y())) * Outer;
}

QWidget* GetComponentForm(const QObject* Control)
{
    for (QObject* p = Control != nullptr ? Control->parent() : nullptr; p != nullptr; p = p->parent()) {
        QWidget* w = qobject_cast<QWidget*>(p);
        if (w != nullptr && w->isWindow())
            return w;
    }
    return nullptr;
}
