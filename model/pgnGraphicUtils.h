#pragma once

// Rich-text layout: a text with a few inline tags (<b>, <i>, <u>, <strike>, <sub>, <sup>,
// <font color=...>), tabs and line feeds is broken into paragraphs, lines, words and styled runs,
// aligned in a rectangle, measured and drawn on a canvas. All layout happens in the constructor;
// a renderer serves one layout and is thrown away.

#include "model/pgnFMX.h"
#include "model/pgnUtils.h"
#include "platform/Canvas.h"

#include <QRectF>
#include <QString>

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
    TLine* Line() const { return FLine; }
    void SetLine(TLine* Value) { FLine = Value; }
    float Left() const { return FLeft; }
    void SetLeft(float Value) { FLeft = Value; }
    // The sum of the runs' widths, computed once.
    float Width() const;
    // Places the runs one after another from Left.
    void AdjustRuns();

private:
    std::vector<std::unique_ptr<TRun>> FRuns;
    TLine* FLine;
    float FLeft = 0;
    mutable float FWidth = -1;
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
    void Draw() const;

private:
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

    // Breaks the text into lines of words, starting in Style; returns the style at the end.
    TStyleDescriptor WrapLines(TStyleDescriptor Style);
    // Aligns every line; a justified paragraph's last line stays left unless ForceJustify.
    void AlignLines(bool ForceJustify);
    bool IsLast() const;
    bool IsEmpty() const { return FText.isEmpty(); }

private:
    friend class TAdvancedTextRenderer;
    TLine* AddLine(int AOriginalCharIndex);
    // Recognises a tag at Pos; returns its length and the style after it, or 0 for no tag.
    int MatchTag(int Pos, TStyleDescriptor& Style) const;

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
    // With tags the text starts in AStartStyle (the base style when none), as it would after the
    // paragraphs before it.
    TAdvancedTextRenderer(TCanvas& ACanvas, const QString& AText, const TpgnFont& AFont, const QRectF& ARect,
                          TpgnHAlign AHorzAlign, TpgnVAlign AVertAlign, float ALineHeight, int AAngle,
                          bool AWordWrap, bool AForceJustify, bool AHtmlTags, bool APDFMode,
                          std::optional<TStyleDescriptor> AStartStyle = std::nullopt);
    ~TAdvancedTextRenderer();
    TAdvancedTextRenderer(const TAdvancedTextRenderer&) = delete;
    TAdvancedTextRenderer& operator=(const TAdvancedTextRenderer&) = delete;

    void Draw();
    // The height of all lines.
    float CalcHeight() const;
    // The same height; CharsFit becomes the character index of the first line whose bottom lies
    // below the rectangle (the whole text's length when all fit, 0 when not even one line fits),
    // Style the style in force there (with tags; else the null style).
    float CalcHeight(int& CharsFit, TStyleDescriptor& Style) const;
    // The widest line plus one blank.
    float CalcWidth() const;
    // Text on one line in the canvas's present font.
    float MeasureTextWidth(const QString& AText) const;
    // The next tab stop after Pos (stops every 64 units from 0).
    float GetTabPosition(float Pos) const;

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

private:
    friend class TParagraph;
    friend class TLine;
    float Measure(const TCanvasFont& AFont, const QString& AText) const;
    // The widths Measure gives for AText's prefixes of From + 1 up to all its characters.
    void MeasurePrefixes(const TCanvasFont& AFont, const QString& AText, qsizetype From,
                         std::vector<double>& Widths) const;

    struct Rect
    {
        float Left = 0;
        float Top = 0;
        float Right = 0;
        float Bottom = 0;
        float Width() const { return Right - Left; }
        float Height() const { return Bottom - Top; }
    };

    std::vector<std::unique_ptr<TParagraph>> FParagraphs;
    QString FText;
    TCanvas& FCanvas;
    const TpgnFont& FFont;
    Rect FDisplayRect;
    TpgnHAlign FHorzAlign;
    TpgnVAlign FVertAlign;
    float FLineHeight;
    float FFontLineHeight;
    int FAngle;
    bool FForceJustify;
    bool FWysiwyg = false;
    bool FHtmlTags;
    bool FWordWrap;
    bool FRightToLeft = false;
    bool FPDFMode;
    float FSpaceWidth = 0;
    // The canvas font the base font gives, which run fonts start from.
    TCanvasFont FBaseCanvasFont;
    TStyleDescriptor FEndStyle;
};
