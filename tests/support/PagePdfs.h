#pragma once

// Prepared pages as PDF, the two ways a user gets them: drawn as the preview draws its page
// bitmaps, into a PDF of the screen's resolution times the zoom, and printed through the print
// path to a PDF printer at its own resolution (Qt's, 1200 dots per inch). Read them back with
// tests/support/PdfWords.h, or as pictures that poppler renders (pdfPageImages).

#include "engine/pgnPreviewPages.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassReport.h"
#include "platform/Canvas.h"
#include "tests/model/PrinterStandIn.h"
#include "tests/support/SpawnedProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QMarginsF>
#include <QPageSize>
#include <QPdfWriter>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

namespace testsupport {

// An A4 sheet, in millimetres.
inline constexpr QSizeF kA4Sheet(210, 297);

// Each page of Pages drawn by Draw(index, canvas) on its own sheet of Sheet millimetres, without
// margins, of a PDF of Resolution dots per inch, on a canvas of class CanvasClass.
template <class CanvasClass = platform::PainterCanvas, class DrawOne>
void drawOnPdfSheets(TpgnPreviewPages& Pages, int Resolution, const QString& File, DrawOne&& Draw,
                     QSizeF Sheet = kA4Sheet)
{
    QPdfWriter writer(File);
    writer.setResolution(Resolution);
    writer.setPageSize(QPageSize(Sheet, QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    CanvasClass canvas(writer);
    for (int i = 0; i < Pages.GetCount(); ++i) {
        if (i > 0)
            writer.newPage();
        Draw(i, canvas);
    }
}

// The pages drawn as the preview draws its page bitmaps at Zoom, into a PDF of 96 x Zoom dots per
// inch on A4 sheets, each page's paper corner at the sheet's.
inline void drawAsPreview(TpgnPreviewPages& Pages, double Zoom, const QString& File)
{
    drawOnPdfSheets(Pages, static_cast<int>(std::lround(96 * Zoom)), File,
                    [&](int Index, TCanvas& Canvas) { Pages.DrawPageDirect(Index, Canvas, Zoom, Zoom, 0, 0); });
}

// The pages drawn as the print path draws them on a printer of Qt's resolution (1200 dots per
// inch) whose sheets of Sheet millimetres have no margins, into a PDF: a copy at a time, each page
// let go once drawn. The print path itself takes the process's printer list, which is the main
// thread's; this draws the same in any thread (but a PDF writer is no printer: a back picture not
// to be printed shows). CanvasClass draws them (one that ignores clips shows what nothing cuts).
template <class CanvasClass = platform::PainterCanvas>
void drawAsPrinted(TpgnPreviewPages& Pages, const QString& File, QSizeF Sheet = kA4Sheet)
{
    constexpr int resolution = 1200;
    drawOnPdfSheets<CanvasClass>(
        Pages, resolution, File,
        [&](int Index, TCanvas& Canvas) {
            Pages.SetCopyNo(1);
            Pages.DrawPage(Index, Canvas, resolution / 96.0, resolution / 96.0, 0, 0);
            Pages.ReleasePrintedPages();
        },
        Sheet);
    Pages.SetCopyNo(0);
}

// The prepared pages of Report printed through the print path, without a dialog, to a PDF
// printer whose sheet has no margins, into File; false when printing failed.
inline bool printToPdf(TpgnReport& Report, const QString& File)
{
    auto* pages = dynamic_cast<TpgnPreviewPages*>(Report.PreviewPages());
    if (!pages)
        return false;
    const auto printers = modeltest::pdfPrinterInPlace(File, QMarginsF(0, 0, 0, 0));
    Report.PrintOptions()->SetShowDialog(false);
    Report.PrintOptions()->SetPrnOutFileName(File);
    return pages->Print();
}

// The sheets of File as pdftoppm renders them at Resolution dots per inch, without smoothing, so
// every pixel is ink or paper; none when pdftoppm is missing (which fails the test, naming its
// package).
inline std::vector<QImage> pdfPageImages(const QString& File, int Resolution)
{
    std::vector<QImage> sheets;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (program.isEmpty()) {
        ADD_FAILURE() << "pdftoppm is missing: tools/setup.sh installs it (poppler-utils)";
        return sheets;
    }
    QTemporaryDir dir;
    if (runProgram(program,
                   {QStringLiteral("-r"), QString::number(Resolution), QStringLiteral("-aa"), QStringLiteral("no"),
                    QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-png"), File,
                    dir.filePath(QStringLiteral("sheet"))},
                   dir.filePath(QStringLiteral("out.txt")), dir.filePath(QStringLiteral("errors.txt")), 300000) != 0) {
        ADD_FAILURE() << "pdftoppm failed on " << File.toStdString();
        return sheets;
    }
    // pdftoppm numbers the sheets with as many digits as the last one needs: names sort in order.
    for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("sheet-*.png")}, QDir::Files, QDir::Name))
        sheets.push_back(QImage(dir.filePath(name)).convertToFormat(QImage::Format_ARGB32));
    return sheets;
}

} // namespace testsupport
