#include "rtl/MemoryBudget.h"

namespace rtl {

void checkAllocation(uint64_t Bytes)
{
    if (Bytes > kMaxAllocationBytes)
        throw EOutOfMemory(QStringLiteral("Out of memory (%1 bytes asked)").arg(Bytes));
}

} // namespace rtl
