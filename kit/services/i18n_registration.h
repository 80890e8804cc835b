#pragma once
// Type registration of the localization components (fields as in data files, execution ranks) and the loader of
// language catalogs. Register the hub's types first: the managers inherit BaseManager's registration.

namespace engine {
class AssetDatabase;
class TypeRegistry;
} // namespace engine

namespace Pellara::Hubwork {

// I18nResourcesManager (rank -15, "catalog"), I18nManager (rank -14, "i18NResourcesManager"), I18nElement,
// LangSelector ("bLang", "icon").
void RegisterI18nTypes(engine::TypeRegistry& registry);

// ".json" files loaded as I18nCatalog, so a template can set {"catalog": {"asset": path}}. Not needed when the
// template sets no catalog (the resources manager then reads I18nCatalog::DEFAULT_PATH itself).
void RegisterI18nLoaders(engine::AssetDatabase& db);

} // namespace Pellara::Hubwork
