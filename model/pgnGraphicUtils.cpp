#include "model/pgnGraphicUtils.h"

#include "platform/Colors.h"

#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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

// How far past the room a plain line's bottom may reach and still fit: the rounding of the room
// as the engine computes it, far below a device pixel.
constexpr double kFitMargin = 1e-6;

// A soft hyphen: a place where a word may end a line, drawn (as a hyphen) only there.
constexpr QChar kSoftHyphen(0x00AD);
constexpr QLatin1Char kHyphen('-');

// Whether a line may end after C, standing after Before, where a digit follows: a "," ";" or
// "/" that may part the items of a list of numbers written without blanks (platform::numberBreak
// tells), or any separator of platform::cutLeavesAhead after something else than a digit
// ("kg;4,5"), where Unicode's rules end a line. A "." or ":" after a digit joins the parts of a number.
bool breaksBeforeDigits(QChar C, QChar Before)
{
    // Most characters are none of them: one comparison tells ("," to ";").
    if (static_cast<char16_t>(C.unicode() - u',') > u';' - u',')
        return false;
    switch (C.unicode()) {
    case u',':
    case u';':
    case u'/': return true;
    case u'.':
    case u':': return !Before.isDigit();
    default: return false;
    }
}

// How readily plain text's lines end after the hyphen or separator whose character ends at At of
// Chars (a word's characters from a line's start), as platform::breakPreference gives it, -1
// where they do not: as at a blank between a list's items, inside a number or a list's item
// (platform::numberBreak); as at a blank after a separator that follows something else than a
// digit, where a digit follows ("kg;|4,5"), after a hyphen before a letter ("well-|known") and
// after U+2010 before a letter or digit, where Unicode's rules put breaks.
int platformBreak(QStringView Chars, qsizetype At)
{
    if (At < 2 || At >= Chars.size())
        return -1;
    const QChar c = Chars[At - 1];
    const QChar after = Chars[At];
    if (platform::wordHyphen(c))
        return after.isLetter() || (c != kHyphen && after.isDigit()) ? 2 : -1;
    const platform::NumberBreak between = platform::numberBreak(Chars, At);
    if (between != platform::NumberBreak::None)
        return platform::breakPreference(between);
    return after.isDigit() && !Chars[At - 2].isDigit() ? 2 : -1;
}

// Whether the character at Pos of Text continues the grapheme the one before it belongs to (a
// letter's combining mark, an emoji's second half or a part joined to it), so that no line ends
// between them. Characters below U+0300 are graphemes of their own, but a CR and a line feed.
bool insideGrapheme(QStringView Text, qsizetype Pos)
{
    if (Pos <= 0 || Pos >= Text.size())
        return false;
    const char16_t c = Text[Pos].unicode();
    const char16_t before = Text[Pos - 1].unicode();
    if (c < 0x300 && before < 0x300)
        return before == u'\r' && c == u'\n';
    // Graphemes are told by what stands near them: a window around Pos serves.
    constexpr qsizetype kContext = 16;
    const qsizetype from = std::max<qsizetype>(0, Pos - kContext);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme,
                               Text.mid(from, std::min(Text.size(), Pos + kContext) - from));
    finder.setPosition(Pos - from);
    return !finder.isAtBoundary();
}

// Text without the line breaks (and CRs) that end it.
QStringView withoutEndingBreaks(QStringView Text)
{
    while (!Text.isEmpty() && (Text.back() == QLatin1Char('\n') || Text.back() == QLatin1Char('\r')))
        Text.chop(1);
    return Text;
}

// A sub- or superscript size: the base size scaled and kept as a 32-bit float, as the font stores it.
float scriptSize(float Size)
{
    return static_cast<float>(static_cast<double>(Size) * kScriptScale);
}

} // namespace

// ---- TTagStyles ----

TTagStyles TTagStyles::Of(QStringView Text)
{
    TTagStyles tags;
    for (qsizetype i = Text.indexOf(QLatin1Char('<')); i >= 0; i = Text.indexOf(QLatin1Char('<'), i + 1)) {
        const QStringView tag = Text.mid(i);
        const auto is = [&tag](QLatin1StringView Name) { return tag.startsWith(Name, Qt::CaseInsensitive); };
        tags.Bold = tags.Bold || is(QLatin1StringView("<b>")) || is(QLatin1StringView("</b>"));
        tags.Italic = tags.Italic || is(QLatin1StringView("<i>")) || is(QLatin1StringView("</i>"));
        tags.Subscript = tags.Subscript || is(QLatin1StringView("<sub>"));
    }
    return tags;
}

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

QRectF TRun::Ink() const
{
    const TAdvancedTextRenderer& renderer = *FWord->Line()->Paragraph()->Renderer();
    platform::TextMeasurer& measurer = renderer.Canvas().Measurer();
    const TCanvasFont font = renderer.RunCanvasFont(FStyle, true);
    // As the canvas draws it: a CR as a blank, in the direction of its first strong letter.
    const QString drawn = platform::drawnText(FText);
    const QRectF ink = measurer.lineInk(font, drawn, platform::paragraphRightToLeft(drawn));
    if (ink.isEmpty())
        return QRectF();
    // Drawn from the run's top, its baseline one ascent lower.
    return ink.translated(FLeft, Top() + measurer.ascent(font));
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

void TWord::Truncate(const TMark& AMark)
{
    if (AMark.Runs < FRuns.size())
        FRuns.resize(AMark.Runs);
    FWidth = -1;
    FWidthSum = AMark.Width;
    FWidthOnly = FWidthOnly && AMark.HasText;
}

void TWord::AddWidth(float AWidth)
{
    // Summed as Width sums the runs.
    FWidthSum += AWidth;
    FWidthOnly = true;
}

float TWord::Width() const
{
    if (FWidthOnly)
        return FWidthSum;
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

float TWord::RightOverhang() const
{
    if (FRuns.empty() || FRuns.back()->Text().isEmpty())
        return 0;
    const TRun& run = *FRuns.back();
    return FLine->Paragraph()->Renderer()->GlyphOverhang(run.Style(), run.Text().back());
}

// ---- TLine ----

TLine::TLine(TParagraph* AParagraph, int AOriginalCharIndex)
    : FParagraph(AParagraph), FOriginalCharIndex(AOriginalCharIndex)
{
    // Room for the words of a usual line at once.
    FWords.reserve(8);
}

TLine::~TLine() = default;

void TLine::AlignWords(TpgnHAlign Align)
{
    const TAdvancedTextRenderer& renderer = *FParagraph->Renderer();
    const float space = renderer.SpaceWidth();
    float x = 0;
    // Where the last word ends: what the line draws, without the blank after it.
    float drawn = 0;
    for (auto it = FWords.begin(); it != FWords.end();) {
        TWord& word = **it;
        word.SetLeft(x);
        if (word.IsTab()) {
            x = renderer.GetTabPosition(x);
            it = FWords.erase(it);
        } else {
            // Summed as line breaking sums it, so that a line ends where it was found to fit.
            drawn = x + word.Width();
            x = drawn + space;
            ++it;
        }
    }
    FWidth = x;

    const float w = renderer.FDisplayRect.Width();
    const std::size_t count = FWords.size();
    // A line fits without the blank after its last word (which it does not draw). A centred one
    // that fits only so is not moved left of the rectangle to make room for that blank.
    const bool blankOnlyOverfills = FWidth > w && drawn <= w;
    switch (Align) {
    case haBlock:
        // The last word ends at the right edge, and where its last glyph reaches past its advance
        // (an "f"), that glyph's ink does; a line that overfills (a word alone on it, wider than
        // the rectangle) is not squeezed.
        if (count > 1 && drawn <= w) {
            const float gap = (w - drawn - FWords.back()->RightOverhang()) / static_cast<float>(count - 1);
            for (std::size_t k = 0; k < count; ++k)
                FWords[k]->SetLeft(FWords[k]->Left() + static_cast<float>(k) * gap);
        }
        break;
    case haCenter:
        if (!blankOnlyOverfills)
            for (const auto& word : FWords)
                word->SetLeft(word->Left() + (w - FWidth) / 2);
        break;
    case haRight:
        for (const auto& word : FWords)
            word->SetLeft(word->Left() + (w - drawn));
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

template <class Each> void TLine::ForEachRule(Each&& AEach) const
{
    const TAdvancedTextRenderer& renderer = *FParagraph->Renderer();
    const float h = renderer.FontLineHeight();
    const float d = renderer.RightToLeft() ? -0.1f * h : 0.1f * h;
    // A rule of odd thickness lies on a pixel's middle, so that it covers whole pixels.
    const bool odd = std::fmod(std::trunc(renderer.RuleThickness()), 2.0) != 0;
    const auto adjY = [odd](double y) { return std::nearbyint(y) + (odd ? 0.5 : 0.0); };
    for (const TTextRule& rule : FUnderlines) {
        const double y = adjY(rule.Top + h - d);
        AEach(QPointF(rule.Left + d, y), QPointF(rule.Right + d, y));
    }
    for (const TTextRule& rule : FStrikeouts) {
        const double y = adjY(rule.Top + h / 2);
        AEach(QPointF(rule.Left + d, y), QPointF(rule.Right + d, y));
    }
}

bool TLine::HasInk() const
{
    return !FUnderlines.empty() || !FStrikeouts.empty() ||
           std::any_of(FWords.begin(), FWords.end(), [](const auto& W) { return !W->Runs().empty(); });
}

QRectF TLine::Ink() const
{
    QRectF ink;
    for (const auto& word : FWords)
        for (const auto& run : word->Runs())
            ink |= run->Ink();
    // Rules have flat ends.
    const double t = FParagraph->Renderer()->RuleThickness();
    ForEachRule([&](const QPointF& From, const QPointF& To) {
        ink |= QRectF(QPointF(std::min(From.x(), To.x()), From.y() - t / 2),
                      QPointF(std::max(From.x(), To.x()), From.y() + t / 2));
    });
    return ink;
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
    TCanvasStroke stroke;
    stroke.Color = renderer.Font().Color();
    stroke.Thickness = renderer.RuleThickness();
    stroke.Dash = sdSolid;
    canvas.SetStroke(stroke);
    ForEachRule([&canvas](const QPointF& From, const QPointF& To) { canvas.DrawLine(From, To); });
}

// ---- TParagraph ----

TParagraph::TParagraph(TAdvancedTextRenderer* ARenderer, const QString& AText, int AOriginalCharIndex)
    : FRenderer(ARenderer), FText(AText), FOriginalCharIndex(AOriginalCharIndex)
{}

TParagraph::~TParagraph() = default;

TLine* TParagraph::AddLine(int AOriginalCharIndex)
{
    // Of a renderer that only breaks lines, only where lines start is asked. The words of the line
    // two back are never looked at again and go, so that a long paragraph does not hold them all.
    if (FRenderer->FLinesOnly && FLines.size() >= 2)
        FLines[FLines.size() - 2]->Words().clear();
    FLines.push_back(std::make_unique<TLine>(this, AOriginalCharIndex));
    return FLines.back().get();
}

bool TParagraph::IsLast() const
{
    const auto& paragraphs = FRenderer->Paragraphs();
    return !paragraphs.empty() && paragraphs.back().get() == this;
}

int TParagraph::MatchTag(int Pos, TStyleDescriptor& Style, bool ReadColor) const
{
    const QStringView rest = QStringView(FText).mid(Pos);
    const auto starts = [&rest](QLatin1StringView Tag) { return rest.startsWith(Tag, Qt::CaseInsensitive); };
    // Only the tags with the letter after "<" or "</" are tried, that letter case-folded as the
    // comparison folds it.
    if (rest.size() < 3)
        return 0;
    const bool closing = rest[1] == QLatin1Char('/');
    const char32_t letter = QChar::toCaseFolded(static_cast<char32_t>(rest[closing ? 2 : 1].unicode()));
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
        if (letter != static_cast<char32_t>(tag.Open[1].unicode()))
            continue;
        if (!closing && starts(tag.Open)) {
            Style.Style.Include(tag.Style);
            return static_cast<int>(tag.Open.size());
        }
        if (closing && starts(tag.Close)) {
            Style.Style.Exclude(tag.Style);
            return static_cast<int>(tag.Close.size());
        }
    }
    if (letter == U's') {
        if (!closing && starts(QLatin1StringView("<sub>"))) {
            Style.BaseLine = 1;
            return 5;
        }
        if (!closing && starts(QLatin1StringView("<sup>"))) {
            Style.BaseLine = 2;
            return 5;
        }
        if (closing && (starts(QLatin1StringView("</sub>")) || starts(QLatin1StringView("</sup>")))) {
            Style.BaseLine = 0;
            return 6;
        }
    }
    if (letter != U'f')
        return 0;
    if (closing) {
        if (!starts(QLatin1StringView("</font>")))
            return 0;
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
        if (ReadColor)
            Style.Color = platform::stringToAlphaColor(value.toString());
        return static_cast<int>(end + 1);
    }
    return 0;
}

TStyleDescriptor TParagraph::WrapLines(TStyleDescriptor Style, TWrapWatcher* Watcher)
{
    TAdvancedTextRenderer& renderer = *FRenderer;
    // Read through a const reference: the text may be another string's characters, not to be copied.
    const QString& text = FText;
    const float width = renderer.FLayoutWidth;
    const float space = renderer.SpaceWidth();
    const bool wordWrap = renderer.WordWrap();
    const bool tags = renderer.HtmlTags();
    const int length = static_cast<int>(FText.size());

    // The first character from Pos (0-based) on that begins no tag; the paragraph's length where
    // only tags follow.
    const auto afterTags = [&](int Pos) {
        TStyleDescriptor ignored;
        for (int tagLength = 0; Pos < length && (tagLength = MatchTag(Pos, ignored, false)) > 0;)
            Pos += tagLength;
        return Pos;
    };

    TLine* line = AddLine(FOriginalCharIndex);
    line->Words().push_back(std::make_unique<TWord>(line));
    TWord* word = line->Words().back().get();
    // The renderer's buffers serve every paragraph, so that many short paragraphs allocate nothing.
    QString& buffer = renderer.FWrapBuffer;
    buffer.truncate(0);
    float x = 0;
    bool wordStart = true;
    // The width of the buffer's own characters (those after its Lead blanks, below) measured so far.
    float runWidth = 0;
    int wordIndex = FOriginalCharIndex; // where the current word starts in the whole text
    // The places where the word being read may end a line (soft hyphens, hyphens and separators
    // after digits), and the last character the word holds (0-based).
    using BreakPoint = TAdvancedTextRenderer::BreakPoint;
    std::vector<BreakPoint>& points = renderer.FWrapBreaks;
    points.clear();
    int wordEnd = -1;
    // Whether the word being read began with blanks (a run of blanks between words leaves all
    // but its first to the word after it, and a paragraph may begin with blanks), where the first
    // character after them, or a tag after them, stands (0-based, -1 before it is read) and the
    // style in force there.
    bool leadingBlanks = false;
    int firstChar = -1;
    TStyleDescriptor firstStyle = Style;
    // The blanks a word began with are not its own: they stay at the end of its line when it
    // leaves it (a paragraph's first line then holds only them). Its own width, what it needs on
    // a line of its own whatever tags split it, leaves them out: the width of its runs so far,
    // those blanks left out, and runWidth; Lead counts such blanks at the buffer's front.
    float ownWidth = 0;
    qsizetype lead = 0;
    // The word's first character or tag after the blanks it began with is at Pos.
    const auto firstAt = [&](int Pos) {
        if (wordWrap)
            lead = buffer.size();
        firstChar = Pos;
        firstStyle = Style;
    };
    // The last character the word holds and how many it holds (the blanks it began with left
    // out); how many it keeps where it is cut between characters (-1 where it is not): the
    // character or tag that follows them begins the next word. Where the word began and the style
    // in force there, to read it again up to such a cut.
    QChar lastChar;
    int ownChars = 0;
    int cutAfter = -1;
    int wordPos = 0;
    TStyleDescriptor wordStyle = Style;

    // The buffer's width is known without measuring again while it is what was last measured in
    // the present style (measuring depends only on font and text): that of its own characters.
    TCanvasFont runFont = renderer.RunCanvasFont(Style, false);
    bool bufferMeasured = false;
    float bufferWidth = 0;
    // The word ahead of the buffer and the widths of its prefixes, asked of the measurer at once.
    // While valid, the buffer's own characters are the first characters of Ahead and
    // AheadWidths[i] is the width of its prefix of AheadFrom + i + 1 characters.
    QString& ahead = renderer.FWrapAhead;
    std::vector<double>& aheadWidths = renderer.FWrapAheadWidths;
    qsizetype aheadFrom = 0;
    bool aheadValid = false;
    const auto flush = [&] {
        aheadValid = false;
        // A soft hyphen never ends a run: drawn there, it would show as a hyphen where no line
        // ends (where one does, a hyphen stands in its place). The buffer's width leaves it out.
        if (!buffer.isEmpty() && std::as_const(buffer).back() == kSoftHyphen)
            buffer.chop(1);
        if (buffer.isEmpty())
            return false;
        float measured = 0;
        float own = 0;
        if (lead == 0) {
            measured = bufferMeasured ? bufferWidth : renderer.Measure(runFont, buffer);
            own = measured;
        } else {
            measured = renderer.Measure(runFont, buffer);
            if (lead < buffer.size())
                own = bufferMeasured ? bufferWidth : renderer.Measure(runFont, buffer.mid(lead));
        }
        ownWidth += own;
        if (renderer.FLinesOnly)
            word->AddWidth(measured);
        else // the run takes a copy of its own, so that the buffer keeps its capacity for the next word
            word->AddRun(QString(buffer.constData(), buffer.size()), Style, measured);
        buffer.truncate(0);
        bufferMeasured = false;
        lead = 0;
        runWidth = 0;
        return true;
    };
    // The width of the buffer's own characters after C was appended at Pos: from the prefixes of
    // the word ahead, which reaches to the next blank, tab or tag and at most kPrefixLookAhead
    // characters past Pos.
    const auto bufferPrefixWidth = [&](int Pos) {
        const qsizetype n = buffer.size() - lead;
        if (!aheadValid || n > ahead.size() || ahead[n - 1] != buffer[lead + n - 1] || n - 1 < aheadFrom) {
            qsizetype end = Pos + 1;
            while (end < length && end - Pos <= kPrefixLookAhead) {
                const QChar next = text[end];
                if (next == QLatin1Char(' ') || next == QLatin1Char('\t') || (tags && next == QLatin1Char('<')))
                    break;
                ++end;
            }
            // Refilled in place, so that its capacity serves every word.
            ahead.truncate(0);
            ahead.append(QStringView(buffer).mid(lead));
            ahead.append(QStringView(text).mid(Pos + 1, end - Pos - 1));
            aheadFrom = n - 1;
            renderer.MeasurePrefixes(runFont, ahead, aheadFrom, aheadWidths);
            aheadValid = true;
        }
        return static_cast<float>(aheadWidths[static_cast<std::size_t>(n - 1 - aheadFrom)]);
    };
    int pos = 0; // 0-based; the whole text's 1-based position of FText[pos] is FOriginalCharIndex + pos + 1
    // The word being read leaves its line for a new one, which starts where the word does.
    const auto moveWordToNewLine = [&] {
        std::unique_ptr<TWord> moved = std::move(line->Words().back());
        line->Words().pop_back();
        line = AddLine(wordIndex);
        moved->SetLine(line);
        line->Words().push_back(std::move(moved));
    };
    // The word being read begins again at Pos (0-based), in the present style.
    const auto resetWord = [&](int Pos) {
        buffer.truncate(0);
        bufferMeasured = false;
        aheadValid = false;
        wordIndex = FOriginalCharIndex + Pos + 1;
        wordStart = true;
        runWidth = 0;
        points.clear();
        leadingBlanks = false;
        firstChar = -1;
        ownWidth = 0;
        lead = 0;
        lastChar = QChar();
        ownChars = 0;
        cutAfter = -1;
        wordPos = Pos;
        wordStyle = Style;
    };
    // The next word begins at Pos (0-based), on the present line.
    const auto startWord = [&](int Pos) {
        line->Words().push_back(std::make_unique<TWord>(line));
        word = line->Words().back().get();
        resetWord(Pos);
    };
    // A word that began with blanks and leaves its line leaves them at the end of that line: it
    // is read again from the character or tag after them, which begins a new line (a tag there
    // goes with the rest of a split text), so that no wrapped line starts with those blanks. A
    // paragraph's first word that does not fit after the blanks the paragraph begins with leaves
    // them a line of their own, as plain text does. False for a word of blanks only, or one
    // without blanks before it.
    const auto restartOnNewLine = [&] {
        if (!leadingBlanks || firstChar < 0)
            return false;
        line->Words().pop_back();
        line = AddLine(FOriginalCharIndex + firstChar + 1);
        x = 0;
        pos = firstChar;
        Style = firstStyle;
        runFont = renderer.RunCanvasFont(Style, false);
        startWord(pos);
        return true;
    };
    // Adds the ended word and the blank after it to x; a word that runs past the right edge moves
    // to a new line unless it is alone on its line, when the line after it starts at NextIndex.
    // True when the word is to be read again on the new line (restartOnNewLine). A word fits
    // without the blank after it, which a line that ends there does not draw, as plain text's
    // lines fit: so the lines are the same whether the word ends its paragraph, a piece of a
    // split text or neither. (AlignWords sums the same way, so that its lines end where these do.)
    const auto place = [&](int NextIndex) {
        const float end = x + word->Width();
        x = end + space;
        if (end <= width)
            return false;
        if (restartOnNewLine())
            return true;
        x = 0;
        if (line->Words().size() > 1) {
            moveWordToNewLine();
            x = word->Width() + space;
        } else {
            line = AddLine(NextIndex);
        }
        return false;
    };

    // The word's characters without tags from its first one (a line's first when the word begins
    // one) into FWrapChars, at least Least of them, and where the character of each point at a
    // hyphen or separator ends among them: what such a point is judged by, as the canvas's layout
    // judges a line.
    const auto readWordChars = [&](qsizetype Least) {
        QString& chars = renderer.FWrapChars;
        chars.truncate(0);
        std::size_t next = 0;
        auto remaining = std::count_if(points.begin(), points.end(),
                                       [](const BreakPoint& P) { return P.Of != BreakPoint::SoftHyphen; });
        qsizetype stop = Least;
        TStyleDescriptor ignored;
        for (int i = std::max(firstChar, 0); i < length && (remaining > 0 || chars.size() < stop);) {
            if (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))
                break;
            if (tags && text[i] == QLatin1Char('<')) {
                const int tagLength = MatchTag(i, ignored, false);
                if (tagLength > 0) {
                    i += tagLength;
                    continue;
                }
            }
            // A stretch up to the next blank, tab or tag, appended at once (a piece at a time).
            int j = i + 1;
            while (j < length && j - i < kPrefixLookAhead && text[j] != QLatin1Char(' ') &&
                   text[j] != QLatin1Char('\t') && !(tags && text[j] == QLatin1Char('<')))
                ++j;
            const qsizetype offset = chars.size() - i;
            chars.append(QStringView(text).mid(i, j - i));
            for (; next < points.size() && points[next].Pos < j; ++next) {
                if (points[next].Pos < i || points[next].Of == BreakPoint::SoftHyphen)
                    continue;
                points[next].CharEnd = offset + points[next].Pos + 1;
                --remaining;
                // The judgement looks no further than 32 characters past a separator.
                stop = points[next].CharEnd + kPrefixLookAhead;
            }
            i = j;
        }
    };
    // How readily the word ends its line at a point, -1 where it may not. Where plain text's lines
    // end (platformBreak), as readily: as at a blank (5) beside other words too, and where the
    // word overfills a line of its own alone on its line, after a separator inside a number (4),
    // then one inside a list's item (3). The layout's own, where the word overfills a line of its
    // own: after any other hyphen (2), beside other words only in a word without separators (in
    // a list it stands inside an item).
    const auto preference = [&](const BreakPoint& P, bool OverfillsAlone, bool Alone, bool List) {
        if (P.Of == BreakPoint::SoftHyphen)
            return 5;
        const int p = P.CharEnd < 0 ? -1 : platformBreak(renderer.FWrapChars, P.CharEnd);
        if (p == 2)
            return 5;
        if (P.Of == BreakPoint::Hyphen)
            return OverfillsAlone && (Alone || !List) ? 2 : -1;
        return p >= 0 && OverfillsAlone && Alone ? p + 3 : -1;
    };
    // The word read so far does not fit where it stands: it ends at the point where it ends its
    // line most readily among those whose part, with the hyphen it then shows, fits the line, the
    // last of them, and the rest of it is read again as a word that begins the next line; a
    // hyphen of the text and a separator serve only a word that overfills a line of its own
    // (OverfillsAlone). When none fits beside the words before it and the word overfills a line
    // of its own too, it moves to a new line first (read again there without the blanks it began
    // with). False when no point serves.
    const auto breakAtPoint = [&](bool OverfillsAlone) {
        const bool list = std::any_of(points.begin(), points.end(),
                                      [](const BreakPoint& P) { return P.Of == BreakPoint::Separator; });
        if (std::any_of(points.begin(), points.end(),
                        [](const BreakPoint& P) { return P.Of != BreakPoint::SoftHyphen; }))
            readWordChars(0);
        // The last of the readiest that fits as the part that ends the line, with no blank after
        // it, by the canvas's rule for its lines.
        const auto fitting = [&](float Filled, bool Alone) -> const BreakPoint* {
            const std::size_t k = platform::readiestBreak(
                points.size(), 5,
                [&](std::size_t K) { return points[K].Pos < wordEnd && !(Filled + points[K].Width > width); },
                [&](std::size_t K) { return preference(points[K], OverfillsAlone, Alone, list); });
            return k < points.size() ? &points[k] : nullptr;
        };
        // Blanks a paragraph begins with stand before the word as words do.
        const bool alone = line->Words().size() < 2 && !leadingBlanks;
        const BreakPoint* found = fitting(x, alone);
        if (!found && OverfillsAlone && !alone) {
            if (restartOnNewLine())
                return true;
            found = fitting(0, true);
            if (found)
                moveWordToNewLine();
        }
        if (!found)
            return false;
        const BreakPoint point = *found;
        word->Truncate(point.Kept);
        buffer.truncate(0);
        buffer.append(QStringView(text).mid(point.Pos - point.BufferLength + 1, point.BufferLength - 1));
        buffer.append(point.Of == BreakPoint::SoftHyphen ? QChar(kHyphen) : text[point.Pos]);
        Style = point.Style;
        runFont = renderer.RunCanvasFont(Style, false);
        bufferMeasured = true;
        bufferWidth = point.PartWidth;
        lead = 0;
        flush();
        line = AddLine(FOriginalCharIndex + point.Pos + 2);
        x = 0;
        pos = point.Pos + 1;
        startWord(pos);
        return true;
    };
    // Whether the word read so far fits where it stands, as place() takes it: without the blank
    // after it.
    const auto fitsWhereItStands = [&] { return !(x + word->Width() > width); };
    // The word read so far does not fit a line of its own and no other place serves: it keeps the
    // characters before its last (tags left out, whatever runs they lie in), and is read again up
    // to there, on a line of its own; the next word begins with the tag or character after them.
    // It keeps whole graphemes (a letter with its marks, an emoji), and while it keeps more than
    // one, one fewer where the next word would begin with a separator or a hyphen (a hyphen there
    // reads as a minus). False where it holds only one grapheme, which, wider than the line,
    // ends it alone.
    const auto cutBeforeLast = [&] {
        readWordChars(ownChars);
        const QString& chars = renderer.FWrapChars;
        const auto at = [&chars](int K) { return K < chars.size() ? chars[K] : QChar(); };
        int first = 1;
        while (first < ownChars && insideGrapheme(chars, first))
            ++first;
        int keep = ownChars - 1;
        while (keep > first && (insideGrapheme(chars, keep) || platform::cutLeavesAhead(at(keep))))
            --keep;
        if (keep < first)
            return false;
        // A piece cut between characters begins a line of its own: the line before ends at the
        // blank before the word, not inside it.
        if (line->Words().size() > 1) {
            moveWordToNewLine();
            x = 0;
        }
        word->Truncate(TWord::TMark{});
        pos = wordPos;
        Style = wordStyle;
        runFont = renderer.RunCanvasFont(Style, false);
        resetWord(pos);
        cutAfter = keep;
        return true;
    };
    // Whether the watcher stops the breaking where the word at pos begins.
    const auto watchedStop = [&] {
        if (!Watcher)
            return false;
        const auto& words = line->Words();
        const bool hasText =
            std::any_of(words.begin(), words.end() - 1, [](const auto& W) { return !W->IsTab() && W->HasText(); });
        return Watcher->WordStarts(TWrapPoint{FOriginalCharIndex + pos, static_cast<int>(FLines.size()) - 1, x, Style,
                                              words.size() > 1, hasText});
    };

    while (pos < length) {
        const QChar c = text[pos];
        // Where the word is cut between characters, the character or tag after those it keeps
        // begins the next word.
        const bool cut = cutAfter >= 0 && ownChars >= cutAfter;
        // A piece cut between characters fits by its glyphs' ink too (an "f" that ends it reaches
        // past its advance), so that the box's clip cuts none of it; it keeps one character fewer
        // where it does not. The piece's last run is the one being read.
        if (cut && ownChars > 1 && ownWidth + runWidth + renderer.GlyphOverhang(Style, lastChar) > width &&
            cutBeforeLast())
            continue;
        if (tags && c == QLatin1Char('<') && !cut) {
            TStyleDescriptor next = Style;
            const int tagLength = MatchTag(pos, next);
            if (tagLength > 0) {
                // Tags go with the blanks a word begins with, but those before its first
                // character: the word is read again from them where it leaves its line.
                if (wordStart && firstChar < 0 && leadingBlanks) {
                    const int after = afterTags(pos);
                    if (after >= length || text[after] != QLatin1Char(' '))
                        firstAt(pos);
                }
                // A soft hyphen that only tags follow ends the paragraph: it shows, as the last
                // character does.
                if (buffer.endsWith(kSoftHyphen) && afterTags(pos) >= length) {
                    buffer.back() = kHyphen;
                    bufferMeasured = false;
                }
                flush();
                Style = next;
                runFont = renderer.RunCanvasFont(Style, false);
                pos += tagLength;
                if (pos >= length) {
                    if (!points.empty() && !fitsWhereItStands() && breakAtPoint(ownWidth > width)) {
                        if (watchedStop())
                            return Style;
                        continue;
                    }
                    if (place(FOriginalCharIndex + length + 1) && watchedStop())
                        return Style;
                }
                continue;
            }
        }

        const bool last = pos == length - 1;
        const bool blank = c == QLatin1Char(' ');
        const bool tab = c == QLatin1Char('\t');
        // Judged by the word's own width, whatever tags split it. Only a word that holds text can
        // be over-wide: in a rectangle of negative width an empty word would otherwise end at
        // every character without ever taking one.
        // Nor does it end inside a grapheme: a letter keeps its marks, an emoji its halves.
        const bool overWide = cut || (wordWrap && ownWidth + runWidth > width &&
                                      (!buffer.isEmpty() || word->HasText()) && !insideGrapheme(text, pos));
        if (!(blank || tab || overWide)) {
            const bool softHyphen = c == kSoftHyphen && !wordStart;
            // A hyphen after the word's first character, before its last, where the word may
            // break (preference tells when); so may it after a separator before a digit (or a tag)
            // that joins no number's parts: a "," ";" or "/", or a "." or ":" that follows no digit.
            const bool hardHyphen = wordWrap && platform::wordHyphen(c) && !wordStart && !last;
            const bool separator = breaksBeforeDigits(c, lastChar) && wordWrap && !wordStart && !last &&
                                   (text[pos + 1].isDigit() || (tags && text[pos + 1] == QLatin1Char('<') &&
                                                                afterTags(pos + 1) < length &&
                                                                text[afterTags(pos + 1)].isDigit()));
            if (wordStart && firstChar < 0)
                firstAt(pos);
            // A soft hyphen that ends the paragraph ends a line: it shows as a hyphen.
            buffer += softHyphen && last ? kHyphen : c;
            const bool wasMeasured = bufferMeasured;
            bufferMeasured = false;
            wordStart = false;
            wordEnd = pos;
            lastChar = c;
            ++ownChars;
            if (softHyphen && !last) {
                // The part before it as a line that ends there draws it: with a hyphen.
                const float partWidth = renderer.Measure(runFont, QStringView(buffer).chopped(1).toString() + kHyphen);
                const TWord::TMark kept = word->Mark();
                points.push_back({pos, static_cast<int>(buffer.size()), kept, Style, partWidth, kept.Width + partWidth,
                                  BreakPoint::SoftHyphen});
            }
            // Inside a word a soft hyphen adds no width; the buffer's width is still that of the
            // characters before it, which a run keeps where it ends the run (flush).
            if (c == kSoftHyphen && !last) {
                bufferMeasured = wasMeasured;
            } else if (wordWrap) {
                runWidth = bufferPrefixWidth(pos);
                bufferMeasured = true;
                bufferWidth = runWidth;
                if (hardHyphen || separator) {
                    // The part with the blanks the buffer begins with, which stay on its line.
                    const float partWidth = lead == 0 ? runWidth : renderer.Measure(runFont, buffer);
                    const TWord::TMark kept = word->Mark();
                    points.push_back({pos, static_cast<int>(buffer.size()), kept, Style, partWidth,
                                      kept.Width + partWidth, hardHyphen ? BreakPoint::Hyphen : BreakPoint::Separator});
                }
                if (ownWidth + runWidth > width) {
                    // An over-wide word ends between a list's items, after a hyphen or at a soft
                    // hyphen where it can; one that began with blanks leaves them and its line
                    // first; else it is cut between characters.
                    if (!points.empty() && breakAtPoint(true)) {
                        if (watchedStop())
                            return Style;
                        continue;
                    }
                    if (restartOnNewLine()) {
                        if (watchedStop())
                            return Style;
                        continue;
                    }
                    if (cutBeforeLast())
                        continue;
                }
            }
            if (!last) {
                ++pos;
                continue;
            }
        }

        // The word ends here: at a blank or tab, which is used up; at the paragraph's last
        // character, which joined it above (a blank or tab there ends the word as it would
        // anywhere else, so that a paragraph cut after a blank breaks into the same lines as the
        // text it was cut from); or at the character after an over-wide word, or where it was
        // cut, which begins the next word.
        const bool joined = !(blank || tab || overWide);
        if (tab)
            wordStart = false;
        if (wordStart && blank) {
            ++pos;
            // A leading blank belongs to the word it precedes.
            if (!last) {
                buffer += c;
                bufferMeasured = false;
                aheadValid = false;
                leadingBlanks = leadingBlanks || firstChar < 0;
            }
            continue;
        }

        const bool usedUp = blank || tab || joined;
        const int nextIndex = FOriginalCharIndex + pos + (usedUp ? 2 : 1);
        flush();
        if (!points.empty() && !fitsWhereItStands() && breakAtPoint(ownWidth > width)) {
            if (watchedStop())
                return Style;
            continue;
        }
        if (place(nextIndex)) {
            if (watchedStop())
                return Style;
            continue;
        }
        if (tab) {
            // A word without text before a tab goes; one whose text a tag ended stays.
            if (!word->HasText()) {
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
        if (usedUp)
            ++pos;
        // Blanks that begin a wrapped line stay at the end of the line before it: the line starts
        // after them.
        while (pos < length && text[pos] == QLatin1Char(' ') && line->Words().empty() &&
               line->OriginalCharIndex() == FOriginalCharIndex + pos + 1) {
            ++pos;
            line->SetOriginalCharIndex(FOriginalCharIndex + pos + 1);
        }
        if (pos < length) {
            startWord(pos);
            if (watchedStop())
                return Style;
        }
    }
    // A word alone on a line that it overfills starts a line for the words after it; at the
    // paragraph's end there are none, and that line, empty or holding only the tab that followed
    // the word, would only add height.
    if (FLines.size() > 1) {
        const auto& words = FLines.back()->Words();
        if (std::none_of(words.begin(), words.end(), [](const auto& W) { return !W->IsTab() && W->HasText(); }))
            FLines.pop_back();
    }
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

TAdvancedTextRenderer::TAdvancedTextRenderer(TCanvas& ACanvas, const TpgnFont& AFont, const QRectF& ARect,
                                             float ALineHeight, int AAngle, bool AWordWrap, bool AHtmlTags)
    : TAdvancedTextRenderer(ACanvas, AFont, ARect, ALineHeight, AAngle, AWordWrap, AHtmlTags, true)
{}

TAdvancedTextRenderer::TAdvancedTextRenderer(TCanvas& ACanvas, const TpgnFont& AFont, const QRectF& ARect,
                                             float ALineHeight, int AAngle, bool AWordWrap, bool AHtmlTags,
                                             bool ALinesOnly)
    : FCanvas(ACanvas), FFont(AFont),
      FDisplayRect(Rect::Of(ARect)),
      FLineHeight(ALineHeight),
      // -90 and 270 are the same turn; the width-height swap below must see them alike.
      FAngle(((AAngle % 360) + 360) % 360), FHtmlTags(AHtmlTags), FWordWrap(AWordWrap), FLinesOnly(ALinesOnly)
{
    FFontLineHeight = FFont.GetHeight(FCanvas) + 2;
    if (FLineHeight == 0)
        FLineHeight = FFontLineHeight;

    FFont.AssignToCanvas(FCanvas);
    FBaseCanvasFont = FCanvas.Font();
    FSpaceWidth = MeasureTextWidth(QStringLiteral(" "));

    if (FAngle != 0) {
        float w = FDisplayRect.Width();
        float h = FDisplayRect.Height();
        if ((FAngle >= 90 && FAngle <= 179) || (FAngle >= 270 && FAngle <= 359))
            std::swap(w, h);
        FDisplayRect = Rect{-w / 2, -h / 2, w / 2, h / 2, w, h};
    }
    FLayoutWidth = FDisplayRect.Width();
    FWrapBuffer.reserve(32);
    FWrapAhead.reserve(kPrefixLookAhead + 32);
}

TAdvancedTextRenderer::TAdvancedTextRenderer(TCanvas& ACanvas, const QString& AText, const TpgnFont& AFont,
                                             const QRectF& ARect, TpgnHAlign AHorzAlign, TpgnVAlign AVertAlign,
                                             float ALineHeight, int AAngle, bool AWordWrap, bool AForceJustify,
                                             bool AHtmlTags, bool APDFMode)
    : TAdvancedTextRenderer(ACanvas, AFont, ARect, ALineHeight, AAngle, AWordWrap, AHtmlTags, false)
{
    FText = AText;
    FHorzAlign = AHorzAlign;
    FVertAlign = AVertAlign;
    FForceJustify = AForceJustify;
    FPDFMode = APDFMode;
    const Rect given = Rect::Of(ARect);

    // Paragraphs at line feeds; a CR before a line feed is dropped. Tags carry across paragraphs.
    TStyleDescriptor style = BaseStyle();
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
        FParagraphs.push_back(BreakParagraph(piece, index, style, nullptr));
        index += pieceLength + 1;
        start = end + 1;
    }
    FEndStyle = style;
    while (!FParagraphs.empty() && FParagraphs.back()->IsEmpty())
        FParagraphs.pop_back();

    FReach = LineReach(TTagStyles::Of(FText));
    std::size_t lineCount = 0;
    for (const auto& paragraph : FParagraphs)
        lineCount += paragraph->Lines().size();
    // The block is as high as it measures: the pitches down to the last line and that line's
    // reach, so that a block aligned to the bottom keeps its last line's descenders.
    const float block = lineCount == 0 ? 0 : static_cast<float>(lineCount - 1) * FLineHeight + FReach;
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

double TAdvancedTextRenderer::RuleThickness() const
{
    return std::nearbyint(static_cast<double>(FFont.Size()) * 0.1);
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

float TAdvancedTextRenderer::GlyphOverhang(const TStyleDescriptor& Style, QChar C) const
{
    // Latin letters in the base style, which end most lines, are asked once.
    const bool kept = C.unicode() < kKeptOverhangs && Style == BaseStyle();
    if (kept && FOverhangs.empty())
        FOverhangs.assign(kKeptOverhangs, -1);
    if (kept && FOverhangs[C.unicode()] >= 0)
        return FOverhangs[C.unicode()];
    // Where a text ends, its last glyph stands one advance back from its end, whatever is kerned
    // before it.
    const TCanvasFont font = RunCanvasFont(Style, true);
    const QString glyph(C);
    platform::TextMeasurer& measurer = FCanvas.Measurer();
    const float overhang = std::max(
        0.0f, static_cast<float>(measurer.lineInk(font, glyph, false).right() - measurer.textWidth(font, glyph)));
    if (kept)
        FOverhangs[C.unicode()] = overhang;
    return overhang;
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
    Draw(DisplayRect());
}

void TAdvancedTextRenderer::Draw(const QRectF& OwnBox)
{
    const QTransform saved = FCanvas.Matrix();
    QTransform turned = saved;
    if (FAngle != 0) {
        const float angle = static_cast<float>(-FAngle * std::numbers::pi / 180);
        const float cx = (FDisplayRect.Left + FDisplayRect.Right) / 2;
        const float cy = (FDisplayRect.Top + FDisplayRect.Bottom) / 2;
        turned = CreateRotationAbout(angle, QPointF(cx, cy), saved);
    }
    // The lines are drawn in two passes: those whose ink stays inside the own box without a
    // clip, then the others under one clip to the box. (A clip takes a path in a PDF and, on a
    // picture, work for the picture's whole height.)
    const QRectF deviceBox = saved.mapRect(OwnBox);
    std::vector<std::pair<const TLine*, bool>> lines;
    for (const auto& paragraph : FParagraphs) {
        for (const auto& line : paragraph->Lines()) {
            if (!line->HasInk())
                continue;
            const QRectF ink = line->Ink();
            const bool inside =
                ink.isNull() || platform::pixelsInside(platform::inkPixels(turned.mapRect(ink)), deviceBox);
            lines.emplace_back(line.get(), !inside);
        }
    }
    for (const bool clipped : {false, true}) {
        if (std::none_of(lines.begin(), lines.end(),
                         [clipped](const auto& L) { return L.second == clipped; }))
            continue;
        // The saved state holds the matrix too.
        const TCanvasSaveState state = FCanvas.SaveState();
        if (clipped)
            FCanvas.IntersectClipRect(OwnBox);
        if (FAngle != 0)
            FCanvas.SetMatrix(turned);
        for (const auto& [line, lineClipped] : lines)
            if (lineClipped == clipped)
                line->Draw();
        FCanvas.RestoreState(state);
    }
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
    const float reach = FReach;
    if (reach > height)
        return 0;
    // Each line's top, its pitches summed one by one.
    float top = 0;
    float total = 0;
    bool found = false;
    for (const auto& paragraph : FParagraphs) {
        for (const auto& line : paragraph->Lines()) {
            total = top + reach;
            if (!found && total > height) {
                found = true;
                CharsFit = line->OriginalCharIndex();
                if (FHtmlTags)
                    Style = line->GetStyle();
            }
            top += FLineHeight;
        }
    }
    if (!found)
        CharsFit = static_cast<int>(FText.size());
    return total;
}

float TAdvancedTextRenderer::LineReach(const TTagStyles& Tags) const
{
    platform::TextMeasurer& measurer = FCanvas.Measurer();
    const TFontStyles base = FBaseCanvasFont.Style;
    double reach = 0;
    for (const bool flipBold : {false, true}) {
        for (const bool flipItalic : {false, true}) {
            if ((flipBold && !(FHtmlTags && Tags.Bold)) || (flipItalic && !(FHtmlTags && Tags.Italic)))
                continue;
            TCanvasFont font = FBaseCanvasFont;
            for (const auto& [flip, style] : {std::pair{flipBold, fsBold}, std::pair{flipItalic, fsItalic}}) {
                if (flip && base.Contains(style))
                    font.Style.Exclude(style);
                else if (flip)
                    font.Style.Include(style);
            }
            reach = std::max(reach, measurer.lineHeight(font));
            double pixels = 0;
            if (FHtmlTags && Tags.Subscript &&
                drawablePixels(scriptSize(FFont.Size()), FFont.PixelsPerInch(), pixels)) {
                // Lowered as TRun::Top lowers it.
                font.Size = pixels;
                reach =
                    std::max(reach, static_cast<double>(0.45f * FFontLineHeight) + measurer.lineHeight(font));
            }
        }
    }
    return std::max(FLineHeight, static_cast<float>(reach));
}

std::unique_ptr<TParagraph> TAdvancedTextRenderer::BreakParagraph(const QString& AText, int AOriginalCharIndex,
                                                                  TStyleDescriptor& Style, TWrapWatcher* Watcher)
{
    auto paragraph = std::make_unique<TParagraph>(this, AText, AOriginalCharIndex);
    Style = paragraph->WrapLines(FHtmlTags ? Style : BaseStyle(), Watcher);
    return paragraph;
}

float TAdvancedTextRenderer::CalcWidth() const
{
    float widest = 0;
    for (const auto& paragraph : FParagraphs)
        for (const auto& line : paragraph->Lines())
            widest = std::max(widest, line->Width());
    return widest + FSpaceWidth;
}

// ---- TSplitLayout ----

// Follows a paragraph broken again from where a part ended: notes where the first word of each of
// its lines begins, and stops the breaking at a point where the lines broken before had the same
// state, since from there on the two breakings are one.
class TSplitLayout::Follower : public TWrapWatcher
{
public:
    // Before: the lines broken before, from From on (none: nothing to meet). Points is where the
    // word starts are noted, emptied first.
    Follower(const std::vector<Line>* Before, std::size_t From, std::vector<std::optional<TWrapPoint>>& APoints)
        : Points(APoints), FBefore(Before), FNext(From)
    {
        Points.clear();
    }

    bool WordStarts(const TWrapPoint& Point) override
    {
        if (static_cast<std::size_t>(Point.Line) >= Points.size()) {
            Points.resize(static_cast<std::size_t>(Point.Line) + 1);
            Points.back() = Point;
        }
        if (!FBefore)
            return false;
        const std::vector<Line>& before = *FBefore;
        while (FNext < before.size() && (!before[FNext].Point || before[FNext].Point->Pos < Point.Pos))
            ++FNext;
        if (FNext == before.size())
            return false;
        const TWrapPoint& b = *before[FNext].Point;
        // The same bits: a width that is not a number is the same state too.
        if (b.Pos != Point.Pos || std::bit_cast<std::uint32_t>(b.X) != std::bit_cast<std::uint32_t>(Point.X) ||
            b.Style != Point.Style || b.LineHasWords != Point.LineHasWords || b.LineHasText != Point.LineHasText)
            return false;
        Met = FNext;
        Made = static_cast<std::size_t>(Point.Line) + 1;
        return true;
    }

    // The first word start of each line of the new breaking, where it has one.
    std::vector<std::optional<TWrapPoint>>& Points;
    // The line broken before at whose word start the breaking stopped, and how many lines the new
    // breaking had begun then.
    std::optional<std::size_t> Met;
    std::size_t Made = 0;

private:
    const std::vector<Line>* FBefore;
    std::size_t FNext;
};

void TSplitLayout::Start(const QString& AText)
{
    FText = AText;
    FOffset = 0;
    std::vector<Paragraph>().swap(FParagraphs);
    FFirst = 0;
    FLastWithText = -1;
    FLineCount = 0;
    FSettings.reset();
    FTagStyles.reset();
    std::vector<platform::TextLine>().swap(FPlainLines);
    FPlainSettings.reset();
}

void TSplitLayout::Take(qsizetype N)
{
    FOffset += std::clamp<qsizetype>(N, 0, FText.size() - FOffset);
    // A split that is done keeps nothing of its text.
    if (FOffset == FText.size() && FOffset > 0)
        Start(QString());
}

void TSplitLayout::SplitParagraphs()
{
    // As the renderer splits: at every line feed, a CR before it left out; a text ending in a
    // line feed ends in an empty paragraph.
    FParagraphs.clear();
    FParagraphs.reserve(static_cast<std::size_t>(FText.count(QLatin1Char('\n'))) + 1);
    FFirst = 0;
    FLastWithText = -1;
    FLineCount = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype lineFeed = FText.indexOf(QLatin1Char('\n'), start);
        Paragraph p;
        p.Start = start;
        p.TextEnd = lineFeed < 0 ? FText.size() : lineFeed;
        if (p.TextEnd > p.Start && FText[p.TextEnd - 1] == QLatin1Char('\r'))
            --p.TextEnd;
        if (p.TextEnd > p.Start)
            FLastWithText = static_cast<qsizetype>(FParagraphs.size());
        FParagraphs.push_back(std::move(p));
        if (lineFeed < 0)
            break;
        start = lineFeed + 1;
    }
}

void TSplitLayout::BreakAgain(TAdvancedTextRenderer& Breaker, Paragraph& P, qsizetype Begin,
                              const TStyleDescriptor& Style)
{
    const std::vector<Line>* before = nullptr;
    std::size_t from = P.Head;
    if (P.Begin >= 0) {
        before = &P.Lines;
        // From the line before the first one starting at Begin: no line earlier has a word start
        // at or after Begin.
        const auto it = std::lower_bound(P.Lines.begin() + static_cast<std::ptrdiff_t>(P.Head), P.Lines.end(), Begin,
                                         [](const Line& L, qsizetype Index) { return L.Index < Index; });
        from = std::max(P.Head, static_cast<std::size_t>(it - P.Lines.begin()));
        if (from > P.Head)
            --from;
    }
    Follower follower(before, from, FPoints);
    // The paragraph's characters are read in place, not copied, however much of it is left.
    const QString text = QString::fromRawData(FText.constData() + Begin, std::max(Begin, P.TextEnd) - Begin);
    TStyleDescriptor style = Style;
    const std::unique_ptr<TParagraph> paragraph =
        Breaker.BreakParagraph(text, static_cast<int>(Begin), style, &follower);
    const auto& lines = paragraph->Lines();
    const std::size_t made = follower.Met ? follower.Made : lines.size();
    const auto madeLine = [&](std::size_t k) {
        Line line;
        line.Index = lines[k]->OriginalCharIndex();
        if (k < follower.Points.size())
            line.Point = follower.Points[k];
        return line;
    };

    const qsizetype oldCount = P.Begin >= 0 ? P.LineCount() : 0;
    if (follower.Met) {
        // The lines up to the meeting point are new; those after it stand, and so does the style
        // after the paragraph. The new ones take the places of the old ones they replace when
        // those suffice, so that a long paragraph is not copied for every part.
        const std::size_t met = *follower.Met;
        if (made <= met + 1) {
            P.Head = met + 1 - made;
            for (std::size_t k = 0; k < made; ++k)
                P.Lines[P.Head + k] = madeLine(k);
        } else {
            std::vector<Line> joined;
            joined.reserve(made + P.Lines.size() - met - 1);
            for (std::size_t k = 0; k < made; ++k)
                joined.push_back(madeLine(k));
            joined.insert(joined.end(), P.Lines.begin() + static_cast<std::ptrdiff_t>(met + 1), P.Lines.end());
            P.Lines = std::move(joined);
            P.Head = 0;
        }
    } else {
        P.Lines.clear();
        P.Lines.reserve(lines.size());
        for (std::size_t k = 0; k < lines.size(); ++k)
            P.Lines.push_back(madeLine(k));
        P.Head = 0;
        P.EndStyle = style;
    }
    P.Begin = Begin;
    P.StartStyle = Style;
    FLineCount += P.LineCount() - oldCount;
}

void TSplitLayout::Update(TAdvancedTextRenderer& Breaker)
{
    if (FParagraphs.empty())
        SplitParagraphs();
    // Paragraphs the parts have taken are dropped.
    while (FFirst + 1 < FParagraphs.size() && FParagraphs[FFirst + 1].Start <= FOffset) {
        Paragraph& p = FParagraphs[FFirst];
        if (static_cast<qsizetype>(FFirst) <= FLastWithText && p.Begin >= 0)
            FLineCount -= p.LineCount();
        std::vector<Line>().swap(p.Lines);
        p.Head = 0;
        p.Begin = -1;
        ++FFirst;
    }
    // The rest starts in the base style; each paragraph in the style the one before it leaves.
    // Once a paragraph stands as it was broken, so do all after it.
    TStyleDescriptor style = Breaker.BaseStyle();
    for (qsizetype i = static_cast<qsizetype>(FFirst); i <= FLastWithText; ++i) {
        Paragraph& p = FParagraphs[static_cast<std::size_t>(i)];
        const qsizetype begin = i == static_cast<qsizetype>(FFirst) ? FOffset : p.Start;
        if (p.Begin == begin && p.StartStyle == style)
            break;
        BreakAgain(Breaker, p, begin, style);
        style = p.EndStyle;
    }
}

qsizetype TSplitLayout::CountedLines() const
{
    // Empty paragraphs at the end have no lines, nor has a rest that is only the end of one.
    const auto first = static_cast<qsizetype>(FFirst);
    if (FParagraphs.empty() || first > FLastWithText)
        return 0;
    if (first == FLastWithText && FOffset >= FParagraphs[FFirst].TextEnd)
        return 0;
    return FLineCount;
}

float TSplitLayout::PitchSum(float Pitch, qsizetype Count)
{
    if (FPitchSums.empty() || std::bit_cast<std::uint32_t>(FPitch) != std::bit_cast<std::uint32_t>(Pitch)) {
        FPitch = Pitch;
        FPitchSums.assign(1, 0.0f);
    }
    while (static_cast<qsizetype>(FPitchSums.size()) <= Count)
        FPitchSums.push_back(FPitchSums.back() + Pitch);
    return FPitchSums[static_cast<std::size_t>(Count)];
}

float TSplitLayout::Measure(TCanvas& ACanvas, const TpgnFont& AFont, const QRectF& ARect, float ALineHeight,
                            int AAngle, bool AWordWrap, bool AHtmlTags, int& CharsFit)
{
    CharsFit = 0;
    TAdvancedTextRenderer breaker(ACanvas, AFont, ARect, ALineHeight, AAngle, AWordWrap, AHtmlTags);
    const float pitch = breaker.LineHeight();
    // The rectangle's own height, as the renderer takes it.
    const float height = static_cast<float>(ARect.height());
    // What the whole text's tags allow, so that every part reaches as far whatever styles its
    // lines carry over.
    if (!FTagStyles)
        FTagStyles = TTagStyles::Of(FText);
    const float reach = breaker.LineReach(*FTagStyles);
    if (reach > height)
        return 0;

    const Settings settings{AFont.Name(),
                            std::bit_cast<std::uint32_t>(AFont.Size()),
                            std::bit_cast<std::uint32_t>(AFont.PixelsPerInch()),
                            AFont.Style(),
                            AFont.Color(),
                            std::bit_cast<std::uint32_t>(breaker.LayoutWidth()),
                            AWordWrap,
                            AHtmlTags};
    if (settings != FSettings) {
        FParagraphs.clear();
        FSettings = settings;
    }
    try {
        Update(breaker);
    } catch (...) {
        // A colour that does not convert: nothing half broken is kept.
        FParagraphs.clear();
        throw;
    }

    const qsizetype counted = CountedLines();
    // Each line's top, its pitches summed one by one.
    float top = 0;
    bool found = false;
    qsizetype seen = 0;
    for (std::size_t i = FFirst; !found && seen < counted; ++i) {
        const Paragraph& p = FParagraphs[i];
        for (std::size_t k = p.Head; k < p.Lines.size(); ++k) {
            ++seen;
            if (top + reach > height) {
                found = true;
                CharsFit = static_cast<int>(p.Lines[k].Index - FOffset);
                break;
            }
            top += pitch;
        }
    }
    if (!found)
        CharsFit = static_cast<int>(FText.size() - FOffset);
    return counted == 0 ? 0 : PitchSum(pitch, counted - 1) + reach;
}

double TSplitLayout::MeasurePlain(TCanvas& ACanvas, const TpgnFont& AFont, double AWidth, double ARoom,
                                  bool AWordWrap, int& CharsFit)
{
    CharsFit = 0;
    // The line breaks that end the text draw empty lines only: they go with the part that takes
    // the last written line and make no part of their own.
    const QStringView rest = withoutEndingBreaks(Rest());
    const qsizetype restSize = FText.size() - FOffset;
    if (rest.isEmpty()) {
        CharsFit = static_cast<int>(restSize);
        return 0;
    }
    AFont.AssignToCanvas(ACanvas);
    const PlainSettings settings{ACanvas.Font(), std::bit_cast<std::uint64_t>(AWidth), AWordWrap};
    const auto startsBefore = [](const platform::TextLine& L, qsizetype Offset) { return L.Start < Offset; };
    auto first = std::lower_bound(FPlainLines.begin(), FPlainLines.end(), FOffset, startsBefore);
    if (settings != FPlainSettings || first == FPlainLines.end() || first->Start != FOffset) {
        ACanvas.Measurer().textLines(ACanvas.Font(), rest.toString(), AWidth, AWordWrap, FPlainLines);
        for (platform::TextLine& line : FPlainLines)
            line.Start += FOffset;
        FPlainSettings = settings;
        first = FPlainLines.begin();
    }
    // The lines from any line on lie as laying out the text from there lays them, one top lower.
    // A line's top and bottom depend only on how many lines stand above it, so the k-th line of
    // the rest reaches as far down as the k-th line laid out: the same number, where subtracting
    // the rest's first top would round otherwise. A line fits when its bottom is within the room
    // in the report's own units; the margin absorbs only the rounding of the room.
    const auto from = static_cast<std::size_t>(first - FPlainLines.begin());
    const std::size_t count = FPlainLines.size() - from;
    std::size_t fit = 0;
    while (fit < count && FPlainLines[fit].Bottom <= ARoom + kFitMargin)
        ++fit;
    if (fit == 0)
        return 0;
    CharsFit = static_cast<int>(fit == count ? restSize : FPlainLines[from + fit].Start - FOffset);
    return FPlainLines[count - 1].Bottom;
}
