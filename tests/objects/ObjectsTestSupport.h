#pragma once

// What the add-in object suites share: an owner that answers expressions from a table in place of the
// report, filtering the recording canvas's log, writing and reading an object through the serializer,
// counting coloured pixels of a drawn image, cutting a symbol out of a page for the decoders, and
// changing an attribute of a written file as an older version wrote it.

#include "model/pgnClass.h"
#include "tests/support/ComponentStreams.h"
#include "tests/support/RecordingCanvas.h"

#include <QBuffer>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRect>
#include <QStringList>

namespace objectstest {

// An owner that evaluates expressions from a table, standing in for the report.
class TExpressionOwner : public rtl::Component, public IpgnViewReport
{
public:
    TExpressionOwner() : rtl::Component(nullptr) {}
    rtl::Variant Calc(const QString& Expr) override
    {
        Asked << Expr;
        return Values.value(Expr);
    }
    void SetSelfValue(TpgnReportComponent*) override {}
    QMap<QString, rtl::Variant> Values;
    QStringList Asked;
};

// Xml with the attribute Attribute of the element named Element (of the first element that has it
// when Element is empty) set to Value: an object written as an older version wrote it, which the
// object itself no longer would. Xml unchanged where there is no such attribute.
inline QByteArray withAttribute(QByteArray Xml, const QString& Element, const QString& Attribute,
                                const QString& Value)
{
    const QByteArray key = QStringLiteral(" %1=\"").arg(Attribute).toUtf8();
    qsizetype at = -1;
    if (Element.isEmpty()) {
        at = Xml.indexOf(key);
    } else {
        const qsizetype named = Xml.indexOf(QStringLiteral(" Name=\"%1\"").arg(Element).toUtf8());
        if (named < 0)
            return Xml;
        const qsizetype from = Xml.lastIndexOf('<', named);
        at = Xml.indexOf(key, from);
        if (at > Xml.indexOf('>', named))
            at = -1;
    }
    if (at < 0)
        return Xml;
    const qsizetype valueFrom = at + key.size();
    const qsizetype valueTo = Xml.indexOf('"', valueFrom);
    return Xml.replace(valueFrom, valueTo - valueFrom, Value.toUtf8());
}

// The canvas log lines that start with Prefix.
inline QStringList lines(const testsupport::RecordingCanvas& Canvas, const QString& Prefix)
{
    QStringList r;
    for (const QString& l : Canvas.log())
        if (l.startsWith(Prefix))
            r << l;
    return r;
}

using testsupport::loadXml;
using testsupport::savedXml;

// Pixels of strong red (the error text, smoothed edges included) and of dark grey or black.
inline int countRed(const QImage& Image)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QRgb p = Image.pixel(x, y);
            n += qRed(p) > 200 && qGreen(p) < 120 && qBlue(p) < 120 ? 1 : 0;
        }
    return n;
}

inline int countDark(const QImage& Image)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QRgb p = Image.pixel(x, y);
            n += qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80 ? 1 : 0;
        }
    return n;
}

// The pixels Part of a page image, on white with Margin pixels around them: a symbol cut out for
// the decoders, with a clean quiet zone whatever lies beside it on the page.
inline QImage cutOut(const QImage& Page, const QRect& Part, int Margin = 40)
{
    QImage out(Part.width() + 2 * Margin, Part.height() + 2 * Margin, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(Margin, Margin, Page.copy(Part).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return out;
}

} // namespace objectstest
