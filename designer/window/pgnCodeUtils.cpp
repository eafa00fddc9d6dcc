/*
 * Searches and edits script lines by plain text matching, with no grammar, driven by per-language
 * templates and per-event parameter lists that pgnAddCodeRes puts into the text store. langParam
 * reads one attribute of a language's template and eventParams reads one language's parameter list
 * for an event type. Every public operation reads its keywords through langParam, so until
 * pgnAddCodeRes has run every attribute reads as empty. CommentDepth follows the comment quotes
 * line by line so that declarations inside a block comment are skipped. Keyword and name matching
 * ignores case.
 */
#include "designer/window/pgnCodeUtils.h"

#include "model/pgnRes.h"

namespace {

// One language's template. Text is a row of name="value" attributes that langParam reads; an empty
// value, as BasicScript's begin, means the script has no such line.
struct LanguageTemplate
{
    const char* Name;
    const char* Text;
};

const LanguageTemplate kTemplates[] = {
    {"PascalScript",
     R"(proc="procedure" begin="begin" end="end;" lastend="end." openquote="{" closequote="}")"},
    {"C++Script", R"(proc="void" begin="{" end="}" lastend="}" openquote="/*" closequote="*/")"},
    {"BasicScript", R"(proc="sub" begin="" end="end sub" lastend="" openquote="/\" closequote="/\")"},
    {"JScript", R"(proc="function" begin="{" end="}" lastend="" openquote="/*" closequote="*/")"},
};

// One event type's parameter list in each language, written exactly as a handler declaration
// carries it after its name, since pgnGetEventHandlersList compares that text against it.
struct EventParams
{
    const char* Type;
    const char* Pascal;
    const char* Cpp;
    const char* Basic;
    const char* JScript;
};

const EventParams kEvents[] = {
    {"TpgnNotifyEvent", "(Sender: TpgnComponent);", "(TpgnComponent Sender)", "(Sender)", "(Sender)"},
    {"TpgnCloseQueryEvent", "(Sender: TpgnComponent; var CanClose: Boolean);", "(TpgnComponent Sender, bool &CanClose)",
     "(Sender, byref CanClose)", "(Sender, &CanClose)"},
    {"TpgnKeyEvent", "(Sender: TpgnComponent; var Key: Word; Shift: Integer);",
     "(TpgnComponent Sender, word &Key, int Shift)", "(Sender, byref Key, Shift)", "(Sender, &Key, Shift)"},
    {"TpgnKeyPressEvent", "(Sender: TpgnComponent; var Key: Char);", "(TpgnComponent Sender, char &Key)",
     "(Sender, byref Key)", "(Sender, &Key)"},
    {"TpgnMouseEvent", "(Sender: TpgnComponent; Button: TMouseButton; Shift: Integer; X, Y: Integer);",
     "(TpgnComponent Sender, TMouseButton Button, int Shift, int X, int Y)", "(Sender, Button, Shift, X, Y)",
     "(Sender, Button, Shift, X, Y)"},
    {"TpgnMouseMoveEvent", "(Sender: TpgnComponent; Shift: Integer; X, Y: Integer);",
     "(TpgnComponent Sender, int Shift, int X, int Y)", "(Sender, Shift, X, Y)", "(Sender, Shift, X, Y)"},
    {"TpgnPreviewClickEvent", "(Sender: TpgnView; Button: TMouseButton; Shift: Integer; var Modified: Boolean);",
     "(TpgnView Sender, TMouseButton Button, int Shift, bool &Modified)", "(Sender, Button, Shift, byref Modified)",
     "(Sender, Button, Shift, &Modified)"},
    {"TpgnRunDialogsEvent", "(var Result: Boolean);", "(bool &Result)", "(byref Result)", "(&Result)"},
};

// The value of attribute Param in the template of Language; "" without template or attribute.
QString langParam(const QString& Language, const QString& Param)
{
    // The text store answers with the key itself when it holds no text under that key, which is
    // how a language without template is told apart.
    const QString text = pgnResources().Get(Language);
    if (text == Language)
        return {};
    const QString key = Param.toUpper() + QStringLiteral("=\"");
    // The search runs on an upper-cased copy, so "proc" finds PROC=". The first match must start
    // the text or follow a blank, else the attribute counts as absent, so "end" is not taken from
    // inside "lastend". The value is then cut from the original text: PascalScript's proc gives
    // "procedure".
    const qsizetype at = text.toUpper().indexOf(key);
    if (at < 0 || (at > 0 && text[at - 1] != QLatin1Char(' ')))
        return {};
    const qsizetype start = at + key.size();
    const qsizetype end = text.indexOf(QLatin1Char('"'), start);
    // A value without closing quote runs to the end of the text.
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

QString eventParams(const QString& EventType, const QString& Language)
{
    // The stored text holds one Name=list line per language; the list for Language is returned,
    // empty when the event type or that language has none.
    const QString text = pgnResources().Get(EventType);
    if (text == EventType)
        return {};
    rtl::StringList lines;
    lines.SetText(text);
    const int i = lines.IndexOfName(Language);
    return i < 0 ? QString() : lines.Values(Language);
}

// The comment depth of the scans: a line containing the closing quote moves it one way, one
// containing the opening quote the other way (Step +1 for the forward scans, -1 backward).
class CommentDepth
{
public:
    // Both quotes come from the template; a language lacking one of them never moves the depth for
    // that quote.
    CommentDepth(const QString& Language, int Step)
        : FOpen(langParam(Language, QStringLiteral("openquote"))),
          FClose(langParam(Language, QStringLiteral("closequote"))), FStep(Step)
    {
    }
    // Applies the line and answers whether a match on it counts.
    bool Outside(const QString& Line)
    {
        // Close is applied before open, so with Step +1 a line opening a comment does not count,
        // the line closing it does, and a line holding both keeps the depth at 0. When both quotes
        // are the same text, as in BasicScript, each line containing it moves the depth by -Step
        // and then +Step, so the depth stays 0. The test is case-sensitive.
        if (!FClose.isEmpty() && Line.contains(FClose))
            FDepth -= FStep;
        if (!FOpen.isEmpty() && Line.contains(FOpen))
            FDepth += FStep;
        return FDepth == 0;
    }

private:
    QString FOpen;
    QString FClose;
    int FStep;
    // Starts outside any comment and is not clamped: a stray closing quote makes it nonzero, and
    // no later line counts until an opening quote brings it back to 0.
    int FDepth = 0;
};

} // namespace

// The event texts are joined with CRLF into Name=value lines, the layout that eventParams splits
// with SetText and reads by language name.
void pgnAddCodeRes()
{
    TpgnResources& res = pgnResources();
    for (const LanguageTemplate& t : kTemplates)
        res.Add(QString::fromLatin1(t.Name), QString::fromLatin1(t.Text));
    for (const EventParams& e : kEvents)
        // The look-up drops a text's first "&", which would take the by-reference mark off the
        // C++Script list; a leading "&" is what it drops instead.
        res.Add(QString::fromLatin1(e.Type), QStringLiteral("&PascalScript=") + QString::fromLatin1(e.Pascal) +
                                                 QStringLiteral("\r\nC++Script=") + QString::fromLatin1(e.Cpp) +
                                                 QStringLiteral("\r\nBasicScript=") + QString::fromLatin1(e.Basic) +
                                                 QStringLiteral("\r\nJScript=") + QString::fromLatin1(e.JScript));
}

void pgnGetEventHandlersList(const rtl::StringList& Code, const QString& Language, const QString& EventType,
                             rtl::StringList& List)
{
    List.Clear();
    const QString params = eventParams(EventType, Language);
    const QString proc = langParam(Language, QStringLiteral("proc")).toUpper();
    CommentDepth depth(Language, 1);
    for (int i = 0; i < Code.Count(); ++i) {
        const QString line = Code.Strings(i);
        // The depth is updated for every line before the keyword test, so comment quotes on lines
        // that are not declarations are still followed.
        const bool outside = depth.Outside(line);
        if (!line.toUpper().startsWith(proc) || !outside)
            continue;
        // Example: "procedure Memo1OnClick(Sender: TpgnComponent);" gives the name "Memo1OnClick"
        // and the list "(Sender: TpgnComponent);", which equals TpgnNotifyEvent's PascalScript
        // text ignoring case. A declaration without parenthesis has an empty list; the list is cut
        // at 255 characters.
        const QString rest = line.mid(proc.size());
        const qsizetype paren = rest.indexOf(QLatin1Char('('));
        const QString name = (paren < 0 ? rest : rest.left(paren)).trimmed();
        const QString list = paren < 0 ? QString() : rest.mid(paren, 255).trimmed();
        if (list.compare(params, Qt::CaseInsensitive) == 0)
            List.Add(name);
    }
}

int pgnLocateEventHandler(const rtl::StringList& Code, const QString& Language, const QString& EventName)
{
    // Exactly one blank between keyword and name, and the parenthesis right after the name, as
    // "PROCEDURE MEMO1ONCLICK("; other spacing is not found.
    const QString pattern =
        (langParam(Language, QStringLiteral("proc")) + QLatin1Char(' ') + EventName + QLatin1Char('(')).toUpper();
    CommentDepth depth(Language, 1);
    for (int i = 0; i < Code.Count(); ++i) {
        const QString line = Code.Strings(i);
        // Outside is evaluated first, so the depth follows every line, including those that do not
        // match.
        if (depth.Outside(line) && line.toUpper().startsWith(pattern))
            return i;
    }
    return -1;
}

int pgnLocateMainProc(const rtl::StringList& Code, const QString& Language)
{
    // BasicScript and JScript have no lastend, so the last line is taken as the main block.
    const QString lastEnd = langParam(Language, QStringLiteral("lastend")).toUpper();
    if (lastEnd.isEmpty())
        return Code.Count() - 1;
    // Scanning upward from the end with Step -1, so that matches inside a comment below the main
    // block are skipped.
    CommentDepth depth(Language, -1);
    int match = -1;
    for (int i = Code.Count() - 1; i >= 0; --i) {
        const QString line = Code.Strings(i);
        if (depth.Outside(line) && line.toUpper().contains(lastEnd)) {
            match = i;
            break;
        }
    }
    if (match < 0)
        return -1;
    const QString begin = langParam(Language, QStringLiteral("begin")).toUpper();
    const QString end = langParam(Language, QStringLiteral("end")).toUpper();
    int level = 1;
    int last = 0;
    for (int i = match - 1; i >= 0; --i) {
        last = i;
        const QString line = Code.Strings(i).toUpper();
        if (!end.isEmpty() && line.contains(end))
            ++level;
        if (!begin.isEmpty() && line.contains(begin))
            --level;
        if (level == 0)
            break;
    }
    return last;
}

int pgnAddEvent(rtl::StringList& Code, const QString& Language, const QString& EventType, const QString& HandlerName)
{
    const int i = pgnLocateMainProc(Code, Language);
    if (i < 0)
        return -1;
    const QString lines[] = {
        langParam(Language, QStringLiteral("proc")) + QLatin1Char(' ') + HandlerName + eventParams(EventType, Language),
        langParam(Language, QStringLiteral("begin")),
        QString(),
        langParam(Language, QStringLiteral("end")),
        QString(),
    };
    for (int k = 0; k < 5; ++k)
        Code.Insert(i + k, lines[k]);
    return i + 3;
}

void pgnEmptyCode(rtl::StringList& Code, const QString& Language)
{
    Code.Clear();
    const QString lastEnd = langParam(Language, QStringLiteral("lastend"));
    // Languages without lastend get an empty script; PascalScript gets "begin", an empty line and
    // "end.", and C++Script gets "{", an empty line and "}".
    if (lastEnd.isEmpty())
        return;
    Code.Add(langParam(Language, QStringLiteral("begin")));
    Code.Add(QString());
    Code.Add(lastEnd);
}
