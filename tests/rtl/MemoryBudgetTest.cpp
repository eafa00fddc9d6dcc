// One budget for a single string or array: sizes a script chooses are checked before anything is
// allocated, with the size asked in the message.

#include "rtl/MemoryBudget.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/Variant.h"
#include "tests/support/FormatPins.h"
#include "tests/support/Raised.h"

#include <gtest/gtest.h>

#include <limits>

using rtl::Variant;
using testsupport::raised;

namespace {

QString outOfMemory(const char* bytes)
{
    return QStringLiteral("EOutOfMemory: Out of memory (%1 bytes asked)").arg(QLatin1String(bytes));
}

} // namespace

TEST(MemoryBudget, TheLimitIsInclusiveAndSizesSaturate)
{
    EXPECT_EQ(rtl::kMaxAllocationBytes, 268435456u);
    EXPECT_EQ(raised([] { rtl::checkAllocation(rtl::kMaxAllocationBytes); }), QString());
    EXPECT_EQ(raised([] { rtl::checkAllocation(rtl::kMaxAllocationBytes + 1); }), outOfMemory("268435457"));
    EXPECT_EQ(raised([] { rtl::checkStringAllocation(134217728); }), QString()); // UTF-16: 2 bytes each
    EXPECT_EQ(raised([] { rtl::checkStringAllocation(134217729); }), outOfMemory("268435458"));
    EXPECT_EQ(rtl::allocationBytes(uint64_t(1) << 40, uint64_t(1) << 30),
              std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(rtl::allocationBytes(0, std::numeric_limits<uint64_t>::max()), 0u);
}

TEST(MemoryBudget, ArraysAreCheckedBeforeTheyAreMadeOrGrow)
{
    // Every element takes a whole variant (32 bytes), whatever the element type.
    ASSERT_EQ(sizeof(Variant), 32u);
    const std::pair<std::vector<rtl::VarArrayBound>, const char*> refused[] = {
        {{{0, 268435455}}, "8589934592"},       // 2^28 elements
        {{{0, 8388608}}, "268435488"},          // one element above the budget
        {{{0, 9999}, {0, 9999}}, "3200000000"}, // what a declared array[0..9999, 0..9999] asks
        {{{0, 100000000}}, "3200000032"},       // and array[100000000]
        {{{-2147483647 - 1, 2147483647}, {0, 2147483647}, {0, 2147483647}}, "18446744073709551615"},
    };
    for (const auto& [bounds, bytes] : refused) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(raised([&bounds = bounds] { (void)Variant::createArray(bounds, rtl::varByte); }),
                  outOfMemory(bytes));
    }
    // Bounds that make no sense stay a creation error.
    EXPECT_EQ(raised([] {
                  (void)Variant::createArray({{0, -2}});
              }),
              QStringLiteral("EVariantArrayCreateError: Error creating variant or safe array"));

    Variant a = Variant::createArray({{0, 1}});
    a.arrayPut(1, Variant("kept"));
    EXPECT_EQ(raised([&] { a.arrayRedim(8388608); }), outOfMemory("268435488"));
    EXPECT_EQ(raised([&] { a.arrayRedim(2147483647); }), outOfMemory("68719476736"));
    EXPECT_EQ(a.arrayHighBound(1), 1);
    EXPECT_EQ(a.arrayGet(1), Variant("kept"));
    Variant m = Variant::createArray({{0, 99999}, {0, 0}});
    EXPECT_EQ(raised([&] { m.arrayRedim(99); }), outOfMemory("320000000"));
    EXPECT_EQ(m.arrayHighBound(2), 0);
}

TEST(MemoryBudget, TextsThatGrowWithoutBoundAreChecked)
{
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    // 70 million characters take 140 MB; twice that is over the budget.
    const Variant big(QString(70000000, QLatin1Char('x')));
    EXPECT_EQ(raised([&] { (void)rtl::varAdd(big, big); }), outOfMemory("280000000"));
    EXPECT_EQ(raised([&] { (void)rtl::Format(QStringLiteral("%0:s%0:s"), {big}); }),
              outOfMemory("280000000"));
    // Below the budget both work as before.
    EXPECT_EQ(rtl::varAdd(Variant("ab"), Variant("cd")), Variant("abcd"));
    EXPECT_EQ(rtl::varAdd(Variant("ab"), Variant::empty()), Variant("ab"));
    EXPECT_EQ(rtl::Format(QStringLiteral("%0:s%0:s"), {Variant("ab")}), QStringLiteral("abab"));
}
