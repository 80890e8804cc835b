/*
 * Draws the simulated ads as an overlay on the World's UI and turns taps on it into calls on the
 * simulation. Refresh, meant to run once per frame after the simulation's Poll, builds the object
 * tree when there is first something to show, then copies the SDK's state into it. The view holds
 * no ad state beyond the last banner network name: its buttons call ClickAd, CloseAd or
 * CloseMediationDebugger, and the result becomes visible through a later Refresh. Objects are held
 * through Ref handles, and a lost root leads to a fresh Build.
 */
#include "engine/sdk/simulated_ad_view.h"

#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/sdk/simulated_ad_mediation_sdk.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// Canvas units of the portrait reference screen.
const Vec2 kReference{1248, 2688};
const Color kBackdrop{0.07f, 0.06f, 0.16f, 1};
const Color kCard{0.32f, 0.2f, 0.62f, 1};
const Color kBadge{1, 0.8f, 0.15f, 1};
const Color kInk{0.1f, 0.08f, 0.2f, 1};
const Color kWhite{1, 1, 1, 1};
const Color kGreen{0.35f, 0.9f, 0.45f, 1};
const Color kBannerFill{0.98f, 0.84f, 0.3f, 1};

// With equal anchors, size is the element's own size. With anchors {0, 0} and {1, 1} it is the
// difference from the parent's size, so {0, 0} fills the parent.
GameObject* Child(World& world, GameObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax,
                  Vec2 position, Vec2 size) {
    GameObject* go = world.CreateGameObject(name, parent ? parent->transform() : nullptr);
    go->AddComponent<RectTransform>()->Set(anchorMin, anchorMax, {0.5f, 0.5f}, position, size);
    return go;
}

Image* Panel(World& world, GameObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 position,
             Vec2 size, const Color& color) {
    Image* image = Child(world, parent, name, anchorMin, anchorMax, position, size)->AddComponent<Image>();
    image->SetColor(color);
    return image;
}

Text* Label(World& world, GameObject* parent, const char* name, Vec2 position, Vec2 size, float fontSize,
            const Color& color, bool outline) {
    GameObject* go = Child(world, parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    Text* text = go->AddComponent<Text>();
    text->SetFontSize(fontSize);
    text->SetColor(color);
    text->bold = true;
    text->alignment = TextAnchor::MiddleCenter;
    // Labels take no touches, so a tap on the text reaches the button or panel beneath it.
    text->raycastTarget = false;
    if (outline) {
        text->outlineWidth = 4;
        text->outlineColor = {0, 0, 0, 0.6f};
    }
    return text;
}

// The Button sits on the same object as its Image, and the label is given the full button size so
// that its centred text lands in the middle.
Button* ButtonWithLabel(World& world, GameObject* parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size,
                        const Color& fill, const char* label, float fontSize, const Color& ink) {
    Image* image = Panel(world, parent, name, anchor, anchor, position, size, fill);
    Button* button = image->gameObject()->AddComponent<Button>();
    Text* text = Label(world, image->gameObject(), "Label", {0, 0}, size, fontSize, ink, false);
    text->SetText(label);
    return button;
}

// Rounds up, so a countdown reaches 0 only when the time is really over: 4.2 gives "5 s", and a
// negative rest gives "0 s".
std::string Seconds(double s) { return std::to_string(static_cast<int>(std::ceil(std::max(0.0, s)))) + " s"; }

} // namespace

// Creates no objects; a run that never shows an ad or the debugger never gets an overlay.
SimulatedAdView::SimulatedAdView(World& world, SimulatedAdMediationSdk& sdk) : world_(world), sdk_(sdk) {}

SimulatedAdView::~SimulatedAdView() {
    // The other parts were all created below the root. They have to go with the view, since their
    // click listeners capture this.
    if (root_) world_.DestroyImmediate(root_.Get());
}

Button* SimulatedAdView::closeButton() const { return close_.Get(); }
Button* SimulatedAdView::debuggerCloseButton() const { return debuggerClose_.Get(); }

// Creates the three parts, full-screen ad, banner and debugger, under one root canvas. They are
// not hidden here: Refresh sets each part's active state in the same call.
void SimulatedAdView::Build() {
    // The new banner label starts without text. With the old name still stored, RefreshBanner
    // would see no change and leave a rebuilt banner blank.
    bannerNetwork_.clear();
    GameObject* root = world_.CreateGameObject("SimulatedAdOverlay");
    // Keeps the overlay across scene loads, because an ad on screen belongs to the run and not to
    // a scene.
    world_.DontDestroyOnLoad(root);
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>()->sortOrder = kSortOrder;
    CanvasScaler* scaler = root->AddComponent<CanvasScaler>();
    scaler->referenceResolution = kReference;
    scaler->matchWidthOrHeight = 0.5f;
    root_ = Ref<GameObject>(root);

    // The full-screen ad: the backdrop takes every touch, so nothing of the game below reacts.
    Image* backdrop = Panel(world_, root, "FullScreenAd", {0, 0}, {1, 1}, {0, 0}, {0, 0}, kBackdrop);
    GameObject* full = backdrop->gameObject();
    fullScreen_ = Ref<GameObject>(full);
    Image* badge = Panel(world_, full, "Badge", {0.5f, 1}, {0.5f, 1}, {0, -260}, {760, 130}, kBadge);
    Label(world_, badge->gameObject(), "Text", {0, 0}, {760, 130}, 64, kInk, false)->SetText("SIMULATED AD");
    Label(world_, full, "Notice", {0, 860}, {1100, 80}, 40, {1, 1, 1, 0.7f}, false)
        ->SetText("No real ad was requested: this is the desktop simulation");
    Image* card = Panel(world_, full, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 80}, {1000, 1100}, kCard);
    // Tapping the ad itself is a click, as on a phone.
    Button* cardButton = card->gameObject()->AddComponent<Button>();
    // The default argument selects the full-screen ad; the banner's listener passes true instead.
    cardButton->onClick.AddListener([this] { sdk_.ClickAd(); });
    network_ = Ref<Text>(Label(world_, card->gameObject(), "Network", {0, 160}, {900, 220}, 96, kWhite, true));
    format_ = Ref<Text>(Label(world_, card->gameObject(), "Format", {0, -60}, {900, 120}, 56, kBadge, true));
    Label(world_, card->gameObject(), "Tap", {0, -400}, {900, 90}, 40, {1, 1, 1, 0.75f}, false)
        ->SetText("Tap the ad to visit the advertiser");
    countdown_ = Ref<Text>(Label(world_, full, "Countdown", {0, -700}, {1150, 200}, 64, kWhite, true));
    close_ = Ref<Button>(ButtonWithLabel(world_, full, "Close", {1, 1}, {-150, -150}, {190, 190},
                                         {1, 1, 1, 0.92f}, "X", 96, kInk));

    // The banner: bottom centre, over the kit's strip.
    Image* banner = Panel(world_, root, "Banner", {0.5f, 0}, {0.5f, 0}, {0, 95}, {1180, 170}, kBannerFill);
    banner_ = Ref<GameObject>(banner->gameObject());
    banner->gameObject()->AddComponent<Button>()->onClick.AddListener([this] { sdk_.ClickAd(true); });
    Text* bannerText = Label(world_, banner->gameObject(), "Text", {0, 0}, {1140, 150}, 44, kInk, false);
    // Lets the text shrink for a long network name, down to size 24, instead of overflowing the
    // strip.
    bannerText->bestFit = true;
    bannerText->minSize = 24;
    bannerText_ = Ref<Text>(bannerText);

    // Stretched to the parent with a margin: on a canvas of 1248 by 2688 the panel measures 1128
    // by 2288.
    Image* debugger = Panel(world_, root, "MediationDebugger", {0, 0}, {1, 1}, {0, 0}, {-120, -400}, kBackdrop);
    debugger_ = Ref<GameObject>(debugger->gameObject());
    Label(world_, debugger->gameObject(), "Title", {0, 980}, {1100, 120}, 64, kBadge, true)
        ->SetText("Mediation debugger (simulated)");
    Text* lines = Label(world_, debugger->gameObject(), "Lines", {0, 0}, {1040, 1700}, 40, kWhite, false);
    lines->alignment = TextAnchor::UpperLeft;
    debuggerText_ = Ref<Text>(lines);
    debuggerClose_ = Ref<Button>(ButtonWithLabel(world_, debugger->gameObject(), "Close", {0.5f, 0}, {0, 160},
                                                 {520, 150}, kBadge, "Close", 60, kInk));
    debuggerClose_->onClick.AddListener([this] { sdk_.CloseMediationDebugger(); });
    // The result of CloseAd can be ignored, because RefreshFullScreen shows the button only while
    // a close would be accepted.
    close_->onClick.AddListener([this] { sdk_.CloseAd(); });
}

void SimulatedAdView::Refresh() {
    const bool wanted = sdk_.shownAd() || sdk_.shownBannerNetwork() || sdk_.mediationDebuggerOpen();
    // Stops early only while nothing has been built. Once the overlay exists, the refresh has to
    // go on when nothing is wanted, or the last ad would stay on screen.
    if (!wanted && !root_) return;
    if (!root_) Build();
    RefreshFullScreen();
    RefreshBanner();
    RefreshDebugger();
}

void SimulatedAdView::RefreshFullScreen() {
    const auto& shown = sdk_.shownAd();
    // Hides the panel before returning; its texts keep their old values and are rewritten when the
    // next ad appears.
    fullScreen_->SetActive(shown.has_value());
    if (!shown) return;
    const bool rewarded = shown->info.format == AdFormat::Rewarded;
    const double now = sdk_.now();
    network_->SetText(shown->info.networkName.empty() ? "Simulated network" : shown->info.networkName);
    format_->SetText(rewarded ? "Rewarded video" : "Interstitial");
    // Seconds until the ad has played in full, negative afterwards. An ad of 30 s shown at 10.0
    // has 25.5 left at 14.5, displayed as "26 s".
    const double left = shown->shownAt + shown->length - now;
    // The same condition as in CloseAd; the two have to change together, or the button would
    // appear without effect or stay hidden too long.
    const bool closable = now >= shown->closableAt && !shown->closing;
    std::string line;
    if (rewarded && shown->rewardEarned) {
        line = "Reward earned! You may close the ad";
        countdown_->SetColor(kGreen);
    } else if (rewarded) {
        // A rewarded ad may become closable before its reward is due, and then the second line
        // warns what closing costs.
        line = "Reward in " + Seconds(left) + (closable ? "\nClosing now forfeits the reward" : "");
        countdown_->SetColor(kWhite);
    } else {
        line = left > 0 ? "Ad ends in " + Seconds(left) : "You may close the ad";
        countdown_->SetColor(kWhite);
    }
    countdown_->SetText(line);
    close_->gameObject()->SetActive(closable);
}

void SimulatedAdView::RefreshBanner() {
    const std::string* network = sdk_.shownBannerNetwork();
    // A full-screen ad covers the banner, as on a phone.
    banner_->SetActive(network != nullptr && !sdk_.shownAd());
    // The text changes only with the network: no string is built in the frames between.
    if (network && *network != bannerNetwork_) {
        // Stores a copy of the name, since the pointer leads into the simulation's own banner data
        // and is not kept beyond this call.
        bannerNetwork_ = *network;
        bannerText_->SetText("SIMULATED BANNER - " + *network);
    }
}

// While the debugger is open the text is rebuilt at each refresh, so state changes show up without
// any notification; while it is closed no lines are gathered.
void SimulatedAdView::RefreshDebugger() {
    debugger_->SetActive(sdk_.mediationDebuggerOpen());
    if (!sdk_.mediationDebuggerOpen()) return;
    std::string text;
    for (const std::string& line : sdk_.DebuggerLines()) text += line + "\n";
    debuggerText_->SetText(text);
}

} // namespace engine
