/*
 * Makes the localization components and the language catalog known to the engine, so that data
 * files can name them. One function fills the type registry, the other adds a loader to the asset
 * database; neither calls the other.
 */
#include "kit/services/i18n_registration.h"

#include "engine/assets/asset_database.h"
#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "kit/services/i18n_catalog.h"
#include "kit/services/i18n_element.h"
#include "kit/services/i18n_lang_selector.h"
#include "kit/services/i18n_manager.h"
#include "kit/services/i18n_resources_manager.h"

namespace Pellara::Hubwork {

void RegisterI18nTypes(engine::TypeRegistry& registry) {
    // This is a lookup, so BaseManager must already be in the registry.
    const engine::TypeInfo* baseManager = registry.Find(typeid(BaseManager));
    // The lower rank goes first: I18nManager's Awake needs the catalog that this type's Awake
    // loads.
    registry.Register<I18nResourcesManager>("I18nResourcesManager")
        .Rank(-15)
        .Base(baseManager)
        .Field("catalog", &I18nResourcesManager::catalog);
    registry.Register<I18nManager>("I18nManager")
        .Rank(-14)
        .Base(baseManager)
        .Field("i18NResourcesManager", &I18nManager::i18NResourcesManager);
    registry.Register<I18nElement>("I18nElement").Base(baseManager);
    registry.Register<LangSelector>("LangSelector")
        .Field("bLang", &LangSelector::bLang)
        .Field("icon", &LangSelector::icon);
}

void RegisterI18nLoaders(engine::AssetDatabase& db) {
    db.RegisterLoader(typeid(I18nCatalog), ".json", [](const engine::AssetFile& file, engine::AssetDatabase& database) {
        return std::shared_ptr<engine::Asset>(I18nCatalog::Parse(file.bytes, file.fullPath, database.log()));
    });
}

} // namespace Pellara::Hubwork
