#include "rtl/RememberedCast.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

struct CastBase
{
    virtual ~CastBase() = default;
    int BaseData = 1;
};

struct CastFace
{
    virtual ~CastFace() = default;
    int FaceData = 2;
};

struct CastMid : CastBase
{
    double MidData = 3;
};

// The interface sits after the base, so reaching it moves the pointer.
struct CastLeaf : CastMid, CastFace
{
    int LeafData = 4;
};

struct CastOther : CastBase
{};

// More leaf types than the memory holds, so that answers are forgotten and found again.
template <int N> struct CastMany : CastLeaf
{};

template <int... N> void addMany(std::vector<std::unique_ptr<CastBase>>& objects, std::integer_sequence<int, N...>)
{
    (objects.push_back(std::make_unique<CastMany<N>>()), ...);
}

} // namespace

// Every answer equals the library's cast, first asked, asked again, and after other types pushed
// it out; a cross cast lands on the interface itself.
TEST(RememberedCast, AnswersAsTheLibraryCastDoes)
{
    std::vector<std::unique_ptr<CastBase>> objects;
    objects.push_back(std::make_unique<CastBase>());
    objects.push_back(std::make_unique<CastMid>());
    objects.push_back(std::make_unique<CastLeaf>());
    objects.push_back(std::make_unique<CastOther>());
    addMany(objects, std::make_integer_sequence<int, 12>());
    for (int round = 0; round < 3; ++round) {
        for (const auto& o : objects) {
            CastBase* b = o.get();
            SCOPED_TRACE(typeid(*b).name());
            EXPECT_EQ(rtl::rememberedCast<CastMid>(b), dynamic_cast<CastMid*>(b));
            EXPECT_EQ(rtl::rememberedCast<CastLeaf>(b), dynamic_cast<CastLeaf*>(b));
            CastFace* face = rtl::rememberedCast<CastFace>(b);
            EXPECT_EQ(face, dynamic_cast<CastFace*>(b));
            if (face) {
                EXPECT_EQ(face->FaceData, 2);
            }
            const CastBase* cb = b;
            EXPECT_EQ(rtl::rememberedCast<const CastFace>(cb), dynamic_cast<const CastFace*>(cb));
            if (CastMid* mid = rtl::rememberedCast<CastMid>(b)) {
                EXPECT_EQ(mid->MidData, 3);
            }
        }
    }
    EXPECT_EQ(rtl::rememberedCast<CastLeaf>(static_cast<CastBase*>(nullptr)), nullptr);
}

// From the interface back to the object's base: the offset runs the other way.
TEST(RememberedCast, FromAnInterfaceBack)
{
    CastLeaf leaf;
    CastFace* face = &leaf;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rtl::rememberedCast<CastBase>(face), static_cast<CastBase*>(&leaf));
        EXPECT_EQ(rtl::rememberedCast<CastLeaf>(face), &leaf);
    }
}
