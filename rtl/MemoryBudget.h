#pragma once

#include "rtl/Exception.h"

#include <QString>

#include <cstdint>

namespace rtl {

// Not enough memory for what was asked; scripts see the class EOutOfMemory.
class EOutOfMemory : public Exception
{
public:
    explicit EOutOfMemory(const QString& message) : Exception(message, QStringLiteral("EOutOfMemory")) {}
};

// The most a single string or array may take. A one-line script (SetLength, VarArrayCreate, a declared
// array) could otherwise ask for gigabytes before anything can stop it.
inline constexpr uint64_t kMaxAllocationBytes = uint64_t(256) << 20;

// Raises EOutOfMemory "Out of memory (N bytes asked)" when Bytes exceeds kMaxAllocationBytes.
void checkAllocation(uint64_t Bytes);

// Count x ElementSize in bytes, saturating instead of wrapping, for checkAllocation.
inline uint64_t allocationBytes(uint64_t Count, uint64_t ElementSize)
{
    if (ElementSize != 0 && Count > UINT64_MAX / ElementSize)
        return UINT64_MAX;
    return Count * ElementSize;
}

// checkAllocation for a text of Length UTF-16 code units.
inline void checkStringAllocation(uint64_t Length)
{
    checkAllocation(allocationBytes(Length, sizeof(char16_t)));
}

// A followed by B, the result's size checked first (repeated doubling reaches gigabytes quickly).
QString concatenated(const QString& A, const QString& B);

} // namespace rtl
