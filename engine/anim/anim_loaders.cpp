// Reading ".anim" clips and ".controller" state machines from JSON, and their AssetDatabase loaders.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/anim/animator_controller.h"
#include "engine/assets/asset_database.h"
#include "engine/core/json_text.h"

namespace engine {
namespace {

using json = nlohmann::json;

// Fails the read: the first fault found is the one reported.
struct Reader {
    AnimLoadError& error;
    bool failed = false;
    // Returns false so that a reader can report and stop in one statement, "return r.Fail(...)".
    // An empty pointer, the document's root, is reported as "/".
    bool Fail(const std::string& pointer, const std::string& message) {
        if (!failed) error = {pointer.empty() ? "/" : pointer, message};
        failed = true;
        return false;
    }
    bool Number(const json& j, const std::string& p, float& out) {
        if (!JsonToFloat(j, out)) return Fail(p, "expected a number within the float range");
        return true;
    }
    // Writes n floats from out onward. Callers pass the address of a vector's x, which relies on
    // x, y and z lying next to each other. On a bad element the ones before it are already
    // written, so the caller has to drop the target.
    bool Vec(const json& j, const std::string& p, int n, float* out) {
        if (!j.is_array() || static_cast<int>(j.size()) != n)
            return Fail(p, "expected an array of " + std::to_string(n) + " numbers");
        for (int i = 0; i < n; ++i)
            if (!Number(j[static_cast<size_t>(i)], p + "/" + std::to_string(i), out[i])) return false;
        return true;
    }
    // An optional member of the right kind; absent is fine.
    const json* Member(const json& obj, const char* key) {
        // An explicit null counts as absent: {"speed": null} keeps the default just as a missing
        // "speed" does. The pointer leads into obj and holds only while the parsed document lives.
        auto it = obj.find(key);
        return it == obj.end() || it->is_null() ? nullptr : &*it;
    }
};

bool ReadVectorKeys(Reader& r, const json& arr, const std::string& p, std::vector<VectorKey>& out) {
    if (!arr.is_array()) return r.Fail(p, "expected an array of keys");
    for (size_t i = 0; i < arr.size(); ++i) {
        const std::string kp = p + "/" + std::to_string(i);
        const json& k = arr[i];
        if (!k.is_object() || !k.contains("time") || !k.contains("value"))
            return r.Fail(kp, "expected {\"time\": seconds, \"value\": [x, y, z]}");
        VectorKey key;
        if (!r.Number(k["time"], kp + "/time", key.time) || !r.Vec(k["value"], kp + "/value", 3, &key.value.x))
            return false;
        out.push_back(key);
    }
    // Sample finds keys by binary search and needs them in time order. The sort is stable so that
    // equal times keep their file order: with two keys at 1.0, the value blends towards the first
    // and jumps to the second at 1.0.
    std::stable_sort(out.begin(), out.end(), [](const VectorKey& a, const VectorKey& b) { return a.time < b.time; });
    return true;
}

bool ReadRotationKeys(Reader& r, const json& arr, const std::string& p, std::vector<RotationKey>& out) {
    if (!arr.is_array()) return r.Fail(p, "expected an array of keys");
    for (size_t i = 0; i < arr.size(); ++i) {
        const std::string kp = p + "/" + std::to_string(i);
        const json& k = arr[i];
        if (!k.is_object() || !k.contains("time"))
            return r.Fail(kp, "expected {\"time\": seconds, \"euler\": [x, y, z]} or a \"quaternion\": [x, y, z, w]");
        RotationKey key;
        if (!r.Number(k["time"], kp + "/time", key.time)) return false;
        // "euler" is tested first, so a key that carries both forms uses it and its "quaternion"
        // is not read.
        if (k.contains("euler")) {
            Vec3 e;
            if (!r.Vec(k["euler"], kp + "/euler", 3, &e.x)) return false;
            key.value = EulerToQuat(e);
        } else if (k.contains("quaternion")) {
            float q[4];
            if (!r.Vec(k["quaternion"], kp + "/quaternion", 4, q)) return false;
            // The file lists x, y, z, w while the glm constructor takes w first, hence q[3] in
            // front.
            const Quat v(q[3], q[0], q[1], q[2]);
            // Checked before normalizing, since a length near zero leaves no direction to keep.
            // Other lengths are accepted: [0, 0, 0, 2] becomes the identity.
            if (glm::length(v) < 1e-6f) return r.Fail(kp + "/quaternion", "a zero quaternion is no rotation");
            key.value = glm::normalize(v);
        } else {
            return r.Fail(kp, "a rotation key needs \"euler\" or \"quaternion\"");
        }
        out.push_back(key);
    }
    std::stable_sort(out.begin(), out.end(), [](const RotationKey& a, const RotationKey& b) { return a.time < b.time; });
    return true;
}

// Each member is optional. Without "path" the curve keeps its empty path, which BindingFor
// resolves to the animator's own transform. A channel left out stays empty, and ApplyPose then
// does not touch that part of the transform.
bool ReadCurve(Reader& r, const json& c, const std::string& cp, ClipCurve& curve) {
    if (!c.is_object()) return r.Fail(cp, "expected a curve object");
    if (const json* path = r.Member(c, "path")) {
        if (!path->is_string()) return r.Fail(cp + "/path", "expected a child path text");
        curve.path = path->get<std::string>();
    }
    if (const json* k = r.Member(c, "position"); k && !ReadVectorKeys(r, *k, cp + "/position", curve.position))
        return false;
    if (const json* k = r.Member(c, "rotation"); k && !ReadRotationKeys(r, *k, cp + "/rotation", curve.rotation))
        return false;
    if (const json* k = r.Member(c, "scale"); k && !ReadVectorKeys(r, *k, cp + "/scale", curve.scale)) return false;
    return true;
}

// {"time": seconds, "function": name} with at most one argument: "float", "int" or "text".
bool ReadEvent(Reader& r, const json& e, const std::string& ep, ClipEvent& ev) {
    if (!e.is_object() || !e.contains("time") || !e.contains("function") || !e["function"].is_string() ||
        e["function"].get<std::string>().empty())
        return r.Fail(ep, "expected {\"time\": seconds, \"function\": name}");
    if (!r.Number(e["time"], ep + "/time", ev.time)) return false;
    // The lower bound of an event's time. ReadClipLength checks the upper one, once the length is
    // known.
    if (ev.time < 0) return r.Fail(ep + "/time", "an event time cannot be negative");
    ev.function = e["function"].get<std::string>();
    // The first member found wins, in the order "float", "int", "text"; the others are not read.
    // Without one of them ev.argument keeps its initial value.
    if (const json* f = r.Member(e, "float")) {
        float v;
        if (!r.Number(*f, ep + "/float", v)) return false;
        ev.argument = v;
    } else if (const json* n = r.Member(e, "int")) {
        int whole = 0;
        if (!n->is_number_integer() || !JsonToInt(*n, whole))
            return r.Fail(ep + "/int", "expected a whole number within the int range");
        ev.argument = whole;
    } else if (const json* t = r.Member(e, "text")) {
        if (!t->is_string()) return r.Fail(ep + "/text", "expected a text");
        ev.argument = t->get<std::string>();
    }
    return true;
}

// The clip's length: the "length" given, else its last key or event.
bool ReadClipLength(Reader& r, const json& j, const std::string& p, AnimationClip& clip) {
    // Has to run after the curves and events are read. A last key at 0.8 and an event at 1.0 give
    // a length of 1.0 when "length" is missing; with neither keys nor events it is 0.
    float lastTime = 0;
    for (const ClipCurve& curve : clip.curves) {
        for (const auto& key : curve.position) lastTime = std::max(lastTime, key.time);
        for (const auto& key : curve.rotation) lastTime = std::max(lastTime, key.time);
        for (const auto& key : curve.scale) lastTime = std::max(lastTime, key.time);
    }
    for (const ClipEvent& ev : clip.events) lastTime = std::max(lastTime, ev.time);
    clip.length = lastTime;
    // A given length replaces the derived one, even when it is shorter. Keys past it stay in the
    // clip, but ClipTime does not go beyond the length, so they can serve only as the far end of
    // an interpolation.
    if (const json* len = r.Member(j, "length")) {
        if (!r.Number(*len, p + "/length", clip.length)) return false;
        if (clip.length < 0) return r.Fail(p + "/length", "a clip length cannot be negative");
    }
    for (const ClipEvent& ev : clip.events)
        if (ev.time > clip.length)
            return r.Fail(p + "/events", "event \"" + ev.function + "\" lies after the clip's length");
    return true;
}

// Reads a whole clip file or a clip written inside a controller state. p is the pointer of j,
// empty for a file and "/states/2/clip" for the third state's clip, so errors name the right place
// in either document. Null comes back only after a fault has been recorded in r.
std::shared_ptr<AnimationClip> ReadClipJson(Reader& r, const json& j, const std::string& p) {
    if (!j.is_object()) {
        r.Fail(p, "expected a clip object");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    if (const json* loop = r.Member(j, "loop")) {
        if (!loop->is_boolean()) {
            r.Fail(p + "/loop", "expected true or false");
            return nullptr;
        }
        clip->loop = loop->get<bool>();
    }
    if (const json* curves = r.Member(j, "curves")) {
        if (!curves->is_array()) {
            r.Fail(p + "/curves", "expected an array of curves");
            return nullptr;
        }
        for (size_t i = 0; i < curves->size(); ++i) {
            ClipCurve curve;
            if (!ReadCurve(r, (*curves)[i], p + "/curves/" + std::to_string(i), curve)) return nullptr;
            clip->curves.push_back(std::move(curve));
        }
    }
    if (const json* events = r.Member(j, "events")) {
        if (!events->is_array()) {
            r.Fail(p + "/events", "expected an array of events");
            return nullptr;
        }
        for (size_t i = 0; i < events->size(); ++i) {
            ClipEvent ev;
            if (!ReadEvent(r, (*events)[i], p + "/events/" + std::to_string(i), ev)) return nullptr;
            clip->events.push_back(std::move(ev));
        }
        // CollectEvents queues events in the order stored here, so this sort makes them fire in
        // time order, and those at the same time in file order.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }
    if (!ReadClipLength(r, j, p, *clip)) return nullptr;
    return clip;
}

// Shared entry for both file kinds. A syntax fault is passed on as ReadJsonText gives it; valid
// JSON with an array or a number at its root fails here, so callers can treat out as an object.
bool ParseText(Reader& r, const std::string& text, json& out) {
    JsonTextError error;
    if (!ReadJsonText(text, out, error)) return r.Fail(error.pointer, error.message);
    if (!out.is_object()) return r.Fail("", "expected a JSON object");
    return true;
}

// The index of a name is cast to ConditionMode in ReadTransition, so the order here has to match
// the enum's. A new mode needs the same position in both.
const char* kModes[] = {"Greater", "Less", "Equals", "NotEqual", "If", "IfNot"};

// c must already hold its parameters, since conditions are stored as indices into them, and
// stateNames must name every state.
bool ReadTransition(Reader& r, const json& j, const std::string& p, const AnimatorController& c,
                    const std::vector<std::string>& stateNames, AnimTransition& out) {
    if (!j.is_object() || !j.contains("to") || !j["to"].is_string())
        return r.Fail(p, "expected a transition with a \"to\" state name");
    const std::string to = j["to"].get<std::string>();
    auto it = std::find(stateNames.begin(), stateNames.end(), to);
    if (it == stateNames.end()) return r.Fail(p + "/to", "no state named \"" + to + "\"");
    // stateNames runs in the order of c.states, so a position in one is the index in the other.
    out.to = static_cast<int>(it - stateNames.begin());
    if (const json* conds = r.Member(j, "conditions")) {
        if (!conds->is_array()) return r.Fail(p + "/conditions", "expected an array of conditions");
        for (size_t i = 0; i < conds->size(); ++i) {
            const std::string cp = p + "/conditions/" + std::to_string(i);
            const json& cj = (*conds)[i];
            if (!cj.is_object() || !cj.contains("parameter") || !cj["parameter"].is_string() || !cj.contains("mode") ||
                !cj["mode"].is_string())
                return r.Fail(cp, "expected {\"parameter\": name, \"mode\": If|IfNot|Greater|Less|Equals|NotEqual}");
            AnimCondition cond;
            const std::string name = cj["parameter"].get<std::string>();
            cond.parameter = c.FindParameter(name);
            if (cond.parameter < 0) return r.Fail(cp + "/parameter", "no parameter named \"" + name + "\"");
            const std::string mode = cj["mode"].get<std::string>();
            auto m = std::find(std::begin(kModes), std::end(kModes), mode);
            if (m == std::end(kModes)) return r.Fail(cp + "/mode", "unknown condition mode \"" + mode + "\"");
            cond.mode = static_cast<ConditionMode>(m - std::begin(kModes));
            const AnimParamType type = c.parameters[static_cast<size_t>(cond.parameter)].type;
            // Bool and trigger parameters go only with If and IfNot, float and int only with the
            // four comparisons: "Greater" on a bool or "If" on a float fails the read.
            const bool boolean = type == AnimParamType::Bool || type == AnimParamType::Trigger;
            const bool boolMode = cond.mode == ConditionMode::If || cond.mode == ConditionMode::IfNot;
            if (boolean != boolMode)
                return r.Fail(cp + "/mode", "mode " + mode + " does not suit parameter \"" + name + "\"");
            if (type == AnimParamType::Trigger && cond.mode == ConditionMode::IfNot)
                return r.Fail(cp + "/mode", "a trigger can only be tested with If");
            if (const json* th = r.Member(cj, "threshold"); th && !r.Number(*th, cp + "/threshold", cond.threshold))
                return false;
            out.conditions.push_back(cond);
        }
    }
    if (const json* v = r.Member(j, "hasExitTime")) {
        if (!v->is_boolean()) return r.Fail(p + "/hasExitTime", "expected true or false");
        out.hasExitTime = v->get<bool>();
    }
    if (const json* v = r.Member(j, "exitTime"); v && !r.Number(*v, p + "/exitTime", out.exitTime)) return false;
    if (const json* v = r.Member(j, "duration"); v && !r.Number(*v, p + "/duration", out.duration)) return false;
    // A negative duration becomes 0, which StartState takes as a switch without a blend.
    out.duration = std::max(0.0f, out.duration);
    if (const json* v = r.Member(j, "canTransitionToSelf")) {
        if (!v->is_boolean()) return r.Fail(p + "/canTransitionToSelf", "expected true or false");
        out.canTransitionToSelf = v->get<bool>();
    }
    // With neither, ConditionsHold would be true for the empty list and the transition would fire
    // as soon as Tick looked at it.
    if (out.conditions.empty() && !out.hasExitTime)
        return r.Fail(p, "a transition needs conditions or an exit time");
    return true;
}

} // namespace

std::shared_ptr<AnimationClip> ReadAnimationClip(const std::string& text, AnimLoadError& error) {
    Reader r{error};
    json j;
    if (!ParseText(r, text, j)) return nullptr;
    return ReadClipJson(r, j, "");
}

namespace {

bool ReadParameter(Reader& r, const json& pj, const std::string& pp, const AnimatorController& c,
                   AnimParameter& param) {
    if (!pj.is_object() || !pj.contains("name") || !pj["name"].is_string() || !pj.contains("type") ||
        !pj["type"].is_string())
        return r.Fail(pp, "expected {\"name\": text, \"type\": float|int|bool|trigger}");
    param.name = pj["name"].get<std::string>();
    const std::string type = pj["type"].get<std::string>();
    if (type == "float") param.type = AnimParamType::Float;
    else if (type == "int") param.type = AnimParamType::Int;
    else if (type == "bool") param.type = AnimParamType::Bool;
    else if (type == "trigger") param.type = AnimParamType::Trigger;
    else return r.Fail(pp + "/type", "unknown parameter type \"" + type + "\"");
    // FindParameter returns the first match, so a second parameter of the same name could not be
    // reached by name.
    if (c.FindParameter(param.name) >= 0)
        return r.Fail(pp + "/name", "parameter \"" + param.name + "\" is declared twice");
    // Values of all four types are stored as float. true and false become 1 and 0, and a number is
    // accepted for a bool, where anything but 0 reads as true.
    if (const json* d = r.Member(pj, "default")) {
        if (d->is_boolean()) param.defaultValue = d->get<bool>() ? 1.0f : 0.0f;
        else if (!r.Number(*d, pp + "/default", param.defaultValue)) return false;
        // Cuts off the fraction so that an int parameter starts at a whole value: 2.7 becomes 2
        // and -2.7 becomes -2.
        if (param.type == AnimParamType::Int) param.defaultValue = static_cast<float>(static_cast<int>(param.defaultValue));
    }
    return true;
}

bool ReadParameters(Reader& r, const json& j, AnimatorController& c) {
    const json* params = r.Member(j, "parameters");
    if (!params) return true;
    if (!params->is_array()) return r.Fail("/parameters", "expected an array of parameters");
    for (size_t i = 0; i < params->size(); ++i) {
        AnimParameter param;
        if (!ReadParameter(r, (*params)[i], "/parameters/" + std::to_string(i), c, param)) return false;
        // Appended before the next one is read, so that the duplicate check in ReadParameter sees
        // this name.
        c.parameters.push_back(std::move(param));
    }
    return true;
}

// Every state's name first, unique, so that transitions can name states declared after them.
bool ReadStateNames(Reader& r, const json& states, std::vector<std::string>& names) {
    for (size_t i = 0; i < states.size(); ++i) {
        const json& sj = states[i];
        if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string())
            return r.Fail("/states/" + std::to_string(i), "expected a state with a \"name\"");
        const std::string name = sj["name"].get<std::string>();
        if (std::find(names.begin(), names.end(), name) != names.end())
            return r.Fail("/states/" + std::to_string(i) + "/name", "state \"" + name + "\" is declared twice");
        names.push_back(name);
    }
    return true;
}

// A state's clip (a path the resolver loads, or a clip written in place) and speed.
bool ReadState(Reader& r, const json& sj, const std::string& sp, const ClipResolver& clips, AnimState& state) {
    // A state without a clip is valid: it poses nothing, and StateLength counts it as one second
    // long.
    if (const json* clip = r.Member(sj, "clip")) {
        if (clip->is_string()) {
            const std::string path = clip->get<std::string>();
            // The resolver may be empty; a clip given as a path then fails with the same error as
            // one that cannot be loaded.
            state.clip = clips ? clips(path) : nullptr;
            if (!state.clip) return r.Fail(sp + "/clip", "clip \"" + path + "\" could not be loaded");
        } else {
            // Anything that is not text goes here. ReadClipJson turns away a number or an array
            // and records the fault itself, so no second Fail is needed.
            state.clip = ReadClipJson(r, *clip, sp + "/clip");
            if (!state.clip) return false;
        }
    }
    if (const json* s = r.Member(sj, "speed")) {
        if (!r.Number(*s, sp + "/speed", state.speed)) return false;
        // State time only runs forward: CollectEvents and ExitTimeReached both look at the span
        // from the last time up to the new one. A speed of 0 is allowed and holds the state where
        // it started.
        if (state.speed < 0) return r.Fail(sp + "/speed", "a state speed cannot be negative");
    }
    return true;
}

// Serves both a state's "transitions" and the controller's "anyState"; a null list means the
// member is absent. File order is kept because Tick takes the first transition that qualifies.
bool ReadTransitionList(Reader& r, const json* list, const std::string& p, const AnimatorController& c,
                        const std::vector<std::string>& names, std::vector<AnimTransition>& out) {
    if (!list) return true;
    if (!list->is_array()) return r.Fail(p, "expected an array of transitions");
    for (size_t k = 0; k < list->size(); ++k) {
        AnimTransition tr;
        if (!ReadTransition(r, (*list)[k], p + "/" + std::to_string(k), c, names, tr)) return false;
        out.push_back(std::move(tr));
    }
    return true;
}

} // namespace

// The order of the steps matters. Parameters come first because conditions refer to them, then all
// state names, the states, the transitions, and last the default state, because FindState searches
// the finished list. A fault at any step returns null and the half-built controller is released.
std::shared_ptr<AnimatorController> ReadAnimatorController(const std::string& text, const ClipResolver& clips,
                                                           AnimLoadError& error) {
    Reader r{error};
    json j;
    if (!ParseText(r, text, j)) return nullptr;
    auto c = std::make_shared<AnimatorController>();
    if (!ReadParameters(r, j, *c)) return nullptr;
    const json* states = r.Member(j, "states");
    if (!states || !states->is_array() || states->empty()) {
        r.Fail("/states", "expected a non-empty array of states");
        return nullptr;
    }
    std::vector<std::string> names;
    if (!ReadStateNames(r, *states, names)) return nullptr;
    for (size_t i = 0; i < states->size(); ++i) {
        AnimState state;
        state.name = names[i];
        if (!ReadState(r, (*states)[i], "/states/" + std::to_string(i), clips, state)) return nullptr;
        c->states.push_back(std::move(state));
    }
    // Transitions once every state exists, so that they can name later states.
    for (size_t i = 0; i < states->size(); ++i) {
        const std::string sp = "/states/" + std::to_string(i) + "/transitions";
        if (!ReadTransitionList(r, r.Member((*states)[i], "transitions"), sp, *c, names, c->states[i].transitions))
            return nullptr;
    }
    if (!ReadTransitionList(r, r.Member(j, "anyState"), "/anyState", *c, names, c->anyState)) return nullptr;
    if (const json* d = r.Member(j, "defaultState")) {
        if (!d->is_string() || c->FindState(d->get<std::string>()) < 0) {
            r.Fail("/defaultState", "expected the name of a state");
            return nullptr;
        }
        c->defaultState = c->FindState(d->get<std::string>());
    }
    return c;
}

// Returns -1 when there is no such name. The index is also the position of the value in Animator's
// values_, which EnsureRuntime fills in the same order.
int AnimatorController::FindParameter(const std::string& name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

void RegisterAnimLoaders(AssetDatabase& db) {
    db.RegisterLoader(typeid(AnimationClip), ".anim", [](const AssetFile& file, AssetDatabase& d) -> std::shared_ptr<Asset> {
        AnimLoadError error;
        auto clip = ReadAnimationClip(file.bytes, error);
        if (!clip) d.ReportError(file.fullPath, error.pointer, error.message);
        return clip;
    });
    db.RegisterLoader(typeid(AnimatorController), ".controller",
                      [](const AssetFile& file, AssetDatabase& d) -> std::shared_ptr<Asset> {
                          AnimLoadError error;
                          // Clip paths go back through the database that is loading the
                          // controller. The lambda holds d by reference, which is enough because
                          // ReadAnimatorController uses the resolver only while it runs.
                          auto controller = ReadAnimatorController(
                              file.bytes, [&d](const std::string& path) { return d.Load<AnimationClip>(path); },
                              error);
                          if (!controller) d.ReportError(file.fullPath, error.pointer, error.message);
                          return controller;
                      });
}

} // namespace engine
