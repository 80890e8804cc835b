// The type registry, registered the way its header documents it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"

using namespace engine;

namespace {

class Door : public Behaviour {
public:
    bool open = false;
    void Toggle() { open = !open; }
};

class LockedDoor : public Door {
public:
    std::string key;
    bool locked = true;
    void Unlock() { locked = false; }
};

// Field values here are plain: nothing to resolve, and a wrong shape is counted.
class PlainContext final : public LoadContext {
public:
    int faults = 0;
    // A reference or an asset lookup would mean that a plain bool or string was taken for
    // something else, so these calls count as faults just like a wrong shape.
    void DeferRef(const nlohmann::json&, std::type_index, std::function<void(Object*)>) override { ++faults; }
    std::shared_ptr<Asset> LoadAsset(const nlohmann::json&, std::type_index) override {
        ++faults;
        return nullptr;
    }
    void FieldError(const nlohmann::json&, const std::string&) override { ++faults; }
};

} // namespace

TEST(TypeRegistry, ADerivedClassReadsItsBasesFieldsAnswersToItsMethodsAndTakesItsRank) {
    World world;
    TypeRegistry& registry = world.registry();
    // The rank is set on Door alone. LockedDoor names Door as its base and gives no rank, so the
    // -10 checked below can only be inherited.
    registry.Register<Door>("Door").Rank(-10).Field("open", &Door::open).Method("Toggle", &Door::Toggle);
    registry.Register<LockedDoor>("LockedDoor").Base<Door>()
        .Field("key", &LockedDoor::key).Method("Unlock", &LockedDoor::Unlock);

    const TypeInfo* info = registry.Find("LockedDoor");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->rank, -10);
    ASSERT_EQ(info->bases.size(), 1u);
    // The base is linked to the registry's own entry for Door, found by its C++ type, and is not a
    // second description of it.
    EXPECT_EQ(info->bases[0], registry.Find(typeid(Door)));

    auto* door = world.CreateGameObject("Gate")->AddComponent<LockedDoor>();
    PlainContext ctx;
    // Asked of the derived type, yet "open" is declared by Door: the lookup goes on into the
    // bases.
    const FieldInfo* open = info->FindField("open");
    const FieldInfo* key = info->FindField("key");
    ASSERT_NE(open, nullptr);
    ASSERT_NE(key, nullptr);
    // The field reader takes a component and a JSON value, and here it has to reach a Door member
    // through a LockedDoor.
    open->read(*door, true, ctx);
    key->read(*door, "brass", ctx);
    EXPECT_EQ(ctx.faults, 0);
    EXPECT_TRUE(door->open);
    EXPECT_EQ(door->key, "brass");

    // The read above set open to true, so one Toggle brings it back to false. Call returns whether
    // the object's type knows the name.
    EXPECT_TRUE(registry.Call(*door, "Toggle"));
    EXPECT_FALSE(door->open);
    EXPECT_TRUE(registry.Call(*door, "Unlock"));
    EXPECT_FALSE(door->locked);

    auto* plain = world.CreateGameObject("Plain")->AddComponent<Door>();
    EXPECT_FALSE(registry.Call(*plain, "Unlock")) << "a base does not answer to its derived classes' methods";
    // Registering LockedDoor must not add its fields to Door's entry, so inheritance runs one way.
    EXPECT_EQ(registry.Find("Door")->FindField("key"), nullptr);
}
