/*
 * Stores one entry per component class, finds it by name or C++ type, calls its methods by name,
 * and reads JSON values into fields. Register obtains an entry from Entry, and the builder then
 * fills it with fields and methods. The readers report a value of the wrong shape to the
 * LoadContext instead of throwing, so loading can go on; object references are handed to it to be
 * resolved later.
 */
#include "engine/core/type_registry.h"

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/json_text.h"

namespace engine {

using nlohmann::json;

// The pointer leads into the `fields` vector, so adding another field to this type can invalidate
// it.
const FieldInfo* TypeInfo::FindField(const std::string& field) const {
    // Later entries are the class's own, so a redeclared field wins over the base's.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (it->name == field) return &*it;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& method) const {
    auto it = methods.find(method);
    return it == methods.end() ? nullptr : &it->second;
}

TypeRegistry::TypeRegistry() = default;

TypeInfo& TypeRegistry::Entry(const std::string& name, std::type_index type) {
    // A type already registered keeps its first name, and the name passed now is ignored.
    if (auto it = byType_.find(type); it != byType_.end()) return *it->second;
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = type;
    // The entry lives on the heap, so this address, kept by both maps, by builders and by derived
    // types' `bases`, holds as `types_` grows.
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    // If another type had this name, the name now leads to the new one; the older stays reachable
    // by its type.
    byName_[name] = raw;
    byType_[type] = raw;
    return *raw;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

// Inherited methods are found too, as Base copies them into the derived entry. False means no type
// or no such method; an argument of the wrong kind does not fail, so a text given to a float
// method arrives as 0.
bool TypeRegistry::Call(Component& target, const std::string& method, const MethodArg& arg) const {
    const TypeInfo* info = target.Type();
    const MethodInfo* m = info ? info->FindMethod(method) : nullptr;
    if (!m) return false;
    m->call(target, arg);
    return true;
}

void ReadValue(const json& j, bool& out, LoadContext& ctx) {
    if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer()) out = j.get<int64_t>() != 0;
    else ctx.FieldError(j, "a boolean");
}

void ReadValue(const json& j, int& out, LoadContext& ctx) {
    if (!JsonToInt(j, out)) ctx.FieldError(j, "an integer");
}

void ReadValue(const json& j, float& out, LoadContext& ctx) {
    if (!JsonToFloat(j, out)) ctx.FieldError(j, "a number within the float range");
}

void ReadValue(const json& j, double& out, LoadContext& ctx) {
    if (j.is_number()) out = j.get<double>();
    else ctx.FieldError(j, "a number");
}

void ReadValue(const json& j, std::string& out, LoadContext& ctx) {
    if (j.is_string()) out = j.get<std::string>();
    else ctx.FieldError(j, "a text");
}

namespace {
template <int N>
bool ReadFloats(const json& j, float* out, LoadContext& ctx, const char* what) {
    if (!j.is_array() || j.size() != N) {
        ctx.FieldError(j, what);
        return false;
    }
    // Read into a local array first, so that [1, 2, "x"] fails on its third element without having
    // changed `out`.
    float read[N];
    for (int i = 0; i < N; ++i) {
        if (!JsonToFloat(j[static_cast<size_t>(i)], read[i])) {
            ctx.FieldError(j, what);
            return false;
        }
    }
    for (int i = 0; i < N; ++i) out[i] = read[i];
    return true;
}
} // namespace

void ReadValue(const json& j, Vec2& out, LoadContext& ctx) {
    float v[2];
    if (ReadFloats<2>(j, v, ctx, "an array of 2 numbers")) out = {v[0], v[1]};
}

void ReadValue(const json& j, Vec3& out, LoadContext& ctx) {
    float v[3];
    if (ReadFloats<3>(j, v, ctx, "an array of 3 numbers")) out = {v[0], v[1], v[2]};
}

void ReadValue(const json& j, Vec4& out, LoadContext& ctx) {
    float v[4];
    if (ReadFloats<4>(j, v, ctx, "an array of 4 numbers")) out = {v[0], v[1], v[2], v[3]};
}

void ReadValue(const json& j, Color& out, LoadContext& ctx) {
    if (j.is_string()) {
        if (!ParseHtmlColor(j.get_ref<const std::string&>().c_str(), out)) ctx.FieldError(j, "a colour (#RRGGBB[AA])");
        return;
    }
    // Three numbers get alpha 1: [1, 0.5, 0] becomes (1, 0.5, 0, 1).
    if (j.is_array() && j.size() == 3) {
        float v[3];
        if (ReadFloats<3>(j, v, ctx, "a colour [r, g, b(, a)]")) out = {v[0], v[1], v[2], 1};
        return;
    }
    float v[4];
    // Values of any other shape also end up here, and ReadFloats reports them.
    if (ReadFloats<4>(j, v, ctx, "a colour [r, g, b(, a)]")) out = {v[0], v[1], v[2], v[3]};
}

void ReadObjectRef(const json& j, std::type_index wanted, LoadContext& ctx, std::function<void(Object*)> assign) {
    if (j.is_null()) {
        // Null needs no lookup, so the reference is cleared at once.
        assign(nullptr);
        return;
    }
    // The order matters: a key may be read from a const JSON value only once it is known to be an
    // object that has it.
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) {
        ctx.FieldError(j, "an object reference {\"ref\": \"path\"}");
        return;
    }
    // `assign` may run much later, so whatever it writes to must still be in place then.
    ctx.DeferRef(j, wanted, std::move(assign));
}

size_t JsonArraySize(const json& j, LoadContext& ctx) {
    if (!j.is_array()) {
        ctx.FieldError(j, "an array");
        // After the error a size of 0 leaves the vector reader with an empty vector.
        return 0;
    }
    return j.size();
}

// The header only forward-declares the JSON type, so its templates reach elements through this
// function. `i` must be below JsonArraySize; it is not checked here.
const json& JsonArrayAt(const json& j, size_t i) { return j[i]; }

} // namespace engine
