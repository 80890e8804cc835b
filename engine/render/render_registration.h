#pragma once
// Registers the render components (Renderer, MeshRenderer, Camera, Light) and their serialized fields.
//   MeshRenderer: "enabled", "mesh" (built-in name or .mesh path), "materials" (array of {"asset": ...})
//   Camera: "fieldOfView", "nearClipPlane", "farClipPlane", "depth", "clearFlags" (0 sky, 1 colour, 2 depth,
//           3 nothing), "clearColor", "skyTop", "skyHorizon", "skyGround", "cullingMask"
//   Light: "color", "intensity"
namespace engine {

class TypeRegistry;

void RegisterRenderTypes(TypeRegistry& registry);

} // namespace engine
