// The report's value look-up, expression evaluation, script preparation and the events it runs
// in its script.

#include "model/pgnClassReport.h"

#include "model/pgnClassBand.h"
#include "model/pgnExpressionCache.h"
#include "model/pgnRes.h"
#include "model/pgnVariables.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/ObjectHandles.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"

#include <algorithm>
#include <optional>

namespace {

// A report variable reached again while its own text is being evaluated. Calc records and raises
// it like an expression that does not compile.
class ECircularReference : public rtl::Exception
{
public:
    // Raised only in DoGetValue when a report variable is already on FEvaluatingVariables; Calc
    // catches this type alone, so it is told apart from the plain rtl::Exception that the inner
    // Calc then raises.
    explicit ECircularReference(const QString& message) : rtl::Exception(message) {}
};

// Where the point of a field reference Name."Field" stands in Expr (a name before it, a double
// quote ending Expr); -1 for any other text.
qsizetype dataFieldDot(QStringView Expr)
{
    // The closing quote is tested first, so most expressions fail without a search. For
    // Customers."Name" the last character is a quote and the result is 9, the point after the
    // nine-letter name.
    if (Expr.isEmpty() || Expr.back() != QLatin1Char('"'))
        return -1;
    // The first point-quote pair wins, and a match at 0 (no name before it) counts as no field
    // reference.
    const qsizetype i = Expr.indexOf(QLatin1String(".\""));
    return i > 0 ? i : -1;
}

const QString& zeroDivideText()
{
    // Built once and compared by text in Calc, because the expression cache reports a division by
    // zero only through its message.
    static const QString text = rtl::EZeroDivide().message();
    return text;
}

// A text that is a number as the user writes it: an optional minus, digits, and at most one
// decimal separator followed by digits. Such a value was saved from a number and answers it, even
// where the separator is one the script's own number syntax does not read.
std::optional<rtl::Variant> plainNumber(const QString& Text)
{
    // This is the separator of the current format settings, so with a comma separator "12,50" is a
    // number here while "12.50" is left to the compiler.
    const QChar separator = rtl::formatSettings().DecimalSeparator;
    qsizetype i = Text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype start = i;
    qsizetype sepAt = -1;
    for (; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            continue;
        // The separator is taken only once and never straight after the optional minus. For
        // example, ",5" and "-,5" fail, and "1,2,3" fails at its second comma.
        if (c == separator && sepAt < 0 && i > start) {
            sepAt = i;
            continue;
        }
        return std::nullopt;
    }
    // Rejects "" and a lone "-" (no digits read) and a trailing separator such as "12,".
    if (i == start || sepAt == Text.size() - 1)
        return std::nullopt;
    if (sepAt < 0) {
        // A value past the 64-bit range makes TryStrToInt64 fail, so the text goes on to the
        // compiler. For example, "3000000000" exceeds INT32_MAX and comes back as a 64-bit value,
        // while "42" comes back as a 32-bit one.
        if (const std::optional<int64_t> n = rtl::TryStrToInt64(Text)) {
            if (*n >= INT32_MIN && *n <= INT32_MAX)
                return rtl::Variant(static_cast<int32_t>(*n));
            return rtl::Variant(*n);
        }
        return std::nullopt;
    }
    if (const std::optional<double> d = rtl::TryStrToFloat(Text))
        return rtl::Variant(*d);
    return std::nullopt;
}

// TpgnVariables::IndexOf, asking only names of the same length: every text that is no plain name
// passes here on its way to the compiler, so most names are told apart without comparing them.
int indexOfName(const TpgnVariables& List, const QString& Name)
{
    // The length is compared first so that the case-insensitive compare runs only for equal
    // lengths. The first match in list order wins.
    for (int i = 0; i < List.Count(); ++i) {
        const QString& n = List.Items(i)->Name();
        if (n.size() == Name.size() && n.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The ordinal of a mouse button as scripts know it: left 0, right 1, middle 2.
int buttonOrdinal(Qt::MouseButton Button)
{
    // Any button other than right or middle, including extra buttons, reads as left (0).
    switch (Button) {
    case Qt::RightButton: return 1;
    case Qt::MiddleButton: return 2;
    default: return 0;
    }
}

int32_t handleOf(rtl::Persistent* Obj)
{
    // Scripts see objects only as these integer handles. GetSelfValue turns one back into an
    // object with objectAs.
    return rtl::ObjectHandles::handleOf(static_cast<rtl::HandleTarget*>(Obj));
}

[[noreturn]] void raiseNoEngine(const QString& What)
{
    // Raised from DoGetValue and CallMethod. Calc does not catch it, so it leaves Calc without
    // being added to FErrors.
    throw rtl::Exception(QStringLiteral("The report has no band engine to answer %1").arg(What));
}

[[noreturn]] void raiseNoPages(const QString& What)
{
    throw rtl::Exception(QStringLiteral("The report has no prepared pages to answer %1").arg(What));
}

} // namespace

// ---- expressions ----

void TpgnReport::FreeExpressionCache(TpgnExpressionCache* Cache)
{
    delete Cache;
}

TpgnExpressionCache* TpgnReport::ExpressionCache()
{
    // The cache is created on first use around whatever Script() returns then. CaseSensitive reads
    // false until something creates it.
    if (!FExpressionCache)
        FExpressionCache.reset(new TpgnExpressionCache(Script()));
    return FExpressionCache.get();
}

bool TpgnReport::CaseSensitive() const
{
    return FExpressionCache && FExpressionCache->CaseSensitive();
}

void TpgnReport::SetCaseSensitive(bool Value)
{
    ExpressionCache()->SetCaseSensitive(Value);
}

rtl::Variant TpgnReport::Calc(const QString& Expr)
{
    return Calc(Expr, nullptr);
}

rtl::Variant TpgnReport::Calc(const QString& Expr, TktScript* AScript, TpgnCalcCaller Caller)
{
    // A designer caller always evaluates in the report's own script. Other callers evaluate in the
    // script they pass, falling back to the report's.
    TktScript* script = AScript && Caller != ccDesigner ? AScript : Script();
    rtl::Variant value;
    QString message;
    try {
        // Values found by name never reach the compiler. A circular reference skips the cache and
        // is reported like a compile error.
        if (DoGetValue(Expr, value))
            return value;
    } catch (const ECircularReference& e) {
        message = e.message();
    }
    if (message.isEmpty()) {
        value = ExpressionCache()->Calc(Expr, message, script);
        if (message.isEmpty())
            return value;
        // Only a division by zero turns into null, and only when the engine options allow it.
        // Every other message goes on to be reported.
        if (message == zeroDivideText() && FEngineOptions->IgnoreDevByZero())
            return rtl::Variant::null();
        // The compiler's word on a field whose data set lives but is not listed ("Identifier
        // expected") sends the reader nowhere; name the data set.
        if (const QString unlisted = UnlistedDataSet(Expr); !unlisted.isEmpty())
            message = QStringLiteral("Dataset \"%1\" is not in the report's list").arg(unlisted);
    }
    // Designer callers get the message prefixed and raised, and FErrors is left untouched. Others
    // get the current object's name in front, the error recorded, and then the raise.
    if (Caller == ccDesigner)
        throw rtl::Exception(pgnResources().Get(QStringLiteral("clErrorInExp")) + message);
    if (!FCurObject.isEmpty())
        message = FCurObject + QStringLiteral(": ") + message;
    FErrors.Add(message);
    throw rtl::Exception(message);
}

bool TpgnReport::DoGetValue(const QString& Expr, rtl::Variant& Value)
{
    // Null is the answer for a name that is found but has no value. A false result means the name
    // was not found at all.
    Value = rtl::Variant::null();

    // 1. A data field: DataSet."Field".
    {
        TpgnDataSet* ds = nullptr;
        QString field;
        GetDatasetAndField(Expr, ds, field);
        if (ds && !field.isEmpty()) {
            Value = ds->GetValue(field);
            // With ConvertNulls, a null numeric, string or boolean field becomes 0, "" or false.
            // Fields of other types stay null.
            if (FEngineOptions->ConvertNulls() && Value.isNull()) {
                switch (ds->GetFieldType(field)) {
                case fftNumeric: Value = 0; break;
                case fftString: Value = QString(); break;
                case fftBoolean: Value = false; break;
                }
            }
            // A found field answers even when its value is null, so a field name never falls
            // through to the later look-ups.
            return true;
        }
        // Every other plain name passes here: its last character, looked at first, lets it by.
        if (!ds && WentDuringBuild(Expr)) {
            Value = rtl::Variant::null();
            return true;
        }
    }

    // 2. A system variable.
    if (FSysVariables.IndexOf(Expr) >= 0) {
        const auto is = [&Expr](const char* Name) { return Expr.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0; };
        TpgnCustomEngine* engine = FEngine.get();
        TpgnCustomPreviewPages* pages = FPreviewPages.get();
        if (is("Date")) {
            if (!engine)
                raiseNoEngine(Expr);
            Value = rtl::Variant::fromDate(engine->StartDate());
        } else if (is("Time")) {
            if (!engine)
                raiseNoEngine(Expr);
            Value = rtl::Variant::fromDate(engine->StartTime());
        } else if (is("Page")) {
            if (!pages)
                raiseNoPages(Expr);
            Value = pages->GetLogicalPageNo();
        } else if (is("Page#")) {
            if (!pages)
                raiseNoPages(Expr);
            // CurPage is zero-based, so the first page reads 1 here, while Page gives the logical
            // number.
            Value = pages->CurPage() + 1;
        } else if (is("TotalPages")) {
            if (!pages)
                raiseNoPages(Expr);
            Value = pages->GetLogicalTotalPages();
        } else if (is("TotalPages#")) {
            if (!engine)
                raiseNoEngine(Expr);
            Value = engine->TotalPages();
        } else if (is("Line")) {
            if (!engine)
                raiseNoEngine(Expr);
            Value = engine->CurLine();
        } else if (is("Line#")) {
            if (!engine)
                raiseNoEngine(Expr);
            Value = engine->CurLineThrough();
        } else if (is("CopyName#")) {
            Value = pgnGlobalVariables().GetVariable(QStringLiteral("CopyName0"));
        }
        return true;
    }

    // 3. The host.
    if (FOnGetValue || FOnNewGetValue) {
        // The empty value is the "not answered" mark, and a null set by the host is a real answer.
        // Both handlers run, so the second sees and may replace what the first set.
        rtl::Variant v = rtl::Variant::empty();
        if (FOnGetValue)
            FOnGetValue(Expr, v);
        if (FOnNewGetValue)
            FOnNewGetValue(this, Expr, v);
        if (!v.isEmpty()) {
            Value = v;
            return true;
        }
    }

    // 4. A report variable: its text is an expression, unless it holds several lines or is a
    // number as the user writes it.
    if (const int i = indexOfName(*FVariables, Expr); i >= 0) {
        const TpgnVariable* var = FVariables->Items(i);
        const rtl::Variant& v = var->Value();
        // A value that is not text is returned as it is, without evaluation.
        if (!v.isString()) {
            Value = v;
            return true;
        }
        const QString text = v.toString();
        const qsizetype lf = text.indexOf(QLatin1Char('\n'));
        // Text with a CR-LF pair, or a line feed within its first 255 characters, is returned as
        // text. Text whose first lone line feed comes later is still evaluated.
        if (text.contains(QLatin1String("\r\n")) || (lf >= 0 && lf < 255)) {
            Value = v;
            return true;
        }
        if (std::optional<rtl::Variant> n = plainNumber(text)) {
            Value = *n;
            return true;
        }
        // A variable met again while its own text is evaluated raises. For variable A whose text
        // is "A", the inner DoGetValue raises, the inner Calc records the error and raises it, and
        // the outer call passes that on.
        if (std::find(FEvaluatingVariables.begin(), FEvaluatingVariables.end(), var) != FEvaluatingVariables.end())
            throw ECircularReference(pgnResources().Get(QStringLiteral("clExprError")) + QStringLiteral(" '") + text +
                                     QStringLiteral("': ") + pgnResources().Get(QStringLiteral("clCirRefNotAllow")));
        FEvaluatingVariables.push_back(var);
        // Pop removes the variable on every exit, a raise included, so a failed evaluation leaves
        // no stale entry on the stack.
        struct Pop
        {
            std::vector<const TpgnVariable*>& List;
            ~Pop() { List.pop_back(); }
        } pop{FEvaluatingVariables};
        Value = Calc(text, nullptr);
        return true;
    }

    // 5. A shared variable.
    {
        // Shared variables are consulted after the report's own, so a report variable hides a
        // shared one of the same name.
        TpgnVariables& shared = pgnGlobalVariables();
        if (const int i = indexOfName(shared, Expr); i >= 0) {
            Value = shared.Items(i)->Value();
            return true;
        }
    }

    // 6. A variable of the report script; procedures and methods are no values.
    if (TktCustomVariable* item = Script()->FindLocal(Expr)) {
        // Procedures and method helpers count as not found, so such a name goes on to the
        // compiler.
        if (!dynamic_cast<TktProcVariable*>(item) && !dynamic_cast<TktMethodHelper*>(item)) {
            Value = item->GetValue();
            return true;
        }
    }
    return false;
}

void TpgnReport::GetDatasetAndField(const QString& ComplexName, TpgnDataSet*& DataSet, QString& Field)
{
    DataSet = nullptr;
    Field.clear();
    // The field is cut out as if the text ended in a quote, without checking that it does. For
    // Customers."Name", 16 characters long with the point at 9, mid(11, 4) gives Name.
    const qsizetype i = ComplexName.indexOf(QLatin1String(".\""));
    if (i < 0)
        return;
    // Compared in place: most texts that reach here are whole expressions, not data fields.
    const QStringView name = QStringView(ComplexName).left(i);
    // Only the report's listed data sets are searched, by user name and case-insensitively; the
    // first match wins.
    for (int k = 0; k < FDataSets->Count(); ++k) {
        TpgnDataSet* ds = FDataSets->Items(k)->DataSet();
        if (ds && ds->UserName().compare(name, Qt::CaseInsensitive) == 0) {
            DataSet = ds;
            break;
        }
    }
    if (DataSet)
        Field = ComplexName.mid(i + 2, ComplexName.size() - i - 3);
}

bool TpgnReport::WentDuringBuild(const QString& ComplexName) const
{
    const qsizetype i = dataFieldDot(ComplexName);
    // A field between the quotes is required: for A."" the point is at 1, 1 + 2 is not below 3, so
    // the result is false.
    if (FBuildDataSetNames.isEmpty() || i < 0 || i + 2 >= ComplexName.size() - 1)
        return false;
    const QStringView name = QStringView(ComplexName).left(i);
    for (const QString& went : FBuildDataSetNames)
        if (went.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TpgnReport::UnlistedDataSet(const QString& Expr)
{
    const qsizetype i = dataFieldDot(Expr);
    if (i < 0)
        return QString();
    // The search is wider than the report's list. A name is returned only for a data set that
    // exists but is not listed.
    TpgnDataSet* ds = pgnFindDataSet(nullptr, Expr.left(i).trimmed(), this);
    return ds && !FDataSets->Find(ds) ? ds->UserName() : QString();
}

TpgnDataSet* TpgnReport::GetDataset(const QString& Alias) const
{
    const TpgnDataSetItem* item = FDataSets->Find(Alias);
    return item ? item->DataSet() : nullptr;
}

QString TpgnReport::GetAlias(const TpgnDataSet* DataSet) const
{
    if (!DataSet)
        return QString();
    // An unlisted data set gets the resource text clDSNotIncl instead of its name.
    if (FDataSets->Find(DataSet))
        return DataSet->UserName();
    return pgnResources().Get(QStringLiteral("clDSNotIncl"));
}

void TpgnReport::GetDataSetList(rtl::StringList& List, bool OnlyDB) const
{
    List.Clear();
    for (int i = 0; i < FDataSets->Count(); ++i) {
        TpgnDataSet* ds = FDataSets->Items(i)->DataSet();
        // Items whose data set is gone are skipped, and with OnlyDB so are user data sets.
        if (!ds || (OnlyDB && dynamic_cast<TpgnUserDataSet*>(ds)))
            continue;
        List.AddObject(ds->UserName(), ds);
    }
}

void TpgnReport::GetActiveDataSetList(rtl::StringList& List) const
{
    // The global list option overrides the report's enabled list entirely.
    if (FEngineOptions->UseGlobalDataSetList()) {
        pgnGetDataSetList(List);
        return;
    }
    List.Clear();
    for (int i = 0; i < FEnabledDataSets->Count(); ++i)
        if (TpgnDataSet* ds = FEnabledDataSets->Items(i)->DataSet())
            List.AddObject(ds->UserName(), ds);
}

// ---- script preparation ----

void TpgnReport::ClearScriptItems()
{
    // The pointers are cleared before the script drops its items, so SetLocalValue and
    // SetSelfValue never write through a freed variable.
    FLocalValue = nullptr;
    FSelfValue = nullptr;
    Script()->ClearItems(this);
}

bool TpgnReport::PrepareScript()
{
    // Cleared so that no expression compiled against the previous items or script language is
    // reused.
    TpgnExpressionCache* cache = ExpressionCache();
    cache->Clear();
    cache->SetScriptLanguage(FScriptLanguage);
    if (FEngine)
        FEngine->NotifyList().clear();

    ClearScriptItems();
    // The script's AddedBy is reset on every exit, including a raise from Compile that is not an
    // rtl::Exception.
    struct AddedByReport
    {
        TktScript* Script;
        ~AddedByReport() { Script->SetAddedBy(nullptr); }
    } owner{Script()};
    Script()->SetAddedBy(this);
    Script()->SetMainProg(true);

    // A copy: BeforeStartReport may change the tree.
    const std::vector<TpgnComponent*> objects = AllObjects();
    for (TpgnComponent* c : objects) {
        c->SetIsDesigning(false);
        c->BeforeStartReport();
        if (auto* picture = dynamic_cast<TpgnPictureView*>(c))
            picture->SetPictureChanged(true);
        // Unnamed objects get BeforeStartReport but cannot be reached by name from the script.
        if (!c->Name().isEmpty())
            Script()->AddObject(c->Name(), c);
    }

    Script()->AddObject(QStringLiteral("Report"), this);
    Script()->AddObject(QStringLiteral("Engine"), static_cast<rtl::Persistent*>(FEngine.get()));
    Script()->AddObject(QStringLiteral("Outline"),
                       static_cast<rtl::Persistent*>(FPreviewPages ? FPreviewPages->Outline() : nullptr));
    // The two variables are kept so that Set/GetLocalValue and Set/GetSelfValue can reach them.
    // Self holds an object handle, not an object.
    FLocalValue = Script()->AddVariable(QStringLiteral("Value"), QStringLiteral("Variant"), rtl::Variant::null());
    FSelfValue = Script()->AddVariable(QStringLiteral("Self"), QStringLiteral("TpgnView"), rtl::Variant::null());

    Script()->AddMethod(QStringLiteral("function Get(Name: String): Variant"),
                       TktCallMethodNewEvent([this](TktInstance, TktClassRef, const QString&, TktMethodHelper* Caller) {
                           return GetScriptValue(Caller->GetVParam(0).toString());
                       }));
    Script()->AddMethod(QStringLiteral("procedure Set(Name: String; Value: Variant)"),
                       TktCallMethodNewEvent([this](TktInstance, TktClassRef, const QString&, TktMethodHelper* Caller) {
                           SetScriptValue(Caller->GetVParam(0).toString(), Caller->GetVParam(1));
                           return rtl::Variant(0);
                       }));
    // One handler serves every macro function, and CallMethod dispatches by name. It reads each
    // argument as text and evaluates it itself, so IIF evaluates only the branch it picks.
    const TktCallMethodNewEvent macro = [this](TktInstance, TktClassRef, const QString& MethodName,
                                               TktMethodHelper* Caller) { return CallMethod(MethodName, Caller); };
    for (const char* declaration :
         {"macrofunction IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant",
          "macrofunction SUM(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
          "macrofunction AVG(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
          "macrofunction MIN(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
          "macrofunction MAX(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
          "macrofunction COUNT(Band: Variant = 0; Flags: Integer = 0): Variant"})
        Script()->AddMethod(QString::fromLatin1(declaration), macro);

    Script()->SetLines(*FScriptText);
    Script()->SetSyntaxType(FScriptLanguage);
    bool compiled = false;
    // Only an rtl::Exception is turned into the script's error message; other exceptions leave
    // PrepareScript.
    try {
        compiled = Script()->Compile();
    } catch (const rtl::Exception& e) {
        // An unknown syntax or an unreadable unit: reported like any other compile error.
        Script()->SetErrorMsg(e.message());
    }
    // The error position and message go to FErrors, which PrepareReport checks after this returns
    // false.
    if (!compiled)
        FErrors.Add(rtl::Format(pgnResources().Get(QStringLiteral("clScrError")),
                                {rtl::Variant(Script()->ErrorPos()), rtl::Variant(Script()->ErrorMsg())}));
    return compiled;
}

rtl::Variant TpgnReport::GetScriptValue(const QString& Name)
{
    rtl::Variant value;
    if (DoGetValue(Name, value))
        return value;
    // An aggregate call that DoGetValue does not know is evaluated. For example, "sum (X)" gives
    // the head SUM once its spaces are removed and it is upper-cased. Any other unknown name is
    // recorded as an error and answers empty without raising.
    if (const qsizetype paren = Name.indexOf(QLatin1Char('(')); paren >= 0) {
        QString head = Name.left(paren);
        head.remove(QLatin1Char(' '));
        head = head.toUpper();
        if (head == QLatin1String("SUM") || head == QLatin1String("MIN") || head == QLatin1String("MAX") ||
            head == QLatin1String("AVG") || head == QLatin1String("COUNT"))
            return Calc(Name, nullptr);
    }
    FErrors.Add(pgnResources().Get(QStringLiteral("clUnknownVar")) + QLatin1Char(' ') + Name);
    return rtl::Variant::empty();
}

void TpgnReport::SetScriptValue(const QString& Name, const rtl::Variant& Value)
{
    FVariables->SetVariable(Name, Value);
}

rtl::Variant TpgnReport::CallMethod(const QString& MethodName, TktMethodHelper* Caller)
{
    // Arguments are evaluated in the calling script, so they see that script's local names.
    TktScript* running = Caller->Program();
    const auto param = [Caller](int Index) { return Caller->GetVParam(Index).toString(); };
    // A band or flags argument: 0 when left empty, else the value of its text.
    const auto number = [this, running](const QString& Text) {
        // The band argument's value is later read as an object handle, and an empty argument gives
        // 0.
        return Text.trimmed().isEmpty() ? 0 : Calc(Text, running).toInt();
    };

    if (MethodName == QLatin1String("IIF")) {
        rtl::Variant result = rtl::Variant::empty();
        try {
            // The condition counts only if it equals true. Any raise in the condition or a branch
            // is swallowed, and the result stays empty.
            if (rtl::varEquals(Calc(param(0), running), rtl::Variant(true)))
                result = Calc(param(1), running);
            else
                result = Calc(param(2), running);
        } catch (const std::exception&) {
            // A condition or branch that fails leaves the result empty.
        }
        return result;
    }

    QString expression;
    QString bandText;
    QString flagsText;
    if (MethodName == QLatin1String("SUM") || MethodName == QLatin1String("AVG") ||
        MethodName == QLatin1String("MIN") || MethodName == QLatin1String("MAX")) {
        expression = param(0);
        bandText = param(1);
        flagsText = param(2);
    } else if (MethodName == QLatin1String("COUNT")) {
        bandText = param(0);
        flagsText = param(1);
    } else {
        return rtl::Variant::empty();
    }
    const int band = number(bandText);
    const int flags = number(flagsText);
    // The engine is checked only after both numeric arguments have been evaluated.
    if (!FEngine)
        raiseNoEngine(MethodName);
    return FEngine->GetAggregateValue(MethodName, expression, rtl::ObjectHandles::objectAs<TpgnBand>(band), flags);
}

void TpgnReport::AddFunction(const QString& FuncName, const QString& Category, const QString& Description)
{
    Script()->AddMethod(
        FuncName,
        TktCallMethodEvent([this](TktInstance, TktClassRef, const QString& MethodName, rtl::Variant& Params) {
            return DoUserFunction(MethodName, Params);
        }),
        Category, Description);
}

rtl::Variant TpgnReport::DoUserFunction(const QString& MethodName, rtl::Variant& Params)
{
    if (FOnUserFunction)
        return FOnUserFunction(MethodName, Params);
    return rtl::Variant::empty();
}

// ---- the script variables Value and Self ----

void TpgnReport::SetLocalValue(const rtl::Variant& Value)
{
    if (FLocalValue)
        FLocalValue->SetValue(Value);
}

rtl::Variant TpgnReport::GetLocalValue() const
{
    // Null until PrepareScript has made the variable, and again after ClearScriptItems.
    return FLocalValue ? FLocalValue->GetValue() : rtl::Variant::null();
}

void TpgnReport::SetSelfValue(TpgnReportComponent* Value)
{
    if (FSelfValue)
        FSelfValue->SetValue(handleOf(Value));
}

rtl::Persistent* TpgnReport::GetSelfValue() const
{
    if (!FSelfValue)
        return nullptr;
    const rtl::Variant v = FSelfValue->GetValue();
    // A null or empty Self reads as no object; anything else goes through objectAs.
    if (v.isNullOrEmpty())
        return nullptr;
    return rtl::ObjectHandles::objectAs<rtl::Persistent>(v.toInt());
}

// ---- events ----

bool TpgnReport::RunsEventProcedure(const QString& EventName, bool RunAlways) const
{
    // An event needs a procedure name, and either RunAlways or a running engine.
    if (EventName.isEmpty() || !(RunAlways || (FEngine && FEngine->Running())))
        return false;
    // A cancelled build starts no more procedures: starting one clears the script's stop, so a
    // cancel that came just before it would be lost to a procedure that never ends.
    return !(FBuilding && FTerminated);
}

void TpgnReport::DoNotifyEvent(rtl::Persistent* Obj, const QString& EventName, bool RunAlways)
{
    if (!RunsEventProcedure(EventName, RunAlways))
        return;
    Script()->CallFunction(EventName, rtl::Variant::arrayOf({rtl::Variant(handleOf(Obj))}));
}

void TpgnReport::DoParamEvent(const QString& EventName, rtl::Variant& Params, bool RunAlways)
{
    if (!RunsEventProcedure(EventName, RunAlways))
        return;
    Script()->CallFunction1(EventName, Params);
}

void TpgnReport::DoBeforePrint(TpgnReportComponent* c)
{
    // The host's handler runs first, then the script procedure named by the component.
    if (FOnBeforePrint)
        FOnBeforePrint(c);
    DoNotifyEvent(c, c->OnBeforePrint());
}

void TpgnReport::DoAfterPrint(TpgnReportComponent* c)
{
    if (FOnAfterPrint)
        FOnAfterPrint(c);
    DoNotifyEvent(c, c->OnAfterPrint());
}

void TpgnReport::DoPreviewClick(TpgnView* v, Qt::MouseButton Button, uint32_t Shift, bool& Modified, bool DblClick)
{
    // The array order is handle, button ordinal, shift byte and Modified. The script may change
    // the last element, which is read back and passed on to the host handler.
    rtl::Variant params = rtl::Variant::arrayOf(
        {rtl::Variant(handleOf(v)), rtl::Variant(buttonOrdinal(Button)), rtl::Variant(int(ShiftToByte(Shift))),
         rtl::Variant(Modified)});
    // RunAlways is true, so preview clicks reach the script even when no build is running.
    DoParamEvent(DblClick ? v->OnPreviewDblClick() : v->OnPreviewClick(), params, true);
    Modified = params.arrayGet(3).toBool();
    if (DblClick) {
        if (FOnDblClickObject)
            FOnDblClickObject(v, Button, Shift, Modified);
    } else if (FOnClickObject) {
        FOnClickObject(v, Button, Shift, Modified);
    }
}
