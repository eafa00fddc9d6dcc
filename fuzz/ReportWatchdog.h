#pragma once

// A report build under a time budget, for the targets that build reports: once the budget is spent
// the report is told to stop, as Cancel in the progress window would, so only a build that ignores
// the stop ends as a timeout of libFuzzer.

#include "model/pgnClass.h"
#include "script/kt_iinterpreter.h"

#include <QElapsedTimer>
#include <QTimer>

namespace fuzzreport {

// A build may take this long.
inline constexpr qint64 kBuildMillis = 1500;

// Checked on every script line (the report's script is the root of every expression's script, and
// hangs below the watchdog's own while it lives), every printed band and object, and every new page;
// and by a timer, for a script that waits in an event loop (an animation's end) and runs no lines.
class Watchdog
{
public:
    explicit Watchdog(TpgnReport& Report) : FReport(Report)
    {
        FHost.SetOnRunLine([this](TktScript*, const QString&, const QString&) { check(); });
        Report.Script()->SetParent(&FHost);
        Report.SetOnBeforePrint([this](TpgnReportComponent*) { check(); });
        Report.SetOnProgress([this](TpgnReport*, TpgnProgressType, int) { check(); });
        FTimer.start();
        FStop.setSingleShot(true);
        QObject::connect(&FStop, &QTimer::timeout, [this] { FReport.SetTerminated(true); });
        FStop.start(int(kBuildMillis));
    }
    ~Watchdog()
    {
        FReport.Script()->SetParent(nullptr);
        FReport.SetOnBeforePrint(nullptr);
        FReport.SetOnProgress(nullptr);
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void check()
    {
        if (++FCalls % 64 == 0 && FTimer.elapsed() > kBuildMillis)
            FReport.SetTerminated(true);
    }

    TpgnReport& FReport;
    TktScript FHost;
    QElapsedTimer FTimer;
    QTimer FStop;
    long FCalls = 0;
};

} // namespace fuzzreport
