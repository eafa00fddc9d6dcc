#pragma once

// A script for the fuzz targets: it runs under a watchdog that calls Terminate once a step budget
// or a time budget is spent, so endless loops end; used units are answered with the script's own
// text (so unit chains and unit recursion are reached without touching the disk).

#include "rtl/Exception.h"
#include "script/kt_iinterpreter.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdlib>

namespace fuzzscript {

// Statements a run may execute; PGN_FUZZ_SCRIPT_STEPS raises it to reproduce a long run in full.
inline long stepBudget()
{
    static const long budget = [] {
        const char* env = std::getenv("PGN_FUZZ_SCRIPT_STEPS");
        const long value = env ? std::atol(env) : 0;
        return value > 0 ? value : 50000L;
    }();
    return budget;
}

// The built-in binding modules, registered once for every input: registering them is most of the
// cost of a small script. Scripts reach them through the parent chain, as Evaluate's scripts do.
inline TktScript& modules()
{
    static TktScript* const shared = [] {
        auto* script = new TktScript; // lives as long as the process
        script->AddRTTI();
        return script;
    }();
    return *shared;
}

class Watched
{
public:
    Watched(const QString& Syntax, const QString& Text)
    {
        // The hook sits on a parent, since Evaluate takes the script's own hook away while it runs.
        Host.SetParent(&modules());
        Script.SetParent(&Host);
        Host.SetOnRunLine([this](TktScript* Sender, const QString&, const QString&) {
            if (++FSteps > stepBudget() || (FSteps % 64 == 0 && FTimer.elapsed() > 1000)) {
                Sender->Terminate();
                Script.Terminate();
            }
        });
        Script.SetSyntaxType(Syntax);
        Script.Lines().SetText(Text);
        Script.SetOnGetUnit([Text](TktScript*, const QString&, QString& UnitText) { UnitText = Text; });
        restart();
    }

    // Executes once compiled; script errors end the run as they would in a report.
    void Run()
    {
        restart();
        try {
            Script.Execute();
        } catch (const rtl::Exception&) {
        }
    }

    void Evaluate(const QString& Expression)
    {
        restart();
        try {
            Script.Evaluate(Expression);
        } catch (const rtl::Exception&) {
        }
    }

    TktScript Host;
    TktScript Script;

private:
    void restart()
    {
        FSteps = 0;
        FTimer.start();
    }

    long FSteps = 0;
    QElapsedTimer FTimer;
};

} // namespace fuzzscript
