#pragma once

// Compiled report expressions: one generated script function per distinct expression text, kept
// in a script of the cache's own whose parent is the script the expression is evaluated against,
// so that the generated code sees every name of the report script.

#include "rtl/Variant.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

class TktProcVariable;
class TktScript;

class TpgnExpressionCache
{
public:
    // AScript: the report script, whose main-program flag is cleared while a cached function runs.
    explicit TpgnExpressionCache(TktScript* AScript);
    ~TpgnExpressionCache();
    TpgnExpressionCache(const TpgnExpressionCache&) = delete;
    TpgnExpressionCache& operator=(const TpgnExpressionCache&) = delete;

    // Forgets every compiled expression and clears the cache's script.
    void Clear();
    // The value of Expression evaluated against AScript. ErrorMsg is empty on success; otherwise it
    // holds the compiler's message (behind "Error in expression '...': ", and the result is Null)
    // or the message of what the function raised while running (the result is then Empty). A text
    // that does not compile is not kept, so it is compiled again on the next call.
    rtl::Variant Calc(const QString& Expression, QString& ErrorMsg, TktScript* AScript);

    // Whether expressions differing only in letter case need functions of their own. Letters
    // inside quotes always count, so 'abc' and 'ABC' never share one.
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);
    // The syntax of the generated functions.
    const QString& ScriptLanguage() const { return FScriptLanguage; }
    void SetScriptLanguage(const QString& Value) { FScriptLanguage = Value; }

    // The cached expressions, in search order.
    int Count() const { return static_cast<int>(FExpressions.size()); }
    const QString& Expressions(int Index) const { return FExpressions.at(static_cast<size_t>(Index)).Text; }
    // The script holding the generated functions.
    TktScript* Script() const { return FScript.get(); }
    TktScript* MainScript() const { return FMainScript; }

    // The text of the generated function Name returning Expression in the syntax Language (compared
    // without regard to case); an unknown syntax gives an empty text.
    static QString FunctionText(const QString& Language, const QString& Name, const QString& Expression);
    // Orders expression texts for the search: letters outside quotes folded unless CaseSensitive,
    // everything else compared by code unit. Negative, 0 or positive.
    static int Compare(QStringView A, QStringView B, bool CaseSensitive);

private:
    struct Entry
    {
        QString Text;
        TktProcVariable* Func; // owned by FScript
    };

    // The first entry not ordered before Expression.
    std::vector<Entry>::iterator lowerBound(QStringView Expression);

    std::vector<Entry> FExpressions;
    TktScript* FMainScript;
    std::unique_ptr<TktScript> FScript;
    QString FScriptLanguage = QStringLiteral("PascalScript");
    bool FCaseSensitive = false;
};
