#pragma once
// Object identity and weak handles. Every GameObject and Component is an Object; a Ref<T> to it reads as null
// once the object is destroyed, wherever the handle is kept (routines, tweens, delayed calls, fields).
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object;

// Shared between an object and every handle to it; cleared when the object is destroyed.
struct ObjectLife {
    Object* object = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // Unique for the process run, never reused.
    uint64_t InstanceId() const { return id_; }
    // False from the moment the object is destroyed (deferred destroys included, once they run).
    bool IsAlive() const { return life_->object != nullptr; }

    const std::shared_ptr<ObjectLife>& Life() const { return life_; }

protected:
    // Called by the world when the object is destroyed: every handle reads as null from now on.
    void MarkDestroyed() { life_->object = nullptr; }
    friend class World;

    std::string name_;

private:
    std::shared_ptr<ObjectLife> life_;
    uint64_t id_;
};

// A weak handle: null when empty or when its object has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : life_(object ? object->Life() : nullptr), ptr_(object) {}
    template <class U>
    Ref(const Ref<U>& other) : life_(other.LifeBlock()), ptr_(other.Get()) {}

    T* Get() const { return life_ && life_->object ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() { *this = Ref(); }

    const std::shared_ptr<ObjectLife>& LifeBlock() const { return life_; }

private:
    std::shared_ptr<ObjectLife> life_;
    T* ptr_ = nullptr;
};

// Destroyed objects compare equal to null, as with a Ref.
inline bool IsAlive(const Object* o) { return o && o->IsAlive(); }

} // namespace engine
