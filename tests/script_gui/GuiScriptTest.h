#pragma once

// A script with every binding module, for the GUI bindings' tests: compiles and runs PascalScript
// and keeps what event bridges caught.

#include "rtl/FormatSettings.h"
#include "script/gui/kt_ievents.h"
#include "script/kt_iinterpreter.h"

#include <gtest/gtest.h>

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

    rtl::ScopedFormatSettings pinned{rtl::FormatSettings::invariant()};
    TktScript script;
    std::vector<TktEventError> Errors;

private:
    TktEventErrorHook FSavedHook;
};
