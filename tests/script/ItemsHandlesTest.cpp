/*
 * Tests rtl::ObjectHandles, a process-wide table that turns objects and classes into int32 handles
 * and back. Objects come in two families, QObject and rtl::HandleTarget, and classes in two more,
 * QMetaObject and rtl::ClassInfo. A handle asked for in the wrong family raises EInvalidHandle.
 * Nil maps to 0 both ways. A live object keeps one handle, which goes dead when the object is
 * destroyed and is not handed to a later object at the same address. Dead entries are swept so the
 * table does not grow without bound. The table is static, so all the tests share it.
 */
#include "rtl/ObjectHandles.h"
#include "rtl/Reflection.h"

#include <gtest/gtest.h>

#include <memory>

using rtl::EInvalidHandle;
using rtl::ObjectHandles;

namespace {

// A HandleTarget that is neither a QObject nor reflected. Value lets a lookup prove it returned
// this very object.
struct PlainObject : rtl::HandleTarget
{
    int Value = 7;
};

} // namespace

TEST(ItemsHandles, NilIsZeroBothWays)
{
    EXPECT_EQ(ObjectHandles::handleOf(static_cast<QObject*>(nullptr)), 0);
    EXPECT_EQ(ObjectHandles::handleOf(static_cast<rtl::HandleTarget*>(nullptr)), 0);
    // Handle 0 comes back as nullptr without an exception, unlike every other unknown integer.
    EXPECT_EQ(ObjectHandles::qobject(0), nullptr);
    EXPECT_EQ(ObjectHandles::objectAs<QObject>(0), nullptr);
}

TEST(ItemsHandles, SameObjectSameHandleAndBack)
{
    QObject a, b;
    const int32_t ha = ObjectHandles::handleOf(&a);
    // Handles of real objects are positive, which keeps 0 for nil.
    EXPECT_GT(ha, 0);
    EXPECT_EQ(ObjectHandles::handleOf(&a), ha);
    EXPECT_NE(ObjectHandles::handleOf(&b), ha);
    EXPECT_EQ(ObjectHandles::qobject(ha), &a);

    PlainObject p;
    const int32_t hp = ObjectHandles::handleOf(&p);
    EXPECT_EQ(ObjectHandles::handleOf(&p), hp);
    EXPECT_EQ(ObjectHandles::objectAs<PlainObject>(hp)->Value, 7);
}

TEST(ItemsHandles, FreedObjectsHandleGoesDead)
{
    auto q = std::make_unique<QObject>();
    const int32_t hq = ObjectHandles::handleOf(q.get());
    // After destruction the handle is dead and lookups throw instead of returning a dangling
    // pointer.
    q.reset();
    EXPECT_FALSE(ObjectHandles::isLive(hq));
    EXPECT_THROW(ObjectHandles::qobject(hq), EInvalidHandle);

    auto p = std::make_unique<PlainObject>();
    const int32_t hp = ObjectHandles::handleOf(p.get());
    p.reset();
    EXPECT_FALSE(ObjectHandles::isLive(hp));
    EXPECT_THROW(ObjectHandles::target(hp), EInvalidHandle);
}

TEST(ItemsHandles, NewObjectAtReusedAddressGetsNewHandle)
{
    // Allocate and free repeatedly: whatever address the allocator hands back, a handle of a dead
    // object never names the new one.
    int32_t previous = 0;
    // In each of 50 rounds the new object's handle must differ from the previous one, and the
    // previous handle must throw, whether or not the allocator reused the address.
    for (int i = 0; i < 50; ++i) {
        auto q = std::make_unique<QObject>();
        const int32_t h = ObjectHandles::handleOf(q.get());
        EXPECT_NE(h, previous);
        if (previous != 0) {
            EXPECT_THROW(ObjectHandles::qobject(previous), EInvalidHandle);
        }
        previous = h;
    }
}

TEST(ItemsHandles, UnknownIntegersAndWrongFamiliesRaise)
{
    try {
        ObjectHandles::qobject(0x7fff0000);
        FAIL();
    } catch (const EInvalidHandle& e) {
        // The message shows the handle in decimal: 0x7fff0000 is 2147418112.
        EXPECT_EQ(e.message(), QStringLiteral("Invalid object reference: 2147418112"));
        EXPECT_EQ(e.className(), QStringLiteral("EInvalidHandle"));
    }
    EXPECT_THROW(ObjectHandles::qobject(-5), EInvalidHandle);

    QObject q;
    PlainObject p;
    const int32_t hq = ObjectHandles::handleOf(&q);
    const int32_t hp = ObjectHandles::handleOf(&p);
    // Each family is checked: a QObject handle is no target, a target handle is no QObject, and an
    // object handle is no class.
    EXPECT_THROW(ObjectHandles::target(hq), EInvalidHandle);
    EXPECT_THROW(ObjectHandles::qobject(hp), EInvalidHandle);
    EXPECT_THROW(ObjectHandles::classOf(hq), EInvalidHandle);
}

TEST(ItemsHandles, ClassesHaveStableHandles)
{
    const int32_t h = ObjectHandles::handleOfClass(&QObject::staticMetaObject);
    EXPECT_EQ(ObjectHandles::handleOfClass(&QObject::staticMetaObject), h);
    EXPECT_TRUE(ObjectHandles::isClass(h));
    EXPECT_EQ(ObjectHandles::classOf(h), &QObject::staticMetaObject);
    // A meta-object handle is refused by classInfoOf, so Qt classes and reflected classes are
    // separate families even among class handles.
    EXPECT_THROW(ObjectHandles::classInfoOf(h), EInvalidHandle);

    const rtl::ClassInfo& info = rtl::Component::staticClassInfo();
    const int32_t hi = ObjectHandles::handleOfClass(&info);
    EXPECT_NE(hi, h);
    EXPECT_EQ(ObjectHandles::handleOfClass(&info), hi);
    EXPECT_TRUE(ObjectHandles::isClass(hi));
    EXPECT_EQ(ObjectHandles::classInfoOf(hi), &info);
}

TEST(ItemsHandles, ReflectedObjectsCarryHandles)
{
    auto owner = std::make_unique<rtl::Component>(nullptr);
    auto* child = new rtl::Component(owner.get());
    const int32_t h = ObjectHandles::handleOf(child);
    EXPECT_EQ(ObjectHandles::objectAs<rtl::Component>(h), child);
    // objectAs also checks the class: a Component handle asked for as PlainObject throws.
    EXPECT_THROW(ObjectHandles::objectAs<PlainObject>(h), EInvalidHandle); // wrong class
    owner.reset();                                                         // frees the child with its owner
    EXPECT_THROW(ObjectHandles::objectAs<rtl::Component>(h), EInvalidHandle);
}

TEST(ItemsHandles, DeadEntriesAreSweptAway)
{
    // Each of the 5000 objects dies at the end of its round. Allowing fewer than 3000 net new
    // entries shows that dead entries are removed as the loop runs, without demanding an exact
    // size.
    const std::size_t before = ObjectHandles::size();
    for (int i = 0; i < 5000; ++i) {
        QObject q;
        ObjectHandles::handleOf(&q);
    }
    EXPECT_LT(ObjectHandles::size(), before + 3000);
}
