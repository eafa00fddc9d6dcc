#pragma once

// Scripts that never end, for the tests that stop them as a person does: each pass of their loop
// calls Tick, a routine the test gives the report's script, which counts the passes and those begun
// after the running script was told to stop. A stop that holds at the script's next statement
// leaves the latter at 0, however fast or slow the machine is.

#include "model/pgnClassReport.h"
#include "script/kt_iinterpreter.h"

#include <QString>

namespace testsupport {

// An OnBeforePrint for the text of addTitleWithEvent (TitleWithEvent.h) that loops for ever.
inline QString endlessEventScript()
{
    return QStringLiteral("procedure Memo1OnBeforePrint(Sender: TpgnComponent);\n"
                          "begin\n  while True do Tick;\nend;\n\nbegin\n\nend.");
}

class LoopPasses
{
public:
    explicit LoopPasses(TpgnReport& Report) : FScript(*Report.Script())
    {
        // Stamped with this object, so that building the report (which clears what the report
        // added) keeps it and the destructor takes it away.
        const void* const addedBy = FScript.AddedBy();
        FScript.SetAddedBy(this);
        FScript.AddMethod(QStringLiteral("procedure Tick"),
                          TktCallMethodNewEvent([this](TktInstance, TktClassRef, const QString&, TktMethodHelper*) {
                              ++Passes;
                              // The procedure running (an event's), else the main block: the main
                              // script keeps a stop given during an event until its next run.
                              const TktScript* running = FScript.ProgRunning() ? FScript.ProgRunning() : &FScript;
                              if (running->Terminated())
                                  ++PassesAfterStop;
                              return rtl::Variant(0);
                          }));
        FScript.SetAddedBy(addedBy);
    }
    ~LoopPasses() { FScript.RemoveItems(this); }
    LoopPasses(const LoopPasses&) = delete;
    LoopPasses& operator=(const LoopPasses&) = delete;

    int Passes = 0;
    int PassesAfterStop = 0; // passes begun once the script was terminated

private:
    TktScript& FScript;
};

} // namespace testsupport
