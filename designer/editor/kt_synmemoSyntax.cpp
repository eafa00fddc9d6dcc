// The code editor's highlighting: the scanner, the attribute codes and the text styles.

#include "designer/editor/kt_synmemo.h"

#include "platform/Canvas.h"
#include "script/kt_iilparserGrammar.h"
#include "script/kt_init.h"
#include "script/kt_itools.h"

#include <QSet>

#include <utility>

// The scanning rules of one syntax. makeRules builds one set per syntax and RulesOf keeps them for
// the life of the program. ScanLine reads the current set through FRules.
struct TktSyntaxMemo::SyntaxRules
{
    QStringList LineComments;
    // The order matters: when a block comment runs past the end of a line, ScanLine returns the
    // block's index plus one as the line state. Rescan stores those states, so a state number
    // always points to a position here.
    std::vector<std::pair<QString, QString>> Blocks; // opener, closer
    QChar Quote;                                     // null: no strings
    bool Escapes = false;                            // a backslash takes the next character
    // ScanLine lowercases each identifier before looking it up, so matching ignores case: "BEGIN"
    // and "Begin" both match "begin".
    QSet<QString> Keywords;                          // lower case
};

namespace {

using Rules = TktSyntaxMemo::SyntaxRules;

// Splits a comma list into a set. SkipEmptyParts keeps a trailing or doubled comma from adding an
// empty keyword, and a repeated word is stored once.
QSet<QString> keywordSet(const char* List)
{
    QSet<QString> set;
    for (const QString& word : QString::fromLatin1(List).split(u',', Qt::SkipEmptyParts))
        set.insert(word);
    return set;
}

// Splits at the first comma only: "(*,*)" gives ("(*", "*)"). A value with no comma becomes the
// opener with an empty closer.
std::pair<QString, QString> blockDefinition(const QString& Value)
{
    const qsizetype comma = Value.indexOf(u',');
    if (comma < 0)
        return {Value, QString()};
    return {Value.left(comma), Value.mid(comma + 1)};
}

// The comment forms and string quote as the script engine reads them: its tokenizer's defaults,
// then the switches of the language's grammar. Keywords stay the editor's own list. When the
// language cannot be read, the defaults stand.
void readGrammar(Rules& R, const QString& Language)
{
    // The defaults are set before the try block, so if anything throws, the defaults still apply
    // to any switch that was not reached.
    R.LineComments = {QStringLiteral("//")};
    QString line2;
    std::pair<QString, QString> block1{QStringLiteral("{"), QStringLiteral("}")};
    std::pair<QString, QString> block2{QStringLiteral("(*"), QStringLiteral("*)")};
    R.Quote = u'\'';
    R.Escapes = false;
    try {
        ktInitialize();
        const auto grammar = ktCompileGrammar(ktGetLanguage(Language));
        // Unknown switch names are ignored. If a switch name appears twice, the later value wins.
        for (const auto& [name, value] : grammar->switches) {
            if (name == u"commentline1")
                R.LineComments[0] = value;
            else if (name == u"commentline2")
                line2 = value;
            else if (name == u"commentblock1")
                block1 = blockDefinition(value);
            else if (name == u"commentblock2")
                block2 = blockDefinition(value);
            else if (name == u"stringquotes")
                R.Quote = value.isEmpty() ? QChar() : value[0];
            else if (name == u"specstrchar" && value == u"1")
                R.Escapes = true;
        }
    } catch (const std::exception&) {
    }
    // The second line-comment form is added only when the grammar supplies one.
    if (!line2.isEmpty())
        R.LineComments << line2;
    // ScanLine reads opener[0], so every opener must be non-empty. An empty commentline1 switch
    // therefore removes that comment form for the syntax.
    R.LineComments.removeAll(QString());
    // Blocks with an empty opener are dropped for the same reason. block1 is pushed first, so it
    // gets state 1 whenever both blocks exist.
    for (const auto& block : {block1, block2})
        if (!block.first.isEmpty())
            R.Blocks.push_back(block);
}

// The four script syntaxes take their comment and quote rules from the engine's grammar and their
// keywords from fixed lists. SQL rules are fixed entirely. stText leaves everything empty: no
// comments, a null quote and no keywords, so every character scans as caText.
Rules makeRules(TSyntaxType Type)
{
    Rules r;
    switch (Type) {
    case stPascal:
        readGrammar(r, QStringLiteral("PascalScript"));
        r.Keywords = keywordSet("and,array,begin,case,const,div,do,downto,else,end,except,finally,for,function,if,in,"
                                "is,mod,nil,not,of,or,procedure,program,repeat,shl,shr,string,then,to,try,until,"
                                "uses,var,while,with,xor");
        break;
    case stCpp:
        readGrammar(r, QStringLiteral("C++Script"));
        r.Keywords = keywordSet("bool,break,case,char,continue,define,default,delete,do,double,else,except,finally,"
                                "float,for,if,include,int,is,new,return,string,switch,try,variant,void,while");
        break;
    case stJs:
        readGrammar(r, QStringLiteral("JScript"));
        r.Keywords = keywordSet("break,case,continue,default,delete,do,else,except,finally,for,function,import,in,"
                                "is,if,new,return,switch,try,var,while,with");
        break;
    case stVB:
        readGrammar(r, QStringLiteral("BasicScript"));
        r.Keywords = keywordSet("addressof,and,as,byref,byval,case,catch,delete,dim,do,else,elseif,end,endif,exit,"
                                "finally,for,function,if,imports,is,loop,mod,new,next,not,or,rem,return,select,set,"
                                "step,sub,then,to,try,wend,while,with,xor");
        break;
    case stSQL:
        r.LineComments = {QStringLiteral("--")};
        r.Blocks = {{QStringLiteral("/*"), QStringLiteral("*/")}};
        r.Quote = u'"';
        r.Keywords = keywordSet(
            "active,after,all,alter,and,any,as,asc,ascending,at,auto,base_name,before,begin,between,by,cache,cast,"
            "check,column,commit,committed,computed,conditional,constraint,containing,count,create,current,cursor,"
            "database,debug,declare,default,delete,desc,descending,distinct,do,domain,drop,else,end,entry_point,"
            "escape,exception,execute,exists,exit,external,extract,filter,for,foreign,from,full,function,generator,"
            "grant,group,having,if,in,inactive,index,inner,insert,into,is,isolation,join,key,left,level,like,merge,"
            "names,no,not,null,of,on,only,or,order,outer,parameter,password,plan,position,primary,privileges,"
            "procedure,protected,read,retain,returns,revoke,right,rollback,schema,select,set,shadow,shared,snapshot,"
            "some,suspend,table,then,to,transaction,trigger,uncommitted,union,unique,update,user,using,values,view,"
            "wait,when,where,while,with,work");
        break;
    case stText: break;
    }
    return r;
}

bool isIdentStart(char16_t C)
{
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_';
}

bool isIdentChar(char16_t C)
{
    return isIdentStart(C) || (C >= u'0' && C <= u'9');
}

void fill(QByteArray& Codes, qsizetype From, qsizetype To, char Code)
{
    std::fill(Codes.begin() + From, Codes.begin() + To, Code);
}

} // namespace

// Indexing uses the type value clamped to the range stPascal..stText. This depends on the array
// initialiser listing the syntaxes in the enum's order. The static array outlives every editor,
// which is why FRules can hold a plain pointer into it.
const TktSyntaxMemo::SyntaxRules& TktSyntaxMemo::RulesOf(TSyntaxType Type)
{
    // Read once per syntax: the grammars do not change while a program runs.
    static const std::array<Rules, 6> all = {makeRules(stPascal), makeRules(stCpp), makeRules(stJs),
                                             makeRules(stVB),     makeRules(stSQL), makeRules(stText)};
    return all[std::clamp<int>(Type, stPascal, stText)];
}

// State 0 is plain code; state k > 0 is inside block comment k, which started on an earlier line.
uint8_t TktSyntaxMemo::ScanLine(const QString& Line, uint8_t State, QByteArray& Codes) const
{
    // FRules must already point at a rule set, which SetSyntaxType arranges, before any line is
    // scanned.
    const Rules& r = *FRules;
    const qsizetype n = Line.size();
    // One code per character: Codes always ends up exactly as long as the line.
    Codes.resize(n);
    const QChar* s = Line.constData();
    qsizetype i = 0;
    // The line continues a block comment, so its closer is searched for from column 0. If no
    // closer is found, the whole line is comment and the same state is returned, carrying the
    // comment on to the next line.
    if (State > 0) {
        const QString& closer = r.Blocks[State - 1].second;
        const qsizetype end = Line.indexOf(closer);
        if (end < 0) {
            fill(Codes, 0, n, caComment);
            return State;
        }
        i = end + closer.size();
        fill(Codes, 0, i, caComment);
    }
    // The checks run in a fixed order: line comment, block comment, string, identifier, then any
    // other character. The first match wins. In Pascal, "x := 1; // (* note" hits "//" first and
    // returns 0, so the "(*" after it opens nothing.
    while (i < n) {
        const char16_t c = s[i].unicode();
        bool matched = false;
        // Comparing the first character first avoids a substring comparison at most positions.
        for (const QString& opener : r.LineComments) {
            if (opener[0] == c && QStringView(Line).mid(i).startsWith(opener)) {
                fill(Codes, i, n, caComment);
                return 0;
            }
        }
        // The loop stops at the first block whose opener matches, so the order of Blocks decides
        // between openers that share a prefix.
        for (size_t k = 0; k < r.Blocks.size() && !matched; ++k) {
            const auto& [opener, closer] = r.Blocks[k];
            if (opener[0] != c || !QStringView(Line).mid(i).startsWith(opener))
                continue;
            // The closer is looked for after the whole opener, as the engine does.
            const qsizetype end = Line.indexOf(closer, i + opener.size());
            if (end < 0) {
                fill(Codes, i, n, caComment);
                // Returning k + 1 makes the next line start inside block k.
                return static_cast<uint8_t>(k + 1);
            }
            fill(Codes, i, end + closer.size(), caComment);
            i = end + closer.size();
            matched = true;
        }
        if (matched)
            continue;
        // A string runs to the next quote. With Escapes on, a backslash skips the character after
        // it, so 'a\'b' stays a single string. A string never carries past the end of the line,
        // because line states only record block comments.
        if (!r.Quote.isNull() && c == r.Quote.unicode()) {
            qsizetype j = i + 1;
            while (j < n && s[j] != r.Quote) {
                if (r.Escapes && s[j] == u'\\')
                    ++j;
                ++j;
            }
            // j + 1 includes the closing quote. For an unterminated string j is already n, or n +
            // 1 after a trailing backslash, so min clamps the end. For example, "'ab" gives n = 3,
            // j = 3 and end = 3.
            const qsizetype end = std::min(j + 1, n);
            fill(Codes, i, end, caString);
            i = end;
            continue;
        }
        // Identifiers are ASCII letters, digits and underscores. A digit cannot start one, so each
        // digit of a number, like any non-ASCII character, falls through to the single-character
        // branch below.
        if (isIdentStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(s[j].unicode()))
                ++j;
            // For stText the Keywords set is empty, and this check skips the lowercase copy
            // entirely.
            const bool keyword = !r.Keywords.isEmpty() && r.Keywords.contains(Line.mid(i, j - i).toLower());
            fill(Codes, i, j, keyword ? caKeyword : caText);
            i = j;
            continue;
        }
        Codes[i] = caText;
        ++i;
    }
    // Reaching the end of the line outside any block comment means the next line starts in plain
    // code.
    return 0;
}

// FText, FSynLines and FLineState are kept in step. FLineState holds one more entry than there are
// lines, and its last entry is the state after the final line.
void TktSyntaxMemo::ReplaceLines(int First, int Count, const QStringList& NewLines)
{
    // Once lines come or go, a selection reaching past the first replaced line marks text that moved
    // or is gone, and may name lines the text no longer has: it goes. One above the edit stays.
    const int added = static_cast<int>(NewLines.size());
    if (added != Count && std::max(FSelStart.y(), FSelEnd.y()) > First)
        ClearSel();
    // The entry state of line First depends only on the lines above it. It is saved here because
    // the erase and insert below shift the entries, and it is put back at First so the rescan
    // starts from the correct state.
    const uint8_t entry = FLineState[First];
    FText.remove(First, Count);
    FSynLines.erase(FSynLines.begin() + First, FSynLines.begin() + First + Count);
    FLineState.erase(FLineState.begin() + First, FLineState.begin() + First + Count);
    for (int k = 0; k < added; ++k)
        FText.insert(First + k, NewLines[k]);
    // The new lines get empty code arrays, which Rescan fills.
    FSynLines.insert(FSynLines.begin() + First, added, QByteArray());
    FLineState.insert(FLineState.begin() + First, added, uint8_t(0));
    // At least one line must always exist, as SetAllLines also ensures. Adding a state entry keeps
    // FLineState at the line count plus one.
    if (FText.isEmpty()) {
        FText << QString();
        FSynLines.emplace_back();
        FLineState.insert(FLineState.begin(), uint8_t(0));
    }
    FLineState[First] = entry;
    // Rescan covers at least the new lines and then continues while states differ. For example,
    // typing an unclosed "{" in Pascal changes the state after that line, so the following lines
    // are rescanned until one starts in the state it had before.
    Rescan(First, added);
}

void TktSyntaxMemo::SetAllLines(QStringList Lines)
{
    ClearSel();
    FText = std::move(Lines);
    if (FText.isEmpty())
        FText << QString();
    FSynLines.assign(FText.size(), QByteArray());
    // One entry per line plus one for the state after the last line.
    FLineState.assign(FText.size() + 1, uint8_t(0));
    Rescan(0, LineCount());
}

// Scans from line First: the MinLines lines given, then on until a line starts in the state it
// started in before, since from there on the codes cannot differ.
void TktSyntaxMemo::Rescan(int First, int MinLines)
{
    const int n = LineCount();
    uint8_t state = FLineState[First];
    int i = First;
    while (i < n) {
        FLineState[i] = state;
        state = ScanLine(FText[i], state, FSynLines[i]);
        ++i;
        // The early stop is tested only after MinLines lines have been scanned, and never once the
        // last line has been passed.
        if (i >= First + MinLines && i < n && FLineState[i] == state)
            return;
    }
    // The scan reached the end of the text, so the final state goes into the extra entry.
    FLineState[n] = state;
    update();
}

void TktSyntaxMemo::UpdateSyntax()
{
    FLineState.assign(FText.size() + 1, uint8_t(0));
    Rescan(0, LineCount());
    update();
}

void TktSyntaxMemo::SetSyntaxType(TSyntaxType Value)
{
    FSyntaxType = Value;
    FRules = &RulesOf(Value);
    UpdateSyntax();
}

// P is 1-based: x is the column and y is the line. A position outside the scanned codes, such as
// past the end of a line, reads as caText.
TCharAttrs TktSyntaxMemo::GetCharAttr(const QPoint& P) const
{
    TCharAttrs attrs;
    const int y = P.y() - 1;
    if (y >= 0 && y < static_cast<int>(FSynLines.size()) && P.x() >= 1 && P.x() <= FSynLines[y].size())
        attrs.Include(static_cast<TCharAttr>(FSynLines[y][P.x() - 1]));
    else
        attrs.Include(caText);
    if (HasSelection()) {
        // Positions are folded into one number, line × MaxLength + column, so a single comparison
        // orders them. With MaxLength 1024, (3, 2) becomes 2051. A point counts as selected from
        // the start inclusive to the end exclusive, whichever end comes first.
        const qint64 a = qint64(FSelStart.y()) * MaxLength + FSelStart.x();
        const qint64 b = qint64(FSelEnd.y()) * MaxLength + FSelEnd.x();
        const qint64 key = qint64(P.y()) * MaxLength + P.x();
        if (key >= std::min(a, b) && key < std::max(a, b))
            attrs.Include(caSelected);
    }
    return attrs;
}

const TktFontSettings& TktSyntaxMemo::StyleOf(TCharAttrs Attributes) const
{
    // Text, comment, keyword, string: a later one wins.
    const TktFontSettings* style = FFontSettings.get();
    const std::pair<TCharAttr, const TktFontSettings*> styles[] = {
        {caText, FTextAttr.get()}, {caComment, FCommentAttr.get()}, {caKeyword, FKeywordAttr.get()},
        {caString, FStringAttr.get()}};
    for (const auto& [code, candidate] : styles)
        if (Attributes.Contains(code))
            style = candidate;
    return *style;
}

void TktSyntaxMemo::SetAttr(TCanvas& Canvas, TCharAttrs Attributes) const
{
    const TktFontSettings& style = StyleOf(Attributes);
    Canvas.SetFont(style.Font());
    Canvas.SetFill(style.Fill());
}

// Only family and size are copied into the four styles. MeasureCell runs afterwards because the
// character cell depends on them.
void TktSyntaxMemo::SetFontSettings(const TktFontSettings& Value)
{
    FFontSettings->Assign(&Value);
    // The styles follow the base font's family and size and keep their own style and colour.
    for (TktFontSettings* style : {FTextAttr.get(), FCommentAttr.get(), FKeywordAttr.get(), FStringAttr.get()}) {
        TCanvasFont f = style->Font();
        f.Family = Value.Font().Family;
        f.Size = Value.Font().Size;
        style->SetFont(f);
    }
    MeasureCell();
    update();
}

// Assigns the style, then rescans the whole text and repaints it.
void TktSyntaxMemo::SetStyle(TktFontSettings& Style, const TktFontSettings& Value)
{
    Style.Assign(&Value);
    UpdateSyntax();
}

void TktSyntaxMemo::SetTextAttr(const TktFontSettings& Value)
{
    SetStyle(*FTextAttr, Value);
}

void TktSyntaxMemo::SetCommentAttr(const TktFontSettings& Value)
{
    SetStyle(*FCommentAttr, Value);
}

void TktSyntaxMemo::SetKeywordAttr(const TktFontSettings& Value)
{
    SetStyle(*FKeywordAttr, Value);
}

void TktSyntaxMemo::SetStringAttr(const TktFontSettings& Value)
{
    SetStyle(*FStringAttr, Value);
}

// The block colours only affect painting, so a repaint is enough.
void TktSyntaxMemo::SetBlockColor(TAlphaColor Value)
{
    FBlockColor = Value;
    update();
}

void TktSyntaxMemo::SetBlockFontColor(TAlphaColor Value)
{
    FBlockFontColor = Value;
    update();
}
