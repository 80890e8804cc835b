/*
 * Gives each object a unique id and a life block that its destructor clears.
 */
#include "engine/core/object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> next_id{1};
}

Object::Object() : life_(std::make_shared<ObjectLife>()), id_(next_id++) { life_->object = this; }

Object::~Object() { life_->object = nullptr; }

} // namespace engine
