// The front half of TktILParser: script text to intermediate code by walking the grammar.

#include "script/kt_iconst.h"
#include "script/kt_iilparser.h"
#include "script/kt_iilparserGrammar.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_itools.h"

#include "rtl/Exception.h"
#include "rtl/StringList.h"

#include <QBuffer>
#include <QFile>
#include <QSet>

#include <deque>
#include <map>
#include <mutex>

// ---------------------------------------------------------------------------------------------
// Grammar compilation

namespace {

// The kind of a rule element by its lower-case name; any other name refers to a rule.
TktGrammarElement::Kind kindOf(const QString& lowerName)
{
    static const QHash<QString, TktGrammarElement::Kind> kinds = {
        {QStringLiteral("char"), TktGrammarElement::Char},
        {QStringLiteral("keyword"), TktGrammarElement::Keyword},
        {QStringLiteral("ident"), TktGrammarElement::Ident},
        {QStringLiteral("number"), TktGrammarElement::Number},
        {QStringLiteral("string"), TktGrammarElement::String},
        {QStringLiteral("pgstring"), TktGrammarElement::PGString},
        {QStringLiteral("eol"), TktGrammarElement::Eol},
        {QStringLiteral("sequence"), TktGrammarElement::Sequence},
        {QStringLiteral("switch"), TktGrammarElement::Switch},
        {QStringLiteral("optionalswitch"), TktGrammarElement::OptionalSwitch},
        {QStringLiteral("optional"), TktGrammarElement::Optional},
        {QStringLiteral("loop"), TktGrammarElement::Loop},
        {QStringLiteral("optionalloop"), TktGrammarElement::OptionalLoop},
    };
    return kinds.value(lowerName, TktGrammarElement::Reference);
}

class GrammarCompiler
{
public:
    explicit GrammarCompiler(TktCompiledGrammar& g) : FG(g) {}

    void compile()
    {
        const TktXMLItem* root = FG.doc->Root();
        // Messages and switches first: elements look their "err" keys up.
        for (int i = 0; i < root->Count(); ++i) {
            const TktXMLItem* item = root->Items(i);
            const QString name = item->Name().toLower();
            if (name == u"parser")
                readParser(item);
            else if (name == u"types" && !FG.types)
                FG.types = item;
        }
        for (int i = 0; i < root->Count(); ++i) {
            const TktXMLItem* item = root->Items(i);
            const QString name = item->Name().toLower();
            if (name == u"parser" || name == u"types" || FRules.contains(name))
                continue;
            TktGrammarElement* rule = newElement();
            FRules.insert(name, rule);
            FRuleItems.emplace_back(rule, item);
        }
        for (auto& [rule, item] : FRuleItems)
            fill(*rule, item, true);
        for (TktGrammarElement* ref : FReferences)
            ref->rule = FRules.value(ref->name, nullptr);
        FG.program = FRules.value(QStringLiteral("program"), nullptr);
        if (!FG.program) {
            TktGrammarElement* empty = newElement();
            empty->kind = TktGrammarElement::RuleDef;
            empty->name = QStringLiteral("program");
            FG.program = empty;
        }
        computeFirstSets();
    }

private:
    TktGrammarElement* newElement()
    {
        FG.elements.push_back(std::make_unique<TktGrammarElement>());
        return FG.elements.back().get();
    }

    void readParser(const TktXMLItem* parser)
    {
        for (int i = 0; i < parser->Count(); ++i) {
            const TktXMLItem* item = parser->Items(i);
            const QString name = item->Name().toLower();
            if (name == u"keywords") {
                for (int k = 0; k < item->Count(); ++k)
                    FG.keywords.append(item->Items(k)->Name());
            } else if (name == u"errors") {
                for (int k = 0; k < item->Count(); ++k) {
                    const QString key = item->Items(k)->Name().toLower();
                    if (!FErrors.contains(key))
                        FErrors.insert(key, item->Items(k)->Prop(QStringLiteral("text")));
                }
            } else {
                FG.switches.emplace_back(name, item->Prop(QStringLiteral("text")));
            }
        }
    }

    // Reads the attributes and children of item into e (the kind from the element name, unless it
    // is a rule definition).
    void fill(TktGrammarElement& e, const TktXMLItem* item, bool ruleDef)
    {
        e.name = item->Name().toLower();
        e.kind = ruleDef ? TktGrammarElement::RuleDef : kindOf(e.name);
        e.text = item->Prop(QStringLiteral("text")).toLower();
        e.node = item->Prop(QStringLiteral("node")).toLower();
        e.usesNode = e.node == u"uses";
        e.add = item->Prop(QStringLiteral("add"));
        e.hasAddText = item->PropExists(QStringLiteral("addtext"));
        e.addText = item->Prop(QStringLiteral("addtext"));
        e.term = item->Prop(QStringLiteral("term")) == u"1";
        const QString skip = item->Prop(QStringLiteral("skip"));
        e.noSkip = skip == u"0";
        e.skipError = skip == u"1";
        switch (e.kind) {
        case TktGrammarElement::RuleDef:
        case TktGrammarElement::Sequence:
        case TktGrammarElement::Optional:
        case TktGrammarElement::OptionalSwitch:
        case TktGrammarElement::Loop:
        case TktGrammarElement::OptionalLoop: break; // no message of their own
        default:
            const QString key = item->Prop(QStringLiteral("err")).toLower();
            if (!key.isEmpty())
                e.errorText = FErrors.value(key);
        }
        switch (e.kind) {
        case TktGrammarElement::Switch:
        case TktGrammarElement::OptionalSwitch:
        case TktGrammarElement::Optional:
        case TktGrammarElement::Loop:
        case TktGrammarElement::OptionalLoop:
            // Choices and repetitions neither wrap nor emit.
            e.node.clear();
            e.usesNode = false;
            e.add.clear();
            break;
        default: break;
        }
        if (e.kind == TktGrammarElement::Reference)
            FReferences.push_back(&e);
        for (int i = 0; i < item->Count(); ++i) {
            TktGrammarElement* child = newElement();
            fill(*child, item->Items(i), false);
            e.children.push_back(child);
        }
    }

    // The first sets of all elements. Token sets follow the tokenizer switches that decide what
    // starts a token (identifier characters, string quotes, the hex prefix).
    void computeFirstSets()
    {
        TktParser tokens;
        for (const auto& [name, value] : FG.switches) {
            if (name == u"identchars")
                tokens.ConstructCharset(value);
            else if (name == u"stringquotes")
                tokens.SetStringQuotes(value);
            else if (name == u"hexsequence")
                tokens.SetHexSequence(value);
        }
        for (auto& e : FG.elements)
            firstSet(*e, tokens, 0);
    }

    // Computes e's set once (elements met again on the way, through a cycle of rules, stay
    // unknown: they may start with anything).
    void firstSet(TktGrammarElement& e, const TktParser& tokens, int depth)
    {
        if (FFirstState.contains(&e))
            return;
        FFirstState.insert(&e);
        if (depth > 200)
            return;
        const auto from = [&](const TktGrammarElement* source) {
            // Elements are owned (non-const) by the grammar; children point to them as const.
            auto* child = const_cast<TktGrammarElement*>(source);
            firstSet(*child, tokens, depth + 1);
            return child->firstKnown;
        };
        const auto addIdentStart = [&] {
            for (int c = 0; c < 128; ++c) {
                if (tokens.IsIdentChar(QChar(c)) && !(c >= '0' && c <= '9'))
                    e.firstAscii.set(static_cast<size_t>(c));
            }
            e.firstOther = true;
        };
        const auto addLetter = [&](QChar c) {
            // A word given by its text: both cases of its first letter (other characters: anything).
            if (c.unicode() >= 128)
                return false;
            const char16_t u = c.unicode();
            e.firstAscii.set(u);
            if (u >= 'a' && u <= 'z')
                e.firstAscii.set(static_cast<size_t>(u - 32));
            if (u >= 'A' && u <= 'Z')
                e.firstAscii.set(static_cast<size_t>(u + 32));
            return true;
        };
        bool known = false;
        switch (e.kind) {
        case TktGrammarElement::Char:
            if (e.errorText.isEmpty() && !e.noSkip && e.text.size() == 1 && e.text[0].unicode() < 128) {
                e.firstAscii.set(e.text[0].unicode());
                known = true;
            }
            break;
        case TktGrammarElement::Keyword:
        case TktGrammarElement::Ident:
            if (!e.errorText.isEmpty())
                break;
            if (e.text.isEmpty()) {
                addIdentStart();
                known = true;
            } else {
                known = addLetter(e.text[0]);
            }
            break;
        case TktGrammarElement::Number:
            if (!e.errorText.isEmpty())
                break;
            for (int c = 0; c < 128; ++c) {
                const bool digit = c >= '0' && c <= '9';
                const bool hexLetter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
                if (digit || (tokens.HexSequence().isEmpty() && hexLetter))
                    e.firstAscii.set(static_cast<size_t>(c));
            }
            if (!tokens.HexSequence().isEmpty()) {
                if (tokens.HexSequence()[0].unicode() >= 128)
                    e.firstOther = true;
                else
                    e.firstAscii.set(tokens.HexSequence()[0].unicode());
            }
            known = true;
            break;
        case TktGrammarElement::String:
            if (!e.errorText.isEmpty())
                break;
            e.firstAscii.set('#');
            if (!tokens.StringQuotes().isEmpty()) {
                if (tokens.StringQuotes()[0].unicode() >= 128)
                    e.firstOther = true;
                else
                    e.firstAscii.set(tokens.StringQuotes()[0].unicode());
            }
            known = true;
            break;
        case TktGrammarElement::Eol:
            if (!e.errorText.isEmpty())
                break;
            e.firstAscii.set('\r');
            e.firstAscii.set('\n');
            e.firstAtEnd = true;
            known = true;
            break;
        case TktGrammarElement::Reference:
            // Failing records the reference's message; an unknown rule raises.
            if (e.errorText.isEmpty() && e.rule && from(e.rule)) {
                copyFirst(e, *e.rule);
                known = true;
            }
            break;
        case TktGrammarElement::Sequence:
        case TktGrammarElement::RuleDef:
        case TktGrammarElement::Loop:
            // A sequence emits its node and add before its children run; a rule's "uses" node
            // includes units even when it fails.
            if (!e.add.isEmpty() || e.usesNode ||
                (e.kind == TktGrammarElement::Sequence && !e.node.isEmpty()))
                break;
            if (!e.children.empty() && from(e.children.front())) {
                copyFirst(e, *e.children.front());
                known = true;
            }
            break;
        case TktGrammarElement::Switch:
            if (!e.errorText.isEmpty() || e.children.empty())
                break;
            known = true;
            for (const TktGrammarElement* child : e.children) {
                if (!from(child)) {
                    known = false;
                    break;
                }
                e.firstAscii |= child->firstAscii;
                e.firstOther = e.firstOther || child->firstOther;
                e.firstAtEnd = e.firstAtEnd || child->firstAtEnd;
            }
            break;
        default: break; // optional elements always succeed; report-data references read anything
        }
        e.firstKnown = known;
        if (!known) {
            e.firstAscii.reset();
            e.firstOther = false;
            e.firstAtEnd = false;
        }
    }

    static void copyFirst(TktGrammarElement& to, const TktGrammarElement& from)
    {
        to.firstAscii = from.firstAscii;
        to.firstOther = from.firstOther;
        to.firstAtEnd = from.firstAtEnd;
    }

    TktCompiledGrammar& FG;
    QSet<const TktGrammarElement*> FFirstState; // elements whose set is computed or being computed
    QHash<QString, QString> FErrors;
    QHash<QString, TktGrammarElement*> FRules;
    std::vector<std::pair<TktGrammarElement*, const TktXMLItem*>> FRuleItems;
    std::vector<TktGrammarElement*> FReferences;
};

} // namespace

std::shared_ptr<const TktCompiledGrammar> ktCompileGrammar(const QString& GrammarText)
{
    // Grammars are few and parsed often (every compile, every Evaluate): keep the compiled forms.
    static std::mutex lock;
    static std::map<QString, std::shared_ptr<const TktCompiledGrammar>> cache;
    std::lock_guard<std::mutex> guard(lock);
    if (auto it = cache.find(GrammarText); it != cache.end())
        return it->second;

    auto g = std::make_shared<TktCompiledGrammar>();
    g->doc = std::make_unique<TktXMLDocument>();
    QByteArray bytes = GrammarText.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    g->doc->LoadFromStream(buffer);
    GrammarCompiler(*g).compile();
    if (cache.size() >= 32)
        cache.clear();
    cache.emplace(GrammarText, g);
    return g;
}

// ---------------------------------------------------------------------------------------------
// The grammar interpreter

namespace {

// The attribute value as the front end stores it: besides what StrToXML escapes, the ampersand
// becomes "&#38;", so that the reader gives back exactly what the script wrote ("&#60;" in a
// string literal stays those five characters).
void appendEscaped(QString& out, QStringView value)
{
    for (QChar c : value) {
        switch (c.unicode()) {
        case 10: out += QLatin1String("&#10;"); break;
        case 13: out += QLatin1String("&#13;"); break;
        case 34: out += QLatin1String("&#34;"); break;
        case 38: out += QLatin1String("&#38;"); break;
        case 60: out += QLatin1String("&#60;"); break;
        case 62: out += QLatin1String("&#62;"); break;
        default: out += c;
        }
    }
}

// One line of the output before it becomes the document.
struct OutLine
{
    enum Kind : unsigned char
    {
        Open,
        Close,
        Empty,
        Subtree,
        Dead // a node placeholder whose element failed
    };
    Kind kind = Dead;
    // Attributes, turned into text only for the lines that reach the document: "text" (the
    // value) when hasText, "unit" (the value) when unit, "pos" and "pos1" as character indexes
    // (0: none).
    bool hasText = false;
    bool unit = false;
    int pos = 0;
    int pos1 = 0;
    // The element name: a grammar text or one of the names below (both outlive the lines).
    const QString* name = nullptr;
    // The value: a view into the script text, the grammar or the runner's made-up texts (all
    // outlive the lines). Lines are plain data, so that the long list of them grows cheaply.
    QStringView view;
    int subtree = -1; // a Subtree line's index in the runner's subtrees

    QStringView value() const { return view; }
};

// Names of the elements the front end makes up itself.
const QString kDsgnName = QStringLiteral("dsgn");
const QString kExprName = QStringLiteral("expr");
const QString kNodeName = QStringLiteral("node");
const QString kStringName = QStringLiteral("string");
const QString kUsesName = QStringLiteral("uses");

OutLine openLine(const QString& name, int pos, int pos1 = 0)
{
    OutLine line;
    line.kind = OutLine::Open;
    line.name = &name;
    line.pos = pos;
    line.pos1 = pos1;
    return line;
}

OutLine closeLine(const QString& name)
{
    OutLine line;
    line.kind = OutLine::Close;
    line.name = &name;
    return line;
}

OutLine textLine(const QString& name, QStringView value, int pos)
{
    OutLine line;
    line.kind = OutLine::Empty;
    line.name = &name;
    line.hasText = true;
    line.view = value;
    line.pos = pos;
    return line;
}

// Raised when the script nests deeper than the interpreter allows.
struct NestingTooDeep
{
};

// Grammar elements nest this deep at most: about ten per bracket or block level of a script, so
// some three hundred levels of brackets; within a few megabytes of stack even in sanitizer builds.
constexpr int kMaxNesting = 3000;

} // namespace

class TktGrammarRunner
{
public:
    TktGrammarRunner(TktILParser& owner) : FOwner(owner), FParser(*owner.FParser) {}

    // Runs the start rule; true when it matched.
    bool runProgram()
    {
        // The depth counts on across used units (a unit is read from inside its includer's rule).
        struct RestoreDepth
        {
            int saved = FDepth;
            ~RestoreDepth() { FDepth = saved; }
        } restore;
        try {
            return run(*FOwner.FGrammar->program);
        } catch (const NestingTooDeep&) {
            if (FErrorMsg.isEmpty()) {
                FErrorMsg = ktMessage(SNestingTooDeep);
                FErrorPos = FParser.GetXYPosition();
            }
            return false;
        }
    }

    std::vector<OutLine> FLines;
    std::deque<QString> FOwned; // texts the lines view that are not in the script or grammar
    std::vector<std::unique_ptr<TktXMLItem>> FSubtrees; // the code of used units
    QString FErrorMsg;
    QString FErrorPos;
    bool FErrorTerm = false;
    int FFarthest = 1; // the farthest point a matched token reached

private:
    // The position reached from position by skipping blanks and comments.
    int afterBlanks(int position)
    {
        const int saved = FParser.Position();
        const int savedLast = FParser.LastPosition();
        FParser.SetPosition(position);
        FParser.SkipSpaces();
        const int result = FParser.Position();
        FParser.SetPosition(saved);
        FParser.SetLastPosition(savedLast);
        return result;
    }

    // The character after blanks and comments (-1 at the end of the text, kAnyCharacter when tokens
    // do not skip blanks); the position stays where it is.
    static constexpr int kAnyCharacter = -2;
    int nextCharacter()
    {
        if (!FParser.SkipSpace())
            return kAnyCharacter;
        const int position = FParser.Position();
        FParser.SkipSpaces();
        const int after = FParser.Position();
        FParser.SetPosition(position);
        return after > FParser.Size() ? -1 : FParser.Text()[after - 1].unicode();
    }

    Q_NEVER_INLINE void recordError(const TktGrammarElement& e, int start)
    {
        if (e.errorText.isEmpty() || !FErrorMsg.isEmpty())
            return;
        FErrorMsg = e.errorText;
        FErrorPos = FParser.XYPositionOf(afterBlanks(start));
        FErrorTerm = e.term;
    }

    bool tokenMatches(const TktGrammarElement& e, QStringView token) const
    {
        if (token.isEmpty())
            return false;
        if (e.text.isEmpty())
            return true;
        // Most alternatives fail: reject them by length and first character before comparing.
        if (token.size() != e.text.size())
            return false;
        const char16_t first = token[0].unicode();
        const char16_t expected = e.text[0].unicode();
        if (FParser.CaseSensitive())
            return first == expected && token == e.text;
        if (first < 128 && expected < 128 && asciiLower(first) != asciiLower(expected))
            return false;
        return token.compare(e.text, Qt::CaseInsensitive) == 0;
    }

    static char16_t asciiLower(char16_t c)
    {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    }

    bool run(const TktGrammarElement& e)
    {
        // No guard object: any exception ends the whole run, so the count need not be restored.
        if (++FDepth > kMaxNesting)
            throw NestingTooDeep();
        bool ok;
        switch (e.kind) {
        case TktGrammarElement::Switch:
        case TktGrammarElement::OptionalSwitch: ok = runSwitch(e); break;
        case TktGrammarElement::Optional: ok = runOptional(e); break;
        case TktGrammarElement::Loop:
        case TktGrammarElement::OptionalLoop: ok = runLoop(e); break;
        default: ok = runElement(e);
        }
        --FDepth;
        return ok;
    }

    bool runSwitch(const TktGrammarElement& e)
    {
        if (e.children.empty())
            return true;
        const int start = FParser.Position();
        // Alternatives that cannot start with the next character would fail without a trace.
        const int next = nextCharacter();
        for (const TktGrammarElement* child : e.children) {
            if (next != kAnyCharacter && !child->mayStartWith(next))
                continue;
            if (run(*child))
                return true;
        }
        if (e.kind == TktGrammarElement::OptionalSwitch)
            return true;
        recordError(e, start);
        FParser.SetPosition(start);
        return false;
    }

    // Whether child would fail without a trace at the current position.
    bool cannotStart(const TktGrammarElement& child)
    {
        if (!child.firstKnown)
            return false;
        const int next = nextCharacter();
        return next != kAnyCharacter && !child.mayStartWith(next);
    }

    bool runOptional(const TktGrammarElement& e)
    {
        if (!e.children.empty() && cannotStart(*e.children.front()))
            return true;
        const int start = FParser.Position();
        for (const TktGrammarElement* child : e.children) {
            if (!run(*child)) {
                FParser.SetPosition(start);
                break;
            }
        }
        return true;
    }

    // Blanks, then the separator character; false (and nothing read) when another follows.
    Q_NEVER_INLINE bool readSeparator(const TktGrammarElement& e)
    {
        FParser.SkipSpaces();
        const int before = FParser.Position();
        if (FParser.GetCharView() == e.text)
            return true;
        FParser.SetPosition(before);
        return false;
    }

    bool runLoop(const TktGrammarElement& e)
    {
        const int start = FParser.Position();
        const bool separated = !e.text.isEmpty();
        int iterations = 0;
        int stop = start;
        bool lastFailed = false;
        for (;;) {
            const int iterationStart = FParser.Position();
            ++iterations;
            bool ok = e.children.empty() || !cannotStart(*e.children.front());
            for (const TktGrammarElement* child : e.children) {
                if (!ok)
                    break;
                if (!run(*child)) {
                    ok = false;
                    break;
                }
            }
            stop = FParser.Position();
            if (!ok) {
                lastFailed = true;
                break;
            }
            if (separated && !readSeparator(e))
                break;
            if (FParser.Position() == iterationStart)
                break;
        }
        if (iterations > 1) {
            if (e.skipError || FErrorTerm) {
                FErrorMsg.clear();
                FErrorPos.clear();
            }
            FParser.SetPosition(stop);
            return true;
        }
        if (lastFailed) {
            if (e.kind == TktGrammarElement::Loop)
                return false; // the position stays after the children that matched
            FParser.SetPosition(start);
            return true;
        }
        FParser.SetPosition(stop);
        return true;
    }

    // A text line whose value is made up here (kept in FOwned).
    OutLine ownedTextLine(const QString& name, const QString& value, int pos)
    {
        return textLine(name, FOwned.emplace_back(value), pos);
    }

    Q_NEVER_INLINE void emitPGString(const QString& reference)
    {
        const int p = FParser.Position();
        FLines.push_back(openLine(kDsgnName, p));
        FLines.push_back(textLine(kNodeName, u"Get", p));
        FLines.push_back(openLine(kExprName, p));
        FLines.push_back(ownedTextLine(kStringName, u'\'' + reference + u'\'', p));
        FLines.push_back(closeLine(kExprName));
        FLines.push_back(closeLine(kDsgnName));
    }

    // The recursive path (run, runElement, runSwitch, runLoop) keeps its frames small: token
    // texts and output lines are handled in helpers that are not inlined into it.
    bool runElement(const TktGrammarElement& e)
    {
        const int start = FParser.Position();
        const size_t insertion = FLines.size();
        // The wrapper's opening line is reserved now and filled on success, so that wrapping never
        // moves the lines emitted meanwhile.
        const bool wraps = !e.node.isEmpty() && !e.usesNode;
        if (wraps)
            FLines.emplace_back();
        switch (e.kind) {
        case TktGrammarElement::Reference:
            if (!e.rule)
                invalidLanguage();
            if (!run(*e.rule)) {
                failed(e, start);
                if (wraps)
                    dropSlot(insertion);
                return false;
            }
            matched(e, start, insertion, QStringView(), nullptr);
            break;
        case TktGrammarElement::Sequence:
        case TktGrammarElement::RuleDef: matched(e, start, insertion, QStringView(), nullptr); break;
        default:
            if (!matchToken(e, start, insertion)) {
                if (wraps)
                    dropSlot(insertion);
                return false;
            }
        }
        for (const TktGrammarElement* child : e.children) {
            if (!run(*child)) {
                FParser.SetPosition(start);
                if (e.kind == TktGrammarElement::RuleDef && !e.node.isEmpty())
                    nodeFailed(e, insertion);
                return false;
            }
        }
        if (e.kind == TktGrammarElement::RuleDef && !e.node.isEmpty())
            nodeSucceeded(e, start, insertion);
        return true;
    }

    Q_NEVER_INLINE void dropSlot(size_t slot)
    {
        if (slot + 1 == FLines.size())
            FLines.pop_back();
        else
            FLines[slot].kind = OutLine::Dead;
    }

    [[noreturn]] Q_DECL_COLD_FUNCTION void invalidLanguage()
    {
        throw rtl::Exception(ktMessage(SInvalidLanguage));
    }

    Q_NEVER_INLINE void failed(const TktGrammarElement& e, int start)
    {
        recordError(e, start);
        FParser.SetPosition(start);
    }

    // Reads the token of a token element or eol; on a match its node and add take effect.
    Q_NEVER_INLINE bool matchToken(const TktGrammarElement& e, int start, size_t insertion)
    {
        // Most reads are alternatives that do not match: words and characters are compared as
        // views into the text, and become texts only when emitted.
        QStringView token;
        QString owned;
        bool ok = false;
        switch (e.kind) {
        case TktGrammarElement::Char:
            if (!e.noSkip && FParser.SkipSpace())
                FParser.SkipSpaces();
            token = FParser.GetCharView();
            ok = tokenMatches(e, token);
            break;
        case TktGrammarElement::Keyword:
            token = FParser.IdentView();
            ok = tokenMatches(e, token);
            break;
        case TktGrammarElement::Ident:
            token = FParser.IdentView();
            if (!token.isEmpty() && FParser.IsKeyWord(token))
                token = QStringView();
            ok = tokenMatches(e, token);
            break;
        case TktGrammarElement::Number:
            owned = FParser.GetNumber();
            token = owned;
            ok = tokenMatches(e, token);
            break;
        case TktGrammarElement::String:
            owned = FParser.GetString();
            token = owned;
            ok = tokenMatches(e, token);
            break;
        case TktGrammarElement::PGString:
            owned = FParser.GetPGString();
            token = owned;
            emitPGString(owned);
            ok = tokenMatches(e, token);
            break;
        case TktGrammarElement::Eol: ok = FParser.GetEOL(); break;
        default: break;
        }
        if (!ok) {
            failed(e, start);
            return false;
        }
        if (e.kind != TktGrammarElement::Eol && FParser.Position() > FFarthest)
            FFarthest = FParser.Position();
        matched(e, start, insertion, token, owned.isNull() ? nullptr : &owned);
        return true;
    }

    // After an element matched: its node (rule definitions wrap later, after their children),
    // then its add.
    // token is a view into the script text, or into ownedToken when that is given.
    Q_NEVER_INLINE void matched(const TktGrammarElement& e, int start, size_t insertion, QStringView token,
                                const QString* ownedToken)
    {
        if (e.kind != TktGrammarElement::RuleDef && !e.node.isEmpty())
            nodeSucceeded(e, start, insertion);
        if (e.add.isEmpty())
            return;
        if (e.hasAddText)
            FLines.push_back(textLine(e.add, e.addText, FParser.Position()));
        else if (ownedToken)
            FLines.push_back(ownedTextLine(e.add, *ownedToken, FParser.Position()));
        else
            FLines.push_back(textLine(e.add, token, FParser.Position()));
    }

    Q_NEVER_INLINE void nodeSucceeded(const TktGrammarElement& e, int start, size_t insertion)
    {
        if (e.usesNode) {
            includeUnits(insertion);
            return;
        }
        FLines[insertion] = openLine(e.node, afterBlanks(start), e.node == u"expr" ? FParser.Position() : 0);
        FLines.push_back(closeLine(e.node));
    }

    Q_NEVER_INLINE void nodeFailed(const TktGrammarElement& e, size_t insertion)
    {
        if (e.usesNode) {
            includeUnits(insertion);
            return;
        }
        FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(insertion), FLines.end());
    }

    // The lines after the insertion point list unit names (string tokens): each is replaced by the
    // unit's code, the last listed first, so that the units appear in the reverse order.
    void includeUnits(size_t insertion)
    {
        std::vector<OutLine> listed;
        listed.reserve(FLines.size() - insertion);
        for (size_t i = insertion; i < FLines.size(); ++i)
            listed.push_back(std::move(FLines[i]));
        FLines.resize(insertion);
        for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
            if (it->kind != OutLine::Empty)
                continue;
            const QStringView value = it->value();
            const QString unit = value.mid(1, value.size() - 2).toString();
            includeUnit(unit);
        }
    }

    void includeUnit(const QString& unit);

    TktILParser& FOwner;
    TktParser& FParser;
    static thread_local int FDepth;
};

thread_local int TktGrammarRunner::FDepth = 0;

void TktGrammarRunner::includeUnit(const QString& unit)
{
    for (const QString& used : FOwner.FUsesList) {
        if (used.compare(unit, Qt::CaseInsensitive) == 0)
            return;
    }
    FOwner.FUsesList.append(unit);

    TktScript* script = FOwner.FProgram;
    QString text;
    if (script->OnGetUnit()) {
        script->OnGetUnit()(script, unit, text);
    } else {
        QString fileName = unit;
        const rtl::StringList& path = script->IncludePath();
        for (int i = 0; i < path.Count(); ++i) {
            QString folder = path.Strings(i);
            if (!folder.isEmpty() && !folder.endsWith(u'/'))
                folder += u'/';
            fileName = folder + unit;
            if (QFile::exists(fileName))
                break;
        }
        rtl::StringList lines;
        lines.LoadFromFile(fileName);
        text = lines.Count() > 0 ? lines.Text() : QString();
    }

    std::unique_ptr<TktXMLItem> code;
    if (!text.isEmpty()) {
        TktILParser nested(script);
        nested.SetUnitName(unit);
        nested.SelectLanguage(FOwner.FLangName);
        nested.SetUsesList(FOwner.FUsesList);
        if (nested.MakeILScript(text)) {
            FOwner.FUsesList = nested.UsesList();
            code = std::make_unique<TktXMLItem>();
            code->Assign(*nested.ILScript().Root());
        } else {
            FErrorMsg = script->ErrorMsg();
            FErrorPos = script->ErrorPos();
            if (script->ErrorUnit().isEmpty())
                script->SetErrorUnit(unit);
        }
    }
    OutLine open = openLine(kUsesName, 0);
    open.unit = true;
    open.view = FOwned.emplace_back(unit);
    FLines.push_back(std::move(open));
    if (code) {
        OutLine subtree;
        subtree.kind = OutLine::Subtree;
        FSubtrees.push_back(std::move(code));
        subtree.subtree = static_cast<int>(FSubtrees.size()) - 1;
        FLines.push_back(subtree);
    }
    FLines.push_back(closeLine(kUsesName));
}

// ---------------------------------------------------------------------------------------------
// TktILParser, front half

void TktILParser::SelectLanguage(const QString& LangName)
{
    FParser->Clear();
    FLangName = LangName;
    FGrammar = ktCompileGrammar(ktGetLanguage(LangName));
    for (const QString& keyword : FGrammar->keywords)
        FParser->AddKeyword(keyword);
    FNeedDeclareVars = true;
    FStrictEnd = false;
    for (const auto& [name, value] : FGrammar->switches) {
        if (name == u"identchars")
            FParser->ConstructCharset(value);
        else if (name == u"commentline1")
            FParser->SetCommentLine1(value);
        else if (name == u"commentline2")
            FParser->SetCommentLine2(value);
        else if (name == u"commentblock1")
            FParser->SetCommentBlock1(value);
        else if (name == u"commentblock2")
            FParser->SetCommentBlock2(value);
        else if (name == u"stringquotes")
            FParser->SetStringQuotes(value);
        else if (name == u"hexsequence")
            FParser->SetHexSequence(value);
        else if (name == u"specstrchar" && value == u"1")
            FParser->SetSpecStrChar(true);
        else if (name == u"declarevars" && value == u"0")
            FNeedDeclareVars = false;
        else if (name == u"skipeol" && value == u"0")
            FParser->SetSkipEOL(false);
        else if (name == u"skipchar")
            FParser->SetSkipChar(value);
        else if (name == u"casesensitive" && value == u"1")
            FParser->SetCaseSensitive(true);
        else if (name == u"strictend" && value == u"1")
            FStrictEnd = true;
    }
    if (FProgram && FProgram->ExtendedCharset())
        FParser->AddExtendedCharset();
}

namespace {

void appendNumber(QString& out, int n)
{
    char16_t digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (count > 0)
        out += QChar(digits[--count]);
}

// The raw attribute text of a line; built once per element of the document, so built by
// appending into one reserved text.
QString attributesOf(const OutLine& line, const TktParser& parser, int& lineHint)
{
    QString a;
    const QStringView value = line.value();
    a.reserve(value.size() + 24);
    if (line.unit) {
        a += QLatin1String("unit=\"");
        appendEscaped(a, value);
        a += u'"';
        return a;
    }
    if (line.hasText) {
        a += QLatin1String("text=\"");
        appendEscaped(a, value);
        a += u'"';
    }
    const auto appendPos = [&](QLatin1String name, int pos) {
        const QPoint xy = parser.XYPointOf(pos, lineHint);
        a += name;
        appendNumber(a, xy.y());
        a += u':';
        appendNumber(a, xy.x());
        a += u'"';
    };
    if (line.pos > 0)
        appendPos(a.isEmpty() ? QLatin1String("pos=\"") : QLatin1String(" pos=\""), line.pos);
    if (line.pos1 > 0)
        appendPos(QLatin1String(" pos1=\""), line.pos1);
    return a;
}

// Builds the program element from the balanced output lines. Every item gets room for exactly its
// children, and the items come from shared blocks: the code of a long script has hundreds of
// thousands of them.
Q_NEVER_INLINE void buildProgram(TktXMLItem* program, const std::vector<OutLine>& lines,
                                 std::vector<std::unique_ptr<TktXMLItem>>& subtrees, const TktParser& parser)
{
    // Children per element (by the index of its opening line; the program's at lines.size()),
    // counted the way the loop below nests them.
    std::vector<int> childCount(lines.size() + 1, 0);
    {
        std::vector<size_t> open{lines.size()};
        for (size_t i = 0; i < lines.size(); ++i) {
            switch (lines[i].kind) {
            case OutLine::Open:
                ++childCount[open.back()];
                open.push_back(i);
                break;
            case OutLine::Close:
                if (open.size() > 1)
                    open.pop_back();
                break;
            case OutLine::Empty:
            case OutLine::Subtree: ++childCount[open.back()]; break;
            case OutLine::Dead: break;
            }
        }
    }
    // The types element follows the lines.
    program->ReserveItems(program->Count() + childCount[lines.size()] + 1);
    TktXMLItemFactory factory;
    int lineHint = 1;
    std::vector<TktXMLItem*> open{program};
    for (size_t i = 0; i < lines.size(); ++i) {
        const OutLine& line = lines[i];
        switch (line.kind) {
        case OutLine::Open: {
            TktXMLItem* item = factory.Add(open.back(), childCount[i]);
            item->SetName(*line.name);
            item->SetText(attributesOf(line, parser, lineHint));
            open.push_back(item);
            break;
        }
        case OutLine::Close:
            if (open.size() > 1)
                open.pop_back();
            break;
        case OutLine::Empty: {
            TktXMLItem* item = factory.Add(open.back());
            item->SetName(*line.name);
            item->SetText(attributesOf(line, parser, lineHint));
            break;
        }
        case OutLine::Subtree:
            open.back()->AddItem(subtrees[static_cast<size_t>(line.subtree)].release());
            break;
        case OutLine::Dead: break;
        }
    }
}

} // namespace

bool TktILParser::MakeILScript(const QString& Text)
{
    if (!FGrammar)
        SelectLanguage(FLangName);
    if (FUnitName.isEmpty() && FProgram)
        FProgram->ClearErrors();
    FParser->SetText(Text);

    // "#language Name" as the first line switches the syntax for this text.
    int start = 1;
    if (Text.startsWith(u'#')) {
        FParser->SetPosition(2);
        if (FParser->GetWord().compare(QLatin1String("language"), Qt::CaseInsensitive) == 0) {
            const int from = FParser->Position();
            int end = from;
            while (end <= Text.size() && Text[end - 1] != u'\r' && Text[end - 1] != u'\n')
                ++end;
            const QString name = Text.mid(from - 1, end - from).trimmed();
            SelectLanguage(name);
            start = end;
            if (start <= Text.size() && Text[start - 1] == u'\r')
                ++start;
            if (start <= Text.size() && Text[start - 1] == u'\n')
                ++start;
        }
    }
    FParser->SetPosition(start);

    TktGrammarRunner runner(*this);
    runner.FLines.reserve(static_cast<size_t>(Text.size() / 4));
    bool matched = runner.runProgram();
    if (matched && runner.FErrorMsg.isEmpty() && FStrictEnd) {
        // Text left after the statements is an error, not something to ignore.
        while (FParser->GetEOL() && FParser->Position() <= FParser->Size()) {
        }
        if (FParser->Position() <= FParser->Size()) {
            runner.FErrorMsg = ktMessage(SSyntaxError);
            runner.FErrorPos = FParser->GetXYPosition();
        }
    }
    if (!matched && runner.FErrorMsg.isEmpty()) {
        // A text that does not parse is never reported as parsed.
        FParser->SetPosition(runner.FFarthest);
        FParser->SkipSpaces();
        runner.FErrorMsg = ktMessage(SSyntaxError);
        runner.FErrorPos = FParser->GetXYPosition();
    }

    const bool ok = matched && runner.FErrorMsg.isEmpty();
    if (ok) {
        runner.FErrorPos.clear();
        FILScript->Clear();
        TktXMLItem* program = FILScript->Root();
        program->SetName(QStringLiteral("program"));
        program->SetText(QString());
        buildProgram(program, runner.FLines, runner.FSubtrees, *FParser);
        TktXMLItem* types = program->Add();
        if (FGrammar->types)
            types->Assign(*FGrammar->types);
        else
            types->SetName(QStringLiteral("types"));
    }
    if (FProgram) {
        FProgram->SetErrorMsg(runner.FErrorMsg);
        FProgram->SetErrorPos(runner.FErrorPos);
    }
    return ok;
}
