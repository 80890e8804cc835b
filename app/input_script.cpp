/*
 * Loads a whole script into a list of commands, then plays it against the running world from a
 * hook in the Render phase. Each frame, Tick hands the current command to Step and moves on once
 * Step reports it done, so at most one command finishes per frame. Waits and taps span several
 * frames and keep their progress in the shared state between calls. A bad line stops loading
 * before the hook is added, so no part of such a script runs.
 */
#include "app/input_script.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace pellara_app {

namespace {
constexpr int kFinger = 0;
constexpr double kWaitForLimit = 60; // real seconds

struct Command {
    int line = 0;
    std::string verb;
    std::string argument; // the rest of the line
};

// Builds the path from the object up to its root by putting each parent's name in front, giving
// the same "UI/Home/Setting" form that scripts use.
std::string PathOf(const engine::Transform* t) {
    std::string path = t->gameObject()->name();
    for (const engine::Transform* p = t->parent(); p; p = p->parent()) path = p->gameObject()->name() + "/" + path;
    return path;
}
} // namespace

struct InputScript::Impl {
    engine::World& world;
    std::vector<Command> commands;
    size_t next = 0;
    // Set only while loading; a command that goes wrong during the run sets failed instead.
    std::string error;
    bool failed = false;
    int hook = 0;
    // Negative means the current command has not had its first frame yet; Step then stamps the
    // time, and Tick resets it when the command is done.
    double since = -1;        // real time the current command began
    bool touchDown = false;
    engine::Vec2 touchAt{0};

    explicit Impl(engine::World& w) : world(w) {}

    engine::InputSystem* input() const { return world.Service<engine::InputSystem>(); }

    // Setting failed also stops Tick from running further commands in the frames that may still
    // pass before the program quits.
    void Fail(const Command& c, const std::string& why) {
        std::fprintf(stderr, "pellara: input script line %d (%s %s): %s\n", c.line, c.verb.c_str(), c.argument.c_str(),
                     why.c_str());
        failed = true;
        world.RequestQuit();
    }

    // An inactive object counts as absent, so wait-for keeps waiting for it and tap fails on it.
    engine::GameObject* Find(const std::string& path) const {
        engine::GameObject* object = world.FindGameObject(path);
        return object && object->activeInHierarchy() ? object : nullptr;
    }

    void PrintTexts() const {
        for (engine::GameObject* root : world.AllRoots()) {
            if (!root->activeInHierarchy()) continue;
            for (engine::Text* label : root->GetComponentsInChildren<engine::Text>())
                if (label->isActiveAndEnabled() && !label->text().empty())
                    std::printf("text %s: %s\n", PathOf(label->transform()).c_str(), label->text().c_str());
        }
        std::fflush(stdout);
    }

    // Runs the current command for this frame; true when it is done.
    bool Step(const Command& c, double now) {
        if (since < 0) since = now;
        // Counted from the command's first frame, not from the end of the one before: "wait 2"
        // first seen at 10.0 s ends on the first frame at or after 12.0 s.
        if (c.verb == "wait") return now - since >= std::stod(c.argument);
        if (c.verb == "wait-for") {
            if (Find(c.argument)) return true;
            if (now - since > kWaitForLimit) Fail(c, "the object never showed");
            // Also returned after the failure above; Tick's check of failed keeps the message from
            // being printed again on the next frame.
            return false;
        }
        if (c.verb == "tap" || c.verb == "tap-at") {
            // Second frame of a tap: the finger lifts at the stored point. This is tested before
            // any lookup, so the tap still completes if the touch down has hidden or moved the
            // object.
            if (touchDown) {
                input()->InjectTouch(kFinger, engine::TouchPhase::Ended, touchAt);
                touchDown = false;
                return true;
            }
            if (c.verb == "tap") {
                engine::GameObject* object = Find(c.argument);
                auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
                if (!rect) {
                    Fail(c, "no visible UI object there");
                    return true;
                }
                touchAt = rect->ScreenRect().center();
            } else {
                float x = 0, y = 0;
                std::istringstream in(c.argument);
                in >> x >> y;
                const engine::UiSystem* ui = world.Service<engine::UiSystem>();
                const engine::Vec2 screen = ui ? ui->ScreenSize() : engine::Vec2(0);
                // For example, "0.5 0.25" on a 1080 by 1920 screen touches (540, 480).
                touchAt = {x * screen.x, y * screen.y};
            }
            input()->InjectTouch(kFinger, engine::TouchPhase::Began, touchAt);
            touchDown = true;
            // Not done yet: the lift waits for the next frame, so the down and the up are injected
            // in separate frames.
            return false;
        }
        if (c.verb == "type") {
            // Searches every root; if several fields report focus, the last one found gets the
            // text.
            engine::InputField* focused = nullptr;
            for (engine::GameObject* root : world.AllRoots())
                for (engine::InputField* f : root->GetComponentsInChildren<engine::InputField>())
                    if (f->isFocused()) focused = f;
            if (!focused) {
                Fail(c, "no text field has the focus");
                return true;
            }
            focused->Type(c.argument);
            return true;
        }
        if (c.verb == "print-texts") {
            PrintTexts();
            return true;
        }
        // The constructor admits only the listed verbs, so whatever reaches this point is quit.
        world.RequestQuit(); // quit
        return true;
    }

    void Tick() {
        if (failed || next >= commands.size()) return;
        const double now = world.time().unscaledTime;
        if (Step(commands[next], now)) {
            ++next;
            // Must be cleared along with the step forward, or the next wait would count from this
            // command's start.
            since = -1;
        }
    }
};

// Each line is cut at '#', split into verb and argument, and checked before it is stored. Any
// error returns early with the message set and hook still 0.
InputScript::InputScript(engine::World& world, const std::string& path) : impl_(std::make_unique<Impl>(world)) {
    std::ifstream in(path);
    if (!in) {
        impl_->error = "cannot read the input script '" + path + "'";
        return;
    }
    static const char* verbs[] = {"wait", "wait-for", "tap", "tap-at", "type", "print-texts", "quit"};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // This cuts at the first '#' wherever it stands, so neither a path nor typed text can
        // contain one.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        Command c;
        c.line = number;
        // Blank and comment-only lines are skipped but still counted, so reported numbers match
        // the file.
        if (!(words >> c.verb)) continue;
        // Blanks after the verb are dropped and inner ones kept: "type  two words" yields "two
        // words". The loop below removes trailing spaces and the carriage return of Windows line
        // endings.
        std::getline(words >> std::ws, c.argument);
        while (!c.argument.empty() && (c.argument.back() == ' ' || c.argument.back() == '\r')) c.argument.pop_back();
        bool known = false;
        for (const char* v : verbs) known = known || c.verb == v;
        bool valid = known;
        if (c.verb == "wait") {
            char* end = nullptr;
            std::strtod(c.argument.c_str(), &end);
            // The number must fill the whole argument, so "2s" is rejected here; the empty check
            // is needed because strtod also stops at the terminator of an empty string.
            valid = !c.argument.empty() && end && *end == '\0';
        }
        if (!valid) {
            impl_->error = path + ":" + std::to_string(number) + ": not a command: " + line;
            return;
        }
        impl_->commands.push_back(std::move(c));
    }
    // After the frame's input and UI, so the touches injected here are read at the next frame's Input phase.
    impl_->hook = world.AddPhaseHook(engine::FramePhase::Render, [this] { impl_->Tick(); });
}

InputScript::~InputScript() {
    // The hook's lambda holds a pointer to the Impl, so it has to be removed before impl_ is
    // destroyed. It is 0 when loading failed and no hook was added.
    if (impl_->hook) impl_->world.RemovePhaseHook(impl_->hook);
}

bool InputScript::ok() const { return impl_->error.empty(); }
const std::string& InputScript::error() const { return impl_->error; }
bool InputScript::failed() const { return impl_->failed; }

} // namespace pellara_app
