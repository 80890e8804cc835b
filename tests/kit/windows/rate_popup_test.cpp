// The rating popup: stars, the feedback page, the store page, the shown and done flags; the notification
// manager's place in the hub.
#include "window_fixture.h"

#include "engine/ui/graphic.h"
#include "kit/services/pl_rate_popup.h"

namespace windows_test {
namespace {

// A popup of five stars, to the store from four, built as a screen would carry it.
struct Popup {
    // The world created by the run holds the component, so a Popup is declared after its KitRun
    // and used only while that run lives.
    PLRatePopup* popup = nullptr;
    std::vector<bool> completed;

    explicit Popup(KitRun& run, bool showOnce = false) {
        engine::World& w = run.world;
        engine::GameObject* root = w.CreateGameObject("RatePopup");
        // The root is off before the component joins it, so the fields below are filled while the
        // popup is inactive. It also makes Shown() false until Show() switches the root on.
        root->SetActive(false);
        popup = root->AddComponent<PLRatePopup>();
        popup->showOnce = showOnce;
        // This is a star index counted from zero, so 4 lights five stars. The redirect minimum on
        // the next line counts stars from one: tapping index 3, the fourth star, already leads to
        // the store.
        popup->initialValue = 4;
        popup->minValueForRedirect = 4;
        // The two sprites have to be distinct objects, because Lit() tells a full star from an
        // empty one by pointer and not by image content.
        popup->_iStar = std::make_shared<engine::Sprite>();
        popup->_iEmptyStar = std::make_shared<engine::Sprite>();
        popup->_starsWindow = w.CreateGameObject("Stars", root->transform());
        for (int i = 0; i < 5; ++i) {
            engine::GameObject* star = w.CreateGameObject("Star", popup->_starsWindow->transform());
            popup->_bStars.push_back({engine::Ref<engine::Image>(star->AddComponent<engine::Image>()),
                                      engine::Ref<engine::Button>(star->AddComponent<engine::Button>())});
        }
        popup->_bStarClose = w.CreateGameObject("Close", popup->_starsWindow->transform())->AddComponent<engine::Button>();
        popup->_improvementWindow = w.CreateGameObject("Feedback", root->transform());
        popup->_bImprovementSubmit =
            w.CreateGameObject("Submit", popup->_improvementWindow->transform())->AddComponent<engine::Button>();
        // The callback keeps the address of this Popup, so a copied or moved Popup would still
        // record into the original one.
        popup->onComplete.Add([this](bool ok) { completed.push_back(ok); });
    }
    int Lit() const {
        int n = 0;
        // Each comparison adds 0 or 1, so the sum is the number of stars that carry the full
        // sprite.
        for (const auto& s : popup->_bStars) n += s.image->sprite == popup->_iStar;
        return n;
    }
    bool Shown() const { return popup->gameObject()->activeSelf(); }
};

TEST_F(WindowTest, StarsBelowTheRedirectAskForFeedbackAndTheOthersOpenTheStore) {
    struct Case {
        int star; // index tapped
        bool toStore;
    };
    for (const Case& c : {Case{2, false}, Case{3, true}, Case{4, true}}) {
        SCOPED_TRACE(testing::Message() << "star " << c.star + 1);
        // Each case gets its own folder. The done flag is stored, and a flag left by one case
        // would keep the popup of the next from showing.
        KitRun run(dir / std::to_string(c.star));
        run.Start();
        Popup p(run);
        p.popup->Show();
        p.popup->_bStars[static_cast<size_t>(c.star)].button->Press();
        EXPECT_EQ(p.Lit(), c.star + 1);
        if (c.toStore) {
            // No frame runs after the tap, so the callback, the stored flag, the hiding and the
            // opened page must all have happened inside Press().
            EXPECT_EQ(p.completed, std::vector<bool>{true});
            EXPECT_TRUE(p.popup->GetRatePopupDone());
            EXPECT_FALSE(p.Shown());
            EXPECT_EQ(run.opened, std::vector<std::string>{"https://play.google.com/store/apps/details?id=" +
                                                           run.platform->PackageId()});
            continue;
        }
        EXPECT_TRUE(p.popup->_improvementWindow->activeSelf());
        EXPECT_FALSE(p.popup->_starsWindow->activeSelf());
        EXPECT_TRUE(p.completed.empty());
        // The low rating is still pending here: the root stays active with only its page swapped,
        // and the submit button below is what completes it.
        EXPECT_FALSE(p.popup->GetRatePopupDone()) << "nothing is stored before the feedback is submitted";
        p.popup->_bImprovementSubmit->Press();
        EXPECT_EQ(p.completed, std::vector<bool>{true});
        EXPECT_TRUE(p.popup->GetRatePopupDone());
        EXPECT_FALSE(p.Shown());
        EXPECT_TRUE(run.opened.empty());
    }
}

TEST_F(WindowTest, ClosingRaisesFalseAndStoresOnlyTheShownFlag) {
    for (bool showOnce : {false, true}) {
        SCOPED_TRACE(showOnce ? "show once" : "show again");
        KitRun run(dir / (showOnce ? "once" : "again"));
        run.Start();
        Popup p(run, showOnce);
        p.popup->Show();
        p.popup->_bStarClose->Press();
        EXPECT_EQ(p.completed, std::vector<bool>{false});
        EXPECT_TRUE(p.popup->GetRatePopupShown());
        EXPECT_FALSE(p.popup->GetRatePopupDone());
        p.popup->Show();
        // The first Show() and the close have set the shown flag in both cases. It blocks this
        // second Show() only when showOnce is set.
        EXPECT_EQ(p.Shown(), !showOnce);
    }
}

TEST_F(WindowTest, ASubmittedRatingNeverShowsAgain) {
    KitRun run(dir);
    run.Start();
    Popup p(run);
    // showOnce is false for this popup, so the done flag alone has to stop Show().
    p.popup->SetRatePopupDone(true);
    p.popup->Show();
    EXPECT_FALSE(p.Shown());
}

TEST_F(WindowTest, ShowLightsTheInitialStarsOrTheOnesAskedFor) {
    KitRun run(dir);
    run.Start();
    Popup p(run);
    // Values are indexes: 2 lights three stars and 0 lights one, so zero is a real choice. -1
    // falls back to initialValue, 4, and lights five. The popup isn't closed between calls, so
    // going from five to three to one also proves that stars are put out again.
    for (const auto& [value, lit] : {std::pair{-1, 5}, std::pair{2, 3}, std::pair{0, 1}}) {
        p.popup->Show(value);
        EXPECT_EQ(p.Lit(), lit) << value;
        EXPECT_TRUE(p.popup->_starsWindow->activeSelf());
        EXPECT_FALSE(p.popup->_improvementWindow->activeSelf());
    }
}

TEST_F(WindowTest, TheNotificationManagerJoinsTheHub) {
    KitRun run(dir);
    run.Start();
    ASSERT_TRUE(run.hub->pushNotificationManager());
    EXPECT_EQ(run.hub->pushNotificationManager()->GetStatus(), "");
}

} // namespace
} // namespace windows_test
