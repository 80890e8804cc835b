/*
 * Keeps a renderer's material slots and its place in the render system. Whether a slot holds an
 * own copy is decided by pointer identity against instances_, so reassigning slots needs no
 * bookkeeping here. OnEnable finds the system through the world, while OnDisable and the
 * destructor leave through system_ and skip that when it is null.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/assets/asset.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(material));
    else
        sharedMaterials.front() = std::move(material);
}

bool Renderer::IsInstance(size_t index) const {
    if (index >= sharedMaterials.size() || !sharedMaterials[index]) return false;
    return std::find(instances_.begin(), instances_.end(), sharedMaterials[index]) != instances_.end();
}

std::shared_ptr<Material> Renderer::GetMaterialInstance(size_t index) {
    if (index >= sharedMaterials.size() || !sharedMaterials[index]) return nullptr;
    if (IsInstance(index)) return sharedMaterials[index];
    // Drop clones no slot holds any more, so they are released.
    std::erase_if(instances_, [this](const std::shared_ptr<Material>& m) {
        return std::find(sharedMaterials.begin(), sharedMaterials.end(), m) == sharedMaterials.end();
    });
    // The clone goes into the slot and into instances_, which makes the next IsInstance true. If
    // slots 0 and 1 share one material, cloning slot 0 leaves the original in slot 1, which gets a
    // separate clone.
    std::shared_ptr<Material> clone = sharedMaterials[index]->Clone();
    sharedMaterials[index] = clone;
    instances_.push_back(clone);
    return clone;
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    std::vector<std::shared_ptr<Material>> out;
    out.reserve(sharedMaterials.size());
    // An empty slot yields null, so indices match sharedMaterials.
    for (size_t i = 0; i < sharedMaterials.size(); ++i) out.push_back(GetMaterialInstance(i));
    return out;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    sharedMaterials = std::move(materials);
}

void Renderer::OnEnable() {
    if (auto* rs = world().Service<RenderSystem>()) rs->Add(this);
}

void Renderer::OnDisable() {
    if (system_) system_->Remove(this);
}

Renderer::~Renderer() {
    if (system_) system_->Remove(this);
}

} // namespace engine
