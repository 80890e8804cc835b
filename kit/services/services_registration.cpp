/*
 * Tells the type registry how to name and fill the components for sound, vibration, notifications,
 * settings and the rating dialog. Each entry ties a type to its name in data files, and each Field
 * call ties a data key to the member it fills. Ranks order the creation steps, lower first, so
 * sound resources precede the sound manager and the settings manager comes last among the ranked
 * types. The function creates no component itself.
 */
#include "kit/services/services_registration.h"

#include "engine/assets/prefab.h"
#include "engine/audio/audio_source.h"
#include "engine/core/type_registry.h"
#include "engine/core/transform.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "kit/services/pl_inverted_toggle.h"
#include "kit/services/pl_rate_popup.h"
#include "kit/services/push_notification_manager.h"
#include "kit/services/setting_manager.h"
#include "kit/services/settings_debug_window.h"
#include "kit/services/settings_window.h"
#include "kit/services/sound_element.h"
#include "kit/services/sound_manager.h"
#include "kit/services/sound_resources_manager.h"
#include "kit/services/vibration_manager.h"

namespace Pellara::Hubwork {

void RegisterServicesTypes(engine::TypeRegistry& registry) {
    // Find only looks a type up, so BaseManager must be registered before this function runs; the
    // manager entries below pass the result to Base.
    const engine::TypeInfo* baseManager = registry.Find(typeid(BaseManager));
    // The strings are the data format: renaming one stops existing files from matching, whereas a
    // member can be renamed as long as its string stays.
    registry.Register<SoundElement>("SoundElement")
        .Field("audioSource", &SoundElement::audioSource)
        .Field("time", &SoundElement::time);
    registry.Register<SoundResourcesManager>("SoundResourcesManager").Rank(-15);
    registry.Register<VibrationManager>("VibrationManager").Rank(-15).Base(baseManager);
    registry.Register<SoundManager>("SoundManager")
        .Rank(-12)
        .Base(baseManager)
        .Field("pfSoundElement", &SoundManager::pfSoundElement);
    registry.Register<PushNotificationManager>("PushNotificationManager").Rank(-15).Base(baseManager);
    // Adds no fields, because the class only overrides how the check graphic's opacity is
    // computed. Toggle must already be registered for this lookup to find it.
    registry.Register<PLInvertedToggle>("PLInvertedToggle").Base(registry.Find(typeid(engine::Toggle)));
    // Rank -10 comes after -15 and -12, so the sound, vibration and notification managers go
    // through their creation step before this one builds the settings window.
    registry.Register<SettingManager>("SettingManager")
        .Rank(-10)
        .Base(baseManager)
        .Field("defaultSettingsWindowTemplate", &SettingManager::defaultSettingsWindowTemplate);
    using W = SettingsWindow;
    // No rank is given: SettingManager copies the template that holds this window and then starts
    // it explicitly through Init.
    registry.Register<SettingsWindow>("SettingsWindow")
        .Field("bClose", &W::bClose)
        .Field("bCloseBlackBG", &W::bCloseBlackBG)
        .Field("bDataPrivacy", &W::bDataPrivacy)
        .Field("buttonsParent", &W::buttonsParent)
        .Field("panelBts", &W::panelBts)
        .Field("soundEffectsParent", &W::soundEffectsParent)
        .Field("bSoundEffect", &W::bSoundEffect)
        .Field("sSoundEffect", &W::sSoundEffect)
        .Field("soundMusicParent", &W::soundMusicParent)
        .Field("bSoundMusic", &W::bSoundMusic)
        .Field("sSoundMusic", &W::sSoundMusic)
        .Field("bVibration", &W::bVibration)
        .Field("bLang", &W::bLang)
        .Field("iLang", &W::iLang)
        .Field("langsContent", &W::langsContent)
        .Field("langSelectors", &W::langSelectors)
        .Field("pfLangSelector", &W::pfLangSelector)
        .Field("tVersion", &W::tVersion)
        .Field("bVersion", &W::bVersion)
        .Field("debugWindow", &W::debugWindow);
    using D = SettingsDebugWindow;
    registry.Register<SettingsDebugWindow>("SettingsDebugWindow")
        .Field("pwdPopup", &D::pwdPopup)
        .Field("pwdInput", &D::pwdInput)
        .Field("bPwdCancel", &D::bPwdCancel)
        .Field("bPwdOk", &D::bPwdOk)
        .Field("cheatsWindow", &D::cheatsWindow)
        .Field("bClose", &D::bClose)
        .Field("pfDebugButton", &D::pfDebugButton)
        .Field("cheatsContent", &D::cheatsContent)
        .Field("bMaxDebugger", &D::bMaxDebugger)
        .Field("bChooseAB", &D::bChooseAB)
        .Field("abInputWindow", &D::abInputWindow)
        .Field("abDropdown", &D::abDropdown)
        .Field("bAbCancel", &D::bAbCancel)
        .Field("bAbOk", &D::bAbOk)
        .Field("customInputWindow", &D::customInputWindow)
        .Field("customInput", &D::customInput)
        .Field("bInputCancel", &D::bInputCancel)
        .Field("bInputOk", &D::bInputOk)
        .Field("accessCode", &D::accessCode);
    using R = PLRatePopup;
    // The entries of _bStars have their own ReadValue overload for StarButton, and their order in
    // the data sets the star index. onComplete is not registered as a field, so its listeners are
    // added from code.
    registry.Register<PLRatePopup>("PLRatePopup")
        .Base(baseManager)
        .Field("_starsWindow", &R::_starsWindow)
        .Field("_bStars", &R::_bStars)
        .Field("_bStarClose", &R::_bStarClose)
        .Field("_improvementWindow", &R::_improvementWindow)
        .Field("_bImprovementSubmit", &R::_bImprovementSubmit)
        .Field("_iEmptyStar", &R::_iEmptyStar)
        .Field("_iStar", &R::_iStar)
        .Field("initialValue", &R::initialValue)
        .Field("minValueForRedirect", &R::minValueForRedirect)
        .Field("showOnce", &R::showOnce);
}

} // namespace Pellara::Hubwork
