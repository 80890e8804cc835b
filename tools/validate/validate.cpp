/*
 * Reads the level scene, maps, templates and translation files of an asset folder and collects a
 * Fault for each broken relation it finds. An Expander first unfolds nested templates into trees
 * of Node with absolute references; the Check functions then search those trees with Resolve,
 * ComponentOf and CollectAll. One Checker passes through them, holding the fault list and the
 * cache of parsed files. CheckScene expands the whole scene before it takes pointers into it, and
 * the templates gathered by CheckResources and CheckHands are examined last. A check gives up
 * early where its later steps would have nothing to work on.
 */
#include "tools/validate/validate.h"

// Sections: files | expanded trees (templates, overrides, references) | map checks | clip checks | hand checks |
//           scene checks | entry point

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>
#include <stb/stb_truetype.h>

#include "engine/ui/font.h"

#include "engine/core/type_registry.h"
#include "game/core/pl_behaviour.h"
#include "game/enemies/enemy.h"
#include "game/level/level_registration.h"
#include "game/player/player_registration.h"
#include "game/powers/powers_registration.h"
#include "game/ui/ui_registration.h"

namespace Pellara::Validate {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Templates nested deeper than this are taken for a template that contains itself (the loader's limit too).
constexpr int kMaxNesting = 16;

// --- files ---------------------------------------------------------------------------------------------------

class Checker {
public:
    explicit Checker(fs::path assets) : assets_(std::move(assets)) {}

    // In the order found. The file of a fault is normally relative to the assets folder, as the
    // command line tool puts that folder in front when printing.
    std::vector<Fault> faults;

    void Add(const std::string& file, const std::string& what) { faults.push_back({file, what}); }

    // Adds no fault, so callers can word their own. A folder of that name does not count.
    bool Exists(const std::string& rel) const { return fs::is_regular_file(assets_ / rel); }
    const fs::path& assets() const { return assets_; }

    // The parsed file, or nothing with a fault (missing, unreadable, not JSON). Cached by path.
    const json* Load(const std::string& rel, const std::string& askedBy, const std::string& why) {
        // A file that failed before is cached as an empty entry: later callers get null and no
        // second fault. A missing template used in ten places is thus reported once, for the first
        // file that asked.
        if (auto it = cache_.find(rel); it != cache_.end()) return it->second ? &*it->second : nullptr;
        // The empty entry goes in before the file is read, so each early return below leaves the
        // failure remembered. References into a std::map survive later insertions, which is why
        // the pointers handed out stay valid while further files load.
        std::optional<json>& slot = cache_[rel];
        std::ifstream in(assets_ / rel, std::ios::binary);
        if (!in) {
            // A missing file is blamed on the file that names it, with the caller's wording. With
            // both texts empty the file itself is reported as "missing".
            Add(askedBy.empty() ? rel : askedBy, why.empty() ? "missing" : why);
            return nullptr;
        }
        std::stringstream text;
        text << in.rdbuf();
        // The false turns exceptions off: broken JSON comes back as a discarded value, which the
        // next test catches together with arrays and plain values.
        json j = json::parse(text.str(), nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            Add(rel, "not a JSON object");
            return nullptr;
        }
        slot = std::move(j);
        return &*slot;
    }

private:
    fs::path assets_;
    std::map<std::string, std::optional<json>> cache_;
};

// --- expanded trees ------------------------------------------------------------------------------------------

// One object of a scene or template with its nested templates expanded. References in its components are
// rewritten to absolute paths ("Root/Child/..."), whichever file they came from.
struct Node {
    std::string name;
    std::string tag;  // "" when the object sets none
    std::string path; // absolute, from the top of the expanded file
    // For a template instance this is the template's file, while components and children added by
    // the instance are written elsewhere. A fault on an overridden field therefore names the
    // template.
    std::string file; // where the object is written
    // Copies, not pointers into the cache: overrides and rewritten references change them for this
    // one instance.
    std::vector<json> components;
    std::vector<Node> children;
};

// How the references of one file read: a scene's are absolute; a template's are relative to its root, which
// sits at `prefix` in the expanded tree.
struct RefSpace {
    bool relative = false;
    std::string prefix;
};

// Walks objects and arrays to any depth and changes `value` in place, so it must be given a copy
// of cached JSON. In a scene nothing changes, since its references are absolute already.
void Absolutize(json& value, const RefSpace& space) {
    if (value.is_object()) {
        if (auto it = value.find("ref"); it != value.end() && it->is_string() && space.relative) {
            // With the prefix "Map0/Steps/Step1", the reference "Start" becomes
            // "Map0/Steps/Step1/Start". An empty one means the template's root and becomes the
            // prefix alone.
            const std::string ref = it->get<std::string>();
            *it = ref.empty() ? space.prefix : space.prefix + "/" + ref;
        }
        for (auto& [key, v] : value.items())
            if (key != "ref") Absolutize(v, space);
    } else if (value.is_array()) {
        for (json& v : value) Absolutize(v, space);
    }
}

// An empty result stands for a missing or non-text type, so a malformed component matches no type
// name that is asked for.
std::string TypeOf(const json& component) {
    auto it = component.find("type");
    return it != component.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The descendant of `from` at the '/'-separated path of child names (first match at each level), or null.
template <class N>
N* FindChildPath(N& from, const std::string& relPath) {
    N* node = &from;
    std::stringstream parts(relPath);
    std::string part;
    // An empty path yields no part, so the loop does not run and `from` itself is returned.
    while (std::getline(parts, part, '/')) {
        N* next = nullptr;
        for (N& c : node->children)
            if (c.name == part) {
                next = &c;
                // The first child of the name is final: if the rest of the path fails below it, a
                // later sibling of the same name is not tried.
                break;
            }
        if (!next) return nullptr;
        node = next;
    }
    return node;
}

std::string TagOf(const json& node) {
    auto it = node.find("tag");
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

class Expander {
public:
    explicit Expander(Checker& checker) : checker_(checker) {}

    // Expands `node` of `file` as a child of the object at `parentPath` ("" for a top object).
    std::optional<Node> Expand(const json& node, const std::string& file, const std::string& parentPath,
                               const RefSpace& space, int depth, const std::string& forcedName = "") {
        // A bad entry costs one fault and is left out of the tree; its siblings are still
        // expanded.
        if (!node.is_object()) {
            checker_.Add(file, "an object entry is not a JSON object");
            return std::nullopt;
        }
        // A forced name wins over the one written in the node. ExpandNested uses this to give a
        // template's root the name of its instance.
        std::string name = forcedName;
        if (name.empty() && node.contains("name") && node["name"].is_string()) name = node["name"].get<std::string>();
        // An entry with "prefab" takes its base content from the template; what the entry itself
        // writes is added on top there.
        if (auto it = node.find("prefab"); it != node.end()) return ExpandNested(node, *it, file, parentPath, space, depth, name);
        Node out;
        // This default must agree with the one in ExpandNested and with the root names the map and
        // spawn checks choose, or reference prefixes would not match the paths in the tree.
        out.name = name.empty() ? "GameObject" : name;
        out.tag = TagOf(node);
        // The path must be set before AddContent, which hands it to the children as their parent
        // path.
        out.path = parentPath.empty() ? out.name : parentPath + "/" + out.name;
        out.file = file;
        AddContent(out, node, file, space, depth);
        return out;
    }

private:
    void AddContent(Node& out, const json& node, const std::string& file, const RefSpace& space, int depth) {
        if (auto it = node.find("components"); it != node.end() && it->is_array())
            for (json c : *it) {
                // `c` is a copy of the cached component. Rewriting the cached one would leave the
                // first instance's prefix in the references of the next instance.
                Absolutize(c, space);
                out.components.push_back(std::move(c));
            }
        if (auto it = node.find("children"); it != node.end() && it->is_array())
            for (const json& c : *it)
                if (auto child = Expand(c, file, out.path, space, depth)) out.children.push_back(std::move(*child));
    }

    std::optional<Node> ExpandNested(const json& node, const json& ref, const std::string& file,
                                     const std::string& parentPath, const RefSpace& space, int depth,
                                     const std::string& name) {
        // Checked before the text is read, because get<std::string>() throws on other JSON types.
        if (!ref.is_string()) {
            checker_.Add(file, "a \"prefab\" entry is not a template path");
            return std::nullopt;
        }
        const std::string templ = ref.get<std::string>();
        // Plain children keep their depth; only entering a template adds one. A scene starts at 0,
        // so sixteen templates may nest and the seventeenth is refused, which also ends the
        // recursion of a template that contains itself.
        if (depth >= kMaxNesting) {
            checker_.Add(file, "templates nested too deep at '" + templ + "' (a template that contains itself?)");
            return std::nullopt;
        }
        // The path in the sheet carries no extension: "Enemies/Goblin" would load
        // "Enemies/Goblin.prefab".
        const json* root = checker_.Load(templ + ".prefab", file, "no template '" + templ + "'");
        if (!root) return std::nullopt;
        // The instance's own name comes first, then the name in the template's root, then the
        // default.
        std::string instanceName = name;
        if (instanceName.empty() && root->contains("name") && (*root)["name"].is_string())
            instanceName = (*root)["name"].get<std::string>();
        if (instanceName.empty()) instanceName = "GameObject";
        // Worked out before expanding, because the template's references need it as their prefix.
        // Expand builds the same path from the same parent and forced name.
        const std::string path = parentPath.empty() ? instanceName : parentPath + "/" + instanceName;
        std::optional<Node> out = Expand(*root, templ + ".prefab", parentPath, RefSpace{true, path}, depth + 1, instanceName);
        if (!out) return std::nullopt;
        // The test is for presence, so an instance can clear its template's tag by writing an
        // empty one.
        if (node.contains("tag")) out->tag = TagOf(node);
        // Components and children written on the instance belong to the outer file, so their
        // references are read in its space and not in the template's.
        AddContent(*out, node, file, space, depth);
        // Must follow AddContent, so that overrides can also reach the components and children the
        // instance has just added.
        if (auto it = node.find("overrides"); it != node.end() && it->is_object()) ApplyOverrides(*out, *it, file, space);
        return out;
    }

    // The keys of `overrides` are object paths below the template's root. Each holds an optional
    // tag and, by component type, the fields to replace. A key that finds nothing costs one fault
    // and the other keys still apply.
    void ApplyOverrides(Node& root, const json& overrides, const std::string& file, const RefSpace& space) {
        for (auto& [key, change] : overrides.items()) {
            // Names are looked up as they stand in the expanded tree, so a nested instance is
            // found under its instance name. The empty key is the root.
            Node* target = key.empty() ? &root : FindChildPath(root, key);
            if (!target) {
                checker_.Add(file, "an override names no object '" + key + "' of its template");
                continue;
            }
            if (!change.is_object()) continue;
            if (change.contains("tag")) target->tag = TagOf(change);
            auto comps = change.find("components");
            if (comps == change.end() || !comps->is_object()) continue;
            for (auto& [type, fields] : comps->items()) {
                json* component = nullptr;
                for (json& c : target->components)
                    if (TypeOf(c) == type) component = &c;
                // An override changes a component that is there; it does not create one.
                if (!component || !fields.is_object()) {
                    checker_.Add(file, "an override names no " + type + " on '" + target->path + "'");
                    continue;
                }
                // Copied because the source is the cached file. The values are written in the
                // outer file, hence its reference space.
                json values = fields;
                Absolutize(values, space);
                // A field is replaced whole, not merged: overriding a list of five with a list of
                // two leaves two.
                for (auto& [field, v] : values.items()) (*component)[field] = v;
            }
        }
    }

    Checker& checker_;
};

// The object at absolute `path` among `roots` (the first root of that name, then children by name), or null.
const Node* Resolve(const std::vector<Node>& roots, const std::string& path) {
    // Without a slash, find gives npos and substr(0, npos) is the whole path, so a bare root name
    // needs no separate case.
    const size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (const Node& r : roots) {
        if (r.name != head) continue;
        if (slash == std::string::npos) return &r;
        // When a root of the right name lacks the rest of the path, the search goes on to the next
        // root of that name.
        if (const Node* n = FindChildPath(r, path.substr(slash + 1))) return n;
    }
    return nullptr;
}

// The first match in written order. The pointer leads into the node, so it holds only while the
// tree stays unchanged.
const json* ComponentOf(const Node& node, const std::string& type) {
    for (const json& c : node.components)
        if (TypeOf(c) == type) return &c;
    return nullptr;
}

// A component with the object that carries it, both pointing into an expanded tree. The tree must
// outlive it and must not grow meanwhile.
struct Found {
    const Node* node;
    const json* component;
};

// Depth first, an object before its children, and one entry per component: an object with two of
// the type appears twice.
void Collect(const Node& node, const std::string& type, std::vector<Found>& out) {
    for (const json& c : node.components)
        if (TypeOf(c) == type) out.push_back({&node, &c});
    for (const Node& child : node.children) Collect(child, type, out);
}

std::vector<Found> CollectAll(const std::vector<Node>& roots, const std::string& type) {
    std::vector<Found> out;
    for (const Node& r : roots) Collect(r, type, out);
    return out;
}

// Only a JSON integer is taken. A number written as 3.0 is a floating value to the parser and
// gives the fallback, as a missing field does.
int IntField(const json& component, const char* field, int fallback) {
    auto it = component.find(field);
    return it != component.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

// The absolute path of a {"ref": ...} field, or nothing.
std::optional<std::string> RefField(const json& component, const char* field) {
    auto it = component.find(field);
    if (it == component.end() || !it->is_object()) return std::nullopt;
    auto r = it->find("ref");
    if (r == it->end() || !r->is_string()) return std::nullopt;
    return r->get<std::string>();
}

// --- clip checks ---------------------------------------------------------------------------------------------

// The game's component types with their fields and named methods, as the game registers them.
const engine::TypeRegistry& GameTypes() {
    // Built on the first call and kept for the run, so the registrations run once however many
    // components are looked up.
    static const engine::TypeRegistry registry = [] {
        engine::TypeRegistry r;
        RegisterGameCoreTypes(r);
        RegisterPlayerTypes(r);
        RegisterLevelTypes(r);
        RegisterPowerTypes(r);
        RegisterEnemyTypes(r);
        RegisterGameUiTypes(r);
        return r;
    }();
    return registry;
}

// Reads the form {"asset": "Path/Name"}. Anything else gives an empty text, which callers take as
// no asset named.
std::string AssetOf(const json& value) {
    if (!value.is_object()) return {};
    auto it = value.find("asset");
    return it != value.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Every clip an Animator's controller plays raises its events on the Animator's object: some component there
// must have a method of each event's name.
void CheckAnimator(Checker& checker, const Node& node, const json& animator) {
    const std::string controller = AssetOf(animator.value("controller", json()));
    // An Animator without a controller plays nothing here and is no fault.
    if (controller.empty()) return;
    const json* ctl = checker.Load(controller + ".controller", node.file,
                                   "the Animator on '" + node.path + "' names no controller '" + controller + "'");
    if (!ctl || !ctl->contains("states") || !(*ctl)["states"].is_array()) return;
    for (const json& state : (*ctl)["states"]) {
        const json* clip = nullptr;
        std::string clipName = "an inline clip";
        if (auto c = state.find("clip"); c != state.end()) {
            if (c->is_string()) {
                clipName = c->get<std::string>();
                // A clip named by text is a file of its own, and a missing one is reported against
                // the controller that names it. An object is taken as the clip itself.
                clip = checker.Load(clipName + ".anim", controller + ".controller", "no clip '" + clipName + "'");
            } else if (c->is_object()) {
                clip = &*c;
            }
        }
        // Also taken when the clip could not be loaded; Load has reported that already.
        if (!clip || !clip->contains("events") || !(*clip)["events"].is_array()) continue;
        for (const json& event : (*clip)["events"]) {
            const std::string function = event.value("function", std::string());
            bool received = false;
            for (const json& component : node.components) {
                const engine::TypeInfo* type = GameTypes().Find(TypeOf(component));
                // Find gives null for a type the game does not register, and such a component
                // cannot count as a receiver. One receiver among the object's components is
                // enough.
                received = received || (type && type->FindMethod(function));
            }
            if (!received)
                checker.Add(node.file, "clip '" + clipName + "' raises '" + function + "' and no component on '" +
                                           node.path + "', which plays it, receives it");
        }
    }
}

// Needs an expanded tree: components added by an instance may be the receivers of clips that a
// template's Animator plays.
void CheckClipEvents(Checker& checker, const std::vector<Node>& roots) {
    for (const Found& f : CollectAll(roots, "Animator")) CheckAnimator(checker, *f.node, *f.component);
}

// --- map checks ----------------------------------------------------------------------------------------------

void CheckMap(Checker& checker, const std::string& file) {
    const json* root = checker.Load(file, "", "");
    if (!root) return;
    Expander expander(checker);
    std::string rootName = root->contains("name") && (*root)["name"].is_string() ? (*root)["name"].get<std::string>() : "";
    if (rootName.empty()) rootName = "GameObject";
    // The map file is itself a template, so its references are relative to its root and the depth
    // starts at 1. The same name serves as forced name and as prefix, which keeps paths and
    // references in step.
    std::optional<Node> expanded = expander.Expand(*root, file, "", RefSpace{true, rootName}, 1, rootName);
    if (!expanded) return;
    // A list of one, because Resolve and the clip check take lists of roots.
    const std::vector<Node> roots{std::move(*expanded)};
    CheckClipEvents(checker, roots);
    const Node* map = &roots.front();
    if (!ComponentOf(*map, "Map")) checker.Add(file, "the root object has no Map component");
    if (map->children.empty() || map->children.front().children.empty()) {
        checker.Add(file, "no steps (the map's first child holds the steps)");
        // Without steps there is nothing further to test in this map.
        return;
    }
    // Only the children of the map's first child are taken as steps; the map's other children are
    // not looked at here.
    for (const Node& step : map->children.front().children) {
        const json* s = ComponentOf(step, "Step");
        if (!s) {
            checker.Add(file, "step '" + step.path + "' has no Step component");
            continue;
        }
        const std::optional<std::string> start = RefField(*s, "startPos");
        // The reference was made absolute during expansion, so it is resolved from the map's root
        // and not from the step.
        const Node* point = start ? Resolve(roots, *start) : nullptr;
        if (!point) {
            checker.Add(file, "step '" + step.path + "' has no start point (startPos names no object)");
            continue;
        }
        bool direct = false;
        // Compares addresses, not names, which works because both come from the same tree. A start
        // point at "Map0/Steps/Step1/Start" passes for Step1; one at "Map0/Steps/Step1/Deco/Start"
        // resolves but is a grandchild and is reported.
        for (const Node& c : step.children) direct = direct || &c == point;
        if (!direct) checker.Add(file, "step '" + step.path + "': its start point '" + point->path + "' is not one of its children");
    }
}

// --- hand checks ---------------------------------------------------------------------------------------------

bool IsPower(const engine::TypeInfo* type) {
    // Null is allowed, so the result of a failed type lookup can be passed straight in.
    if (!type) return false;
    if (type->name == "Power") return true;
    // Follows the registered base types upwards, so a type derived through several levels still
    // counts.
    for (const engine::TypeInfo* base : type->bases)
        if (IsPower(base)) return true;
    return false;
}

// The first component that is a Power or derives from one; further ones on the same hand are not
// examined.
const json* PowerOf(const Node& hand) {
    for (const json& c : hand.components)
        if (IsPower(GameTypes().Find(TypeOf(c)))) return &c;
    return nullptr;
}

// Every asset named anywhere in `value`.
void Assets(const json& value, std::vector<std::string>& out) {
    // Does not stop at a match: an object that names an asset is still searched for more inside
    // it. Repeated names stay in the list.
    if (const std::string a = AssetOf(value); !a.empty()) out.push_back(a);
    if (value.is_object() || value.is_array())
        for (const json& v : value) Assets(v, out);
}

// An asset is named by path without its extension; any file of that stem counts.
bool AssetExists(const fs::path& assets, const std::string& rel) {
    const fs::path path = assets / rel;
    std::error_code ec;
    // The error code form makes a missing folder an ordinary false instead of an exception.
    if (!fs::is_directory(path.parent_path(), ec)) return false;
    for (const fs::directory_entry& e : fs::directory_iterator(path.parent_path(), ec))
        if (e.is_regular_file() && e.path().stem() == path.filename()) return true;
    return false;
}

// A template the powers put into the world: every tag it carries must be one the enemy reacts to, and its own
// animators' clips need receivers.
void CheckSpawned(Checker& checker, const std::string& templ, const std::string& namedBy) {
    // `templ` has no extension; `namedBy` is the file that gets the blame if the template cannot
    // be opened.
    const std::string file = templ + ".prefab";
    const json* root = checker.Load(file, namedBy, "");
    if (!root) return;
    Expander expander(checker);
    std::string rootName = root->value("name", std::string("GameObject"));
    std::optional<Node> expanded = expander.Expand(*root, file, "", RefSpace{true, rootName}, 1, rootName);
    if (!expanded) return;
    const std::vector<Node> roots{std::move(*expanded)};
    CheckClipEvents(checker, roots);
    // Walks the tree with its own stack of pointers into `roots`, which stays unchanged until the
    // walk ends.
    std::vector<const Node*> stack{&roots.front()};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        // Objects without a tag pass. In Unity's naming "Untagged" is the same as having none.
        bool reacted = n->tag.empty() || n->tag == "Untagged";
        for (const char* tag : Enemy::CONTACT_TAGS) reacted = reacted || n->tag == tag;
        if (!reacted)
            checker.Add(n->file, "'" + n->path + "' is spawned by a power with the tag \"" + n->tag +
                                     "\", which no enemy reacts to");
        // Children are tested as well as the root, since each object carries its own tag.
        for (const Node& c : n->children) stack.push_back(&c);
    }
}

// Every hand from index 1 of every arm carries a Power; every asset a power names exists, and the templates
// among them are checked as spawned.
void CheckHands(Checker& checker, const std::vector<Node>& roots, std::set<std::string>& spawned) {
    for (const Found& arm : CollectAll(roots, "Arm")) {
        auto hands = arm.component->find("hands");
        if (hands == arm.component->end() || !hands->is_array()) continue;
        // Starts at 1: the hand at index 0 is not required to carry a Power.
        for (size_t i = 1; i < hands->size(); ++i) {
            const json& ref = (*hands)[i];
            const std::string path = ref.is_object() ? ref.value("ref", std::string()) : std::string();
            // An entry without a reference gives an empty path, which no root bears, so it ends in
            // the fault below.
            const Node* hand = Resolve(roots, path);
            const std::string where = "the arm '" + arm.node->path + "': hand " + std::to_string(i);
            if (!hand) {
                checker.Add(arm.node->file, where + " names no object ('" + path + "')");
                continue;
            }
            const json* power = PowerOf(*hand);
            if (!power) {
                checker.Add(hand->file, where + " ('" + hand->path + "') carries no Power");
                continue;
            }
            std::vector<std::string> named;
            // Takes the whole component, so assets inside lists and nested objects are found
            // without knowing the fields of each power.
            Assets(*power, named);
            for (const std::string& a : named) {
                if (!AssetExists(checker.assets(), a))
                    checker.Add(hand->file, "the " + TypeOf(*power) + " on '" + hand->path + "' names no asset '" + a + "'");
                else if (checker.Exists(a + ".prefab"))
                    spawned.insert(a);
            }
        }
    }
}

// --- scene checks --------------------------------------------------------------------------------------------

// `iconsOut` receives the icon list (null when there is none); `spawned` the named templates found.
void CheckResources(Checker& checker, const std::string& scene, const json& rm, const json*& iconsOut,
                    std::set<std::string>& spawned) {
    // The fallbacks stand in for fields the scene leaves out: one map, none ignored.
    const int numberMaps = IntField(rm, "numberMaps", 1);
    const int ignoreFirst = IntField(rm, "ignoreFirstMapRandom", 0);
    if (numberMaps < 1) checker.Add(scene, "ResourcesManager.numberMaps is " + std::to_string(numberMaps) + " (needs 1 or more)");
    // The max keeps a bad map count from causing a second fault: with 0 maps and 0 ignored only
    // the line above reports. With 3 maps, 2 passes and 3 does not.
    if (ignoreFirst < 0 || ignoreFirst >= std::max(numberMaps, 1))
        checker.Add(scene, "ResourcesManager.ignoreFirstMapRandom is " + std::to_string(ignoreFirst) +
                               " (needs 0 <= it < numberMaps = " + std::to_string(numberMaps) + ")");
    // Maps are numbered from 0 without gaps: a count of 3 needs Map0, Map1 and Map2. A missing one
    // is reported and the rest are still checked.
    for (int i = 0; i < numberMaps; ++i) {
        const std::string map = "Maps/Map" + std::to_string(i) + ".prefab";
        if (!checker.Exists(map)) checker.Add(map, "missing (ResourcesManager.numberMaps is " + std::to_string(numberMaps) + ")");
        else CheckMap(checker, map);
    }

    // A missing or malformed list stays a case for the loop below, which then reports each
    // required name on its own.
    const json* templates = rm.contains("templates") ? &rm["templates"] : nullptr;
    for (const char* name : REQUIRED_TEMPLATES) {
        const json* entry = nullptr;
        if (templates && templates->is_array())
            for (const json& t : *templates)
                if (t.is_object() && t.value("name", std::string()) == name) {
                    entry = &t;
                    break;
                }
        if (!entry) {
            checker.Add(scene, std::string("ResourcesManager.templates has no entry named \"") + name + "\"");
            continue;
        }
        const json& asset = (*entry)["template"];
        const std::string path = asset.is_object() ? asset.value("asset", std::string()) : std::string();
        if (path.empty() || !checker.Exists(path + ".prefab"))
            checker.Add(scene, std::string("ResourcesManager.templates \"") + name + "\" names no template file ('" + path + ".prefab')");
        else
            spawned.insert(path);
    }

    // Points into the expanded scene, so the caller may use it as long as its roots live. Entries
    // with a missing sprite still count towards the size that CheckLab compares.
    iconsOut = rm.contains("icones") && rm["icones"].is_array() ? &rm["icones"] : nullptr;
    if (iconsOut)
        for (size_t i = 0; i < iconsOut->size(); ++i) {
            const json& icon = (*iconsOut)[i];
            const std::string path = icon.is_object() ? icon.value("asset", std::string()) : std::string();
            if (path.empty() || !checker.Exists(path + ".png"))
                checker.Add(scene, "ResourcesManager.icones[" + std::to_string(i) + "] names no sprite ('" + path + ".png')");
        }
}

void CheckLab(Checker& checker, const std::string& scene, const std::vector<Node>& roots, size_t icons) {
    const std::vector<Found> labs = CollectAll(roots, "MenuLab");
    // The checks below need one definite lab, so none or several ends them here.
    if (labs.size() != 1) {
        checker.Add(scene, "holds " + std::to_string(labs.size()) + " MenuLab components (needs exactly one)");
        return;
    }
    const std::optional<std::string> parentPath = RefField(*labs.front().component, "capsulesParent");
    const Node* parent = parentPath ? Resolve(roots, *parentPath) : nullptr;
    if (!parent) {
        checker.Add(scene, "MenuLab.capsulesParent names no object");
        return;
    }
    // One entry per child of the row, so that an index in `levels` is also a lab position.
    std::vector<int> levels;
    for (size_t p = 0; p < parent->children.size(); ++p) {
        const Node& child = parent->children[p];
        const json* capsule = ComponentOf(child, "Capsule");
        if (!capsule) {
            checker.Add(child.file, "lab row position " + std::to_string(p) + " ('" + child.path + "') has no Capsule");
            // A placeholder: skipping it would shift the later positions and compare the wrong
            // neighbours.
            levels.push_back(0);
            continue;
        }
        const int id = IntField(*capsule, "ID", 0);
        // IDs count from 1 and positions from 0, so position 0 needs ID 1. A capsule without an ID
        // reads as 0 and fails at each position.
        if (id != static_cast<int>(p) + 1)
            checker.Add(child.file, "the capsule at lab position " + std::to_string(p) + " has ID " + std::to_string(id) +
                                        " (needs " + std::to_string(p + 1) + ")");
        levels.push_back(IntField(*capsule, "unlockLevel", 0));
    }
    const size_t count = levels.size();
    const std::string file = parent->file;
    if (count < 2) checker.Add(file, "the lab holds " + std::to_string(count) + " capsules (needs at least two)");
    // Written as a sum because these sizes are unsigned and a subtraction could wrap round. If
    // FIRST_TRACKED_CAPSULE were 1, five icons would need seven capsules: the loop below then
    // reads positions 1 to 6. Returning here keeps that loop inside `levels`.
    if (icons + FIRST_TRACKED_CAPSULE + 1 > count) {
        checker.Add(scene, std::to_string(icons) + " hand icons for " + std::to_string(count) +
                               " lab capsules (needs icons <= capsules - " + std::to_string(FIRST_TRACKED_CAPSULE + 1) + ")");
        return;
    }
    // Compares each tracked position with the one before it. Equal levels are a fault too, and
    // with no icons the loop does not run.
    for (size_t p = FIRST_TRACKED_CAPSULE + 1; p <= FIRST_TRACKED_CAPSULE + icons; ++p)
        if (levels[p] <= levels[p - 1])
            checker.Add(file, "lab unlock levels must increase from position " + std::to_string(FIRST_TRACKED_CAPSULE) +
                                  " on: position " + std::to_string(p - 1) + " has " + std::to_string(levels[p - 1]) +
                                  ", position " + std::to_string(p) + " has " + std::to_string(levels[p]));
}

void CheckGameScreens(Checker& checker, const std::string& scene, const std::vector<Node>& roots, const json& game) {
    // Each pair is a reference field of Game and the component type its target must carry.
    static const std::pair<const char*, const char*> screens[] = {
        {"menuHome", "MenuHome"}, {"menuGame", "MenuGame"}, {"menuLose", "MenuLose"},
        {"menuWin", "MenuWin"},   {"menuLab", "MenuLab"},   {"menuUnlock", "MenuUnlock"}};
    for (const auto& [field, type] : screens) {
        const std::optional<std::string> path = RefField(game, field);
        const Node* node = path ? Resolve(roots, *path) : nullptr;
        // A reference to an existing object without the right component fails like one to no
        // object at all.
        if (!node || !ComponentOf(*node, type))
            checker.Add(scene, std::string("Game.") + field + " names no object with a " + type);
    }
}

void CheckScene(Checker& checker) {
    const std::string scene = LEVEL_SCENE;
    const json* root = checker.Load(scene, "", "");
    if (!root) return;
    auto objects = root->find("objects");
    if (objects == root->end() || !objects->is_array()) {
        checker.Add(scene, "no \"objects\" array");
        return;
    }
    // Depth 0 and an absolute reference space: unlike a map, the scene is not itself a template.
    Expander expander(checker);
    std::vector<Node> roots;
    for (const json& o : *objects)
        if (auto n = expander.Expand(o, scene, "", RefSpace{}, 0)) roots.push_back(std::move(*n));

    // Filled only once `roots` is complete, since a growing vector moves its nodes and the
    // pointers in Found would dangle.
    std::map<std::string, std::vector<Found>> wired;
    for (const char* type : {"Game", "DataManager", "ResourcesManager", "Player", "Cam"}) {
        wired[type] = CollectAll(roots, type);
        const size_t n = wired[type].size();
        // A wrong count does not end the run. With several of a type the checks below go on with
        // the first; with none, those that need it are skipped.
        if (n != 1)
            checker.Add(scene, n == 0 ? std::string("holds no ") + type + " component (needs exactly one)"
                                      : "holds " + std::to_string(n) + " " + type + " components (needs exactly one)");
    }
    if (!wired["Game"].empty()) CheckGameScreens(checker, scene, roots, *wired["Game"].front().component);
    const json* icons = nullptr;
    // A set, so a template named by several powers or lists is checked once. CheckResources and
    // CheckHands both add to it, so it may be read only after them.
    std::set<std::string> spawned;
    if (!wired["ResourcesManager"].empty())
        CheckResources(checker, scene, *wired["ResourcesManager"].front().component, icons, spawned);
    // Runs after CheckResources, which supplies the icon list. Without a list the lab is checked
    // for zero icons.
    CheckLab(checker, scene, roots, icons ? icons->size() : 0);
    CheckClipEvents(checker, roots);
    CheckHands(checker, roots, spawned);
    for (const std::string& templ : spawned) CheckSpawned(checker, templ, scene);
}

// --- translations and the UI font --------------------------------------------------------------------------

// The code points of UTF-8 text; false when it is not valid UTF-8.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>& out) {
    // Decodes one character per turn. On failure `out` keeps the characters read so far, so the
    // caller must not use it then.
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The top bits of the first byte give the length. Zero marks a byte that cannot start a
        // character, such as a stray continuation byte.
        const int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        // Tests that the whole sequence fits before its bytes are read, so text cut off in the
        // middle of a character fails here.
        if (length == 0 || i + static_cast<size_t>(length) > text.size()) return false;
        // Drops the length bits of the first byte. For the bytes C3 A9 the mask is 0xff >> 3 =
        // 0x1f, leaving 3; the next byte adds its low six bits, 0x29, and (3 << 6) | 0x29 is
        // U+00E9.
        uint32_t cp = length == 1 ? c : c & (0xff >> (length + 1));
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            // Each following byte must begin with the bits 10.
            if ((next >> 6) != 0x2) return false;
            cp = (cp << 6) | (next & 0x3f);
        }
        out.push_back(cp);
        i += static_cast<size_t>(length);
    }
    return true;
}

std::string CodePointName(uint32_t cp) {
    char name[16];
    // At least four digits, more when needed: U+00E9, U+1F600. The buffer holds the longest 32-bit
    // value, ten characters and the end mark.
    std::snprintf(name, sizeof name, "U+%04X", cp);
    return name;
}

// A TrueType face, read whole; empty when the file is missing or not a font.
struct FontFace {
    std::vector<unsigned char> data;
    // Keeps a pointer into the buffer of `data`. Moving a FontFace takes the buffer along and the
    // pointer stays good; a copy would still point into the original, so do not copy one.
    stbtt_fontinfo info{};
    bool ok = false;

    explicit FontFace(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A missing file reads as empty data, and -1 keeps stb_truetype from looking at a buffer
        // that is not there. The library also returns a negative offset for data it does not know
        // as a font.
        const int offset = data.empty() ? -1 : stbtt_GetFontOffsetForIndex(data.data(), 0);
        ok = offset >= 0 && stbtt_InitFont(&info, data.data(), offset);
    }
    bool Has(uint32_t cp) const { return stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) != 0; }
};

// One translation file: every value a text, every key of the reference language there (when given), every
// character drawable by both faces.
void CheckTranslationFile(Checker& checker, const std::string& file, const json& table, const json* reference,
                          const std::vector<const FontFace*>& faces, const std::vector<std::string>& fontPaths) {
    for (const auto& [key, value] : table.items()) {
        if (!value.is_string()) {
            checker.Add(file, "\"" + key + "\" is not a text");
            continue;
        }
        std::vector<uint32_t> points;
        if (!DecodeUtf8(value.get<std::string>(), points)) {
            checker.Add(file, "\"" + key + "\" is not valid UTF-8");
            continue;
        }
        for (uint32_t cp : points) {
            if (cp < 0x20) continue; // line breaks and tabs lay out, they are not drawn
            // `faces` and `fontPaths` run side by side, so index f names the same font in both. A
            // face that failed to load is passed over, as CheckTranslations has reported it once.
            for (size_t f = 0; f < faces.size(); ++f)
                if (faces[f]->ok && !faces[f]->Has(cp))
                    checker.Add(file, "\"" + key + "\": the UI font " + fontPaths[f] + " has no glyph for " +
                                          CodePointName(cp));
        }
    }
    // Null for the reference language itself and when its file could not be used. The comparison
    // goes one way: keys missing here are faults, extra keys are not.
    if (!reference) return;
    for (const auto& [key, value] : reference->items())
        if (!table.contains(key)) checker.Add(file, "no translation for \"" + key + "\"");
}

void CheckTranslations(Checker& checker, const std::vector<std::string>& fontPaths) {
    const std::string catalogFile = CATALOG;
    const json* catalog = checker.Load(catalogFile, "", "");
    if (!catalog) return;
    auto languages = catalog->find("languages");
    // Both translation folders and the flags are checked from this list, so nothing can follow
    // without it.
    if (languages == catalog->end() || !languages->is_array() || languages->empty()) {
        checker.Add(catalogFile, "no \"languages\" list");
        return;
    }
    std::vector<FontFace> faces;
    for (const std::string& path : fontPaths) {
        faces.emplace_back(path);
        if (!faces.back().ok) checker.Add(catalogFile, "the UI font " + path + " is missing or not a TrueType font");
    }
    // Taken after the last emplace_back, because growing the vector moves the faces and would
    // leave earlier pointers dangling.
    std::vector<const FontFace*> facePointers;
    for (const FontFace& face : faces) facePointers.push_back(&face);
    for (const char* folder : {"I18n/", "I18nBase/"}) {
        const std::string referenceFile = std::string(folder) + REFERENCE_LANGUAGE + ".json";
        // Asked for only when it exists, so that a missing reference file is reported by the loop
        // below, with the catalog as the file that lists it. Without it the other languages are
        // not compared for missing keys.
        const json* reference = checker.Exists(referenceFile) ? checker.Load(referenceFile, "", "") : nullptr;
        for (const json& code : *languages) {
            if (!code.is_string()) continue;
            const std::string lang = code.get<std::string>();
            const std::string file = folder + lang + ".json";
            const json* table = checker.Load(file, catalogFile, "lists " + lang + " but " + file + " is missing");
            // The reference language is not compared with itself, though its texts still go
            // through the UTF-8 and glyph checks.
            if (table) CheckTranslationFile(checker, file, *table, lang == REFERENCE_LANGUAGE ? nullptr : reference,
                                            facePointers, fontPaths);
        }
    }
    // A separate loop, because a language has one flag but a file in each of the two folders.
    for (const json& code : *languages)
        if (code.is_string() && !checker.Exists("Sprites/I18n/" + code.get<std::string>() + ".png"))
            checker.Add(catalogFile, "lists " + code.get<std::string>() + " but Sprites/I18n/" + code.get<std::string>() +
                                         ".png (its flag) is missing");
}

} // namespace

// --- entry point ---------------------------------------------------------------------------------------------

std::vector<Fault> ValidateAssets(const std::filesystem::path& assets, const std::vector<std::string>& fontPaths) {
    Checker checker(assets);
    // Stops at once, as otherwise the scene and the catalog would each be reported missing and
    // hide the real cause.
    if (!fs::is_directory(assets)) {
        checker.Add(assets.string(), "not a folder");
        return checker.faults;
    }
    // Both parts run whatever the first one finds, so a single run lists scene faults and
    // translation faults together.
    CheckScene(checker);
    CheckTranslations(checker, fontPaths);
    return checker.faults;
}

std::vector<Fault> ValidateAssets(const std::filesystem::path& assets) {
    // Default settings supply the regular and bold font paths. Those paths are opened as they
    // stand and are not joined to `assets`, so relative ones depend on the working directory.
    const engine::FontSettings game;
    return ValidateAssets(assets, {game.regularPath, game.boldPath});
}

} // namespace Pellara::Validate
