#pragma once

// Rich-text layout: a text with a few inline tags (<b>, <i>, <u>, <strike>, <sub>, <sup>,
// <font color=...>), tabs, soft hyphens and line feeds is broken into paragraphs, lines, words and
// styled runs, aligned in a rectangle, measured and drawn on a canvas. All layout happens in the constructor;
// a renderer serves one layout and is thrown away.

#include "model/pgnFMX.h"
#include "model/pgnUtils.h"
#include "platform/Canvas.h"
#include "platform/TextMeasurer.h"

#include <QRectF>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TAdvancedTextRenderer;
class TParagraph;
class TLine;
class TWord;

// The style of a stretch of text. BaseLine: 0 normal, 1 subscript, 2 superscript. The null style
// is an empty style set, colour 0 and normal baseline.
struct TStyleDescriptor
{
    TFontStyles Style;
    TAlphaColor Color = 0;
    int BaseLine = 0;

    bool operator==(const TStyleDescriptor&) const = default;
};

// The styles the tags of a text can give its runs beside the style it starts in: bold and regular
// where "<b>" or "</b>" occurs, italic and upright where "<i>" or "</i>" does, and subscript.
struct TTagStyles
{
    bool Bold = false;
    bool Italic = false;
    bool Subscript = false;

    static TTagStyles Of(QStringView Text);
};

// Where a word is about to begin while a paragraph is broken into lines: with the text after it,
// all that the lines after it depend on. Pos: the word's first character in the whole text
// (0-based); Line: the paragraph's line it begins on; X: how far that line is filled;
// LineHasWords: whether words stand before it on that line; LineHasText: whether one of them
// holds text, not only a tab stop (a paragraph's last line without text is dropped).
struct TWrapPoint
{
    int Pos = 0;
    int Line = 0;
    float X = 0;
    TStyleDescriptor Style;
    bool LineHasWords = false;
    bool LineHasText = false;
};

// Told of every word start while a paragraph is broken into lines.
class TWrapWatcher
{
public:
    virtual ~TWrapWatcher() = default;
    // True stops the breaking there: the paragraph keeps the lines begun so far.
    virtual bool WordStarts(const TWrapPoint& Point) = 0;
};

// A horizontal rule of a line (underline or strike-out): Top and Bottom are both the line's top.
struct TTextRule
{
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;
};

// A piece of a word in one style, measured once when it is made.
class TRun
{
public:
    TRun(const QString& AText, const TStyleDescriptor& AStyle, TWord* AWord, float AWidth);

    const QString& Text() const { return FText; }
    const TStyleDescriptor& Style() const { return FStyle; }
    TWord* Word() const { return FWord; }
    float Left() const { return FLeft; }
    void SetLeft(float Value) { FLeft = Value; }
    float Width() const { return FWidth; }
    // Where the run's text starts vertically: the line's top, lowered for subscript and raised for
    // superscript.
    float Top() const;
    // Where the run's glyphs leave ink, as drawn; empty for blanks.
    QRectF Ink() const;
    // The run's font: the base font's name and resolution with the run's colour and style, 0.6 of
    // the base size off the normal baseline. ForDrawing leaves out underline and strike-out, which
    // the line draws as rules.
    std::unique_ptr<TpgnFont> GetFont(bool ForDrawing = false) const;
    void Draw() const;

private:
    friend class TWord;
    QString FText;
    TStyleDescriptor FStyle;
    TWord* FWord;
    float FLeft = 0;
    float FWidth;
};

// Runs without blanks between them. The blank after a word belongs to no run: it is one
// SpaceWidth of the renderer.
class TWord
{
public:
    explicit TWord(TLine* ALine);
    virtual ~TWord();
    TWord(const TWord&) = delete;
    TWord& operator=(const TWord&) = delete;

    // A tab stop marker, which has no runs.
    virtual bool IsTab() const { return false; }

    const std::vector<std::unique_ptr<TRun>>& Runs() const { return FRuns; }
    TRun& AddRun(const QString& AText, const TStyleDescriptor& AStyle, float AWidth);
    // A word that is only placed on lines keeps no runs, only the sum of their widths.
    void AddWidth(float AWidth);
    // Whether a run (or its width) was added.
    bool HasText() const { return !FRuns.empty() || FWidthOnly; }
    // What the word holds so far, to go back to with Truncate.
    struct TMark
    {
        std::size_t Runs = 0;
        float Width = 0;
        bool HasText = false;
    };
    TMark Mark() const { return TMark{FRuns.size(), Width(), HasText()}; }
    // Drops what was added after AMark was taken.
    void Truncate(const TMark& AMark);
    TLine* Line() const { return FLine; }
    void SetLine(TLine* Value) { FLine = Value; }
    float Left() const { return FLeft; }
    void SetLeft(float Value) { FLeft = Value; }
    // The sum of the runs' widths, computed once.
    float Width() const;
    // Places the runs one after another from Left.
    void AdjustRuns();
    // How far the glyph of its last character reaches past its advance (an "f"); 0 without runs.
    float RightOverhang() const;

private:
    std::vector<std::unique_ptr<TRun>> FRuns;
    TLine* FLine;
    float FLeft = 0;
    mutable float FWidth = -1;
    bool FWidthOnly = false;
    float FWidthSum = 0;
};

// Where a tab character stood: the next word starts at the following tab stop.
class TTab : public TWord
{
public:
    using TWord::TWord;
    bool IsTab() const override { return true; }
};

class TLine
{
public:
    TLine(TParagraph* AParagraph, int AOriginalCharIndex);
    ~TLine();
    TLine(const TLine&) = delete;
    TLine& operator=(const TLine&) = delete;

    std::vector<std::unique_ptr<TWord>>& Words() { return FWords; }
    const std::vector<std::unique_ptr<TWord>>& Words() const { return FWords; }
    TParagraph* Paragraph() const { return FParagraph; }
    float Top() const { return FTop; }
    void SetTop(float Value) { FTop = Value; }
    // The words' widths with one SpaceWidth each (a trailing blank included), tab stops applied.
    float Width() const { return FWidth; }
    // 1-based position in the whole text of the line's first character; for a paragraph's first
    // line, the position of the line feed before it (0 in the first paragraph).
    int OriginalCharIndex() const { return FOriginalCharIndex; }
    void SetOriginalCharIndex(int Value) { FOriginalCharIndex = Value; }
    const std::vector<TTextRule>& Underlines() const { return FUnderlines; }
    const std::vector<TTextRule>& Strikeouts() const { return FStrikeouts; }

    // Places the words: tabs move to the next stop and leave the line; then the line is aligned
    // in the layout rectangle.
    void AlignWords(TpgnHAlign Align);
    // Rules under (and through) stretches of underlined (struck-out) runs, blanks between words
    // included.
    void MakeUnderlines();
    bool IsLast() const;
    // The style of the first run of the first word; the null style when there is none.
    TStyleDescriptor GetStyle() const;
    // The first word's left; 0 without words.
    float GetLeft() const;
    // Whether the line draws anything: runs or rules.
    bool HasInk() const;
    // Where its glyphs and rules leave ink, as drawn.
    QRectF Ink() const;
    void Draw() const;

private:
    // Each rule as drawn: Each(from, to) along its middle, RuleThickness() thick.
    template <class Each> void ForEachRule(Each&& AEach) const;

    std::vector<std::unique_ptr<TWord>> FWords;
    TParagraph* FParagraph;
    float FTop = 0;
    float FWidth = 0;
    int FOriginalCharIndex;
    std::vector<TTextRule> FUnderlines;
    std::vector<TTextRule> FStrikeouts;
};

class TParagraph
{
public:
    TParagraph(TAdvancedTextRenderer* ARenderer, const QString& AText, int AOriginalCharIndex);
    ~TParagraph();
    TParagraph(const TParagraph&) = delete;
    TParagraph& operator=(const TParagraph&) = delete;

    const std::vector<std::unique_ptr<TLine>>& Lines() const { return FLines; }
    TAdvancedTextRenderer* Renderer() const { return FRenderer; }
    // The paragraph's text, without its line feed and a CR before it.
    const QString& Text() const { return FText; }
    int OriginalCharIndex() const { return FOriginalCharIndex; }

    // Breaks the text into lines of words, starting in Style; returns the style at the end. A
    // watcher hears of every word start and may stop the breaking.
    TStyleDescriptor WrapLines(TStyleDescriptor Style, TWrapWatcher* Watcher = nullptr);
    // Aligns every line; a justified paragraph's last line stays left unless ForceJustify.
    void AlignLines(bool ForceJustify);
    bool IsLast() const;
    bool IsEmpty() const { return FText.isEmpty(); }

private:
    friend class TAdvancedTextRenderer;
    TLine* AddLine(int AOriginalCharIndex);
    // Recognises a tag at Pos; returns its length and the style after it, or 0 for no tag. Without
    // ReadColor a font tag's colour is not read (nor refused): only the tag's length is asked.
    int MatchTag(int Pos, TStyleDescriptor& Style, bool ReadColor = true) const;

    std::vector<std::unique_ptr<TLine>> FLines;
    TAdvancedTextRenderer* FRenderer;
    QString FText;
    int FOriginalCharIndex;
};

class TAdvancedTextRenderer
{
public:
    // Lays Text out in ARect. ALineHeight 0 takes the font's pixel size + 2. AAngle is in degrees,
    // counter-clockwise. An unknown colour in a font tag raises rtl::EConvertError. Canvas and font
    // stay the caller's and must outlive the renderer; the canvas is left with the font applied.
    TAdvancedTextRenderer(TCanvas& ACanvas, const QString& AText, const TpgnFont& AFont, const QRectF& ARect,
                          TpgnHAlign AHorzAlign, TpgnVAlign AVertAlign, float ALineHeight, int AAngle,
                          bool AWordWrap, bool AForceJustify, bool AHtmlTags, bool APDFMode);
    // A renderer without text that only breaks paragraphs into lines (BreakParagraph), measuring
    // and wrapping as the constructor above does with the same arguments; its words keep only
    // their widths.
    TAdvancedTextRenderer(TCanvas& ACanvas, const TpgnFont& AFont, const QRectF& ARect, float ALineHeight, int AAngle,
                          bool AWordWrap, bool AHtmlTags);
    ~TAdvancedTextRenderer();
    TAdvancedTextRenderer(const TAdvancedTextRenderer&) = delete;
    TAdvancedTextRenderer& operator=(const TAdvancedTextRenderer&) = delete;

    // Draws the text, every line clipped to OwnBox alone (the whole box of what the text belongs
    // to, around the rectangle), whether it fits the rectangle or not, so that ink inside the box
    // is never cut. A line whose glyphs' ink stays inside OwnBox is drawn without a clip, since a
    // clip costs a path of its own in a PDF.
    void Draw(const QRectF& OwnBox);
    // Draws with the rectangle as the box.
    void Draw();
    // The height of all lines, the last one's glyphs included.
    float CalcHeight() const;
    // The same height; CharsFit becomes the character index of the first line whose glyphs reach
    // below the rectangle (the whole text's length when all fit, 0 when not even one line fits),
    // Style the style in force there (with tags; else the null style). The height is the lines'
    // pitches down to the last line's top, and that line's reach (LineReach).
    float CalcHeight(int& CharsFit, TStyleDescriptor& Style) const;
    // The widest line plus one blank.
    float CalcWidth() const;
    // How far below a line's top the glyphs drawn on it reach, at least the line pitch: the
    // tallest line of the fonts its runs can take (with tags, the base font in every style Tags
    // tells of, and a subscript's smaller font lowered), as the canvas's measurer gives them.
    // Measured heights end there below the last line, so that its descenders count.
    float LineReach(const TTagStyles& Tags) const;
    // Breaks AText, one paragraph without its line feed whose first character stands at
    // AOriginalCharIndex in a whole text, into lines as the constructor breaks a paragraph of that
    // text that starts in Style; Style becomes the style after it unless the watcher stopped the
    // breaking. The text is only read while breaking.
    std::unique_ptr<TParagraph> BreakParagraph(const QString& AText, int AOriginalCharIndex, TStyleDescriptor& Style,
                                               TWrapWatcher* Watcher);
    // The width lines are broken to: the rectangle's, or its height when the angle turns the text
    // upright.
    float LayoutWidth() const { return FLayoutWidth; }
    // Text on one line in the canvas's present font.
    float MeasureTextWidth(const QString& AText) const;
    // The next tab stop after Pos (stops every 64 units from 0).
    float GetTabPosition(float Pos) const;
    // How far the glyph of C drawn in Style reaches past its advance (an "f"), where it ends a
    // text; 0 for one that does not.
    float GlyphOverhang(const TStyleDescriptor& Style, QChar C) const;

    const std::vector<std::unique_ptr<TParagraph>>& Paragraphs() const { return FParagraphs; }
    // The style in force after the whole text: what a following paragraph starts in.
    const TStyleDescriptor& EndStyle() const { return FEndStyle; }
    const QString& Text() const { return FText; }
    TCanvas& Canvas() const { return FCanvas; }
    const TpgnFont& Font() const { return FFont; }
    QRectF DisplayRect() const;
    TpgnHAlign HorzAlign() const { return FHorzAlign; }
    TpgnVAlign VertAlign() const { return FVertAlign; }
    float LineHeight() const { return FLineHeight; }
    float FontLineHeight() const { return FFontLineHeight; }
    // In degrees, 0 to 359.
    int Angle() const { return FAngle; }
    bool ForceJustify() const { return FForceJustify; }
    bool Wysiwyg() const { return FWysiwyg; }
    bool HtmlTags() const { return FHtmlTags; }
    bool WordWrap() const { return FWordWrap; }
    bool RightToLeft() const { return FRightToLeft; }
    bool PDFMode() const { return FPDFMode; }
    float SpaceWidth() const { return FSpaceWidth; }

    // The canvas font of a run in Style (see TRun::GetFont).
    TCanvasFont RunCanvasFont(const TStyleDescriptor& Style, bool ForDrawing) const;
    // The base font's style and colour, normal baseline.
    TStyleDescriptor BaseStyle() const;
    // The thickness of underline and strike-out rules.
    double RuleThickness() const;

private:
    friend class TParagraph;
    friend class TLine;
    // A place in a word being broken into lines after which a line may end: its position in the
    // paragraph, the characters of the run being read up to it, what the word held before that
    // run, the style, the width of the run's part that ends the line (with a hyphen in place of
    // a soft hyphen) and of the word up to there. A soft hyphen, and a hyphen or separator where
    // plain text's lines break as at a blank, serve any word that does not fit where it stands;
    // any other hyphen, and a separator inside a number or a list's item, only a word too wide
    // for a line of its own.
    struct BreakPoint
    {
        enum Kind
        {
            SoftHyphen,
            Hyphen,
            Separator,
        };
        int Pos = 0;
        int BufferLength = 0;
        TWord::TMark Kept;
        TStyleDescriptor Style;
        float PartWidth = 0;
        float Width = 0;
        Kind Of = SoftHyphen;
        // For a hyphen or separator, once the word's characters are read without tags: where its
        // character ends among them (-1 before).
        qsizetype CharEnd = -1;
    };

    TAdvancedTextRenderer(TCanvas& ACanvas, const TpgnFont& AFont, const QRectF& ARect, float ALineHeight, int AAngle,
                          bool AWordWrap, bool AHtmlTags, bool ALinesOnly);
    float Measure(const TCanvasFont& AFont, const QString& AText) const;
    // The widths Measure gives for AText's prefixes of From + 1 up to all its characters.
    void MeasurePrefixes(const TCanvasFont& AFont, const QString& AText, qsizetype From,
                         std::vector<double>& Widths) const;

    // Width and height are the given rectangle's own, not the difference of its edges: edges far
    // from the origin (a text placed on its page) lose bits as floats, and the lines of a text
    // that fits its width exactly must break the same wherever it stands.
    struct Rect
    {
        float Left = 0;
        float Top = 0;
        float Right = 0;
        float Bottom = 0;
        float W = 0;
        float H = 0;
        float Width() const { return W; }
        float Height() const { return H; }
        static Rect Of(const QRectF& R)
        {
            return Rect{static_cast<float>(R.left()),  static_cast<float>(R.top()),   static_cast<float>(R.right()),
                        static_cast<float>(R.bottom()), static_cast<float>(R.width()), static_cast<float>(R.height())};
        }
    };

    std::vector<std::unique_ptr<TParagraph>> FParagraphs;
    QString FText;
    TCanvas& FCanvas;
    const TpgnFont& FFont;
    // The layout rectangle while laying out (centred on the origin for a rotated text), the given
    // one afterwards.
    Rect FDisplayRect;
    float FLayoutWidth = 0;
    TpgnHAlign FHorzAlign = haLeft;
    TpgnVAlign FVertAlign = vaTop;
    float FLineHeight;
    float FFontLineHeight = 0;
    int FAngle;
    bool FForceJustify = false;
    bool FWysiwyg = false;
    bool FHtmlTags;
    bool FWordWrap;
    bool FRightToLeft = false;
    bool FPDFMode = false;
    // Only breaking lines: words keep their widths, not their runs.
    bool FLinesOnly;
    float FSpaceWidth = 0;
    // The canvas font the base font gives, which run fonts start from.
    TCanvasFont FBaseCanvasFont;
    // How far below its top each line's glyphs reach (LineReach for the whole text).
    float FReach = 0;
    // GlyphOverhang of the first characters in the base style, -1 where not yet asked.
    static constexpr std::size_t kKeptOverhangs = 256;
    mutable std::vector<float> FOverhangs;
    // Line breaking's buffers: the word being read, the word ahead and its prefixes' widths, the
    // places where the word being read may end a line, and its characters without tags.
    QString FWrapBuffer;
    QString FWrapAhead;
    std::vector<double> FWrapAheadWidths;
    std::vector<BreakPoint> FWrapBreaks;
    QString FWrapChars;
    TStyleDescriptor FEndStyle;
};

// The lines of a text that is split into parts. Each part takes the lines that fit from the rest
// the parts before it left, as a renderer laying out that rest alone would give them; the rest is
// an offset into the text. Each paragraph is broken into lines once: a part that ends inside a
// paragraph has the rest of it broken again only until its lines meet those broken before (at
// once, unless the end cuts through a tag's stretch, whose style the rest loses), and a paragraph
// after it only when the style it starts in changes.
class TSplitLayout
{
public:
    // Starts splitting AText: the rest is all of it.
    void Start(const QString& AText);
    // What is left to split, and what the parts before it took.
    QStringView Rest() const { return QStringView(FText).mid(FOffset); }
    QStringView Taken() const { return QStringView(FText).left(FOffset); }
    // The height of all lines of the rest laid out in ARect with these settings, and in CharsFit
    // the index (within the rest) of the first line whose glyphs reach below the rectangle, the
    // rest's length when all fit: what TAdvancedTextRenderer::CalcHeight(CharsFit, ...) gives for
    // the rest (alignments, forced justification and PDF mode move no line), except that a line
    // reaches as far as the styles of the whole text allow. 0 with CharsFit 0 when not even one
    // line fits.
    float Measure(TCanvas& ACanvas, const TpgnFont& AFont, const QRectF& ARect, float ALineHeight, int AAngle,
                  bool AWordWrap, bool AHtmlTags, int& CharsFit);
    // The same for a text the canvas draws itself (FillText): its lines as the canvas's measurer
    // lays them out AWidth wide (TextMeasurer::textLines), the rest without the line breaks that
    // end it (the part that takes the last written line takes them too). The height of all lines
    // of the rest, and in CharsFit the characters of the lines whose bottoms lie within ARoom, the
    // rest's length when all do; 0 with CharsFit 0 when not even one does. The text is laid out
    // once, since its lines from any line on are those of laying out the text from there.
    double MeasurePlain(TCanvas& ACanvas, const TpgnFont& AFont, double AWidth, double ARoom, bool AWordWrap,
                        int& CharsFit);
    // The rest loses its first N characters.
    void Take(qsizetype N);

private:
    // A line and where the first word begins while it is the line being filled, if one does.
    struct Line
    {
        int Index = 0; // as TLine::OriginalCharIndex in the whole text
        std::optional<TWrapPoint> Point;
    };
    struct Paragraph
    {
        qsizetype Start = 0;   // its first character
        qsizetype TextEnd = 0; // where its text ends: its line feed, or a CR before it
        // Where its lines were broken from (its start, or the rest's start within it); -1 when not.
        qsizetype Begin = -1;
        TStyleDescriptor StartStyle;
        TStyleDescriptor EndStyle;
        // Its lines from Head on; those before Head belong to parts already taken.
        std::vector<Line> Lines;
        std::size_t Head = 0;
        qsizetype LineCount() const { return static_cast<qsizetype>(Lines.size() - Head); }
    };
    // What line breaking depends on besides text and style; sizes as their bits, so that a size
    // that is not a number still finds the lines broken with it.
    struct Settings
    {
        QString FontName;
        std::uint32_t FontSize = 0;
        std::uint32_t PixelsPerInch = 0;
        TFontStyles FontStyle;
        TAlphaColor FontColor = 0;
        std::uint32_t Width = 0;
        bool WordWrap = false;
        bool HtmlTags = false;
        bool operator==(const Settings&) const = default;
    };
    class Follower;

    void SplitParagraphs();
    // Brings the lines of every paragraph of the rest up to date.
    void Update(TAdvancedTextRenderer& Breaker);
    void BreakAgain(TAdvancedTextRenderer& Breaker, Paragraph& P, qsizetype Begin, const TStyleDescriptor& Style);
    // Lines of the rest that count: those up to the last paragraph with text.
    qsizetype CountedLines() const;
    // The sum of Count line pitches, added one by one in 32-bit floats.
    float PitchSum(float Pitch, qsizetype Count);

    // What the canvas's lines depend on besides the text.
    struct PlainSettings
    {
        TCanvasFont Font;
        std::uint64_t Width = 0;
        bool WordWrap = false;
        bool operator==(const PlainSettings&) const = default;
    };

    QString FText;
    qsizetype FOffset = 0;
    // The styles the text's tags can give (found at the first Measure).
    std::optional<TTagStyles> FTagStyles;
    std::vector<Paragraph> FParagraphs; // split at the first Measure
    std::size_t FFirst = 0;             // the paragraph the rest begins in
    qsizetype FLastWithText = -1;
    // Lines of the paragraphs from FFirst to FLastWithText.
    qsizetype FLineCount = 0;
    std::optional<Settings> FSettings;
    float FPitch = 0;
    std::vector<float> FPitchSums;
    // Where the lines of a paragraph being broken again have their first word start.
    std::vector<std::optional<TWrapPoint>> FPoints;
    // The canvas's lines of the text from where they were laid out, their starts in the whole text.
    std::vector<platform::TextLine> FPlainLines;
    std::optional<PlainSettings> FPlainSettings;
};
