/*
 * Writes a chart to a flat byte stream and reads one back into an existing chart. Writer appends
 * little-endian values and length-prefixed UTF-8 text to a QByteArray, and Reader walks the same
 * layout. Reader raises rtl::EReadError before any read that would pass the end. Published
 * properties travel as (dotted name, kind byte, value) triples: collect gathers them through the
 * reflection tables, and readProperties applies them, accepting only names that written() would
 * produce. Saving and loading keep one order: signature, version, chart name, chart properties,
 * then each series' class, name, properties and points.
 */
#include "chart/ChartStream.h"

#include "chart/ChartRegistry.h"
#include "rtl/BinaryRecords.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

const char kSignature[8] = {'P', 'g', 'n', 'C', 'h', 'a', 'r', 't'};
constexpr quint16 kVersion = 1;

// Values in the stream: little-endian integers and doubles, texts as a 32-bit byte count and
// UTF-8.
enum TValueKind : quint8
{
    vkOrdinal = 0,
    vkFloat = 1,
    vkText = 2
};

class Writer
{
public:
    explicit Writer(QByteArray& Data) : FData(Data) {}
    void U8(quint8 v) { FData.append(static_cast<char>(v)); }
    void U16(quint16 v) { Raw(qToLittleEndian(v)); }
    void U32(quint32 v) { Raw(qToLittleEndian(v)); }
    void I64(qint64 v) { Raw(qToLittleEndian(v)); }
    void F64(double v)
    {
        // The double's bits are copied unchanged, so NaN payloads and the sign of zero survive the
        // round trip.
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        Raw(qToLittleEndian(bits));
    }
    void Text(const QString& s)
    {
        const QByteArray u = s.toUtf8();
        U32(static_cast<quint32>(u.size()));
        FData.append(u);
    }

private:
    // The value has already been swapped by qToLittleEndian, so appending its in-memory bytes
    // gives a little-endian stream on any host.
    template <class T> void Raw(T v) { FData.append(reinterpret_cast<const char*>(&v), sizeof v); }
    QByteArray& FData;
};

class Reader
{
public:
    explicit Reader(const QByteArray& Data) : FData(Data) {}
    qint64 Left() const { return FData.size() - FPos; }
    // Returns a pointer into the caller's array, valid only while that array lives. A negative or
    // too-large count raises before FPos moves.
    const char* Take(qint64 n)
    {
        if (n < 0 || n > Left())
            throw rtl::EReadError(QStringLiteral("Chart stream is cut short"));
        const char* p = FData.constData() + FPos;
        FPos += n;
        return p;
    }
    quint8 U8() { return static_cast<quint8>(*Take(1)); }
    quint16 U16() { return qFromLittleEndian<quint16>(Take(2)); }
    quint32 U32() { return qFromLittleEndian<quint32>(Take(4)); }
    qint64 I64() { return qFromLittleEndian<qint64>(Take(8)); }
    double F64()
    {
        const quint64 bits = qFromLittleEndian<quint64>(Take(8));
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    QString Text()
    {
        const quint32 n = U32();
        return QString::fromUtf8(Take(n), n);
    }
    // A count of items each at least MinBytes long: more than the bytes left can hold is a fault
    // before anything is allocated for it.
    quint32 Count(int MinBytes)
    {
        const quint32 n = U32();
        // The product is taken in 64 bits, so a count near 2^32 cannot wrap.
        if (qint64(n) * MinBytes > Left())
            throw rtl::EReadError(QStringLiteral("Chart stream is cut short"));
        return n;
    }

private:
    const QByteArray& FData;
    qint64 FPos = 0;
};

// Sub-objects are descended into even when read-only, because only their own properties get
// written. Other read-only properties, and any kind other than ordinal, float or string, are left
// out.
bool written(const rtl::PropInfo& p)
{
    if (p.Name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 ||
        p.Name.compare(QLatin1String("Tag"), Qt::CaseInsensitive) == 0)
        return false;
    if (p.Kind == rtl::PropKind::SubObject)
        return true;
    if (p.IsReadOnly())
        return false;
    return rtl::isOrdinalKind(p.Kind) || rtl::isFloatKind(p.Kind) || p.Kind == rtl::PropKind::String;
}

// Every writable ordinal, float and text property of Obj and its sub-objects, by dotted name.
void collect(const rtl::Persistent& Obj, const QString& Prefix, QByteArray& Out, quint32& Count)
{
    Writer w(Out);
    // A property B of sub-object A is written as "A.B". A null sub-object contributes nothing.
    // Count grows across the whole recursion.
    for (const rtl::PropInfo* p : Obj.classInfo().Properties()) {
        if (!written(*p))
            continue;
        const QString name = Prefix + p->Name;
        if (p->Kind == rtl::PropKind::SubObject) {
            if (const rtl::Persistent* sub = p->GetObj(Obj))
                collect(*sub, name + QLatin1Char('.'), Out, Count);
            continue;
        }
        w.Text(name);
        if (rtl::isOrdinalKind(p->Kind)) {
            w.U8(vkOrdinal);
            w.I64(p->GetOrd(Obj));
        } else if (rtl::isFloatKind(p->Kind)) {
            w.U8(vkFloat);
            w.F64(p->GetFloat(Obj));
        } else {
            w.U8(vkText);
            w.Text(p->GetStr(Obj));
        }
        ++Count;
    }
}

void writeProperties(Writer& W, QByteArray& Data, const rtl::Persistent& Obj)
{
    // The count comes first in the stream but is known only after collect, so the properties are
    // gathered into a separate buffer.
    QByteArray body;
    quint32 count = 0;
    collect(Obj, QString(), body, count);
    W.U32(count);
    Data.append(body);
}

void readProperties(Reader& R, rtl::Persistent& Obj)
{
    // Six bytes per property is the floor used to bound the count against the bytes left.
    const quint32 n = R.Count(6);
    for (quint32 i = 0; i < n; ++i) {
        const QString name = R.Text();
        const quint8 kind = R.U8();
        // Walk the dotted name down the sub-objects.
        rtl::Persistent* target = &Obj;
        const QStringList parts = name.split(QLatin1Char('.'));
        const rtl::PropInfo* p = nullptr;
        // For "A.B" the loop finds A on Obj, checks that it is a non-null sub-object and descends,
        // then finds B there. Each part must pass written(), so names such as Name are refused.
        for (int k = 0; k < parts.size(); ++k) {
            p = rtl::findProperty(*target, parts[k]);
            if (!p || !written(*p))
                throw rtl::EReadError(QStringLiteral("Unknown chart property %1").arg(name));
            if (k + 1 < parts.size()) {
                if (p->Kind != rtl::PropKind::SubObject || !p->GetObj(*target))
                    throw rtl::EReadError(QStringLiteral("Unknown chart property %1").arg(name));
                target = p->GetObj(*target);
            }
        }
        // The stored kind must match the property's own kind. The value is read only after the
        // name has resolved.
        if (kind == vkOrdinal && rtl::isOrdinalKind(p->Kind))
            p->SetOrd(*target, R.I64());
        else if (kind == vkFloat && rtl::isFloatKind(p->Kind))
            p->SetFloat(*target, R.F64());
        else if (kind == vkText && p->Kind == rtl::PropKind::String)
            p->SetStr(*target, R.Text());
        else
            throw rtl::EReadError(QStringLiteral("Invalid value of chart property %1").arg(name));
    }
}

} // namespace

QByteArray chartSaveToBytes(const TCustomChart& Chart)
{
    QByteArray data;
    Writer w(data);
    data.append(kSignature, sizeof kSignature);
    w.U16(kVersion);
    w.Text(Chart.Name());
    writeProperties(w, data, Chart);
    w.U32(static_cast<quint32>(Chart.SeriesCount()));
    for (int i = 0; i < Chart.SeriesCount(); ++i) {
        const TChartSeries& s = *Chart.Series(i);
        w.Text(s.ClassName());
        w.Text(s.Name());
        writeProperties(w, data, s);
        w.U32(static_cast<quint32>(s.Count()));
        for (const TChartPoint& p : s.Points()) {
            w.F64(p.X);
            w.F64(p.Y);
            w.Text(p.Label);
            w.U32(p.Color);
            w.U8(p.Null ? 1 : 0);
        }
    }
    return data;
}

void chartLoadFromBytes(TCustomChart& Chart, const QByteArray& Bytes)
{
    // Series are freed before the signature is checked, so even a stream rejected at its first
    // byte leaves the chart without series.
    Chart.FreeAllSeries();
    Reader r(Bytes);
    // The explicit size test lets a short stream raise "Not a chart stream" instead of Take's
    // cut-short error.
    if (r.Left() < qint64(sizeof kSignature) || std::memcmp(r.Take(sizeof kSignature), kSignature, sizeof kSignature) != 0)
        throw rtl::EReadError(QStringLiteral("Not a chart stream"));
    const quint16 version = r.U16();
    if (version != kVersion)
        throw rtl::EReadError(QStringLiteral("Unsupported chart stream version %1").arg(version));
    const QString name = r.Text();
    if (name != Chart.Name())
        Chart.SetName(name);
    readProperties(r, Chart);
    // A series takes at least 16 bytes: class-name length, name length, property count and point
    // count, 4 each.
    const quint32 seriesCount = r.Count(16);
    for (quint32 i = 0; i < seriesCount; ++i) {
        const QString className = r.Text();
        const rtl::ClassInfo* cls = rtl::findClass(className);
        // The class must be registered, descend from TChartSeries and be creatable, which is what
        // makes the static_cast below valid.
        if (!cls || !cls->InheritsFrom(TChartSeries::staticClassInfo()) || !cls->IsCreatable())
            throw rtl::EReadError(QStringLiteral("Unknown series class %1").arg(className));
        auto* s = static_cast<TChartSeries*>(cls->Create(&Chart));
        // The series joins the chart before its name and properties are read, so a later fault
        // leaves it there.
        Chart.AddSeries(s);
        const QString seriesName = r.Text();
        if (!seriesName.isEmpty())
            s->SetName(seriesName);
        readProperties(r, *s);
        // 25 is a point's fixed part: X 8, Y 8, label length 4, colour 4, null flag 1.
        const quint32 n = r.Count(25);
        std::vector<TChartPoint> points(n);
        for (TChartPoint& p : points) {
            p.X = r.F64();
            p.Y = r.F64();
            p.Label = r.Text();
            p.Color = r.U32();
            // A stored point whose X or Y is not finite loads as null whatever its flag, matching
            // Add's rule for a non-finite Y.
            p.Null = r.U8() != 0 || !std::isfinite(p.X) || !std::isfinite(p.Y);
        }
        s->SetPoints(std::move(points));
    }
    if (r.Left() != 0)
        throw rtl::EReadError(QStringLiteral("Chart stream has data past its end"));
}
