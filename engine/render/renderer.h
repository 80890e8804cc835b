#pragma once
// Renderers and their material slots.
//
// Slots hold shared materials (an asset used by many renderers). Reading a slot for writing goes through an
// instance: GetMaterialInstance(i), material() and materials() clone the shared material once, put the clone in
// the slot and return it on later calls, so changing one renderer's colour leaves every other renderer alone.
// Assigning materials (SetMaterials, SetSharedMaterial, the sharedMaterials field) stores them shared again.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class Material;
class Mesh;
class RenderSystem;

class Renderer : public Component {
public:
    // The slots as assigned; serialized as "materials".
    std::vector<std::shared_ptr<Material>> sharedMaterials;

    // Slot 0 as assigned, or null.
    std::shared_ptr<Material> sharedMaterial() const;
    // Sets slot 0 (adding it when there is none).
    void SetSharedMaterial(std::shared_ptr<Material> material);

    // This renderer's own copy of slot `index`, cloned on first use; null when the slot is missing or empty.
    std::shared_ptr<Material> GetMaterialInstance(size_t index);
    // GetMaterialInstance(0).
    std::shared_ptr<Material> material() { return GetMaterialInstance(0); }
    // Every slot as this renderer's own copy.
    std::vector<std::shared_ptr<Material>> materials();
    // Replaces the slots; they are shared until written through an instance.
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);
    // True when slot `index` holds this renderer's own copy.
    bool IsInstance(size_t index) const;

    void OnEnable() override;
    void OnDisable() override;
    // A renderer enabled again while its object is being torn down (a component's OnDisable showing it) gets no
    // second OnDisable: it leaves the render system's lists here at the latest.
    ~Renderer() override;

private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr;
    // The clones made here, kept so a slot can be told to be an instance by identity.
    std::vector<std::shared_ptr<Material>> instances_;
};

class MeshRenderer : public Renderer {
public:
    // A built-in shape name ("Box", see mesh.h) or the path of a .mesh asset; used when meshAsset is null.
    std::string mesh = "Box";
    // A mesh made in code or loaded by the caller; takes precedence over `mesh`.
    std::shared_ptr<Mesh> meshAsset;
};

} // namespace engine
