#pragma once

// Reads back the words a PDF written by a test shows and where, through poppler's pdftotext -bbox:
// a program nobody here wrote. A missing or failing pdftotext fails the test and names its
// package.

#include "tests/support/SpawnedProgram.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace testsupport {

// A word on a sheet, in points from the sheet's top left corner: its box is its font's height
// around the baseline (as pdftotext tells it), its text with ligatures taken apart.
struct PdfWord
{
    int Page = 0; // 0-based
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    QString Text;
};

// The words of File, sheet by sheet, each sheet's in pdftotext's reading order; empty after a
// failure.
inline std::vector<PdfWord> pdfWords(const QString& File)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (program.isEmpty()) {
        ADD_FAILURE() << "pdftotext is missing: tools/setup.sh installs it (poppler-utils)";
        return {};
    }
    QTemporaryDir dir;
    const QString outFile = dir.filePath(QStringLiteral("words.html"));
    const QString errFile = dir.filePath(QStringLiteral("errors.txt"));
    const auto read = [](const QString& Name) {
        QFile f(Name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    if (runProgram(program, {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), File, QStringLiteral("-")},
                   outFile, errFile, 120000) != 0) {
        ADD_FAILURE() << "pdftotext failed on " << File.toStdString() << ": " << read(errFile).toStdString();
        return {};
    }
    const QString out = read(outFile);
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" "
                                                        "xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    int page = -1;
    qsizetype at = 0;
    for (;;) {
        const qsizetype nextPage = out.indexOf(QStringLiteral("<page "), at);
        const auto m = word.match(out, at);
        if (nextPage >= 0 && (!m.hasMatch() || nextPage < m.capturedStart())) {
            ++page;
            at = nextPage + 6;
            continue;
        }
        if (!m.hasMatch())
            break;
        PdfWord w;
        w.Page = page;
        w.XMin = m.captured(1).toDouble();
        w.YMin = m.captured(2).toDouble();
        w.XMax = m.captured(3).toDouble();
        w.YMax = m.captured(4).toDouble();
        // pdftotext writes the XML entities of &, <, >, " and '; ligatures come as their own
        // characters.
        w.Text = m.captured(5)
                     .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                     .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                     .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                     .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
                     .replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                     .normalized(QString::NormalizationForm_KC);
        words.push_back(w);
        at = m.capturedEnd();
    }
    return words;
}

// A word for a failure message: its text, sheet (from 1) and top left corner.
inline std::string describeWord(const PdfWord& W)
{
    return QStringLiteral("\"%1\" page %2 at %3,%4")
        .arg(W.Text)
        .arg(W.Page + 1)
        .arg(W.XMin)
        .arg(W.YMin)
        .toStdString();
}

} // namespace testsupport
