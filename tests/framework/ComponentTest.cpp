/*
 * Checks TComponent ownership. An owner deletes every component it still owns when it is
 * destroyed. A component deleted first removes itself from its owner's list. InsertComponent moves
 * a child to a new owner. Probe counts its destructor runs through a shared counter.
 */
#include "framework/Component.h"

#include <gtest/gtest.h>

namespace {
struct Probe : TComponent {
    Probe(TComponent *owner, int *freed) : TComponent(owner), m_freed(freed) {}
    ~Probe() override { ++*m_freed; }
    int *m_freed;
};
} // namespace

TEST(Component, OwnerFreesOwnedAndChildUnlinksWhenFreedFirst)
{
    int freed = 0;
    auto *owner = new TComponent();
    auto *a = new Probe(owner, &freed);
    // The unnamed probe is freed only when its owner is deleted, which takes freed to 2.
    new Probe(owner, &freed);
    a->SetName("a");
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->FindComponent("a"), a);
    delete a;  // freed before its owner: leaves the owner's list
    EXPECT_EQ(owner->ComponentCount(), 1);
    EXPECT_EQ(freed, 1);
    delete owner;
    EXPECT_EQ(freed, 2);
}

TEST(Component, InsertMovesBetweenOwners)
{
    TComponent first, second;
    auto *child = new TComponent(&first);
    // The child leaves first's list. Destroying second at scope end then frees it.
    second.InsertComponent(child);
    EXPECT_EQ(first.ComponentCount(), 0);
    EXPECT_EQ(child->Owner(), &second);
}
