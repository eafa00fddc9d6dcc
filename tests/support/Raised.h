#pragma once

#include "rtl/Exception.h"

#include <QString>

#include <functional>

namespace testsupport {

// Runs a callable and returns the class name and message of what it raised ("" when nothing), so a
// table of failing calls can compare whole texts.
inline QString raised(const std::function<void()>& f)
{
    try {
        f();
    } catch (const rtl::Exception& e) {
        return e.className() + QStringLiteral(": ") + e.message();
    }
    return QString();
}

} // namespace testsupport
