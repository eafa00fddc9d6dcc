/*
 * Implements the line and picture report objects. Each class registers its persisted properties in
 * a ClassInfo built once on first use. A line may first shrink itself to one side of its frame;
 * BeginDraw is then called, and it draws either that side or a diagonal with optional arrow heads.
 * A picture keeps a bitmap from the template, a linked file or a blob field. Each change to that
 * bitmap sets FPictureChanged, which Diff clears once a picture store has taken the bitmap.
 */
#include "model/pgnClassLine.h"
#include "model/pgnViewText.h"

#include "model/pgnRes.h"
#include "platform/BitmapCodec.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

using pgnview::appendAttribute;
using pgnview::deviceRound;

// The default background of a picture, and the TransparentColor value that Diff leaves out.
constexpr TAlphaColor kOpaqueWhite = 0xFFFFFFFF;

} // namespace

// ---- TpgnCustomLineView ----

const rtl::ClassInfo& TpgnCustomLineView::staticClassInfo()
{
    using C = TpgnCustomLineView;
    // The six line properties are declared hidden, with defaults matching the field initialisers,
    // so each subclass chooses which to publish.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnCustomLineView"), &TpgnStretcheable::staticClassInfo())
            .boolean(QStringLiteral("ArrowEnd"), &C::ArrowEnd, &C::SetArrowEnd)
            .def(0)
            .hidden()
            .integer(QStringLiteral("ArrowLength"), &C::ArrowLength, &C::SetArrowLength)
            .def(20)
            .hidden()
            .boolean(QStringLiteral("ArrowSolid"), &C::ArrowSolid, &C::SetArrowSolid)
            .def(0)
            .hidden()
            .boolean(QStringLiteral("ArrowStart"), &C::ArrowStart, &C::SetArrowStart)
            .def(0)
            .hidden()
            .integer(QStringLiteral("ArrowWidth"), &C::ArrowWidth, &C::SetArrowWidth)
            .def(5)
            .hidden()
            .boolean(QStringLiteral("Diagonal"), &C::Diagonal, &C::SetDiagonal)
            .def(0)
            .hidden()
            .creatable()
            .build();
    return info;
}

TpgnCustomLineView::TpgnCustomLineView(rtl::Component* AOwner) : TpgnStretcheable(AOwner)
{
    TpgnComponentStyle style = pgComponentStyle();
    style.Exclude(csDefaultDiff);
    SetpgComponentStyle(style);
}

void TpgnCustomLineView::ApplyDesignFlags(int Flags)
{
    // Examples: 0 gives a plain line; 1 a diagonal; 2 a diagonal with an end arrow; 3 one with a
    // start arrow; 4 one with both. Any other non-zero value gives a diagonal without arrows.
    FDiagonal = Flags != 0;
    FArrowEnd = Flags == 2 || Flags == 4;
    FArrowStart = Flags == 3 || Flags == 4;
}

void TpgnCustomLineView::Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY)
{
    // The bounds and the frame side are set again on every drawing. For example, 100 x 3 becomes a
    // top side with height 0. A square goes to the left side, because the test is strictly
    // greater.
    if (!FDiagonal) {
        // A straight line is one side of its frame.
        if (Width() > Height()) {
            SetHeight(0);
            Frame()->SetTyp(TpgnFrameTypes{ftTop});
        } else {
            SetWidth(0);
            Frame()->SetTyp(TpgnFrameTypes{ftLeft});
        }
    }
    // This comes after the size change, so the drawing uses the collapsed bounds.
    BeginDraw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    if (FDiagonal) {
        DrawDiagonalLine();
        return;
    }
    DrawFrame();
    // The arrows take the stroke the side was drawn with; a line without colour or width has
    // none, and neither has it arrows.
    if (Frame()->Color() != 0 && Frame()->Width() != 0)
        DrawArrows();
}

void TpgnCustomLineView::DrawDiagonalLine()
{
    TCanvas* c = Canvas();
    const TpgnFrame& f = *Frame();
    if (!c || f.Color() == 0 || f.Width() == 0)
        return;
    c->SetStrokeColor(f.Color());
    // The stroke is the frame width scaled by ScaleX and rounded; for example, width 2 at ScaleX
    // 1.5 gives 3. DrawArrows runs after this, so outlined heads use the same stroke.
    c->SetStrokeThickness(deviceRound(f.Width() * ScaleX()));
    c->SetStrokeDash(pgnFrameStyleToDash(f.Style()));
    c->DrawLine(QPointF(X(), Y()), QPointF(X1(), Y1()), 1);
    DrawArrows();
}

void TpgnCustomLineView::DrawArrows()
{
    // The start head points at (X, Y), coming from (X1, Y1); the end head points at (X1, Y1).
    if (FArrowStart)
        DrawArrow(X1(), Y1(), X(), Y());
    if (FArrowEnd)
        DrawArrow(X(), Y(), X1(), Y1());
}

void TpgnCustomLineView::DrawArrow(double x1, double y1, double x2, double y2)
{
    TCanvas* c = Canvas();
    if (!c)
        return;
    // Both sizes scale by ScaleX only, even for the vertical extent of an upright head.
    const double l = FArrowLength * ScaleX();
    const double w = FArrowWidth * ScaleX();
    QPointF b;
    QPointF corner1;
    QPointF corner2;
    // A slanted head is used only when the ends lie more than 8 pixels apart horizontally, which
    // keeps the slope division away from near-zero widths. Trace with a line from (0,0) to
    // (100,0), l 20 and w 5: the base is (80,0) and a is 0, so the corners are (80,-5) and (80,5).
    if (std::fabs(x2 - x1) > 8) {
        // The base lies on the line at distance l from the tip, towards (x1, y1), also when the
        // arrow is longer than the line.
        const double dx = x1 - x2;
        const double dy = y1 - y2;
        const double length = std::hypot(dx, dy);
        b = QPointF(x2 + l * dx / length, y2 + l * dy / length);
        // The atan of the slope lies in (-pi/2, pi/2). Its sine and cosine give the perpendicular
        // at the base, and the two corners are symmetric, so which side is which does not matter.
        const double a = std::atan((y2 - y1) / (x2 - x1));
        corner1 = QPointF(b.x() + w * std::sin(a), b.y() - w * std::cos(a));
        corner2 = QPointF(b.x() - w * std::sin(a), b.y() + w * std::cos(a));
    } else {
        // Nearly vertical: the head is upright.
        double by = y2 - l;
        if (by < std::min(y1, y2) || by > std::max(y1, y2))
            by = y2 + l;
        b = QPointF(x2, by);
        corner1 = QPointF(b.x() - w, b.y());
        corner2 = QPointF(b.x() + w, b.y());
    }
    // The corners and tip are rounded to whole device pixels. Repeating the tip closes the
    // polygon.
    auto whole = [](const QPointF& P) { return QPointF(deviceRound(P.x()), deviceRound(P.y())); };
    const QPointF tip = whole(QPointF(x2, y2));
    const QPolygonF points{tip, whole(corner1), whole(corner2), tip};
    // An outlined head uses whatever stroke is current at that moment.
    if (FArrowSolid) {
        c->SetFillColor(Frame()->Color());
        c->FillPolygon(points, 1);
    } else {
        c->DrawPolygon(points, 1);
    }
}

// ---- TpgnLineView ----

const rtl::ClassInfo& TpgnLineView::staticClassInfo()
{
    // TpgnLineView publishes the hidden line properties together with Frame and TagStr.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnLineView>(QStringLiteral("TpgnLineView"), &TpgnCustomLineView::staticClassInfo())
            .publish(QStringLiteral("ArrowEnd"))
            .publish(QStringLiteral("ArrowLength"))
            .publish(QStringLiteral("ArrowSolid"))
            .publish(QStringLiteral("ArrowStart"))
            .publish(QStringLiteral("ArrowWidth"))
            .publish(QStringLiteral("Frame"))
            .publish(QStringLiteral("Diagonal"))
            .publish(QStringLiteral("TagStr"))
            .creatable()
            .build();
    return info;
}

TpgnLineView::TpgnLineView(rtl::Component* AOwner) : TpgnCustomLineView(AOwner) {}

QString TpgnLineView::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obLine"));
}

// ---- TpgnBlobStream ----

const rtl::ClassInfo& TpgnBlobStream::staticClassInfo()
{
    // Registered with no properties; it only carries the blob's bytes from the data set to the
    // picture.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnBlobStream>(QStringLiteral("TpgnBlobStream"), &rtl::Persistent::staticClassInfo())
            .build();
    return info;
}

// ---- TpgnPictureView ----

const rtl::ClassInfo& TpgnPictureView::staticClassInfo()
{
    using C = TpgnPictureView;
    // TransparentColor is read as a signed 32-bit value, so its default of -1 matches 0xFFFFFFFF,
    // the opaque white of the field initialiser.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnPictureView"), &TpgnView::staticClassInfo())
            .publish(QStringLiteral("Cursor"))
            .boolean(QStringLiteral("AutoSize"), &C::AutoSize, &C::SetAutoSize)
            .def(0)
            .boolean(QStringLiteral("Center"), &C::Center, &C::SetCenter)
            .def(0)
            .publish(QStringLiteral("DataField"))
            .publish(QStringLiteral("DataSet"))
            .publish(QStringLiteral("DataSetName"))
            .publish(QStringLiteral("Frame"))
            .string(QStringLiteral("FileLink"), &C::FileLink, &C::SetFileLink)
            .integer(QStringLiteral("ImageIndex"), &C::ImageIndex, &C::SetImageIndex)
            .storedIf([](const C& p) { return p.IsImageIndexStored(); })
            .boolean(QStringLiteral("KeepAspectRatio"), &C::KeepAspectRatio, &C::SetKeepAspectRatio)
            .def(1)
            .subObject(QStringLiteral("Picture"), &C::Picture, &C::SetPicture, TBitmap::staticClassInfo())
            .storedIf([](const C& p) { return p.IsPictureStored(); })
            .boolean(QStringLiteral("Stretched"), &C::Stretched, &C::SetStretched)
            .def(1)
            .publish(QStringLiteral("TagStr"))
            .publish(QStringLiteral("URL"))
            .boolean(QStringLiteral("HightQuality"), &C::HightQuality, &C::SetHightQuality)
            .def(0)
            .boolean(QStringLiteral("Transparent"), &C::Transparent, &C::SetTransparent)
            .def(0)
            .integer(
                QStringLiteral("TransparentColor"),
                [](const C& p) { return static_cast<qint32>(p.TransparentColor()); }, &C::SetTransparentColor,
                QStringLiteral("TAlphaColor"))
            .def(-1)
            .creatable()
            .build();
    return info;
}

TpgnPictureView::TpgnPictureView(rtl::Component* AOwner)
    : TpgnView(AOwner), FPicture(std::make_unique<TBitmap>())
{
    TpgnComponentStyle style = pgComponentStyle();
    style.Exclude(csDefaultDiff);
    SetpgComponentStyle(style);
    SetColor(kOpaqueWhite);
    // Every change of the owned bitmap goes through BitmapChanged.
    FPicture->SetOnChange([this] { BitmapChanged(); });
}

TpgnPictureView::~TpgnPictureView()
{
    // Unhooks the callback so the bitmap no longer calls into this view once its destruction
    // begins.
    FPicture->SetOnChange(nullptr);
}

QString TpgnPictureView::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obPicture"));
}

void TpgnPictureView::SetPicture(TBitmap* Value)
{
    if (Value != FPicture.get())
        FPicture->Assign(Value);
}

void TpgnPictureView::BitmapChanged()
{
    // Each change marks the bitmap for the next Diff. With AutoSize on, the view also follows the
    // bitmap's pixel size.
    FPictureChanged = true;
    if (FAutoSize) {
        SetWidth(FPicture->Width());
        SetHeight(FPicture->Height());
    }
}

void TpgnPictureView::SetAutoSize(bool Value)
{
    // Switching AutoSize off keeps the current size.
    FAutoSize = Value;
    if (Value) {
        SetWidth(FPicture->Width());
        SetHeight(FPicture->Height());
    }
}

void TpgnPictureView::SetTransparent(bool Value)
{
    FTransparent = Value;
    SetColor(Value ? 0 : kOpaqueWhite);
}

void TpgnPictureView::LoadFromFile(const QString& FileName)
{
    FPicture->LoadFromFile(FileName);
}

void TpgnPictureView::DefineProperties(rtl::Filer& Filer)
{
    TpgnView::DefineProperties(Filer);
    // An older form of the picture: a length byte, a class name, four bytes, then the picture.
    Filer.DefineBinaryProperty(
        QStringLiteral("Data"),
        [this](const QByteArray& Bytes) {
            // The header is 1 length byte, the class name and 4 bytes; a first byte of 7, for
            // example, gives 12. Casting to uint8_t keeps lengths above 127 from turning negative.
            // Empty or too-short data empties the bitmap.
            const qsizetype header = Bytes.isEmpty() ? 0 : 1 + static_cast<uint8_t>(Bytes[0]) + 4;
            if (Bytes.isEmpty() || Bytes.size() < header) {
                FPicture->SetSize(0, 0);
                return;
            }
            FPicture->LoadFromBytes(Bytes.mid(header));
        },
        nullptr, false);
}

// ---- drawing ----

void TpgnPictureView::Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY)
{
    // The background is drawn under the picture, and the frame last, on top of it.
    BeginDraw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    DrawBackground();
    if (!FPicture->IsEmpty()) {
        const double bw = FPicture->Width();
        const double bh = FPicture->Height();
        double left = X();
        double top = Y();
        double right = X1();
        double bottom = Y1();
        const QRectF source(0, 0, bw, bh);
        if (FStretched) {
            if (FKeepAspectRatio) {
                // Example: 200 x 100 bounds and a 400 x 100 bitmap give kx 0.5 and ky 1. Since ky
                // > kx, the height becomes round(100 * 0.5) = 50, and centring moves it down by
                // 25.
                const double kx = DX() / bw;
                const double ky = DY() / bh;
                if (ky > kx)
                    bottom = top + deviceRound(bh * kx);
                else
                    right = left + deviceRound(bw * ky);
                if (FCenter) {
                    const double dx = (DX() - (right - left)) / 2;
                    const double dy = (DY() - (bottom - top)) / 2;
                    left += dx;
                    right += dx;
                    top += dy;
                    bottom += dy;
                }
            }
            // The last argument asks for the fast scaling unless HightQuality is set.
            Canvas.DrawBitmap(*FPicture, source, QRectF(QPointF(left, top), QPointF(right, bottom)), 1,
                              !FHightQuality);
        } else {
            // At its own size the bitmap may overflow or, when centred, start before the bounds.
            // It is clipped to the bounds, and the clip is dropped again before the frame is
            // drawn.
            const int w = deviceRound(bw * ScaleX);
            const int h = deviceRound(bh * ScaleY);
            if (FCenter) {
                left += (DX() - w) / 2;
                top += (DY() - h) / 2;
            }
            right = left + w;
            bottom = top + h;
            const TCanvasSaveState state = Canvas.SaveState();
            Canvas.IntersectClipRect(QRectF(QPointF(X(), Y()), QPointF(X1(), Y1())));
            Canvas.DrawBitmap(*FPicture, source, QRectF(QPointF(left, top), QPointF(right, bottom)), 1,
                              !FHightQuality);
            Canvas.RestoreState(state);
        }
    }
    DrawFrame();
}

// ---- data ----

void TpgnPictureView::LoadBlob(const QByteArray& Bytes)
{
    // A header some databases put before the picture: 01 00 00 01 and the length of the rest.
    if (Bytes.size() >= 8 && Bytes.startsWith(QByteArray("\x01\x00\x00\x01", 4)) &&
        qFromLittleEndian<quint32>(Bytes.constData() + 4) == static_cast<quint64>(Bytes.size() - 8)) {
        // The header is skipped only when its length field equals the remaining size exactly; for
        // example, 108 bytes with length 100 loses 8. Any other data is decoded whole.
        FPicture->LoadFromBytes(Bytes.mid(8));
        return;
    }
    FPicture->LoadFromBytes(Bytes);
}

void TpgnPictureView::GetData()
{
    // The base class fetches the view's data before the picture is loaded.
    TpgnView::GetData();
    if (!FFileLink.isEmpty()) {
        // The link comes from data: it is only ever a file name, read if it is a regular file.
        QString name = FFileLink;
        // Variables are expanded only when the name contains '[' and a view report exists;
        // otherwise the name is used as written.
        if (name.contains(QLatin1Char('[')))
            if (IpgnViewReport* report = ViewReport())
                name = ExpandVariables(name, *report);
        if (platform::isRegularFile(name))
            FPicture->LoadFromFile(name);
        else
            FPicture->SetSize(0, 0);
        // A non-empty FileLink takes precedence, and no blob field is read then.
        return;
    }
    // A view without a blob data field keeps its current bitmap.
    if (IsDataField() && DataSet()->IsBlobField(DataField())) {
        TpgnBlobStream blob;
        DataSet()->AssignBlobTo(DataField(), &blob);
        LoadBlob(blob.Bytes());
    }
}

// ---- property differences ----

IpgnPictureStore* TpgnPictureView::PictureStore()
{
    // The store is looked up through the report first, then through the owner. When neither has
    // one, Diff leaves FPictureChanged set and retries at the next call.
    if (auto* r = dynamic_cast<IpgnPictureReport*>(Report()))
        return r->PictureStore();
    if (auto* r = dynamic_cast<IpgnPictureReport*>(Owner()))
        return r->PictureStore();
    return nullptr;
}

QString TpgnPictureView::Diff(TpgnComponent* AComponent)
{
    if (FPictureChanged) {
        if (IpgnPictureStore* store = PictureStore()) {
            store->AddPicture(this);
            // The flag is cleared only after a store has taken the bitmap.
            FPictureChanged = false;
        }
    }
    QString s = QLatin1Char(' ') + TpgnView::Diff(AComponent);
    // ImageIndex is written every time, even when 0.
    appendAttribute(s, QLatin1StringView("ImageIndex"), QString::number(FImageIndex));
    if (FTransparent)
        appendAttribute(s, QLatin1StringView("Transparent"), QStringLiteral("1"));
    // The colour is written as a signed number; for example, 0xFF000000 becomes -16777216.
    if (FTransparentColor != kOpaqueWhite)
        appendAttribute(s, QLatin1StringView("TransparentColor"),
                        QString::number(static_cast<qint32>(FTransparentColor)));
    return s;
}
