#pragma once

// Reads drawn symbols back with independent decoders, and dumps reference module patterns.
//
// Usage, one decoder run per table:
//   testsupport::DecoderHarness harness;                  // a temporary folder for the PNGs
//   for (const Case& c : cases)
//       harness.add(c.name, testsupport::drawnImage(w, h, margin, [&](TCanvas& canvas, const QRect& area) {
//           generator.DrawBarcode(canvas, area, false, 1);
//       }));
//   const testsupport::DecoderResults zxing = harness.runZXing();   // one ZXingReader process
//   const testsupport::DecoderResults zbar = harness.runZbar({"-Supca.enable=1"});
//   EXPECT_EQ(testsupport::decodedTexts(zxing, c.name), QStringList{"1234"});
// Each image is known by the name it was added under. A decoder that is not installed fails the
// test, naming its package (a missing decoder must never look like a pass), and gives no results.
// Other runners (for 2D decoders) use runTool() and the folder's files the same way.
//   testsupport::zintDump({"-b", "7"}, "123") gives zint's module rows as '1'/'0' texts.
// Set PGN_KEEP_DECODER_IMAGES=1 to keep the folder (its path is printed) when a case fails.

#include "platform/Canvas.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <functional>

namespace testsupport {

// One symbol as a decoder reported it.
struct DecodedSymbol
{
    QString Format;   // the decoder's name of the symbology ("EAN-13", "CODE-128", "Code128")
    QString Text;     // the decoded text as the decoder prints it
    QByteArray Bytes; // ZXing: the raw bytes it reports; zbar: the text in UTF-8, or the bytes of
                      // data it sends base64-encoded (with control characters; Text is then
                      // those bytes as Latin-1)
};

// The symbols found per image name (an image where nothing was found has an empty list).
using DecoderResults = QMap<QString, QList<DecodedSymbol>>;

// The texts of the symbols found in one image.
inline QStringList decodedTexts(const DecoderResults& Results, const QString& Name)
{
    QStringList texts;
    for (const DecodedSymbol& s : Results.value(Name))
        texts << s.Text;
    return texts;
}

// Fails the current test when Program is not on the PATH, naming the package that holds it.
inline bool requireTool(const QString& Program, const QString& Package)
{
    if (!QStandardPaths::findExecutable(Program).isEmpty())
        return true;
    ADD_FAILURE() << Program.toStdString() << " is not installed: install the package " << Package.toStdString()
                  << " (tools/setup.sh)";
    return false;
}

// Runs Program with Arguments (no shell) in WorkingDir and returns its standard output; standard
// error goes to ErrorOutput when given. A program that does not start or finish fails the test.
inline QByteArray runTool(const QString& Program, const QStringList& Arguments, const QString& WorkingDir = QString(),
                          QByteArray* ErrorOutput = nullptr, int* ExitCode = nullptr)
{
    QProcess process;
    if (!WorkingDir.isEmpty())
        process.setWorkingDirectory(WorkingDir);
    process.start(Program, Arguments);
    if (!process.waitForStarted(30000)) {
        ADD_FAILURE() << "cannot start " << Program.toStdString();
        return {};
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(600000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << Program.toStdString() << " did not finish";
        return {};
    }
    if (ErrorOutput)
        *ErrorOutput = process.readAllStandardError();
    if (ExitCode)
        *ExitCode = process.exitCode();
    return process.readAllStandardOutput();
}

// A white image of Width x Height plus Margin on every side, with Draw called on a canvas over it;
// Area is the rectangle inside the margin. Callers choose whole pixels per module and a margin of
// at least ten modules, so decoders see a clean quiet zone.
inline QImage drawnImage(int Width, int Height, int Margin, const std::function<void(TCanvas&, const QRect&)>& Draw)
{
    QImage image(Width + 2 * Margin, Height + 2 * Margin, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    {
        platform::PainterCanvas canvas(image);
        Draw(canvas, QRect(Margin, Margin, Width, Height));
    }
    return image;
}

// A folder of PNG images, each read by one decoder process per run.
class DecoderHarness
{
public:
    DecoderHarness()
    {
        if (qEnvironmentVariableIntValue("PGN_KEEP_DECODER_IMAGES") != 0) {
            FDir.setAutoRemove(false);
            std::printf("decoder images in %s\n", qPrintable(FDir.path()));
        }
    }

    QString path() const { return FDir.path(); }
    const QStringList& names() const { return FNames; }
    // The file of an image, relative to path().
    static QString fileName(const QString& Name) { return Name + QStringLiteral(".png"); }

    // Writes Image as Name.png (Name: letters, digits, '-', '_'); returns the full path.
    QString add(const QString& Name, const QImage& Image)
    {
        const QString file = FDir.filePath(fileName(Name));
        if (!Image.save(file, "PNG"))
            ADD_FAILURE() << "cannot write " << file.toStdString();
        if (!FNames.contains(Name))
            FNames << Name;
        return file;
    }

    // ZXingReader over every image added so far, in one process. Extra arguments go first
    // ("-format", "EAN-8").
    DecoderResults runZXing(const QStringList& ExtraArguments = {}) const
    {
        DecoderResults results;
        if (FNames.isEmpty() || !requireTool(QStringLiteral("ZXingReader"), QStringLiteral("zxing-cpp-tools")))
            return results;
        QStringList arguments = ExtraArguments;
        for (const QString& name : FNames) {
            arguments << fileName(name);
            results.insert(name, {});
        }
        const QByteArray out = runTool(QStringLiteral("ZXingReader"), arguments, FDir.path());
        // With one file the reader prints no "File:" line.
        QString current = FNames.size() == 1 ? FNames.first() : QString();
        DecodedSymbol* symbol = nullptr;
        for (const QByteArray& rawLine : out.split('\n')) {
            const QString line = QString::fromUtf8(rawLine);
            const qsizetype colon = line.indexOf(u':');
            const QString key = colon < 0 ? QString() : line.left(colon);
            const QString value = colon < 0 ? QString() : line.mid(colon + 1).trimmed();
            if (key == QLatin1String("File")) {
                current = value.endsWith(QLatin1String(".png")) ? value.chopped(4) : value;
                symbol = nullptr;
            } else if (key == QLatin1String("Text")) {
                results[current].append(DecodedSymbol{});
                symbol = &results[current].last();
                symbol->Text = value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')
                                   ? value.mid(1, value.size() - 2)
                                   : value;
            } else if (symbol && key == QLatin1String("Bytes")) {
                symbol->Bytes = QByteArray::fromHex(value.toLatin1());
            } else if (symbol && key == QLatin1String("Format")) {
                symbol->Format = value;
            }
        }
        return results;
    }

    // zbarimg --nodbus --xml over every image added so far, in one process, with the given
    // settings ("-Supca.enable=1", "-Sean5.enable=1").
    DecoderResults runZbar(const QStringList& Settings = {}) const
    {
        DecoderResults results;
        if (FNames.isEmpty() || !requireTool(QStringLiteral("zbarimg"), QStringLiteral("zbar-tools")))
            return results;
        QStringList arguments{QStringLiteral("--nodbus"), QStringLiteral("--xml")};
        arguments << Settings;
        for (const QString& name : FNames) {
            arguments << fileName(name);
            results.insert(name, {});
        }
        const QByteArray out = runTool(QStringLiteral("zbarimg"), arguments, FDir.path());
        QXmlStreamReader xml(out);
        QString current;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("source")) {
                const QString href = xml.attributes().value(QLatin1String("href")).toString();
                current = href.endsWith(QLatin1String(".png")) ? href.chopped(4) : href;
            } else if (xml.name() == QLatin1String("symbol")) {
                DecodedSymbol symbol;
                symbol.Format = xml.attributes().value(QLatin1String("type")).toString();
                while (xml.readNextStartElement()) {
                    if (xml.name() != QLatin1String("data")) {
                        xml.skipCurrentElement();
                        continue;
                    }
                    // Data with control characters comes base64-encoded.
                    const bool base64 = xml.attributes().value(QLatin1String("format")) == QLatin1String("base64");
                    const QString data = xml.readElementText();
                    if (base64) {
                        symbol.Bytes = QByteArray::fromBase64(data.trimmed().toLatin1());
                        symbol.Text = QString::fromLatin1(symbol.Bytes);
                    } else {
                        symbol.Text = data;
                        symbol.Bytes = data.toUtf8();
                    }
                }
                results[current].append(symbol);
            }
        }
        if (xml.hasError())
            ADD_FAILURE() << "zbarimg output is not XML: " << xml.errorString().toStdString();
        return results;
    }

private:
    QTemporaryDir FDir;
    QStringList FNames;
};

// zint's module rows for Data (`zint --dump <Options> -d <Data>`), one text of '1' (dark) and
// '0' (light) per row, without the padding of the last hexadecimal digit. Data is passed as one
// argument, without a shell. A symbol ends with a dark module, so trailing '0's are dropped.
inline QStringList zintDump(const QStringList& Options, const QByteArray& Data)
{
    QStringList rows;
    if (!requireTool(QStringLiteral("zint"), QStringLiteral("zint")))
        return rows;
    QStringList arguments{QStringLiteral("--dump")};
    arguments << Options << QStringLiteral("-d") << QString::fromLatin1(Data);
    int exitCode = 0;
    QByteArray errors;
    const QByteArray out = runTool(QStringLiteral("zint"), arguments, QString(), &errors, &exitCode);
    if (exitCode >= 5) // zint's warnings are below 5
        ADD_FAILURE() << "zint failed: " << errors.toStdString();
    for (const QByteArray& rawLine : out.split('\n')) {
        QString bits;
        for (char c : rawLine) {
            const int v = QByteArray(1, c).toInt(nullptr, 16);
            if (c == ' ' || c == '\r' || (v == 0 && c != '0'))
                continue;
            for (int b = 3; b >= 0; --b)
                bits += (v >> b) & 1 ? u'1' : u'0';
        }
        while (bits.endsWith(u'0'))
            bits.chop(1);
        if (!bits.isEmpty())
            rows << bits;
    }
    return rows;
}

} // namespace testsupport
