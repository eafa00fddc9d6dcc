#pragma once

// Small shared helpers of the report library: locale-free number text, stream checksums and hex
// text, page-number ranges, bracket scanning, separated text, temporary files, message boxes,
// alignment mapping, rectangle areas, and the settings file with window positions.

#include "platform/CanvasTypes.h" // TTextAlign
#include "platform/MessageBox.h"
#include "rtl/IniFile.h"
#include "rtl/StringList.h"

#include <QString>

#include <cstdint>
#include <memory>

class QIODevice;
class IpgnReport;
class QWidget;
class TpgnComponent;

// ---- Geometry records ----

struct TpgnRect
{
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};
TpgnRect pgnRect(double Left, double Top, double Right, double Bottom);

struct TpgnPoint
{
    double X = 0;
    double Y = 0;
};
TpgnPoint pgnPoint(double X, double Y);

// A rectangle in report pixels: X, Y the left and top edges, X1, Y1 the right and bottom edges.
// Used by the band engine to find objects that overlap; edges that only touch do not overlap.
class TpgnRectArea
{
public:
    TpgnRectArea() = default;
    TpgnRectArea(double Left, double Top, double Right, double Bottom);
    // The area of a report component in absolute report coordinates.
    explicit TpgnRectArea(const TpgnComponent& c);

    // Overlap by more than 0.0001 horizontally (vertically).
    bool InterceptsX(const TpgnRectArea& a) const;
    bool InterceptsY(const TpgnRectArea& a) const;
    // The horizontal overlap (Y = Y1 = 0), or nullptr when there is none.
    std::unique_ptr<TpgnRectArea> InterceptX(const TpgnRectArea& a) const;
    // The vertical overlap (X = X1 = 0), or nullptr when there is none.
    std::unique_ptr<TpgnRectArea> InterceptY(const TpgnRectArea& a) const;

    static double Max(double x1, double x2) { return x1 > x2 ? x1 : x2; }
    static double Min(double x1, double x2) { return x1 < x2 ? x1 : x2; }

    double X = 0;
    double Y = 0;
    double X1 = 0;
    double Y1 = 0;
};

// ---- Numbers as text ----

// Every "," and "." becomes the user's decimal separator and every blank is removed before the
// conversion, so "1,5", "1.5" and "1 000" read under any locale. Raises rtl::EConvertError
// "'x' is not a valid floating point value" (x: the text after that preparation).
double pgnStrToFloat(const QString& s);
// A whole value in its shortest text ("3"), any other with two decimals under the user's decimal
// separator ("2.50").
QString pgnFloatToStr(double d);
bool pgnIsValidFloat(const QString& s);

// ---- Streams (random-access devices open for reading or writing) ----

// The CRC-32 of IEEE 802.3 (as in zip and PNG) of the whole stream; its position is kept.
uint32_t pgnStreamCRC32(QIODevice& Stream);
// The whole stream, read from position 0, as hexadecimal text: two upper-case digits per byte.
void pgnStreamToString(QIODevice& Stream, QString& s);
// Decodes hexadecimal text (either case; a last odd character is ignored) and writes the bytes at
// position 0; the stream then holds only those bytes (a buffer or file is cut to their length)
// and is left at position 0. Decoding stops at the first pair that is not hexadecimal: only the
// bytes decoded before it are written.
void pgnStringToStream(const QString& s, QIODevice& Stream);

// ---- Text scanning ----

// The text inside a bracket pair of Str, nested pairs included; brackets inside single or double
// quotes do not count. Positions are 0-based: on entry i is where the scan starts (the caller
// puts it on an opening bracket); on return i is the opening bracket and j the last character of
// the matching closing bracket. When Str does not hold an opening bracket at i, or the brackets
// never close, the result is empty and j equals i, so callers stop.
QString pgnGetBrackedVariableW(const QString& Str, const QString& OpenBracket, const QString& CloseBracket,
                               int& i, int& j);
// Clears sl and fills it with the pieces of Text between the Comma characters; empty pieces stay,
// a single trailing separator adds no empty piece, no quoting. An empty text gives an empty list.
void pgnSetCommaText(const QString& Text, rtl::StringList& sl, QChar Comma = QLatin1Char(';'));
// Fills List with the page numbers (decimal texts, in the order given, duplicates kept) of a range
// text such as "1,3-5,8-" ("8-" runs to Total). Blanks are ignored; a descending range adds
// nothing; a range is cut to 1..Total and numbers below 1 are left out, so a text naming only pages
// the report lacks can give an empty list: a caller that takes an empty list for every page checks
// the text too. Raises rtl::EConvertError "'x' is not a valid integer value" for a piece that is no
// integer (an empty piece included).
void pgnParsePageNumbers(const QString& PageNumbers, rtl::StringList& List, int Total);

// ---- Files and folders ----

// A new, empty, uniquely named file in the system's temporary folder (created exclusively); the
// caller deletes it. Raises rtl::EFileError when none can be created.
QString GetTempFile();
// The same; TempDir has no effect.
QString pgnCreateTempFile(const QString& TempDir);
// The program folder as the report library sees it: always empty, so names built from it are
// relative to the current working directory.
QString GetAppPath();

// ---- Errors ----

// Hands a report's collected errors on as its engine options' NewSilentMode says:
// simMessageBoxes shows Text in an error box, simSilent does nothing, simReThrow raises
// rtl::Exception with Text. Without a report the text is shown.
void pgnCommonErrorHandler(IpgnReport* Report, const QString& Text);

// ---- Alignment ----

enum TpgnHAlign
{
    haLeft,
    haRight,
    haCenter,
    haBlock
};
enum TpgnVAlign
{
    vaTop,
    vaBottom,
    vaCenter
};
TTextAlign pgnHAlignToTextAlign(TpgnHAlign HAlign);
TTextAlign pgnVAlignToTextAlign(TpgnVAlign VAlign);

// ---- Settings file and window positions ----

// The settings file: IniFile (the report's setting) when not empty, else "PaginorFMX.config" in
// the user's home folder.
QString pgnSettingsFileName(const QString& IniFile);
// Writes Left, Top, Width, Height, Maximized and Visible, in that order, under "Form." + the
// window's class name.
void pgnSaveFormPosition(rtl::IniFile& Ini, QWidget& Form);
// Maximizes the window when its section says Maximized (changing nothing else); otherwise sets its
// geometry in one call from Left, Top, Width and Height, each defaulting to the current value.
// Visible is never read.
void pgnRestoreFormPosition(rtl::IniFile& Ini, QWidget& Form);
