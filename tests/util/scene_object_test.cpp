/*
 * Covers creating children, finding objects and components in a tree, naming types and setting
 * layers. Each fixture test owns a world whose log also goes to a memory sink, so a lookup is
 * judged by both its return value and what it logs. By default a miss on an existing object writes
 * one error naming the object and what was sought; the name lookups can switch this off with a
 * false flag. Much of the checking is about order: siblings by index, and recursive searches depth
 * first.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "util/scene_object_extensions.h"

using namespace Pellara;
using engine::GameObject;
using engine::LogLevel;

namespace {

class Lever : public engine::Component {};
class Unregistered : public engine::Component {};
class Missing : public engine::Component {};

} // namespace

namespace gear::parts {
// Sits in a named namespace outside the anonymous one, so that its full name is exactly
// gear::parts::Knob.
class Knob : public engine::Component {};
// As a template it can carry a second qualified name inside its angle brackets, the hard case for
// shortening.
template <class T> class Holder : public engine::Component {};
} // namespace gear::parts

namespace {

struct SceneObjectTest : ::testing::Test {
    engine::World world;
    // Declared after world and so destroyed before it. The destructor therefore detaches the sink
    // first, or the world's log would keep a pointer to a dead object while the world shuts down.
    engine::MemorySink log;
    SceneObjectTest() { world.log().AddSink(&log); }
    ~SceneObjectTest() override { world.log().RemoveSink(&log); }
    GameObject* Child(GameObject* parent, const std::string& name) {
        return world.CreateGameObject(name, parent->transform());
    }
};

} // namespace

TEST_F(SceneObjectTest, AddSceneObjectPutsANamedChildLastKeepingWorldPosition) {
    GameObject* level = world.CreateGameObject("Level");
    // Moving the parent off the origin separates world from local position. The child stays at
    // world 0, so its local position is 0 - (3, 0, -2) = (-3, 0, 2).
    level->transform()->SetPosition({3, 0, -2});
    // Takes sibling index 0, so the new object must land at 1 to count as last.
    Child(level, "Floor");
    GameObject* trash = PlSceneObjectExtensions::AddSceneObject(level, "Trash");
    ASSERT_NE(trash, nullptr);
    EXPECT_EQ(trash->name(), "Trash");
    EXPECT_EQ(trash->transform()->parent(), level->transform());
    EXPECT_EQ(trash->transform()->GetSiblingIndex(), 1);
    EXPECT_EQ(trash->transform()->position(), engine::Vec3(0));
    EXPECT_EQ(trash->transform()->localPosition(), engine::Vec3(-3, 0, 2));
    EXPECT_EQ(world.SceneRoots(), std::vector<GameObject*>{level});
}

TEST_F(SceneObjectTest, AddSceneObjectOfTypeIsNamedAfterTheType) {
    world.registry().Register<Lever>("Lever");
    GameObject* parent = world.CreateGameObject("Dash");

    Lever* lever = PlSceneObjectExtensions::AddSceneObject<Lever>(parent);
    ASSERT_NE(lever, nullptr);
    EXPECT_EQ(lever->gameObject()->name(), "Lever");
    EXPECT_EQ(lever->transform()->parent(), parent->transform());

    // Without a registry entry the name comes from the C++ type itself, with the anonymous
    // namespace removed.
    Unregistered* plain = PlSceneObjectExtensions::AddSceneObject<Unregistered>(parent);
    EXPECT_EQ(plain->gameObject()->name(), "Unregistered") << "no namespace, no mangling";

    // An explicit name takes precedence over the type's name.
    Lever* named = PlSceneObjectExtensions::AddSceneObject<Lever>(parent, "Left");
    EXPECT_EQ(named->gameObject()->name(), "Left");
    EXPECT_EQ(named->gameObject()->GetComponent<Lever>(), named);
}

TEST_F(SceneObjectTest, TypeNamesDropOrKeepTheNamespaces) {
    EXPECT_EQ(PlSceneObjectExtensions::ShortTypeName(world, typeid(gear::parts::Knob)), "Knob");
    EXPECT_EQ(PlSceneObjectExtensions::FullTypeName(typeid(gear::parts::Knob)), "gear::parts::Knob");
    // Only qualifiers in front of the template name are dropped. Cutting at the last "::" in the
    // whole string would leave "Knob>" here.
    EXPECT_EQ(PlSceneObjectExtensions::ShortTypeName(world, typeid(gear::parts::Holder<gear::parts::Knob>)),
              "Holder<gear::parts::Knob>") << "namespaces inside template arguments stay";
    EXPECT_EQ(PlSceneObjectExtensions::ShortTypeName(world, typeid(Missing)), "Missing");
}

TEST_F(SceneObjectTest, DirectLookupSkipsGrandchildrenThatRecursiveLookupFinds) {
    GameObject* widget = world.CreateGameObject("GearWidget");
    GameObject* frame = Child(widget, "Frame");
    GameObject* lever = Child(frame, "ILever");

    // The direct lookup stops at Frame, the sole child, and logs the miss because the flag is left
    // at its default.
    EXPECT_EQ(PlSceneObjectExtensions::GetChildObjectByName(widget, "ILever"), nullptr);
    EXPECT_TRUE(log.Contains("GearWidget do not have object ILever", LogLevel::Error));
    EXPECT_EQ(PlSceneObjectExtensions::GetChildObjectByNameRec(widget, "ILever"), lever);

    // Added after Frame, so it is the second child. The direct lookup now finds it, while the
    // recursive one enters Frame first and still returns the deeper lever.
    GameObject* direct = Child(widget, "ILever");
    EXPECT_EQ(PlSceneObjectExtensions::GetChildObjectByName(widget, "ILever"), direct);
    EXPECT_EQ(PlSceneObjectExtensions::GetChildObjectByNameRec(widget, "ILever"), lever)
        << "the first child's subtree is searched before the next child";
    // The one entry is the first failed lookup; the successful calls added nothing.
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST_F(SceneObjectTest, FirstOfTwoSameNamedChildrenWins) {
    GameObject* root = world.CreateGameObject("Root");
    GameObject* first = Child(root, "Slot");
    Child(root, "Slot");
    GameObject* prefixed = Child(root, "SlotMachine");
    EXPECT_EQ(PlSceneObjectExtensions::GetChildObjectByName(root, "Slot"), first);
    // The prefix "Slot" fits all three children, so sibling order decides. "SlotM" fits just the
    // third.
    EXPECT_EQ(PlSceneObjectExtensions::GetChildObjectByNameStart(root, "Slot"), first);
    EXPECT_EQ(PlSceneObjectExtensions::GetChildObjectByNameStart(root, "SlotM"), prefixed);
    // The false flag keeps this expected miss out of the log, which the last check requires to be
    // empty.
    EXPECT_EQ(PlSceneObjectExtensions::GetChildObjectByName(root, "Slo", false), nullptr) << "names match exactly";
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SceneObjectTest, MissesWithoutAssertWriteNoLog) {
    GameObject* root = world.CreateGameObject("Root");
    Child(root, "A");
    EXPECT_EQ(PlSceneObjectExtensions::GetChildObjectByName(root, "X", false), nullptr);
    EXPECT_EQ(PlSceneObjectExtensions::GetChildObjectByNameStart(root, "X", false), nullptr);
    EXPECT_EQ(PlSceneObjectExtensions::GetChildObjectByNameRec(root, "X", false), nullptr);
    EXPECT_TRUE(PlSceneObjectExtensions::GetChildObjectsByNameRec(root, "X", false).empty());
    EXPECT_TRUE(log.Entries().empty());

    EXPECT_EQ(PlSceneObjectExtensions::GetChildObjectByNameStart(root, "X"), nullptr);
    EXPECT_TRUE(PlSceneObjectExtensions::GetChildObjectsByNameRec(root, "Y").empty());
    // Four silent misses and two logged ones give two entries. The list version returns an empty
    // vector but reports with the same wording as the single lookups.
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].line, "Root do not have object X");
    EXPECT_EQ(log.Entries()[1].line, "Root do not have object Y");
}

TEST_F(SceneObjectTest, AllMatchesAreDepthFirstAndStopAtAMatch) {
    // Root: A(Hit(Hit), B(Hit)), Hit
    GameObject* root = world.CreateGameObject("Root");
    GameObject* a = Child(root, "A");
    GameObject* hit1 = Child(a, "Hit");
    // Nested inside a match. The search does not descend below an object it has already collected,
    // so this one is missing from the expected list.
    Child(hit1, "Hit");
    GameObject* b = Child(a, "B");
    GameObject* hit2 = Child(b, "Hit");
    GameObject* hit3 = Child(root, "Hit");
    // hit2 lies deeper than hit3 but comes first, because A's whole subtree is visited before
    // Root's second child.
    EXPECT_EQ(PlSceneObjectExtensions::GetChildObjectsByNameRec(root, "Hit"), (std::vector<GameObject*>{hit1, hit2, hit3}));
    EXPECT_EQ(PlSceneObjectExtensions::GetChildObjectByNameRec(root, "Hit"), hit1);
    EXPECT_EQ(PlSceneObjectExtensions::GetChildObjectByNameRec(root, "Root", false), nullptr) << "children only";
}

TEST_F(SceneObjectTest, ComponentLookupsLogTheFullTypeNameWhenMissing) {
    GameObject* root = world.CreateGameObject("Root");
    GameObject* mid = Child(root, "Mid");
    GameObject* leaf = Child(mid, "Leaf");
    // Placed in the middle so that root must search downwards and leaf upwards to reach the same
    // component.
    Lever* onMid = mid->AddComponent<Lever>();

    EXPECT_EQ(PlSceneObjectExtensions::GetComponentAssert<Lever>(mid), onMid);
    EXPECT_EQ(PlSceneObjectExtensions::GetComponentInChildrenAssert<Lever>(root), onMid);
    EXPECT_EQ(PlSceneObjectExtensions::GetComponentInParentAssert<Lever>(leaf), onMid);
    EXPECT_TRUE(log.Entries().empty());

    // The parent of leaf has a Lever, yet this lookup checks the object itself and does not climb.
    EXPECT_EQ(PlSceneObjectExtensions::GetComponentAssert<Lever>(leaf), nullptr);
    // Searching upwards from root cannot see the Lever on its child, so this is the second logged
    // miss.
    EXPECT_EQ(PlSceneObjectExtensions::GetComponentInParentAssert<Lever>(root), nullptr);
    ASSERT_EQ(log.Entries().size(), 2u);
    // The message keeps the namespace, unlike the object names made from types. The text in
    // brackets is how the full name spells an unnamed namespace.
    EXPECT_EQ(log.Entries()[0].line, "Leaf do not have object (anonymous namespace)::Lever");
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Entries()[1].line, "Root do not have object (anonymous namespace)::Lever");
}

TEST_F(SceneObjectTest, ComponentInChildrenSeesInactiveOnlyWhenAsked) {
    GameObject* root = world.CreateGameObject("Root");
    GameObject* hidden = Child(root, "Hidden");
    Missing* inHidden = hidden->AddComponent<Missing>();
    hidden->SetActive(false);
    // The inactive object is skipped by default, which logs the single entry counted below. The
    // second call passes true, finds the component and logs nothing.
    EXPECT_EQ(PlSceneObjectExtensions::GetComponentInChildrenAssert<Missing>(root), nullptr);
    EXPECT_EQ(PlSceneObjectExtensions::GetComponentInChildrenAssert<Missing>(root, true), inHidden);
    EXPECT_EQ(log.Count("Root do not have object (anonymous namespace)::Missing"), 1u);
}

TEST_F(SceneObjectTest, SetLayerRecReachesEveryDescendant) {
    GameObject* root = world.CreateGameObject("Root");
    GameObject* a = Child(root, "A");
    GameObject* deep = Child(a, "Deep");
    GameObject* other = world.CreateGameObject("Other");
    // Inactive objects still get the layer, in contrast to component lookups, which skip them
    // unless asked.
    deep->SetActive(false);
    PlSceneObjectExtensions::SetLayerRec(root, 5);
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(a->layer(), 5);
    EXPECT_EQ(deep->layer(), 5);
    EXPECT_EQ(other->layer(), 0);
}

TEST_F(SceneObjectTest, NullObjectFindsNothingAndLogsNothing) {
    // A null object is a quiet miss: null comes back and no error is written, even though the flag
    // is at its default. There is no object name to put in a message.
    EXPECT_EQ(PlSceneObjectExtensions::AddSceneObject(nullptr, "X"), nullptr);
    EXPECT_EQ(PlSceneObjectExtensions::GetChildObjectByNameRec(nullptr, "X"), nullptr);
    EXPECT_EQ(PlSceneObjectExtensions::GetComponentAssert<Lever>(nullptr), nullptr);
    EXPECT_TRUE(log.Entries().empty());
}
