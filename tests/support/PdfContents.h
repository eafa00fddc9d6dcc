#pragma once

// The page descriptions of a PDF written by Qt, read as text: every stream inflated (Qt compresses
// each with Flate), and the clip paths in them.

#include <QByteArray>
#include <QFile>
#include <QRectF>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <vector>

namespace testsupport {

// Every stream of File inflated, one after the other; empty when the file cannot be read.
inline QByteArray pdfContents(const QString& File)
{
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pdf = f.readAll();
    QByteArray all;
    for (qsizetype at = pdf.indexOf("stream\n"); at >= 0; at = pdf.indexOf("stream\n", at)) {
        at += 7;
        const qsizetype end = pdf.indexOf("endstream", at);
        if (end < 0)
            break;
        QByteArray packed = pdf.mid(at, end - at);
        // qUncompress wants the size first; a generous guess lets it grow its buffer.
        const quint32 guess = static_cast<quint32>(packed.size()) * 20 + 1024;
        packed.prepend(static_cast<char>(guess & 0xFF));
        packed.prepend(static_cast<char>((guess >> 8) & 0xFF));
        packed.prepend(static_cast<char>((guess >> 16) & 0xFF));
        packed.prepend(static_cast<char>((guess >> 24) & 0xFF));
        all += qUncompress(packed);
        at = end;
    }
    return all;
}

// The box around each clip path of Contents whose path is straight lines (Qt writes a clip
// rectangle as a move, four lines and a close, then "W n" or "W* n"), in the coordinates the
// page description draws in.
inline std::vector<QRectF> pdfClipBoxes(const QByteArray& Contents)
{
    static const QRegularExpression clip(
        QStringLiteral("((?:[-\\d.]+ [-\\d.]+ [ml]\\s+)+)h\\s+W\\*? n"));
    static const QRegularExpression point(QStringLiteral("([-\\d.]+) ([-\\d.]+) [ml]"));
    std::vector<QRectF> boxes;
    const QString text = QString::fromLatin1(Contents);
    for (auto m = clip.globalMatch(text); m.hasNext();) {
        double left = 0, top = 0, right = 0, bottom = 0;
        bool first = true;
        for (auto p = point.globalMatch(m.next().captured(1)); p.hasNext();) {
            const auto q = p.next();
            const double x = q.captured(1).toDouble();
            const double y = q.captured(2).toDouble();
            left = first ? x : std::min(left, x);
            right = first ? x : std::max(right, x);
            top = first ? y : std::min(top, y);
            bottom = first ? y : std::max(bottom, y);
            first = false;
        }
        boxes.push_back(QRectF(QPointF(left, top), QPointF(right, bottom)));
    }
    return boxes;
}

} // namespace testsupport
