#pragma once
// How tests wait: until the thing awaited has happened, with a guard only against a hang. A test
// asserts what happened, never how fast this machine did it, so on a machine loaded by anything
// else only a hang reaches the guard.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>

namespace testsupport {

// The longest a test waits for a step (a window shown, a build ended, a program's answer) before it
// takes the step for hung.
inline constexpr int kHangGuardMs = 30000;

// Runs the event loop until Done holds or the guard ran out; whether Done holds.
inline bool runEventsUntil(const std::function<bool()>& Done)
{
    const QDeadlineTimer guard(kHangGuardMs);
    while (!Done()) {
        if (guard.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace testsupport
