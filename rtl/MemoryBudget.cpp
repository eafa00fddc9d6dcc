/*
 * Checks a requested byte count against the fixed per-allocation ceiling, raising EOutOfMemory,
 * and joins two strings only after checking their combined size.
 */
#include "rtl/MemoryBudget.h"

namespace rtl {

void checkAllocation(uint64_t Bytes)
{
    if (Bytes > kMaxAllocationBytes)
        throw EOutOfMemory(QStringLiteral("Out of memory (%1 bytes asked)").arg(Bytes));
}

QString concatenated(const QString& A, const QString& B)
{
    checkStringAllocation(static_cast<uint64_t>(A.size()) + static_cast<uint64_t>(B.size()));
    return A + B;
}

} // namespace rtl
