#pragma once

// A script with every binding module, for the GUI bindings' tests: compiles and runs PascalScript
// and keeps what event bridges caught.

#include "rtl/FormatSettings.h"
#include "script/gui/kt_ievents.h"
#include "script/kt_iinterpreter.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

class GuiScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ktInitializeGui();
        FSavedHook = ktSetEventErrorHook([this](const TktEventError& e) { Errors.push_back(e); });
        script.AddRTTI();
    }
    void TearDown() override { ktSetEventErrorHook(FSavedHook); }
    // Registers the test's host objects; run again by every compile (Clear drops them).
    virtual void addObjects() {}

    // Compiles Globals (declarations) followed by Text, in place of what the script held.
    void compile(const QString& Text, const QString& Globals = QString())
    {
        script.Clear();
        script.SetSyntaxType(QStringLiteral("PascalScript"));
        addObjects();
        script.Lines().SetText(Globals.isEmpty() ? Text : Globals + u'\n' + Text);
        ASSERT_TRUE(script.Compile()) << script.ErrorMsg().toStdString() << " at " << script.ErrorPos().toStdString();
    }
    void run(const QString& Text, const QString& Globals = QString())
    {
        compile(Text, Globals);
        if (!HasFatalFailure())
            script.Execute();
    }
    rtl::Variant value(const char* Name) { return script.Find(QLatin1String(Name))->GetValue(); }
    // A value as text ("Null" for Null), for readable comparisons.
    std::string text(const char* Name)
    {
        const rtl::Variant v = value(Name);
        return v.isNull() ? std::string("Null") : rtl::varToStr(v).toStdString();
    }

    // The syntaxes statement tables run in.
    static constexpr const char* kSyntaxes[] = {"PascalScript", "C++Script"};

    // Runs Statements (PascalScript statements; for C++Script ':=' becomes '=' and quotes double)
    // in Syntax, with the variables Decls ("Name: Type" each) declared, and gives the value of
    // Result as text, or "raised <class>: <message>" when a statement raised. Runs in the script
    // of the fixture, which is cleared first.
    std::string outcome(const char* Syntax, const QString& Statements, const QString& Result,
                        const QStringList& Decls = {})
    {
        const bool pascal = QLatin1String(Syntax) == QLatin1String("PascalScript");
        const auto translated = [pascal](QString Text) {
            return pascal ? Text : Text.replace(QLatin1String(":="), QLatin1String("=")).replace(u'\'', u'"');
        };
        QString text;
        if (pascal) {
            text = QStringLiteral("var V: Variant;\n");
            for (const QString& d : Decls)
                text += QStringLiteral("var %1;\n").arg(d);
            text += QStringLiteral("begin\n  try\n    %1;\n    V := %2;\n  except\n"
                                   "    V := 'raised ' + ExceptionClassName + ': ' + ExceptionMessage;\n  end;\nend.")
                        .arg(Statements, Result);
        } else {
            text = QStringLiteral("Variant V;\n");
            for (const QString& d : Decls) {
                const QStringList parts = d.split(u':');
                text += QStringLiteral("%1 %2;\n").arg(parts[1].trimmed(), parts[0].trimmed());
            }
            text += QStringLiteral("{\n  try {\n    %1;\n    V = %2;\n  } except {\n"
                                   "    V = \"raised \" + ExceptionClassName + \": \" + ExceptionMessage;\n  }\n}")
                        .arg(translated(Statements), translated(Result));
        }
        script.Clear();
        addObjects();
        script.SetSyntaxType(QLatin1String(Syntax));
        script.Lines().SetText(text);
        const bool compiled = script.Compile();
        script.SetSyntaxType(QStringLiteral("PascalScript"));
        if (!compiled)
            return "compile error " + script.ErrorMsg().toStdString() + " at " + script.ErrorPos().toStdString();
        script.Execute();
        return this->text("V");
    }

    rtl::ScopedFormatSettings pinned{rtl::FormatSettings::invariant()};
    TktScript script;
    std::vector<TktEventError> Errors;

private:
    TktEventErrorHook FSavedHook;
};
