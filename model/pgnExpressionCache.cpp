#include "model/pgnExpressionCache.h"

#include "model/pgnRes.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"

#include <algorithm>

TpgnExpressionCache::TpgnExpressionCache(TktScript* AScript)
    : FMainScript(AScript), FScript(std::make_unique<TktScript>())
{
    FScript->SetExtendedCharset(true);
}

TpgnExpressionCache::~TpgnExpressionCache()
{
    // The functions belong to the script; the list only points at them.
    FExpressions.clear();
}

void TpgnExpressionCache::Clear()
{
    FExpressions.clear();
    FScript->Clear();
}

void TpgnExpressionCache::SetCaseSensitive(bool Value)
{
    if (FCaseSensitive == Value)
        return;
    FCaseSensitive = Value;
    std::stable_sort(FExpressions.begin(), FExpressions.end(), [Value](const Entry& A, const Entry& B) {
        return Compare(A.Text, B.Text, Value) < 0;
    });
}

int TpgnExpressionCache::Compare(QStringView A, QStringView B, bool CaseSensitive)
{
    // Equal prefixes hold the same quotes, so both sides are in the same quoting state at the first
    // difference: the order is that of the texts with unquoted letters folded.
    QChar quote;
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i) {
        QChar a = A[i];
        QChar b = B[i];
        if (quote.isNull()) {
            if (a == QLatin1Char('\'') || a == QLatin1Char('"')) {
                if (a != b)
                    return a.unicode() - b.unicode();
                quote = a;
                continue;
            }
            if (!CaseSensitive && a != b && !a.isSurrogate() && !b.isSurrogate()) {
                a = a.toCaseFolded();
                b = b.toCaseFolded();
            }
        } else if (a == quote && b == quote) {
            quote = QChar();
            continue;
        }
        if (a != b)
            return a.unicode() - b.unicode();
    }
    return A.size() < B.size() ? -1 : (A.size() > B.size() ? 1 : 0);
}

std::vector<TpgnExpressionCache::Entry>::iterator TpgnExpressionCache::lowerBound(QStringView Expression)
{
    const bool sensitive = FCaseSensitive;
    return std::lower_bound(FExpressions.begin(), FExpressions.end(), Expression,
                            [sensitive](const Entry& E, QStringView Text) {
                                return Compare(E.Text, Text, sensitive) < 0;
                            });
}

QString TpgnExpressionCache::FunctionText(const QString& Language, const QString& Name, const QString& Expression)
{
    const auto is = [&Language](const char* Syntax) {
        return Language.compare(QLatin1String(Syntax), Qt::CaseInsensitive) == 0;
    };
    if (is("PascalScript"))
        return QStringLiteral("function ") + Name + QStringLiteral(": Variant; begin Result := ") + Expression +
               QStringLiteral(" end; begin end.");
    if (is("C++Script"))
        return QStringLiteral("Variant ") + Name + QStringLiteral("() { return ") + Expression +
               QStringLiteral("; } {}");
    if (is("BasicScript"))
        return QStringLiteral("function ") + Name + QStringLiteral("\r\nreturn ") + Expression +
               QStringLiteral("\r\nend function");
    if (is("JScript"))
        return QStringLiteral("function ") + Name + QStringLiteral("() { return ") + Expression +
               QStringLiteral("; }");
    return QString();
}

rtl::Variant TpgnExpressionCache::Calc(const QString& Expression, QString& ErrorMsg, TktScript* AScript)
{
    ErrorMsg.clear();
    // An expression evaluated from inside a cached function (IIF and the aggregates evaluate their
    // arguments against the running script) names a script below this one: taking it as parent
    // would close the chain into a loop, so the parent stays as it is then.
    bool below = false;
    int depth = 0;
    for (const TktScript* s = AScript; s && !below && depth < 1024; s = s->Parent(), ++depth)
        below = s == FScript.get();
    if (!below)
        FScript->SetParent(AScript);

    auto it = lowerBound(Expression);
    TktProcVariable* func = nullptr;
    if (it != FExpressions.end() && Compare(it->Text, Expression, FCaseSensitive) == 0) {
        func = it->Func;
    } else {
        const QString name = QStringLiteral("qtmf") + QString::number(FExpressions.size());
        FScript->SetSyntaxType(FScriptLanguage);
        const QString text = FunctionText(FScriptLanguage, name, Expression);
        if (!text.isNull())
            FScript->Lines().SetText(text);

        bool compiled = false;
        QString compilerMsg;
        try {
            // Functions compiled earlier stay registered, so each cached one remains callable
            // although the text now holds only the newest.
            compiled = FScript->Compile();
            compilerMsg = FScript->ErrorMsg();
        } catch (const rtl::Exception& e) {
            compilerMsg = e.message();
        }
        TktCustomVariable* item = FScript->FindLocal(name);
        func = dynamic_cast<TktProcVariable*>(item);
        if (!compiled || !func) {
            if (item)
                FScript->Remove(item); // the returned ownership frees it
            ErrorMsg = pgnResources().Get(QStringLiteral("clExprError")) + QStringLiteral(" '") + Expression +
                       QStringLiteral("': ") + compilerMsg;
            return rtl::Variant::null();
        }
        FExpressions.insert(lowerBound(Expression), Entry{Expression, func});
    }

    // A cached function is no main program: procedures it calls must not take the report script
    // for one while it runs.
    struct MainProgOn
    {
        TktScript* Script;
        ~MainProgOn()
        {
            if (Script)
                Script->SetMainProg(true);
        }
    } restore{FMainScript};
    if (FMainScript)
        FMainScript->SetMainProg(false);
    try {
        return func->GetValue();
    } catch (const rtl::Exception& e) {
        ErrorMsg = e.message();
    } catch (const std::exception& e) {
        ErrorMsg = QString::fromLocal8Bit(e.what());
    }
    return rtl::Variant::empty();
}
