#include "model/pgnGraphicUtils.h"

#include "platform/Colors.h"

#include <QStringView>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr float kTabWidth = 64;
// The size of sub- and superscript runs relative to the base size.
constexpr double kScriptScale = 0.6;
// How far layout looks ahead for the prefixes of a word it measures at once; measuring a long
// word's prefixes costs its length each, so an endless word is taken in pieces.
constexpr qsizetype kPrefixLookAhead = 64;

// Pixels of a font of Size points, as the canvas takes them; nullopt for a size that cannot be
// drawn (the canvas then keeps its size).
bool drawablePixels(float Size, float PixelsPerInch, double& Pixels)
{
    Pixels = static_cast<double>(Size) * PixelsPerInch / 72.0;
    return Pixels > 0 && std::isfinite(Pixels);
}

// A sub- or superscript size: the base size scaled and kept as a 32-bit float, as the font stores it.
float scriptSize(float Size)
{
    return static_cast<float>(static_cast<double>(Size) * kScriptScale);
}

} // namespace

// ---- TRun ----

TRun::TRun(const QString& AText, const TStyleDescriptor& AStyle, TWord* AWord, float AWidth)
    : FText(AText), FStyle(AStyle), FWord(AWord), FWidth(AWidth)
{}

float TRun::Top() const
{
    const TLine* line = FWord->Line();
    const float top = line->Top();
    const float h = line->Paragraph()->Renderer()->FontLineHeight();
    if (FStyle.BaseLine == 1)
        return top + 0.45f * h;
    if (FStyle.BaseLine == 2)
        return top - 0.15f * h;
    return top;
}

std::unique_ptr<TpgnFont> TRun::GetFont(bool ForDrawing) const
{
    const TpgnFont& base = FWord->Line()->Paragraph()->Renderer()->Font();
    auto font = std::make_unique<TpgnFont>();
    font->SetName(base.Name());
    font->SetPixelsPerInch(base.PixelsPerInch());
    font->SetSize(FStyle.BaseLine != 0 ? scriptSize(base.Size()) : base.Size());
    TFontStyles style = FStyle.Style;
    if (ForDrawing) {
        style.Exclude(fsUnderline);
        style.Exclude(fsStrikeOut);
    }
    font->SetStyle(style);
    font->SetColor(FStyle.Color);
    return font;
}

void TRun::Draw() const
{
    const TAdvancedTextRenderer& renderer = *FWord->Line()->Paragraph()->Renderer();
    TCanvas& canvas = renderer.Canvas();
    canvas.SetFont(renderer.RunCanvasFont(FStyle, true));
    canvas.SetFillColor(FStyle.Color);
    canvas.FillText(QRectF(FLeft, Top(), 10000, 10000), FText, false, 1, TTextAlign::Leading, TTextAlign::Leading);
}

// ---- TWord ----

TWord::TWord(TLine* ALine) : FLine(ALine) {}

TWord::~TWord() = default;

TRun& TWord::AddRun(const QString& AText, const TStyleDescriptor& AStyle, float AWidth)
{
    FRuns.push_back(std::make_unique<TRun>(AText, AStyle, this, AWidth));
    FWidth = -1;
    return *FRuns.back();
}

float TWord::Width() const
{
    if (FWidth < 0) {
        float width = 0;
        for (const auto& run : FRuns)
            width += run->Width();
        FWidth = width;
    }
    return FWidth;
}

void TWord::AdjustRuns()
{
    float x = FLeft;
    for (const auto& run : FRuns) {
        run->SetLeft(x);
        x += run->Width();
    }
}

// ---- TLine ----

TLine::TLine(TParagraph* AParagraph, int AOriginalCharIndex)
    : FParagraph(AParagraph), FOriginalCharIndex(AOriginalCharIndex)
{}

TLine::~TLine() = default;

void TLine::AlignWords(TpgnHAlign Align)
{
    const TAdvancedTextRenderer& renderer = *FParagraph->Renderer();
    const float space = renderer.SpaceWidth();
    float x = 0;
    for (auto it = FWords.begin(); it != FWords.end();) {
        TWord& word = **it;
        word.SetLeft(x);
        if (word.IsTab()) {
            x = renderer.GetTabPosition(x);
            it = FWords.erase(it);
        } else {
            x += word.Width() + space;
            ++it;
        }
    }
    FWidth = x;

    const float w = renderer.FDisplayRect.Width();
    const std::size_t count = FWords.size();
    switch (Align) {
    case haBlock:
        if (count > 1) {
            const float gap = (w - FWidth) / static_cast<float>(count - 1);
            for (std::size_t k = 0; k < count; ++k)
                FWords[k]->SetLeft(FWords[k]->Left() + static_cast<float>(k) * gap);
        }
        break;
    case haCenter:
        for (const auto& word : FWords)
            word->SetLeft(word->Left() + (w - FWidth) / 2);
        break;
    case haRight:
        for (const auto& word : FWords)
            word->SetLeft(word->Left() + (w - (FWidth - space)));
        break;
    case haLeft: break;
    }

    const float left = renderer.FDisplayRect.Left;
    for (const auto& word : FWords) {
        word->SetLeft(word->Left() + left);
        word->AdjustRuns();
    }
}

void TLine::MakeUnderlines()
{
    FUnderlines.clear();
    FStrikeouts.clear();
    for (const TFontStyle style : {fsUnderline, fsStrikeOut}) {
        std::vector<TTextRule>& rules = style == fsUnderline ? FUnderlines : FStrikeouts;
        bool open = false;
        TTextRule rule;
        for (const auto& word : FWords) {
            for (const auto& run : word->Runs()) {
                if (run->Style().Style.Contains(style)) {
                    if (!open) {
                        rule = TTextRule{run->Left(), FTop, 0, FTop};
                        open = true;
                    }
                    rule.Right = run->Left() + run->Width();
                } else if (open) {
                    rules.push_back(rule);
                    open = false;
                }
            }
        }
        if (open)
            rules.push_back(rule);
    }
}

bool TLine::IsLast() const
{
    const auto& lines = FParagraph->Lines();
    return !lines.empty() && lines.back().get() == this;
}

TStyleDescriptor TLine::GetStyle() const
{
    if (!FWords.empty() && !FWords.front()->Runs().empty())
        return FWords.front()->Runs().front()->Style();
    return TStyleDescriptor();
}

float TLine::GetLeft() const
{
    return FWords.empty() ? 0 : FWords.front()->Left();
}

void TLine::Draw() const
{
    for (const auto& word : FWords)
        for (const auto& run : word->Runs())
            run->Draw();
    if (FUnderlines.empty() && FStrikeouts.empty())
        return;

    const TAdvancedTextRenderer& renderer = *FParagraph->Renderer();
    TCanvas& canvas = renderer.Canvas();
    const float h = renderer.FontLineHeight();
    const float d = renderer.RightToLeft() ? -0.1f * h : 0.1f * h;
    const double t = std::nearbyint(static_cast<double>(renderer.Font().Size()) * 0.1);
    // A rule of odd thickness lies on a pixel's middle, so that it covers whole pixels.
    const bool odd = std::fmod(std::trunc(t), 2.0) != 0;
    const auto adjY = [odd](double y) { return std::nearbyint(y) + (odd ? 0.5 : 0.0); };
    TCanvasStroke stroke;
    stroke.Color = renderer.Font().Color();
    stroke.Thickness = t;
    stroke.Dash = sdSolid;
    canvas.SetStroke(stroke);
    for (const TTextRule& rule : FUnderlines) {
        const double y = adjY(rule.Top + h - d);
        canvas.DrawLine(QPointF(rule.Left + d, y), QPointF(rule.Right + d, y));
    }
    for (const TTextRule& rule : FStrikeouts) {
        const double y = adjY(rule.Top + h / 2);
        canvas.DrawLine(QPointF(rule.Left + d, y), QPointF(rule.Right + d, y));
    }
}

// ---- TParagraph ----

TParagraph::TParagraph(TAdvancedTextRenderer* ARenderer, const QString& AText, int AOriginalCharIndex)
    : FRenderer(ARenderer), FText(AText), FOriginalCharIndex(AOriginalCharIndex)
{}

TParagraph::~TParagraph() = default;

TLine* TParagraph::AddLine(int AOriginalCharIndex)
{
    FLines.push_back(std::make_unique<TLine>(this, AOriginalCharIndex));
    return FLines.back().get();
}

bool TParagraph::IsLast() const
{
    const auto& paragraphs = FRenderer->Paragraphs();
    return !paragraphs.empty() && paragraphs.back().get() == this;
}

int TParagraph::MatchTag(int Pos, TStyleDescriptor& Style) const
{
    const QStringView rest = QStringView(FText).mid(Pos);
    const auto starts = [&rest](QLatin1StringView Tag) { return rest.startsWith(Tag, Qt::CaseInsensitive); };
    struct StyleTag
    {
        QLatin1StringView Open, Close;
        TFontStyle Style;
    };
    static const StyleTag styleTags[] = {
        {QLatin1StringView("<b>"), QLatin1StringView("</b>"), fsBold},
        {QLatin1StringView("<i>"), QLatin1StringView("</i>"), fsItalic},
        {QLatin1StringView("<u>"), QLatin1StringView("</u>"), fsUnderline},
        {QLatin1StringView("<strike>"), QLatin1StringView("</strike>"), fsStrikeOut},
    };
    for (const StyleTag& tag : styleTags) {
        if (starts(tag.Open)) {
            Style.Style.Include(tag.Style);
            return static_cast<int>(tag.Open.size());
        }
        if (starts(tag.Close)) {
            Style.Style.Exclude(tag.Style);
            return static_cast<int>(tag.Close.size());
        }
    }
    if (starts(QLatin1StringView("<sub>"))) {
        Style.BaseLine = 1;
        return 5;
    }
    if (starts(QLatin1StringView("<sup>"))) {
        Style.BaseLine = 2;
        return 5;
    }
    if (starts(QLatin1StringView("</sub>")) || starts(QLatin1StringView("</sup>"))) {
        Style.BaseLine = 0;
        return 6;
    }
    if (starts(QLatin1StringView("</font>"))) {
        Style.Color = FRenderer->Font().Color();
        return 7;
    }
    const QLatin1StringView fontColor("<font color=");
    if (starts(fontColor)) {
        const qsizetype end = rest.indexOf(QLatin1Char('>'), fontColor.size());
        if (end < 0)
            return 0; // unterminated: ordinary text
        QStringView value = rest.mid(fontColor.size(), end - fontColor.size());
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        Style.Color = platform::stringToAlphaColor(value.toString());
        return static_cast<int>(end + 1);
    }
    return 0;
}

TStyleDescriptor TParagraph::WrapLines(TStyleDescriptor Style)
{
    TAdvancedTextRenderer& renderer = *FRenderer;
    const float width = renderer.FDisplayRect.Width();
    const float space = renderer.SpaceWidth();
    const bool wordWrap = renderer.WordWrap();
    const bool tags = renderer.HtmlTags();
    const int length = static_cast<int>(FText.size());

    TLine* line = AddLine(FOriginalCharIndex);
    line->Words().push_back(std::make_unique<TWord>(line));
    TWord* word = line->Words().back().get();
    QString buffer;
    buffer.reserve(32);
    float x = 0;
    bool wordStart = true;
    float runWidth = 0;
    int wordIndex = FOriginalCharIndex; // where the current word starts in the whole text

    // The buffer's width is known without measuring again while it is what was last measured in
    // the present style (measuring depends only on font and text).
    TCanvasFont runFont = renderer.RunCanvasFont(Style, false);
    bool bufferMeasured = false;
    float bufferWidth = 0;
    // The word ahead of the buffer and the widths of its prefixes, asked of the measurer at once.
    // While valid, the buffer is the first characters of Ahead and AheadWidths[i] is the width of
    // its prefix of AheadFrom + i + 1 characters.
    QString ahead;
    ahead.reserve(kPrefixLookAhead + 32);
    std::vector<double> aheadWidths;
    qsizetype aheadFrom = 0;
    bool aheadValid = false;
    const auto flush = [&] {
        aheadValid = false;
        if (buffer.isEmpty())
            return false;
        // The run takes a copy of its own, so that the buffer keeps its capacity for the next word.
        word->AddRun(QString(buffer.constData(), buffer.size()), Style,
                     bufferMeasured ? bufferWidth : renderer.Measure(runFont, buffer));
        buffer.truncate(0);
        bufferMeasured = false;
        return true;
    };
    // The width of the buffer after C was appended at Pos: from the prefixes of the word ahead,
    // which reaches to the next blank, tab or tag (never the paragraph's last character, which is
    // taken without measuring) and at most kPrefixLookAhead characters past Pos.
    const auto bufferPrefixWidth = [&](int Pos) {
        const qsizetype n = buffer.size();
        if (!aheadValid || n > ahead.size() || ahead[n - 1] != buffer[n - 1] || n - 1 < aheadFrom) {
            qsizetype end = Pos + 1;
            while (end < length - 1 && end - Pos <= kPrefixLookAhead) {
                const QChar next = FText[end];
                if (next == QLatin1Char(' ') || next == QLatin1Char('\t') || (tags && next == QLatin1Char('<')))
                    break;
                ++end;
            }
            // Refilled in place, so that its capacity serves every word.
            ahead.truncate(0);
            ahead.append(buffer);
            ahead.append(QStringView(FText).mid(Pos + 1, end - Pos - 1));
            aheadFrom = n - 1;
            renderer.MeasurePrefixes(runFont, ahead, aheadFrom, aheadWidths);
            aheadValid = true;
        }
        return static_cast<float>(aheadWidths[static_cast<std::size_t>(n - 1 - aheadFrom)]);
    };
    // Adds the ended word to x; a word that runs past the right edge moves to a new line unless it
    // is alone on its line, when the line after it starts at NextIndex.
    const auto place = [&](int NextIndex) {
        x += word->Width() + space;
        if (x <= width)
            return;
        x = 0;
        if (line->Words().size() > 1) {
            std::unique_ptr<TWord> moved = std::move(line->Words().back());
            line->Words().pop_back();
            line = AddLine(wordIndex);
            moved->SetLine(line);
            line->Words().push_back(std::move(moved));
            x = word->Width() + space;
        } else {
            line = AddLine(NextIndex);
        }
    };

    int pos = 0; // 0-based; the whole text's 1-based position of FText[pos] is FOriginalCharIndex + pos + 1
    while (pos < length) {
        const QChar c = FText[pos];
        if (tags && c == QLatin1Char('<')) {
            TStyleDescriptor next = Style;
            const int tagLength = MatchTag(pos, next);
            if (tagLength > 0) {
                flush();
                Style = next;
                runFont = renderer.RunCanvasFont(Style, false);
                pos += tagLength;
                if (pos >= length)
                    place(FOriginalCharIndex + length + 1);
                continue;
            }
        }

        const bool last = pos == length - 1;
        const bool blank = c == QLatin1Char(' ');
        const bool tab = c == QLatin1Char('\t');
        // Only a word that holds text can be over-wide: in a rectangle of negative width an
        // empty word would otherwise end at every character without ever taking one.
        const bool overWide = runWidth > width && (!buffer.isEmpty() || !word->Runs().empty());
        if (!(blank || tab || last || overWide)) {
            buffer += c;
            bufferMeasured = false;
            wordStart = false;
            if (wordWrap) {
                runWidth = bufferPrefixWidth(pos);
                bufferMeasured = true;
                bufferWidth = runWidth;
                // An over-wide word is cut three characters back, so that its end begins the next word.
                if (runWidth > width && buffer.size() > 4) {
                    buffer.chop(3);
                    bufferMeasured = false;
                    aheadValid = false;
                    pos -= 3;
                }
            }
            ++pos;
            continue;
        }

        if (last) {
            buffer += c;
            bufferMeasured = false;
            aheadValid = false;
        }
        if (tab)
            wordStart = false;
        if (wordStart && blank) {
            // A leading blank belongs to the word it precedes.
            if (!last) {
                buffer += c;
                bufferMeasured = false;
                aheadValid = false;
            }
            ++pos;
            continue;
        }

        // The word ends here. A blank or tab ends it and is used up, as is the last character,
        // which joined it; any other character ends an over-wide word and begins the next one.
        const bool usedUp = blank || tab || last;
        const int nextIndex = FOriginalCharIndex + pos + (usedUp ? 2 : 1);
        const bool hadText = flush();
        place(nextIndex);
        if (tab) {
            if (!hadText) {
                auto& words = word->Line()->Words();
                for (auto it = words.begin(); it != words.end(); ++it) {
                    if (it->get() == word) {
                        words.erase(it);
                        break;
                    }
                }
                word = nullptr;
            }
            line->Words().push_back(std::make_unique<TTab>(line));
            x = renderer.GetTabPosition(x);
        }
        if (!last) {
            line->Words().push_back(std::make_unique<TWord>(line));
            word = line->Words().back().get();
            buffer.truncate(0);
            bufferMeasured = false;
            aheadValid = false;
            wordIndex = nextIndex;
            wordStart = true;
            runWidth = 0;
        }
        if (usedUp)
            ++pos;
    }
    // A word alone on a line that it overfills starts a line for the words after it; at the
    // paragraph's end there are none, and the empty line would only add height.
    if (FLines.size() > 1 && FLines.back()->Words().empty())
        FLines.pop_back();
    return Style;
}

void TParagraph::AlignLines(bool ForceJustify)
{
    for (const auto& line : FLines) {
        TpgnHAlign align = FRenderer->HorzAlign();
        if (align == haBlock && line->IsLast() && !ForceJustify)
            align = haLeft;
        line->AlignWords(align);
    }
}

// ---- TAdvancedTextRenderer ----

TAdvancedTextRenderer::TAdvancedTextRenderer(TCanvas& ACanvas, const QString& AText, const TpgnFont& AFont,
                                             const QRectF& ARect, TpgnHAlign AHorzAlign, TpgnVAlign AVertAlign,
                                             float ALineHeight, int AAngle, bool AWordWrap, bool AForceJustify,
                                             bool AHtmlTags, bool APDFMode,
                                             std::optional<TStyleDescriptor> AStartStyle)
    : FText(AText), FCanvas(ACanvas), FFont(AFont),
      FDisplayRect{static_cast<float>(ARect.left()), static_cast<float>(ARect.top()),
                   static_cast<float>(ARect.right()), static_cast<float>(ARect.bottom())},
      FHorzAlign(AHorzAlign), FVertAlign(AVertAlign), FLineHeight(ALineHeight),
      // -90 and 270 are the same turn; the width-height swap below must see them alike.
      FAngle(((AAngle % 360) + 360) % 360), FForceJustify(AForceJustify), FHtmlTags(AHtmlTags),
      FWordWrap(AWordWrap), FPDFMode(APDFMode)
{
    FFontLineHeight = FFont.GetHeight(FCanvas) + 2;
    if (FLineHeight == 0)
        FLineHeight = FFontLineHeight;

    FFont.AssignToCanvas(FCanvas);
    FBaseCanvasFont = FCanvas.Font();
    FSpaceWidth = MeasureTextWidth(QStringLiteral(" "));

    const Rect given = FDisplayRect;
    if (FAngle != 0) {
        float w = given.Width();
        float h = given.Height();
        if ((FAngle >= 90 && FAngle <= 179) || (FAngle >= 270 && FAngle <= 359))
            std::swap(w, h);
        FDisplayRect = Rect{-w / 2, -h / 2, w / 2, h / 2};
    }

    // Paragraphs at line feeds; a CR before a line feed is dropped. Tags carry across paragraphs.
    TStyleDescriptor style = AStartStyle && FHtmlTags ? *AStartStyle : BaseStyle();
    int index = 0;
    qsizetype start = 0;
    while (start <= FText.size()) {
        qsizetype end = FText.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = FText.size();
        QString piece = FText.mid(start, end - start);
        const int pieceLength = static_cast<int>(piece.size());
        if (piece.endsWith(QLatin1Char('\r')))
            piece.chop(1);
        FParagraphs.push_back(std::make_unique<TParagraph>(this, piece, index));
        style = FParagraphs.back()->WrapLines(style);
        index += pieceLength + 1;
        start = end + 1;
    }
    FEndStyle = style;
    while (!FParagraphs.empty() && FParagraphs.back()->IsEmpty())
        FParagraphs.pop_back();

    std::size_t lineCount = 0;
    for (const auto& paragraph : FParagraphs)
        lineCount += paragraph->Lines().size();
    const float block = static_cast<float>(lineCount) * FLineHeight;
    float top = FDisplayRect.Top;
    if (FVertAlign == vaCenter)
        top += (FDisplayRect.Height() - block) / 2;
    else if (FVertAlign == vaBottom)
        top += FDisplayRect.Height() - block - 1;
    for (const auto& paragraph : FParagraphs) {
        paragraph->AlignLines(FForceJustify && paragraph->IsLast());
        for (const auto& line : paragraph->Lines()) {
            line->SetTop(top);
            line->MakeUnderlines();
            top += FLineHeight;
        }
    }

    FDisplayRect = given;
}

TAdvancedTextRenderer::~TAdvancedTextRenderer() = default;

QRectF TAdvancedTextRenderer::DisplayRect() const
{
    return QRectF(QPointF(FDisplayRect.Left, FDisplayRect.Top), QPointF(FDisplayRect.Right, FDisplayRect.Bottom));
}

TStyleDescriptor TAdvancedTextRenderer::BaseStyle() const
{
    return TStyleDescriptor{FFont.Style(), FFont.Color(), 0};
}

TCanvasFont TAdvancedTextRenderer::RunCanvasFont(const TStyleDescriptor& Style, bool ForDrawing) const
{
    TCanvasFont font = FBaseCanvasFont;
    if (Style.BaseLine != 0) {
        double pixels = 0;
        if (drawablePixels(scriptSize(FFont.Size()), FFont.PixelsPerInch(), pixels))
            font.Size = pixels;
    }
    font.Style = Style.Style;
    if (ForDrawing) {
        font.Style.Exclude(fsUnderline);
        font.Style.Exclude(fsStrikeOut);
    }
    return font;
}

float TAdvancedTextRenderer::Measure(const TCanvasFont& AFont, const QString& AText) const
{
    return static_cast<float>(FCanvas.Measurer().textWidth(AFont, AText));
}

void TAdvancedTextRenderer::MeasurePrefixes(const TCanvasFont& AFont, const QString& AText, qsizetype From,
                                            std::vector<double>& Widths) const
{
    FCanvas.Measurer().prefixWidths(AFont, AText, From, Widths);
}

float TAdvancedTextRenderer::MeasureTextWidth(const QString& AText) const
{
    return static_cast<float>(FCanvas.TextWidth(AText));
}

float TAdvancedTextRenderer::GetTabPosition(float Pos) const
{
    if (Pos < 0)
        return 0;
    return (std::trunc(Pos / kTabWidth) + 1) * kTabWidth;
}

void TAdvancedTextRenderer::Draw()
{
    const QTransform saved = FCanvas.Matrix();
    const TCanvasSaveState state = FCanvas.SaveState();
    FCanvas.IntersectClipRect(DisplayRect());
    if (FAngle != 0) {
        const float angle = static_cast<float>(-FAngle * std::numbers::pi / 180);
        const float cx = (FDisplayRect.Left + FDisplayRect.Right) / 2;
        const float cy = (FDisplayRect.Top + FDisplayRect.Bottom) / 2;
        FCanvas.SetMatrix(CreateRotationAbout(angle, QPointF(cx, cy), saved));
    }
    for (const auto& paragraph : FParagraphs)
        for (const auto& line : paragraph->Lines())
            line->Draw();
    // The saved state holds the matrix too.
    FCanvas.RestoreState(state);
}

float TAdvancedTextRenderer::CalcHeight() const
{
    int charsFit = 0;
    TStyleDescriptor style;
    return CalcHeight(charsFit, style);
}

float TAdvancedTextRenderer::CalcHeight(int& CharsFit, TStyleDescriptor& Style) const
{
    CharsFit = 0;
    Style = TStyleDescriptor();
    const float height = FDisplayRect.Height();
    if (FLineHeight > height)
        return 0;
    float total = 0;
    bool found = false;
    for (const auto& paragraph : FParagraphs) {
        for (const auto& line : paragraph->Lines()) {
            total += FLineHeight;
            if (!found && total > height) {
                found = true;
                CharsFit = line->OriginalCharIndex();
                if (FHtmlTags)
                    Style = line->GetStyle();
            }
        }
    }
    if (!found)
        CharsFit = static_cast<int>(FText.size());
    return total;
}

float TAdvancedTextRenderer::CalcWidth() const
{
    float widest = 0;
    for (const auto& paragraph : FParagraphs)
        for (const auto& line : paragraph->Lines())
            widest = std::max(widest, line->Width());
    return widest + FSpaceWidth;
}
