// The back half of TktILParser: the intermediate code compiled into runtime items, procedures,
// statements, expressions and designators.

#include "rtl/Exception.h"
#include "rtl/ObjectHandles.h"
#include "rtl/Reflection.h"
#include "script/kt_iconst.h"
#include "script/kt_iexpression.h"
#include "script/kt_iilparser.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterDesignators.h"
#include "script/kt_iinterpreterStatements.h"
#include "script/kt_itoolsTypes.h"
#include "script/kt_xml.h"

#include <QBuffer>
#include <QMetaObject>
#include <QObject>

#include <vector>

using rtl::Variant;

namespace {

// What DoDesignator adds beyond the written names: emCreate requires the first name to be a class
// and appends its Create member (a "new" item of an expression), emFree requires the last link to
// hold a class or variant value and appends TObject's Free (a "delete" statement).
enum TktEmit
{
    emNone,
    emCreate,
    emFree
};

// Throws rtl::Exception with the message text; a non-null Name is appended in single quotes, so
// SIdUndeclared with x reads as the message followed by 'x'. The default null QString adds
// nothing.
[[noreturn]] void raiseMsg(TktMessage Message, const QString& Name = QString())
{
    QString text = ktMessage(Message);
    if (!Name.isNull())
        text += u'\'' + Name + u'\'';
    throw rtl::Exception(text);
}

// A null Item gives false; the comparison ignores case, so an element named "ExPr" matches "expr".
bool isNamed(const TktXMLItem* Item, QLatin1String Name)
{
    return Item && Item->Name().compare(Name, Qt::CaseInsensitive) == 0;
}

// Item must not be null; a failed Find (a negative index) gives nullptr instead of an item.
TktXMLItem* childNamed(const TktXMLItem* Item, QLatin1String Name)
{
    const int i = Item->Find(Name);
    return i < 0 ? nullptr : Item->Items(i);
}

// The item Name of Script (or a script around it); SIdUndeclared when there is none.
TktCustomVariable* requiredItem(TktScript* Script, const QString& Name)
{
    TktCustomVariable* item = Script->Find(Name);
    if (!item)
        raiseMsg(SIdUndeclared, Name);
    return item;
}

// The value a compile-time decision may read: plain variables only (reading anything else could
// run a procedure or a host handler).
Variant compileTimeValue(TktCustomVariable* Item)
{
    if (dynamic_cast<TktVariable*>(Item) || dynamic_cast<TktParamItem*>(Item))
        return Item->GetValue();
    // An empty Variant is what LinkNode takes as an unknown value, which sends a designator to
    // late binding.
    return Variant();
}

// The class name of the object behind a handle, or empty.
QString objectClassName(const Variant& Value)
{
    // Only a numeric value can be an object handle; a handle of 0 is nil and has no class.
    if (!Value.isNumeric())
        return QString();
    const TktInstance h = Value.toInt();
    if (h == 0)
        return QString();
    // An rtl::Exception from the handle look-ups is swallowed, so an unknown handle counts as an
    // object without a class name.
    try {
        // A handle of a QObject is named through ktQtClassName; any other handle is named by its
        // Persistent's ClassName, if it has one.
        if (rtl::ObjectHandles::isQObject(h)) {
            return ktQtClassName(rtl::ObjectHandles::qobject(h));
        }
        if (rtl::Persistent* p = ktPersistentOf(h))
            return p->ClassName();
    } catch (const rtl::Exception&) {
    }
    return QString();
}

// The component named Name owned by the object behind Value, or nullptr.
rtl::Component* ownedComponent(const Variant& Value, const QString& Name)
{
    if (!Value.isNumeric())
        return nullptr;
    // The owner must be an rtl::Component; an exception during the look-up gives nullptr, as does
    // a missing component.
    try {
        auto* owner = dynamic_cast<rtl::Component*>(ktPersistentOf(Value.toInt()));
        if (!owner)
            return nullptr;
        return owner->FindComponent(Name);
    } catch (const rtl::Exception&) {
    }
    return nullptr;
}

} // namespace

// Walks the intermediate code of one compilation. DoProgram runs a first pass that declares
// procedures and functions, then compiles the statements into a statement list; designators and
// expressions are compiled on demand by the statements. It carries the position of the element
// being compiled (FErrorPos) and the used unit (FUnitName), which ParseILScript reports after an
// exception, plus the state of the walk: active with objects, loop depth and nesting depth.
class TktILCompiler
{
public:
    TktILCompiler(TktILParser& AParser, TktScript* AProgram) : FParser(AParser), FProgram(AProgram) {}

    void DoProgram(TktXMLItem* Element, TktScript* Script);
    std::unique_ptr<TktDesignator> DoDesignator(TktXMLItem* Element, TktScript* Script, TktEmit Emit);

    // The "pos" of the last element entered that had one; it is not reset when an element is left,
    // so after an exception it names the innermost element compiled.
    QString FErrorPos;
    // Empty while the main text is compiled; DoUses sets it to the unit being compiled.
    QString FUnitName;

private:
    // A with object: the hidden variable that holds it, that variable's name, and the script it
    // was declared in; FindInWithList considers only entries whose Script is the current one.
    struct WithEntry
    {
        QString Name;
        TktCustomVariable* Variable;
        TktScript* Script;
    };

    QString PropPos(const TktXMLItem* Element) const { return Element->Prop(QStringLiteral("pos")); }
    // Only a non-empty "pos" replaces FErrorPos, so an element written without one keeps the
    // position of the element around it.
    void ErrorPos(const TktXMLItem* Element)
    {
        const QString pos = PropPos(Element);
        if (!pos.isEmpty())
            FErrorPos = pos;
    }

    void DoFirstPass(TktXMLItem* Element, TktScript* Script);
    void DoStmt(TktXMLItem* Element, TktScript* Script, TktStatement* List);
    void DoCompoundStmt(TktXMLItem* Element, TktScript* Script, TktStatement* List);
    void DoVar(TktXMLItem* Element, TktScript* Script, TktStatement* List);
    TktCustomVariable* CreateVar(TktXMLItem* Element, int IdentIndex, TktScript* Script, TktStatement* List,
                                 bool IsParam, bool IsVarParam);
    void DoArray(TktXMLItem* Element, TktScript* Script, TktVarType ElemTyp, const QString& ElemTypeName,
                 Variant& Value, TktCustomVariable*& Helper);
    void DoConst(TktXMLItem* Element, TktScript* Script);
    void DoProc1(TktXMLItem* Element, TktScript* Script);
    void DoFunc1(TktXMLItem* Element, TktScript* Script);
    void DeclareProc(TktXMLItem* Element, TktXMLItem* NameEl, TktScript* Script, const TktTypeRec& Result,
                     bool IsFunc);
    void DoProc2(TktXMLItem* Element, TktScript* Script);
    void DoParameters(TktXMLItem* Element, TktProcVariable* Proc);
    void DoUses(TktXMLItem* Element, TktScript* Script);
    void DoAssign(TktXMLItem* Element, TktScript* Script, TktStatement* List);
    void DoCall(TktXMLItem* Element, TktScript* Script, TktStatement* List);
    void DoIf(TktXMLItem* Element, TktScript* Script, TktStatement* List);
    void DoCase(TktXMLItem* Element, TktScript* Script, TktStatement* List);
    void DoFor(TktXMLItem* Element, TktScript* Script, TktStatement* List);
    void DoVbFor(TktXMLItem* Element, TktScript* Script, TktStatement* List);
    TktCustomVariable* ForVariable(TktXMLItem* Element, TktScript* Script);
    void DoCppFor(TktXMLItem* Element, TktScript* Script, TktStatement* List);
    void DoWhile(TktXMLItem* Element, TktScript* Script, TktStatement* List);
    void DoRepeat(TktXMLItem* Element, TktScript* Script, TktStatement* List);
    void DoTry(TktXMLItem* Element, TktScript* Script, TktStatement* List);
    void DoReturn(TktXMLItem* Element, TktScript* Script, TktStatement* List);
    void DoWith(TktXMLItem* Element, TktScript* Script, TktStatement* List);
    void DoDelete(TktXMLItem* Element, TktScript* Script, TktStatement* List);
    // Compiles Element as a loop body: break and continue are allowed inside.
    void DoLoopBody(TktXMLItem* Element, TktScript* Script, TktStatement* List);

    std::unique_ptr<TktExpression> DoExpression(TktXMLItem* Element, TktScript* Script);
    void FeedExpression(TktXMLItem* Element, TktScript* Script, TktExpression& Expr);
    // One operator or constant of an expression, and one name of a designator: kept out of the
    // functions that nest (expression, designator, expression...), whose frames are then paid once
    // per level of nesting; under the sanitizers every temporary of a function has a slot of its
    // own, and the names' work made a level take 8 KB of stack.
    [[gnu::noinline]] void FeedOperand(TktXMLItem* Item, bool Last, TktExpression& Expr);
    // nlNext: the link was added, go on with the next child; nlLateBound: a variant with object
    // took the name and the designator is already set up for late binding; nlLateBinding: the
    // target is unknown now, so the whole element is kept and compiled at run time.
    enum TktNodeLink { nlNext, nlLateBound, nlLateBinding };
    [[gnu::noinline]] TktNodeLink LinkNode(TktXMLItem* Element, TktXMLItem* Node, TktScript* Script, TktEmit Emit,
                                           TktDesignator& D);
    std::unique_ptr<TktSetExpression> DoSet(TktXMLItem* Element, TktScript* Script);
    void CheckArguments(TktDesignator& D);
    // True when a with object took the name; LateBound is set when the designator was finished
    // for late binding.
    bool FindInWithList(const QString& Name, TktScript* Script, TktDesignator& D,
                        std::unique_ptr<TktDesignatorItem>& Link, const TktXMLItem* Element, bool& LateBound);
    std::unique_ptr<TktDesignator> FinishDesignator(std::unique_ptr<TktDesignator> D);
    void AddLink(TktDesignator& D, TktCustomVariable* Ref);

    void CheckIdent(TktScript* Script, const QString& Name);
    TktCustomVariable* FindVar(TktScript* Script, const QString& Name);
    TktTypeRec FindType(const QString& Name);
    void CheckTypeCompatibility(TktCustomVariable* Target, TktCustomVariable* Source);
    QString SourceText(const TktXMLItem* Element);
    // Created, filled by Fill, added to List, and its line recorded as executable.
    template <class T, class F> T* NewStmt(TktXMLItem* Element, TktScript* Script, TktStatement* List, F Fill)
    {
        // The position is recorded before the statement is built, so an error raised while Fill
        // compiles its parts points at this statement unless an inner element has a position of
        // its own.
        ErrorPos(Element);
        const QString pos = PropPos(Element);
        auto stmt = std::make_unique<T>(Script, FUnitName, pos);
        // Fill runs before the statement is added: if it throws, the unique_ptr frees the
        // half-built statement, List never holds it and no code line is recorded.
        Fill(*stmt);
        T* raw = stmt.get();
        List->AddStatement(std::move(stmt));
        // Only statements that compiled completely get their line registered as executable.
        FProgram->AddCodeLine(FUnitName, pos);
        return raw;
    }

    TktILParser& FParser;
    TktScript* FProgram;
    // The program element being compiled; FindType reads its "types" child first. DoProgram sets
    // it and restores the previous one on leaving.
    TktXMLItem* FProgRoot = nullptr;
    // A stack: DoWith pushes an entry per object and pops them when its body is done; DoProc2
    // saves and empties it for a procedure body.
    std::vector<WithEntry> FWithList;
    // Above zero inside a loop body; break and continue raise SBreakOutsideLoop at zero.
    int FLoopDepth = 0;
    // Statements and expressions inside each other: the compiler and the run recurse once per
    // level, so stored intermediate code nested deeper than any script text can be is refused.
    int FNesting = 0;
    // Counts the DoStmt and DoExpression frames open at once; entering a 1001st raises
    // SNestingTooDeep.
    static constexpr int kMaxNesting = 1000;
    struct NestingGuard
    {
        int& Depth;
        explicit NestingGuard(int& ADepth) : Depth(ADepth)
        {
            // The counter is undone before raising because a constructor that throws never runs
            // its destructor.
            if (++Depth > kMaxNesting) {
                --Depth;
                raiseMsg(SNestingTooDeep);
            }
        }
        ~NestingGuard() { --Depth; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;
    };
};

// ---- Look-ups ----

void TktILCompiler::CheckIdent(TktScript* Script, const QString& Name)
{
    // Only an item that FindLocal finds in Script itself counts as a redeclaration.
    if (Script->FindLocal(Name))
        raiseMsg(SIdRedeclared, Name);
}

TktCustomVariable* TktILCompiler::FindVar(TktScript* Script, const QString& Name)
{
    // Find also searches the scripts around Script, so a local name hides a global one of the same
    // name.
    if (TktCustomVariable* v = Script->Find(Name))
        return v;
    // With declarations required, an unknown name is an error; otherwise the name becomes a
    // variable.
    if (FParser.NeedDeclareVars())
        raiseMsg(SIdUndeclared, Name);
    // Declared on first use, in the global script.
    auto var = std::make_unique<TktVariable>(Name, fvtVariant, QString());
    var->SetSourcePos(FErrorPos);
    var->SetSourceUnit(FUnitName);
    var->SetOnGetVarValue(FProgram->OnGetVarValue());
    TktVariable* raw = var.get();
    FProgram->Add(Name, std::move(var));
    return raw;
}

TktTypeRec TktILCompiler::FindType(const QString& Name)
{
    // An alias is resolved in at most one step: an item of the program's "types" child named like
    // Name gives its "type" property, and only when the program has no such item is the grammar's
    // "types" child consulted. For example an item T with type="Integer" turns T into Integer.
    QString name = Name;
    bool aliased = false;
    if (FProgRoot) {
        if (TktXMLItem* types = childNamed(FProgRoot, QLatin1String("types"))) {
            const int i = types->Find(name);
            if (i >= 0) {
                name = types->Items(i)->Prop(QStringLiteral("type"));
                aliased = true;
            }
        }
    }
    if (!aliased && FParser.Grammar().Root()) {
        if (TktXMLItem* types = childNamed(FParser.Grammar().Root(), QLatin1String("types"))) {
            const int i = types->Find(name);
            if (i >= 0)
                name = types->Items(i)->Prop(QStringLiteral("type"));
        }
    }
    // A name that maps to a class type must be a class the program knows; the error names the type
    // as written, not the alias target.
    const TktVarType typ = StrToVarType(name, FProgram);
    if (typ == fvtClass && !FProgram->FindClass(name))
        raiseMsg(SUnknownType, Name);
    // The resolved name is returned, so the variable's TypeName is the aliased type, not the
    // alias.
    return {typ, name};
}

void TktILCompiler::CheckTypeCompatibility(TktCustomVariable* Target, TktCustomVariable* Source)
{
    // The message lists the target's full type name first and the source's second.
    if (!AssignCompatible(Target, Source, FProgram))
        throw rtl::Exception(ktMessage(SIncompatibleTypes) + QStringLiteral(": '") +
                             Target->GetFullTypeName() + QStringLiteral("', '") + Source->GetFullTypeName() +
                             u'\'');
}

QString TktILCompiler::SourceText(const TktXMLItem* Element)
{
    if (!FUnitName.isEmpty())
        return QString(); // positions inside a used unit do not refer to the main text
    // pos and pos1 are the element's start and end as "line:column"; they are turned into 1-based
    // offsets in the parser's plain text.
    const QString p0 = Element->Prop(QStringLiteral("pos"));
    const QString p1 = Element->Prop(QStringLiteral("pos1"));
    if (p0.isEmpty() || p1.isEmpty())
        return QString();
    try {
        const TktParser& parser = FParser.Parser();
        const int from = parser.GetPlainPosition(ktPosToPoint(p0));
        const int to = parser.GetPlainPosition(ktPosToPoint(p1));
        const QString& text = parser.Text();
        // The range must start at 1 or later, not end before it starts and end at most one past
        // the text; from 5 and to 9 give mid(4, 4), the four characters at offsets 5 to 8.
        if (from < 1 || to < from || to > text.size() + 1)
            return QString();
        return text.mid(from - 1, to - from);
    } catch (const rtl::Exception&) {
        return QString();
    }
}

// ---- Programs ----

void TktILCompiler::DoProgram(TktXMLItem* Element, TktScript* Script)
{
    // DoProgram is entered again for used units and procedure bodies; the destructor puts the
    // outer program element back, even when compiling throws.
    struct Restore
    {
        TktXMLItem*& Ref;
        TktXMLItem* Saved;
        ~Restore() { Ref = Saved; }
    } restore{FProgRoot, FProgRoot};
    FProgRoot = Element;
    // All procedures of this level are declared before any statement is compiled, so a call may
    // appear above the procedure's text.
    DoFirstPass(Element, Script);
    DoCompoundStmt(Element, Script, Script->Statement());
}

void TktILCompiler::DoFirstPass(TktXMLItem* Element, TktScript* Script)
{
    // Only compound statements are searched for declarations; a procedure element nested in any
    // other statement is not declared here, and DoProc2 then finds nothing for it and compiles
    // nothing.
    for (int i = 0; i < Element->Count(); ++i) {
        TktXMLItem* c = Element->Items(i);
        if (isNamed(c, QLatin1String("compoundstmt")))
            DoFirstPass(c, Script);
        else if (isNamed(c, QLatin1String("procedure")))
            DoProc1(c, Script);
        else if (isNamed(c, QLatin1String("function")))
            DoFunc1(c, Script);
    }
}

void TktILCompiler::DoCompoundStmt(TktXMLItem* Element, TktScript* Script, TktStatement* List)
{
    for (int i = 0; i < Element->Count(); ++i)
        DoStmt(Element->Items(i), Script, List);
}

void TktILCompiler::DoLoopBody(TktXMLItem* Element, TktScript* Script, TktStatement* List)
{
    // The destructor lowers the depth again even when the body throws, so a failed loop does not
    // leave break allowed outside it.
    ++FLoopDepth;
    struct Leave
    {
        int& Depth;
        ~Leave() { --Depth; }
    } leave{FLoopDepth};
    DoStmt(Element, Script, List);
}

void TktILCompiler::DoStmt(TktXMLItem* Element, TktScript* Script, TktStatement* List)
{
    // Every statement counts one level, so code nested deeper than kMaxNesting statements and
    // expressions is refused.
    const NestingGuard nesting(FNesting);
    // Element names are compared in lower case; an element with any other name is skipped without
    // an error.
    const QString name = Element->Name().toLower();
    if (name == u"assignstmt")
        DoAssign(Element, Script, List);
    else if (name == u"callstmt")
        DoCall(Element, Script, List);
    else if (name == u"ifstmt")
        DoIf(Element, Script, List);
    else if (name == u"casestmt")
        DoCase(Element, Script, List);
    else if (name == u"forstmt")
        DoFor(Element, Script, List);
    else if (name == u"vbforstmt")
        DoVbFor(Element, Script, List);
    else if (name == u"cppforstmt")
        DoCppFor(Element, Script, List);
    else if (name == u"whilestmt")
        DoWhile(Element, Script, List);
    else if (name == u"repeatstmt")
        DoRepeat(Element, Script, List);
    else if (name == u"trystmt")
        DoTry(Element, Script, List);
    else if (name == u"break" || name == u"continue") {
        // The position is set first so that SBreakOutsideLoop points at the break or continue
        // itself.
        ErrorPos(Element);
        if (FLoopDepth <= 0)
            raiseMsg(SBreakOutsideLoop);
        if (name == u"break")
            NewStmt<TktBreakStmt>(Element, Script, List, [](TktBreakStmt&) {});
        else
            NewStmt<TktContinueStmt>(Element, Script, List, [](TktContinueStmt&) {});
    } else if (name == u"exit")
        NewStmt<TktExitStmt>(Element, Script, List, [](TktExitStmt&) {});
    else if (name == u"return")
        DoReturn(Element, Script, List);
    else if (name == u"with")
        DoWith(Element, Script, List);
    else if (name == u"delete")
        DoDelete(Element, Script, List);
    else if (name == u"compoundstmt")
        DoCompoundStmt(Element, Script, List);
    else if (name == u"uses")
        DoUses(Element, Script);
    else if (name == u"var")
        DoVar(Element, Script, List);
    else if (name == u"const")
        DoConst(Element, Script);
    else if (name == u"procedure" || name == u"function")
        DoProc2(Element, Script);
}

// ---- Declarations ----

void TktILCompiler::DoVar(TktXMLItem* Element, TktScript* Script, TktStatement* List)
{
    ErrorPos(Element);
    // Only "ident" children declare variables; the type, array and init children are found by
    // CreateVar for each of them.
    for (int i = 0; i < Element->Count(); ++i) {
        TktXMLItem* c = Element->Items(i);
        if (!isNamed(c, QLatin1String("ident")))
            continue;
        ErrorPos(c);
        const QString name = c->Prop(QStringLiteral("text"));
        // A name already present in this script raises SIdRedeclared before anything is created.
        CheckIdent(Script, name);
        CreateVar(Element, i, Script, List, false, false);
    }
}

TktCustomVariable* TktILCompiler::CreateVar(TktXMLItem* Element, int IdentIndex, TktScript* Script,
                                            TktStatement* List, bool IsParam, bool IsVarParam)
{
    TktXMLItem* ident = Element->Items(IdentIndex);
    const QString name = ident->Prop(QStringLiteral("text"));

    TktXMLItem* typeEl = nullptr;
    int typeIndex = -1;
    // The first "type" child of the element applies to every identifier of the element.
    for (int i = 0; i < Element->Count(); ++i) {
        if (isNamed(Element->Items(i), QLatin1String("type"))) {
            typeEl = Element->Items(i);
            typeIndex = i;
            break;
        }
    }
    // With the type before the identifiers (type, ident a, init, ident b), the scan for a's array
    // and init stops at the next ident, so only a gets the init; with the type after them (ident
    // a, ident b, type, init), each identifier's scan runs to the end and a and b both get the
    // init.
    const bool typeFirst = typeEl && typeIndex < IdentIndex;
    TktXMLItem* arrayEl = nullptr;
    TktXMLItem* initEl = nullptr;
    for (int i = IdentIndex + 1; i < Element->Count(); ++i) {
        TktXMLItem* c = Element->Items(i);
        if (typeFirst && isNamed(c, QLatin1String("ident")))
            break;
        if (!arrayEl && isNamed(c, QLatin1String("array")))
            arrayEl = c;
        else if (!initEl && isNamed(c, QLatin1String("init")))
            initEl = c;
    }

    const QString typeName = typeEl ? typeEl->Prop(QStringLiteral("text")) : QStringLiteral("Variant");
    // The type element's position is recorded first so an SUnknownType from FindType points at the
    // type; the identifier's position is then taken for the variable.
    if (typeEl)
        ErrorPos(typeEl);
    TktTypeRec t = typeEl ? FindType(typeName) : TktTypeRec{fvtVariant, QStringLiteral("Variant")};
    ErrorPos(ident);

    Variant value;
    // The starting value follows the type: 0 for numbers and for classes (a nil handle), false for
    // Booleans, an empty text for strings and chars; Variant and other kinds keep an empty
    // Variant.
    switch (t.Typ) {
    case fvtInt:
    case fvtFloat:
    case fvtClass:
    case fvtInt64: value = Variant(0); break;
    case fvtBool: value = Variant(false); break;
    case fvtChar:
    case fvtString: value = Variant(QString()); break;
    default: break;
    }

    TktCustomVariable* helper = nullptr;
    // An array declaration replaces the value by the array itself and sets the helper; the item's
    // kind becomes fvtArray while TypeName stays the element type.
    if (arrayEl) {
        DoArray(arrayEl, Script, t.Typ, t.TypeName, value, helper);
        t.Typ = fvtArray;
    }

    // A parameter's default is evaluated now; a variable's initial value is compiled once the
    // variable exists, so that its own name in it means the new variable.
    if (IsParam && initEl && initEl->Count() > 0) {
        std::unique_ptr<TktExpression> def = DoExpression(initEl->Items(0), Script);
        // A throw-away variable of the parameter's type stands in as the target of the
        // compatibility check.
        TktVariable probe(QString(), t.Typ, t.TypeName);
        CheckTypeCompatibility(&probe, def.get());
        // The default is evaluated once, at compile time.
        value = def->GetValue();
    }

    std::unique_ptr<TktCustomVariable> item;
    if (IsParam)
        item = std::make_unique<TktParamItem>(name, t.Typ, t.TypeName, initEl != nullptr, IsVarParam);
    else if (t.Typ == fvtChar || t.Typ == fvtString)
        item = std::make_unique<TktStringVariable>(name, t.Typ, t.TypeName);
    else
        item = std::make_unique<TktVariable>(name, t.Typ, t.TypeName);
    // Scalars start with the zero value of their type; arrays with the array built by DoArray.
    item->SetValue(value);
    // nullptr for anything but an array; the array's element helper otherwise.
    item->SetRefItem(helper);
    item->SetSourcePos(FErrorPos);
    item->SetSourceUnit(FUnitName);
    item->SetOnGetVarValue(FProgram->OnGetVarValue());
    TktCustomVariable* raw = item.get();
    if (IsParam) {
        auto* param = static_cast<TktParamItem*>(raw);
        // The default value, or the type's zero value when the parameter has no default, is what
        // CheckArguments passes for an omitted argument.
        param->SetDefValue(param->GetValue());
        // The caller adds the parameter to its procedure and to the local script.
        item.release();
        return raw;
    }
    Script->Add(name, std::move(item));

    // A variable's initial value becomes an assignment statement in List, run where the
    // declaration stands; with no List (parameters) there is none.
    if (initEl && initEl->Count() > 0 && List) {
        auto stmt = std::make_unique<TktAssignmentStmt>(Script, FUnitName, PropPos(Element));
        try {
            std::unique_ptr<TktExpression> initExpr = DoExpression(initEl->Items(0), Script);
            auto target = std::make_unique<TktVariableDesignator>(Script);
            auto link = std::make_unique<TktDesignatorItem>();
            link->SetRef(raw);
            link->SetSourcePos(raw->SourcePos());
            target->AddLink(std::move(link));
            target->Finalize();
            CheckTypeCompatibility(target.get(), initExpr.get());
            stmt->SetDesignator(std::move(target));
            stmt->SetExpression(std::move(initExpr));
        } catch (...) {
            stmt.reset(); // what refers to the variable goes first
            // The failed declaration takes its name back out of the script before the exception
            // goes on.
            Script->Remove(raw);
            throw;
        }
        stmt->Optimize();
        List->AddStatement(std::move(stmt));
        // The declaration line becomes executable only when it carries an initial value.
        FProgram->AddCodeLine(FUnitName, PropPos(Element));
    }
    return raw;
}

void TktILCompiler::DoArray(TktXMLItem* Element, TktScript* Script, TktVarType ElemTyp,
                            const QString& ElemTypeName, Variant& Value, TktCustomVariable*& Helper)
{
    // Each child is one dimension; its "expr" children are evaluated at compile time and converted
    // to integers.
    std::vector<rtl::VarArrayBound> bounds;
    for (int i = 0; i < Element->Count(); ++i) {
        TktXMLItem* dim = Element->Items(i);
        std::vector<int> b;
        for (int j = 0; j < dim->Count(); ++j) {
            if (!isNamed(dim->Items(j), QLatin1String("expr")))
                continue;
            std::unique_ptr<TktExpression> e = DoExpression(dim->Items(j), Script);
            b.push_back(e->GetValue().toInt());
        }
        // One value n gives the bound {0, n}, two values a and b give {a, b}; further values are
        // ignored and a dimension with no value adds no bound.
        if (b.size() == 1)
            bounds.push_back(rtl::VarArrayBound{0, b[0]});
        else if (b.size() >= 2)
            bounds.push_back(rtl::VarArrayBound{b[0], b[1]});
    }
    // An array element without any usable dimension still gets one bound {0, 0}.
    if (bounds.empty())
        bounds.push_back(rtl::VarArrayBound{0, 0});
    Value = Variant::createArray(std::span<const rtl::VarArrayBound>(bounds.data(), bounds.size()));
    // The helper records the dimension count and element type; it is added to the script without a
    // name, so the script owns it and the variable reaches it through SetRefItem.
    auto helper =
        std::make_unique<TktArrayHelper>(QString(), static_cast<int>(bounds.size()), ElemTyp, ElemTypeName);
    Helper = helper.get();
    Script->Add(QString(), std::move(helper));
}

void TktILCompiler::DoConst(TktXMLItem* Element, TktScript* Script)
{
    ErrorPos(Element);
    // A constant needs a name and an expression; a shorter element is skipped.
    if (Element->Count() < 2)
        return;
    TktXMLItem* nameEl = Element->Items(0);
    ErrorPos(nameEl);
    const QString name = nameEl->Prop(QStringLiteral("text"));
    CheckIdent(Script, name);
    // The expression is evaluated now: the constant takes its kind, type name and value and is
    // made read-only.
    std::unique_ptr<TktExpression> e = DoExpression(Element->Items(1), Script);
    auto var = std::make_unique<TktVariable>(name, e->Typ(), e->TypeName());
    var->SetValue(e->GetValue());
    var->SetIsReadOnly(true);
    var->SetSourcePos(PropPos(Element));
    var->SetSourceUnit(FUnitName);
    Script->Add(name, std::move(var));
}

void TktILCompiler::DoProc1(TktXMLItem* Element, TktScript* Script)
{
    ErrorPos(Element);
    if (Element->Count() == 0)
        return;
    // The name comes from a "name" child or, failing that, from the first child.
    TktXMLItem* nameEl = childNamed(Element, QLatin1String("name"));
    if (!nameEl)
        nameEl = Element->Items(0);
    // A procedure is declared with an Integer result kind and IsFunc false.
    DeclareProc(Element, nameEl, Script, TktTypeRec{fvtInt, QString()}, false);
}

void TktILCompiler::DoFunc1(TktXMLItem* Element, TktScript* Script)
{
    ErrorPos(Element);
    // A function written without a result type returns a variant.
    TktXMLItem* typeEl = childNamed(Element, QLatin1String("type"));
    QString typeName = typeEl ? typeEl->Prop(QStringLiteral("text")) : QStringLiteral("Variant");
    // A result type spelled void (in any case) declares a procedure, not a function.
    const bool isFunc = typeName.compare(QLatin1String("void"), Qt::CaseInsensitive) != 0;
    TktTypeRec t{fvtInt, QString()};
    if (isFunc) {
        if (typeEl)
            ErrorPos(typeEl);
        t = typeEl ? FindType(typeName) : TktTypeRec{fvtVariant, QStringLiteral("Variant")};
    }
    TktXMLItem* nameEl = childNamed(Element, QLatin1String("name"));
    // Unlike DoProc1, a function without a "name" child is not declared.
    if (!nameEl)
        return;
    DeclareProc(Element, nameEl, Script, t, isFunc);
}

// Adds the procedure named by NameEl to Script, with the parameters Element lists; its body is
// compiled in the second pass.
void TktILCompiler::DeclareProc(TktXMLItem* Element, TktXMLItem* NameEl, TktScript* Script,
                                const TktTypeRec& Result, bool IsFunc)
{
    ErrorPos(NameEl);
    const QString name = NameEl->Prop(QStringLiteral("text"));
    // A second declaration of the same name in this script raises SIdRedeclared.
    CheckIdent(Script, name);
    auto proc = std::make_unique<TktProcVariable>(name, Result.Typ, Result.TypeName, Script, IsFunc);
    proc->SetSourcePos(PropPos(Element));
    proc->SetSourceUnit(FUnitName);
    TktProcVariable* raw = proc.get();
    Script->Add(name, std::move(proc));
    // Parameters are declared in the first pass so that calls compiled in the second pass can be
    // checked against them.
    if (TktXMLItem* params = childNamed(Element, QLatin1String("parameters")))
        DoParameters(params, raw);
}

void TktILCompiler::DoProc2(TktXMLItem* Element, TktScript* Script)
{
    ErrorPos(Element);
    TktXMLItem* nameEl = childNamed(Element, QLatin1String("name"));
    if (!nameEl && Element->Count() > 0)
        nameEl = Element->Items(0);
    if (!nameEl)
        return;
    // The procedure is looked up where the first pass declared it; when none is found, the body is
    // not compiled.
    auto* proc = dynamic_cast<TktProcVariable*>(Script->FindLocal(nameEl->Prop(QStringLiteral("text"))));
    if (!proc)
        return;
    // A body is a scope of its own: loops and with objects outside it do not reach into it.
    const int savedDepth = FLoopDepth;
    // The moved-from vector is cleared so the body starts with no with objects.
    std::vector<WithEntry> savedWith = std::move(FWithList);
    FWithList.clear();
    // The destructor brings back the outer loop depth and with list, also when the body throws.
    struct Restore
    {
        TktILCompiler& C;
        int Depth;
        std::vector<WithEntry>& Saved;
        ~Restore()
        {
            C.FLoopDepth = Depth;
            C.FWithList = std::move(Saved);
        }
    } restore{*this, savedDepth, savedWith};
    FLoopDepth = 0;
    // The body is compiled as a program of its own in the procedure's script, with its own first
    // pass for procedures declared inside it.
    DoProgram(Element, proc->Program());
}

void TktILCompiler::DoParameters(TktXMLItem* Element, TktProcVariable* Proc)
{
    TktScript* local = Proc->Program();
    // A "varparams" child passes every parameter of the next "var" group by reference; a
    // "varparam" child inside a group passes only the next identifier by reference.
    bool groupByRef = false;
    for (int i = 0; i < Element->Count(); ++i) {
        TktXMLItem* group = Element->Items(i);
        if (isNamed(group, QLatin1String("varparams"))) {
            groupByRef = true;
            continue;
        }
        if (!isNamed(group, QLatin1String("var")))
            continue;
        bool nextByRef = false;
        for (int j = 0; j < group->Count(); ++j) {
            TktXMLItem* c = group->Items(j);
            if (isNamed(c, QLatin1String("varparam"))) {
                nextByRef = true;
                continue;
            }
            if (!isNamed(c, QLatin1String("ident")))
                continue;
            ErrorPos(c);
            const QString name = c->Prop(QStringLiteral("text"));
            // A parameter name may not repeat within the procedure's own script.
            CheckIdent(local, name);
            std::unique_ptr<TktParamItem> param(static_cast<TktParamItem*>(
                CreateVar(group, j, local, nullptr, true, groupByRef || nextByRef)));
            // The procedure takes ownership; the local script only gets the name through
            // AddUnowned, so the parameter is not owned twice.
            TktParamItem* raw = Proc->AddParam(std::move(param));
            local->AddUnowned(name, raw);
            nextByRef = false;
        }
        groupByRef = false;
    }
}

void TktILCompiler::DoUses(TktXMLItem* Element, TktScript* Script)
{
    // Restored on success only: a failure reports the unit it happened in.
    const QString saved = FUnitName;
    FUnitName = Element->Prop(QStringLiteral("unit"));
    // A handler may supply the unit's intermediate code as XML text; it is parsed and compiled
    // into the same script.
    if (const TktGetUnitEvent& handler = FProgram->OnGetILUnit()) {
        QString text;
        handler(FProgram, FUnitName, text);
        // An empty text falls back to the unit code the element itself holds as children.
        if (!text.isEmpty()) {
            TktXMLDocument doc;
            QByteArray bytes = text.toUtf8();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            doc.LoadFromStream(buffer);
            DoProgram(doc.Root(), Script);
            FUnitName = saved;
            return;
        }
    }
    for (int i = 0; i < Element->Count(); ++i)
        DoProgram(Element->Items(i), Script);
    FUnitName = saved;
}

// ---- Statements ----

void TktILCompiler::DoAssign(TktXMLItem* Element, TktScript* Script, TktStatement* List)
{
    ErrorPos(Element);
    if (Element->Count() < 2)
        return;
    TktXMLItem* targetEl = Element->Items(0);
    // The target is compiled before the expression, so with undeclared names allowed a new target
    // variable already exists when the expression is compiled.
    std::unique_ptr<TktDesignator> target = DoDesignator(targetEl, Script, emNone);
    int next = 1;
    QString modificator;
    // A written modifier selects the compound statement by its first character; without one,
    // Optimize may still find a compound form.
    if (isNamed(Element->Items(1), QLatin1String("modificator"))) {
        modificator = Element->Items(1)->Prop(QStringLiteral("text"));
        next = 2;
    }
    if (next >= Element->Count())
        return;
    std::unique_ptr<TktExpression> expr = DoExpression(Element->Items(next), Script);
    // The read-only check comes after the expression is compiled; its error points at the target.
    if (target->IsReadOnly()) {
        ErrorPos(targetEl);
        raiseMsg(SLeftCantAssigned);
    }
    CheckTypeCompatibility(target.get(), expr.get());
    if (modificator.isEmpty())
        modificator = expr->Optimize(target.get());
    const QChar op = modificator.isEmpty() ? QChar(u' ') : modificator[0];
    // The lambda moves the compiled parts into whichever statement class is chosen below.
    const auto fill = [&](TktAssignmentStmt& s) {
        s.SetDesignator(std::move(target));
        s.SetExpression(std::move(expr));
        s.Optimize();
    };
    if (op == u'+')
        NewStmt<TktAssignPlusStmt>(Element, Script, List, fill);
    else if (op == u'-')
        NewStmt<TktAssignMinusStmt>(Element, Script, List, fill);
    else if (op == u'*')
        NewStmt<TktAssignMulStmt>(Element, Script, List, fill);
    else if (op == u'/')
        NewStmt<TktAssignDivStmt>(Element, Script, List, fill);
    else
        NewStmt<TktAssignmentStmt>(Element, Script, List, fill);
}

void TktILCompiler::DoCall(TktXMLItem* Element, TktScript* Script, TktStatement* List)
{
    ErrorPos(Element);
    if (Element->Count() < 1)
        return;
    std::unique_ptr<TktDesignator> d = DoDesignator(Element->Items(0), Script, emNone);
    QString modificator;
    // A second child makes the call a modifying statement, so a read-only designator raises
    // SLeftCantAssigned.
    if (Element->Count() > 1) {
        modificator = Element->Items(1)->Prop(QStringLiteral("text"));
        if (d->IsReadOnly()) {
            ErrorPos(Element->Items(0));
            raiseMsg(SLeftCantAssigned);
        }
    }
    NewStmt<TktCallStmt>(Element, Script, List, [&](TktCallStmt& s) {
        s.SetDesignator(std::move(d));
        s.SetModificator(modificator);
    });
}

void TktILCompiler::DoIf(TktXMLItem* Element, TktScript* Script, TktStatement* List)
{
    ErrorPos(Element);
    if (Element->Count() < 1)
        return;
    NewStmt<TktIfStmt>(Element, Script, List, [&](TktIfStmt& s) {
        // The condition is compiled inside Fill, so an error in it frees the half-built statement.
        s.SetCondition(DoExpression(Element->Items(0), Script));
        for (int i = 1; i < Element->Count(); ++i) {
            TktXMLItem* c = Element->Items(i);
            // Then-statements go into the if statement itself, else-statements into its else list;
            // other children are ignored.
            if (isNamed(c, QLatin1String("thenstmt")))
                DoCompoundStmt(c, Script, &s);
            else if (isNamed(c, QLatin1String("elsestmt")))
                DoCompoundStmt(c, Script, s.ElseStmt());
        }
    });
}

void TktILCompiler::DoCase(TktXMLItem* Element, TktScript* Script, TktStatement* List)
{
    ErrorPos(Element);
    if (Element->Count() < 1)
        return;
    NewStmt<TktCaseStmt>(Element, Script, List, [&](TktCaseStmt& s) {
        s.SetCondition(DoExpression(Element->Items(0), Script));
        for (int i = 1; i < Element->Count(); ++i) {
            TktXMLItem* c = Element->Items(i);
            if (isNamed(c, QLatin1String("caseselector"))) {
                ErrorPos(c);
                // A selector must have exactly a set and one statement; any other selector is
                // skipped.
                if (c->Count() != 2 || !isNamed(c->Items(0), QLatin1String("set")))
                    continue;
                auto sel = std::make_unique<TktCaseSelector>(Script, FUnitName, PropPos(c));
                sel->SetSetExpression(DoSet(c->Items(0), Script));
                DoStmt(c->Items(1), Script, sel.get());
                s.AddStatement(std::move(sel));
            } else if (i == Element->Count() - 1) {
                DoStmt(c, Script, s.ElseStmt());
            }
        }
    });
}

// The control variable of a counting loop: a plain variable of a numeric or variant type.
TktCustomVariable* TktILCompiler::ForVariable(TktXMLItem* Element, TktScript* Script)
{
    ErrorPos(Element);
    TktCustomVariable* var = FindVar(Script, Element->Prop(QStringLiteral("text")));
    const TktVarType typ = var->Typ();
    // Only a TktVariable of an Integer, Float, Int64 or Variant type may count; parameters,
    // properties and other items raise SForError.
    if (!dynamic_cast<TktVariable*>(var) ||
        !(typ == fvtInt || typ == fvtFloat || typ == fvtVariant || typ == fvtInt64))
        raiseMsg(SForError);
    return var;
}

void TktILCompiler::DoFor(TktXMLItem* Element, TktScript* Script, TktStatement* List)
{
    ErrorPos(Element);
    if (Element->Count() < 3)
        return;
    TktCustomVariable* var = ForVariable(Element->Items(0), Script);
    NewStmt<TktForStmt>(Element, Script, List, [&](TktForStmt& s) {
        s.SetVariable(var);
        int exprs = 0;
        for (int i = 1; i < Element->Count(); ++i) {
            TktXMLItem* c = Element->Items(i);
            // The first two expressions are the start and the end value, each checked against the
            // control variable's type.
            if (isNamed(c, QLatin1String("expr")) && exprs < 2) {
                std::unique_ptr<TktExpression> e = DoExpression(c, Script);
                CheckTypeCompatibility(var, e.get());
                if (exprs++ == 0)
                    s.SetBeginValue(std::move(e));
                else
                    s.SetEndValue(std::move(e));
            } else if (isNamed(c, QLatin1String("downto"))) {
                s.SetDown(true);
            } else if (exprs == 2) {
                DoLoopBody(c, Script, &s);
            }
        }
        // A loop without both bounds raises SSyntaxError at the for statement.
        if (exprs < 2)
            raiseMsg(SSyntaxError);
    });
}

void TktILCompiler::DoVbFor(TktXMLItem* Element, TktScript* Script, TktStatement* List)
{
    ErrorPos(Element);
    if (Element->Count() < 3)
        return;
    TktCustomVariable* var = ForVariable(Element->Items(0), Script);
    NewStmt<TktVbForStmt>(Element, Script, List, [&](TktVbForStmt& s) {
        s.SetVariable(var);
        int exprs = 0;
        for (int i = 1; i < Element->Count(); ++i) {
            TktXMLItem* c = Element->Items(i);
            // The third expression, when present, is the step; once two expressions are read,
            // other children are the body.
            if (isNamed(c, QLatin1String("expr")) && exprs < 3) {
                std::unique_ptr<TktExpression> e = DoExpression(c, Script);
                CheckTypeCompatibility(var, e.get());
                if (exprs == 0)
                    s.SetBeginValue(std::move(e));
                else if (exprs == 1)
                    s.SetEndValue(std::move(e));
                else
                    s.SetStep(std::move(e));
                ++exprs;
            } else if (exprs >= 2) {
                DoLoopBody(c, Script, &s);
            }
        }
        if (exprs < 2)
            raiseMsg(SSyntaxError);
    });
}

void TktILCompiler::DoCppFor(TktXMLItem* Element, TktScript* Script, TktStatement* List)
{
    ErrorPos(Element);
    // Initialisation, condition, step and body must all be present; fewer than four children
    // raises SSyntaxError.
    if (Element->Count() < 4)
        raiseMsg(SSyntaxError);
    NewStmt<TktCppForStmt>(Element, Script, List, [&](TktCppForStmt& s) {
        // The initialisation is compiled outside the loop depth, so break in it raises
        // SBreakOutsideLoop.
        DoStmt(Element->Items(0), Script, s.FirstStmt());
        TktXMLItem* cond = Element->Items(1);
        // An empty condition element sets no expression.
        if (isNamed(cond, QLatin1String("expr")) && cond->Count() > 0)
            s.SetExpression(DoExpression(cond, Script));
        // Break and continue are allowed in the step statement as in the body.
        DoLoopBody(Element->Items(2), Script, s.SecondStmt());
        DoLoopBody(Element->Items(3), Script, &s);
    });
}

void TktILCompiler::DoWhile(TktXMLItem* Element, TktScript* Script, TktStatement* List)
{
    ErrorPos(Element);
    if (Element->Count() < 1)
        return;
    NewStmt<TktWhileStmt>(Element, Script, List, [&](TktWhileStmt& s) {
        s.SetCondition(DoExpression(Element->Items(0), Script));
        for (int i = 1; i < Element->Count(); ++i)
            DoLoopBody(Element->Items(i), Script, &s);
    });
}

void TktILCompiler::DoRepeat(TktXMLItem* Element, TktScript* Script, TktStatement* List)
{
    ErrorPos(Element);
    // The last child is the condition, optionally followed by an "inverse" marker; for children
    // body1, body2, cond, inverse the count 4 gives cond 3, the marker lowers it to 2 and children
    // 0 and 1 are the body.
    int cond = Element->Count() - 1;
    const bool inverse = cond >= 0 && isNamed(Element->Items(cond), QLatin1String("inverse"));
    if (inverse)
        --cond;
    // An element with no condition (empty, or only the marker) compiles nothing.
    if (cond < 0)
        return;
    NewStmt<TktRepeatStmt>(Element, Script, List, [&](TktRepeatStmt& s) {
        s.SetInverseCondition(inverse);
        for (int i = 0; i < cond; ++i)
            DoLoopBody(Element->Items(i), Script, &s);
        s.SetCondition(DoExpression(Element->Items(cond), Script));
    });
}

void TktILCompiler::DoTry(TktXMLItem* Element, TktScript* Script, TktStatement* List)
{
    ErrorPos(Element);
    NewStmt<TktTryStmt>(Element, Script, List, [&](TktTryStmt& s) {
        for (int i = 0; i < Element->Count(); ++i) {
            TktXMLItem* c = Element->Items(i);
            // Except and finally parts both go into ExceptStmt; only IsExcept tells them apart.
            if (isNamed(c, QLatin1String("exceptstmt"))) {
                s.SetIsExcept(true);
                DoCompoundStmt(c, Script, s.ExceptStmt());
            } else if (isNamed(c, QLatin1String("finallystmt"))) {
                DoCompoundStmt(c, Script, s.ExceptStmt());
            } else {
                DoStmt(c, Script, &s);
            }
        }
    });
}

void TktILCompiler::DoReturn(TktXMLItem* Element, TktScript* Script, TktStatement* List)
{
    ErrorPos(Element);
    if (Element->Count() > 0 && !isNamed(Element->Items(0), QLatin1String("dsgn"))) {
        // "return value" is "Result := value" followed by an exit.
        const QString pos = PropPos(Element->Items(0));
        // A designator element naming Result, at the value's position, is inserted before the
        // value so DoAssign sees target then expression; as the element now starts with dsgn,
        // compiling it again inserts nothing.
        auto* dsgn = new TktXMLItem;
        dsgn->SetName(QStringLiteral("dsgn"));
        dsgn->SetText(QStringLiteral("pos=\"%1\"").arg(pos));
        TktXMLItem* node = dsgn->Add();
        node->SetName(QStringLiteral("node"));
        node->SetText(QStringLiteral("text=\"Result\" pos=\"%1\"").arg(pos));
        Element->InsertItem(0, dsgn);
    }
    // With no value nothing is assigned and only the exit statement is emitted.
    if (Element->Count() > 1)
        DoAssign(Element, Script, List);
    NewStmt<TktExitStmt>(Element, Script, List, [](TktExitStmt&) {});
}

void TktILCompiler::DoWith(TktXMLItem* Element, TktScript* Script, TktStatement* List)
{
    ErrorPos(Element);
    // The destructor cuts the list back to its size on entry, so this statement's objects apply
    // only while its body compiles, also when compiling throws.
    const std::size_t depth = FWithList.size();
    struct Pop
    {
        std::vector<WithEntry>& List;
        std::size_t Depth;
        ~Pop() { List.resize(std::min(List.size(), Depth)); }
    } pop{FWithList, depth};
    // The objects are the designators; the body is the last child unless that is one too (an
    // empty statement leaves no element, and the object must still be checked and read).
    const int n = Element->Count();
    const bool hasBody = n > 0 && !isNamed(Element->Items(n - 1), QLatin1String("dsgn"));
    for (int i = 0; i < (hasBody ? n - 1 : n); ++i) {
        TktXMLItem* c = Element->Items(i);
        std::unique_ptr<TktDesignator> d = DoDesignator(c, Script, emNone);
        // A with object must have a class or Variant type.
        if (d->Typ() != fvtClass && d->Typ() != fvtVariant)
            raiseMsg(SClassRequired);
        QString name;
        // The hidden variable takes the first name _WithList_n that neither the script nor an
        // active with entry uses; with _WithList_0 taken by an outer with, the next gets
        // _WithList_1.
        for (int n = 0;; ++n) {
            name = QStringLiteral("_WithList_%1").arg(n);
            bool used = Script->Find(name) != nullptr;
            for (const WithEntry& e : FWithList)
                used = used || e.Name.compare(name, Qt::CaseInsensitive) == 0;
            if (!used)
                break;
        }
        auto var = std::make_unique<TktVariable>(name, d->Typ(), d->TypeName());
        TktVariable* raw = var.get();
        Script->Add(name, std::move(var));
        // One statement per object is emitted, in written order, ahead of the body.
        NewStmt<TktWithStmt>(Element, Script, List, [&](TktWithStmt& s) {
            s.SetDesignator(std::move(d));
            s.SetVariable(raw);
        });
        // The entry is pushed after its own designator is compiled, so a later object of the same
        // with may use an earlier one's members.
        FWithList.push_back(WithEntry{name, raw, Script});
    }
    if (hasBody)
        DoStmt(Element->Items(n - 1), Script, List);
}

void TktILCompiler::DoDelete(TktXMLItem* Element, TktScript* Script, TktStatement* List)
{
    ErrorPos(Element);
    if (Element->Count() < 1)
        return;
    // emFree ends the designator with TObject's Free, and calling it is the whole statement.
    std::unique_ptr<TktDesignator> d = DoDesignator(Element->Items(0), Script, emFree);
    NewStmt<TktCallStmt>(Element, Script, List, [&](TktCallStmt& s) { s.SetDesignator(std::move(d)); });
}

// ---- Expressions ----

std::unique_ptr<TktExpression> TktILCompiler::DoExpression(TktXMLItem* Element, TktScript* Script)
{
    // Every expression counts one nesting level, as statements do.
    const NestingGuard nesting(FNesting);
    ErrorPos(Element);
    auto e = std::make_unique<TktExpression>(FProgram);
    FeedExpression(Element, Script, *e);
    // The source text is stored before Finalize, while the element's pos and pos1 are at hand.
    e->SetSource(SourceText(Element));
    const QString error = e->Finalize();
    // Finalize returns the position of the operator whose operands do not fit; it becomes the
    // error position so the message points there.
    if (!error.isEmpty()) {
        FErrorPos = error;
        raiseMsg(SIncompatibleTypes);
    }
    return e;
}

void TktILCompiler::FeedExpression(TktXMLItem* Element, TktScript* Script, TktExpression& Expr)
{
    // An inner "expr" (one per bracket of the text) only groups items of the same expression: it is
    // entered in this loop, since stored code may nest it deeper than the stack allows.
    std::vector<std::pair<TktXMLItem*, int>> open{{Element, 0}};
    while (!open.empty()) {
        TktXMLItem* parent = open.back().first;
        // The index is advanced before the child is handled, so a pushed inner "expr" resumes its
        // parent at the next child.
        const int i = open.back().second++;
        const int n = parent->Count();
        if (i >= n) {
            open.pop_back();
            continue;
        }
        TktXMLItem* c = parent->Items(i);
        ErrorPos(c);
        // Each item's position becomes the expression's current position, which AddOperator gives
        // the node it creates.
        Expr.SetSourcePos(FErrorPos);
        if (isNamed(c, QLatin1String("dsgn"))) {
            Expr.AddDesignator(DoDesignator(c, Script, emNone));
        } else if (isNamed(c, QLatin1String("set"))) {
            Expr.AddSet(DoSet(c, Script));
        } else if (isNamed(c, QLatin1String("new"))) {
            if (c->Count() > 0)
                Expr.AddDesignator(DoDesignator(c->Items(0), Script, emCreate));
        } else if (isNamed(c, QLatin1String("expr"))) {
            open.emplace_back(c, 0);
        } else {
            // Last means last within its own parent, so an operator at the end of an inner bracket
            // group is dropped as well.
            FeedOperand(c, i == n - 1, Expr);
        }
    }
}

void TktILCompiler::FeedOperand(TktXMLItem* Item, bool Last, TktExpression& Expr)
{
    const QString name = Item->Name().toLower();
    if (name == u"op") {
        const QString op = Item->Prop(QStringLiteral("text")).toLower();
        if (!Last || op == u")") // a trailing operator is dropped
            Expr.AddOperator(op);
    } else if (name == u"number" || name == u"string") {
        // Numbers and strings both go through ParserStringToVariant; items of any other name add
        // nothing.
        Expr.AddConst(ParserStringToVariant(Item->Prop(QStringLiteral("text"))));
    }
}

std::unique_ptr<TktSetExpression> TktILCompiler::DoSet(TktXMLItem* Element, TktScript* Script)
{
    ErrorPos(Element);
    auto set = std::make_unique<TktSetExpression>();
    for (int i = 0; i < Element->Count(); ++i) {
        TktXMLItem* c = Element->Items(i);
        // Members keep their written order; children expr 3, range, expr 5 give the members 3,
        // nullptr, 5, the range 3..5.
        if (isNamed(c, QLatin1String("expr")))
            set->AddMember(DoExpression(c, Script));
        else if (isNamed(c, QLatin1String("range")))
            set->AddMember(nullptr);
    }
    return set;
}

// ---- Designators ----

bool TktILCompiler::FindInWithList(const QString& Name, TktScript* Script, TktDesignator& D,
                                   std::unique_ptr<TktDesignatorItem>& Link, const TktXMLItem* Element,
                                   bool& LateBound)
{
    LateBound = false;
    // Entries are searched from the innermost with outwards, and only those declared in this
    // script.
    for (auto it = FWithList.rbegin(); it != FWithList.rend(); ++it) {
        if (it->Script != Script)
            continue;
        TktCustomVariable* var = it->Variable;
        if (var->Typ() == fvtVariant) {
            // A name that the script already knows is not taken by a variant object, and the
            // search ends here.
            if (Script->Find(Name))
                return false;
            // The object is known only at run time: bind the member then.
            Link->SetRef(var);
            D.AddLink(std::move(Link));
            auto copy = std::make_unique<TktXMLItem>();
            copy->Assign(*Element);
            auto* node = new TktXMLItem;
            node->SetName(QStringLiteral("node"));
            node->SetText(QStringLiteral("text=\"%1\"").arg(it->Name));
            copy->InsertItem(0, node);
            D.SetLateBindingXmlSource(std::move(copy));
            LateBound = true;
            return true;
        }
        TktClassVariable* cls = FProgram->FindClass(var->TypeName());
        // An object whose class is unknown cannot supply the member; the next outer entry is
        // tried.
        if (!cls)
            continue;
        // A class member found: the hidden variable and then the member become the first two
        // links, both at the written name's position.
        if (TktCustomHelper* member = cls->Find(Name)) {
            auto objLink = std::make_unique<TktDesignatorItem>();
            objLink->SetRef(var);
            objLink->SetSourcePos(Link->SourcePos());
            D.AddLink(std::move(objLink));
            Link->SetRef(member);
            D.AddLink(std::move(Link));
            return true;
        }
    }
    return false;
}

std::unique_ptr<TktDesignator> TktILCompiler::FinishDesignator(std::unique_ptr<TktDesignator> D)
{
    // Finalize decides the designator's kind; for the recognised kinds a dedicated designator
    // class takes over the links through Borrow, while dkOther keeps the general one.
    D->Finalize();
    std::unique_ptr<TktDesignator> fast;
    switch (D->Kind()) {
    case dkVariable: fast = std::make_unique<TktVariableDesignator>(D->Program()); break;
    case dkStringArray: fast = std::make_unique<TktStringDesignator>(D->Program()); break;
    case dkArray: fast = std::make_unique<TktArrayDesignator>(D->Program()); break;
    case dkCall: fast = std::make_unique<TktCallDesignator>(D->Program()); break;
    case dkOther: break;
    }
    if (fast) {
        fast->Borrow(*D);
        if (auto* call = dynamic_cast<TktCallDesignator*>(fast.get()))
            call->PrepareArgument();
        return fast;
    }
    return D;
}

void TktILCompiler::CheckArguments(TktDesignator& D)
{
    for (int i = 0; i < D.Count(); ++i) {
        TktDesignatorItem* link = D.GetItem(i);
        TktCustomVariable* item = link->Ref();
        // Links without an item and links to a designator have no parameter list to check.
        if (!item || link->RefKind() == TktDesignatorItem::rkDesignator)
            continue;
        if (!link->SourcePos().isEmpty())
            FErrorPos = link->SourcePos();
        // The written arguments must number between the required parameters and all of them; with
        // three parameters of which one is required, none raises SNotEnoughParams, four raise
        // STooManyParams, and two get the third from its default.
        const int given = link->Count();
        if (given < item->GetNumberOfRequiredParams())
            raiseMsg(SNotEnoughParams);
        if (given > item->Count())
            raiseMsg(STooManyParams);
        // Each omitted trailing argument becomes a constant expression holding that parameter's
        // default value.
        for (int j = given; j < item->Count(); ++j) {
            auto e = std::make_unique<TktExpression>(FProgram);
            e->AddConst(item->GetParam(j)->DefValue());
            e->Finalize();
            // A macro receives source texts: the default's text stands for an omitted argument.
            e->SetSource(rtl::varToStr(item->GetParam(j)->DefValue()));
            link->AddArgument(std::move(e));
        }
        // Only the written arguments are checked; the defaults come from the parameters
        // themselves.
        for (int j = 0; j < given; ++j) {
            TktCustomVariable* arg = link->GetItem(j);
            TktParamItem* p = item->GetParam(j);
            if (!arg->SourcePos().isEmpty())
                FErrorPos = arg->SourcePos();
            if (!TypesCompatible({p->Typ(), p->TypeName()}, {arg->Typ(), arg->TypeName()}, FProgram))
                throw rtl::Exception(ktMessage(SIncompatibleTypes) + QStringLiteral(": '") +
                                     p->GetFullTypeName() + QStringLiteral("', '") + arg->GetFullTypeName() +
                                     u'\'');
        }
    }
}

// Appends to D a link to Ref at the element being compiled.
void TktILCompiler::AddLink(TktDesignator& D, TktCustomVariable* Ref)
{
    auto link = std::make_unique<TktDesignatorItem>();
    link->SetRef(Ref);
    link->SetSourcePos(FErrorPos);
    D.AddLink(std::move(link));
}

TktILCompiler::TktNodeLink TktILCompiler::LinkNode(TktXMLItem* Element, TktXMLItem* Node, TktScript* Script,
                                                  TktEmit Emit, TktDesignator& D)
{
    const QString text = Node->Prop(QStringLiteral("text"));
    auto link = std::make_unique<TktDesignatorItem>();
    link->SetSourcePos(FErrorPos);
    // The first name may belong to a with object; otherwise it is a variable found or created by
    // FindVar.
    if (D.Count() == 0) {
        bool lateBound = false;
        if (FindInWithList(text, Script, D, link, Element, lateBound))
            return lateBound ? nlLateBound : nlNext;
        link->SetRef(FindVar(Script, text));
        TktCustomVariable* ref = link->Ref();
        D.AddLink(std::move(link));
        // For a "new" expression the first name must be a class, and its Create member is appended
        // as the second link.
        if (Emit == emCreate) {
            auto* cls = dynamic_cast<TktClassVariable*>(ref);
            if (!cls)
                raiseMsg(SClassRequired);
            TktCustomHelper* create = cls->Find(QStringLiteral("Create"));
            if (!create)
                raiseMsg(SIdUndeclared, QStringLiteral("Create"));
            AddLink(D, create);
        }
        return nlNext;
    }

    TktDesignatorItem* prev = D.LastLink();
    TktCustomVariable* prevItem = prev->Ref();
    // An indexed method not yet given its index must be followed by "[", which only marks the
    // method link as indexed.
    if (auto* m = dynamic_cast<TktMethodHelper*>(prevItem); m && m->IndexMethod() && !prev->Flag()) {
        if (text != u"[")
            raiseMsg(SIndexRequired);
        prev->SetFlag(true);
        return nlNext;
    }
    TktVarType prevTyp = prevItem->Typ();
    QString prevTypeName = prevItem->TypeName();
    // A constructor's result is an object; its class is taken from the type name of the link
    // before it.
    if (prevTyp == fvtConstructor) {
        prevTyp = fvtClass;
        if (D.Count() > 1 && D.GetItem(D.Count() - 2)->Ref())
            prevTypeName = D.GetItem(D.Count() - 2)->Ref()->TypeName();
    }
    // For a Variant, the value the item holds now decides: empty means late binding, a string is
    // indexed by __StringHelper, an array by __ArrayHelper, and anything else is taken as an
    // object handle whose class, if any, is used.
    if (prevTyp == fvtVariant) {
        const Variant v = compileTimeValue(prevItem);
        if (v.isNullOrEmpty())
            return nlLateBinding;
        if (v.isString()) {
            prevTyp = fvtString;
        } else if (v.isArray()) {
            if (text != u"[")
                raiseMsg(SIndexRequired);
            link->SetRef(requiredItem(Script, QStringLiteral("__ArrayHelper")));
            link->SetFlag(true);
            D.AddLink(std::move(link));
            return nlNext;
        } else {
            prevTypeName = objectClassName(v);
            if (prevTypeName.isEmpty())
                return nlLateBinding;
            prevTyp = fvtClass;
        }
    }
    // A string can only be indexed; any name after it raises SStringError.
    if (prevTyp == fvtString) {
        if (text != u"[")
            raiseMsg(SStringError);
        link->SetRef(requiredItem(Script, QStringLiteral("__StringHelper")));
        link->SetFlag(true);
    } else if (prevTyp == fvtClass) {
        TktClassVariable* cls = FProgram->FindClass(prevTypeName);
        // An index on an object goes to the class's default property; a class without one raises
        // SClassError with the type name.
        if (text == u"[") {
            if (!cls || !cls->DefProperty())
                throw rtl::Exception(
                    ktMessage(SClassError).replace(QLatin1String("%s"), prevTypeName));
            link->SetRef(cls->DefProperty());
            link->SetFlag(true);
        } else if (TktCustomHelper* member = cls ? cls->Find(text) : nullptr) {
            link->SetRef(member);
        } else {
            const Variant pv = compileTimeValue(prevItem);
            const bool unknown = pv.isNullOrEmpty() || (pv.isNumeric() && pv.toInt64() == 0);
            // When the object is not known yet, the script is not running and the script allows
            // class late binding, every link after the first is dropped and the whole element is
            // kept for run time.
            if (unknown && !FProgram->IsRunning() && Script->UseClassLateBinding()) {
                while (D.Count() > 1)
                    D.DropLastLink();
                return nlLateBinding;
            }
            // Otherwise the name must be a component owned by the object at compile time; a new
            // unnamed variable holding its handle is added to the script, which owns it.
            rtl::Component* comp = ownedComponent(pv, text);
            if (!comp)
                raiseMsg(SIdUndeclared, text);
            auto item = std::make_unique<TktVariable>(comp->Name(), fvtClass, comp->ClassName());
            item->SetValue(Variant(ktHandleOf(comp)));
            link->SetRef(item.get());
            Script->Add(QString(), std::move(item));
        }
    } else if (prevTyp == fvtArray) {
        if (text != u"[")
            raiseMsg(SIndexRequired);
        // An array's element helper from its declaration is used; without one, the script's
        // __ArrayHelper, and SArrayRequired when there is neither.
        link->SetRef(prevItem->RefItem() ? prevItem->RefItem()
                                         : Script->Find(QStringLiteral("__ArrayHelper")));
        if (!link->Ref())
            raiseMsg(SArrayRequired);
        link->SetFlag(true);
    } else {
        raiseMsg(SArrayRequired);
    }
    D.AddLink(std::move(link));
    return nlNext;
}

std::unique_ptr<TktDesignator> TktILCompiler::DoDesignator(TktXMLItem* Element, TktScript* Script,
                                                           TktEmit Emit)
{
    ErrorPos(Element);
    auto d = std::make_unique<TktDesignator>(Script);
    // The element is copied whole and the designator finalised with the links made so far, so it
    // can be compiled again when its objects have values.
    const auto keepForLateBinding = [&]() {
        auto copy = std::make_unique<TktXMLItem>();
        copy->Assign(*Element);
        d->SetLateBindingXmlSource(std::move(copy));
        d->Finalize();
        return std::move(d);
    };

    for (int i = 0; i < Element->Count(); ++i) {
        TktXMLItem* c = Element->Items(i);
        ErrorPos(c);
        // Names add links; an "expr" child is an argument of the last link, and one before any
        // link is dropped.
        if (isNamed(c, QLatin1String("node"))) {
            const TktNodeLink linked = LinkNode(Element, c, Script, Emit, *d);
            if (linked == nlLateBound) {
                d->Finalize();
                return d;
            }
            if (linked == nlLateBinding)
                return keepForLateBinding();
        } else if (isNamed(c, QLatin1String("expr"))) {
            if (TktDesignatorItem* last = d->LastLink())
                last->AddArgument(DoExpression(c, Script));
        } else if (isNamed(c, QLatin1String("addr"))) {
            // An address must be exactly the marker and one name; the name's text becomes the
            // value of an unnamed string variable, so the designator gives the name, and the loop
            // ends.
            if (Element->Count() != 2 || i + 1 >= Element->Count())
                raiseMsg(SVarRequired);
            auto name = std::make_unique<TktStringVariable>(QString(), fvtString, QString());
            name->SetValue(Variant(Element->Items(i + 1)->Prop(QStringLiteral("text"))));
            TktStringVariable* raw = name.get();
            Script->Add(QString(), std::move(name));
            AddLink(*d, raw);
            break;
        }
    }

    // Free is appended only after the last link is checked to hold a class or Variant value.
    if (Emit == emFree) {
        if (d->Count() == 0 ||
            (d->LastLink()->Ref()->Typ() != fvtClass && d->LastLink()->Ref()->Typ() != fvtVariant))
            raiseMsg(SClassRequired);
        TktClassVariable* obj = FProgram->FindClass(QStringLiteral("TObject"));
        TktCustomHelper* freeMember = obj ? obj->Find(QStringLiteral("Free")) : nullptr;
        if (!freeMember)
            raiseMsg(SIdUndeclared, QStringLiteral("Free"));
        AddLink(*d, freeMember);
    }
    // A designator that added no link (an empty element, or only an "expr") raises SVarRequired.
    if (d->Count() == 0)
        raiseMsg(SVarRequired);
    d->Finalize();
    // Arguments are checked after Finalize, and omitted ones filled from defaults, before the
    // specialised designator takes the links.
    CheckArguments(*d);
    return FinishDesignator(std::move(d));
}

// ---- TktILParser, back half ----

bool TktILParser::ParseILScript()
{
    TktILCompiler compiler(*this, FProgram);
    // ErrorUnit is cleared first so a successful compile leaves none behind.
    FProgram->SetErrorUnit(QString());
    try {
        compiler.DoProgram(FILScript->Root(), FProgram);
        // ErrorMsg is not touched on success; only the position is cleared here.
        FProgram->SetErrorPos(QString());
        return true;
    } catch (const rtl::Exception& e) {
        FProgram->SetErrorMsg(e.message());
    } catch (const std::exception& e) {
        FProgram->SetErrorMsg(QString::fromLocal8Bit(e.what()));
    }
    FProgram->SetErrorPos(compiler.FErrorPos);
    FProgram->SetErrorUnit(compiler.FUnitName);
    return false;
}

std::unique_ptr<TktDesignator> TktILParser::CompileDesignator(TktScript* Script, const TktXMLItem& Element)
{
    TktScript* global = Script;
    // The designator is compiled for the script at the top: the first one that is the main program
    // or has no parent.
    while (global->Parent() && !global->MainProg())
        global = global->Parent();
    // A fresh parser with no language selected keeps NeedDeclareVars true, so an undeclared name
    // raises SIdUndeclared instead of creating a variable.
    TktILParser parser(global);
    TktILCompiler compiler(parser, global);
    // DoDesignator takes a non-const element, so it works on a copy and Element stays as it is.
    TktXMLItem copy;
    copy.Assign(Element);
    return compiler.DoDesignator(&copy, Script, emNone);
}
