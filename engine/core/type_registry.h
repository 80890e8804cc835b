#pragma once
// The type registry: each component class registers, once per world, its name, execution rank, serialized
// fields and callable named methods. Prefab and scene loading read fields through it; delayed calls by name,
// animation clip events and button bindings in data call methods through it.
//
//   registry.Register<Door>("Door").Rank(-10).Field("open", &Door::open).Method("Toggle", &Door::Toggle);
//   registry.Register<LockedDoor>("LockedDoor").Base<Door>()
//       .Field("key", &LockedDoor::key).Method("Unlock", &LockedDoor::Unlock);
// A class registered with its base reads the base's fields, answers to its methods and takes its rank.
#include <cassert>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Component;
class GameObject;
template <class T> constexpr uint8_t ComponentTicksOf(); // component.h
class Transform;
class Asset;

// Argument of a named method call: none, a float, an int or a text.
using MethodArg = std::variant<std::monostate, float, int, std::string>;

// Resolves references while a file is read. Implemented by the loader of prefabs and scenes.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Resolves {"ref": path[, "component": type]} once every object of the file exists; `assign` receives the
    // object or component (null when the path names nothing, after the loader has reported it).
    virtual void DeferRef(const nlohmann::json& ref, std::type_index wanted,
                          std::function<void(Object*)> assign) = 0;
    // Loads {"asset": path} as a resource of (a class derived from) `wanted`; null with an error when missing.
    virtual std::shared_ptr<Asset> LoadAsset(const nlohmann::json& ref, std::type_index wanted) = 0;
    // Reports a field value of the wrong shape; `what` says what was expected.
    virtual void FieldError(const nlohmann::json& value, const std::string& what) = 0;
};

// Field readers: one overload per serializable value type.
void ReadValue(const nlohmann::json& j, bool& out, LoadContext& ctx);
void ReadValue(const nlohmann::json& j, int& out, LoadContext& ctx);
void ReadValue(const nlohmann::json& j, float& out, LoadContext& ctx);
void ReadValue(const nlohmann::json& j, double& out, LoadContext& ctx);
void ReadValue(const nlohmann::json& j, std::string& out, LoadContext& ctx);
void ReadValue(const nlohmann::json& j, Vec2& out, LoadContext& ctx);
void ReadValue(const nlohmann::json& j, Vec3& out, LoadContext& ctx);
void ReadValue(const nlohmann::json& j, Vec4& out, LoadContext& ctx);
void ReadValue(const nlohmann::json& j, Color& out, LoadContext& ctx);
void ReadObjectRef(const nlohmann::json& j, std::type_index wanted, LoadContext& ctx, std::function<void(Object*)> assign);
size_t JsonArraySize(const nlohmann::json& j, LoadContext& ctx);
const nlohmann::json& JsonArrayAt(const nlohmann::json& j, size_t i);

template <class T>
void ReadValue(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx) {
    ReadObjectRef(j, typeid(T), ctx, [&out](Object* o) { out = Ref<T>(dynamic_cast<T*>(o)); });
}
template <class T>
void ReadValue(const nlohmann::json& j, std::shared_ptr<T>& out, LoadContext& ctx) {
    out = std::dynamic_pointer_cast<T>(ctx.LoadAsset(j, typeid(T)));
}
template <class T>
void ReadValue(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx) {
    const size_t n = JsonArraySize(j, ctx);
    out.clear();
    out.resize(n); // element references stay valid: deferred refs resolve before anything resizes the vector
    for (size_t i = 0; i < n; ++i) ReadValue(JsonArrayAt(j, i), out[i], ctx);
}
template <class T>
    requires std::is_enum_v<T>
void ReadValue(const nlohmann::json& j, T& out, LoadContext& ctx) {
    int v = static_cast<int>(out);
    ReadValue(j, v, ctx);
    out = static_cast<T>(v);
}

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
};

struct MethodInfo {
    std::string name;
    std::function<void(Component&, const MethodArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    int rank = 0;
    uint8_t ticks = 0; // the ComponentTicks the class overrides, read once at registration
    std::function<std::unique_ptr<Component>()> create; // empty for abstract classes
    std::vector<FieldInfo> fields;                      // the bases' fields, then its own
    std::map<std::string, MethodInfo, std::less<>> methods;
    std::vector<const TypeInfo*> bases;

    const FieldInfo* FindField(const std::string& field) const;
    const MethodInfo* FindMethod(const std::string& method) const;
};

template <class T> class TypeBuilder;

class TypeRegistry {
public:
    TypeRegistry();
    // Registers (or returns the registration of) class T under `name`. The engine's own types are registered
    // by each module's Register...Types function.
    template <class T> TypeBuilder<T> Register(const std::string& name);

    const TypeInfo* Find(const std::string& name) const;
    const TypeInfo* Find(std::type_index type) const;
    const std::vector<std::unique_ptr<TypeInfo>>& All() const { return types_; }

    // Calls method `method` on `target`; false when the class has no such method.
    bool Call(Component& target, const std::string& method, const MethodArg& arg = {}) const;

    TypeInfo& Entry(const std::string& name, std::type_index type);

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
};

template <class T>
class TypeBuilder {
public:
    TypeBuilder(TypeInfo& info, const TypeRegistry& registry) : info_(info), registry_(registry) {}

    TypeBuilder& Rank(int rank) {
        info_.rank = rank;
        return *this;
    }
    TypeBuilder& Abstract() {
        info_.create = nullptr;
        return *this;
    }
    // Inherits the fields, methods and rank of an already registered base class.
    TypeBuilder& Base(const TypeInfo* base) {
        if (!base) return *this;
        info_.bases.push_back(base);
        for (const FieldInfo& f : base->fields) info_.fields.push_back(f);
        for (const auto& [n, m] : base->methods) info_.methods.emplace(n, m);
        if (info_.rank == 0) info_.rank = base->rank;
        return *this;
    }
    // The same for base class B, which must be registered first.
    template <class B> TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>, "Base<B>() names a class T derives from");
        const TypeInfo* base = registry_.Find(typeid(B));
        assert(base && "register the base class before the classes derived from it");
        return Base(base);
    }
    template <class M>
    TypeBuilder& Field(const std::string& name, M T::*member) {
        info_.fields.push_back(FieldInfo{name, [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            ReadValue(j, static_cast<T&>(c).*member, ctx);
        }});
        return *this;
    }
    TypeBuilder& Method(const std::string& name, void (T::*fn)()) {
        info_.methods[name] = {name, [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); }};
        return *this;
    }
    TypeBuilder& Method(const std::string& name, void (T::*fn)(float)) {
        info_.methods[name] = {name, [fn](Component& c, const MethodArg& a) {
                                   const float* f = std::get_if<float>(&a);
                                   const int* i = std::get_if<int>(&a);
                                   (static_cast<T&>(c).*fn)(f ? *f : i ? static_cast<float>(*i) : 0.0f);
                               }};
        return *this;
    }
    TypeBuilder& Method(const std::string& name, void (T::*fn)(int)) {
        info_.methods[name] = {name, [fn](Component& c, const MethodArg& a) {
                                   const int* i = std::get_if<int>(&a);
                                   const float* f = std::get_if<float>(&a);
                                   (static_cast<T&>(c).*fn)(i ? *i : f ? static_cast<int>(*f) : 0);
                               }};
        return *this;
    }
    TypeBuilder& Method(const std::string& name, void (T::*fn)(const std::string&)) {
        info_.methods[name] = {name, [fn](Component& c, const MethodArg& a) {
                                   const std::string* s = std::get_if<std::string>(&a);
                                   (static_cast<T&>(c).*fn)(s ? *s : std::string());
                               }};
        return *this;
    }
    const TypeInfo& Info() const { return info_; }

private:
    TypeInfo& info_;
    const TypeRegistry& registry_;
};

template <class T>
TypeBuilder<T> TypeRegistry::Register(const std::string& name) {
    TypeInfo& info = Entry(name, typeid(T));
    info.ticks = ComponentTicksOf<T>();
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    }
    return TypeBuilder<T>(info, *this);
}

} // namespace engine
