#pragma once

// The memory a test process holds, for tests of memory bounds.

#include <QByteArray>
#include <QFile>
#include <QList>

namespace testsupport {

// The process's resident memory, in bytes (0 where /proc is not there).
inline double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 : 0;
}

// Whether a sanitizer keeps memory of its own beside the program's (the address sanitizer keeps
// freed memory aside, the thread sanitizer shadows what is touched): resident memory says little
// there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizedMemory = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizedMemory = true;
#else
constexpr bool kSanitizedMemory = false;
#endif
#else
constexpr bool kSanitizedMemory = false;
#endif

} // namespace testsupport
