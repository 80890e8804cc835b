#pragma once
// The input script: a tester's session played into the real program with injected touches, one command per
// line ('#' starts a comment). Object paths name scene objects from a root ("UI/Home/Setting",
// "PLManager/SettingsWindow/Panel/Close"); times are seconds of real (unscaled) time.
//
//   wait S             do nothing for S seconds
//   wait-for PATH      until the object is active in the hierarchy (at most 60 s; longer fails the script)
//   tap PATH           a touch down and up at the middle of the object's rectangle
//   tap-at X Y         the same at a point, as fractions of the screen width and height from the lower left
//   type TEXT          types TEXT (the rest of the line) into the focused text field
//   print-texts        writes "text <path>: <label>" to the standard output for every visible label
//   quit               asks the program to stop
//
// A script that cannot be read, or a command that fails, prints one line naming the line number and the
// command to the standard error and ends the run with status 1.
#include <memory>
#include <string>

namespace engine {
class World;
}

namespace pellara_app {

class InputScript {
public:
    // Reads the script file; ok() is false (with error()) when it cannot be read or holds an unknown command.
    InputScript(engine::World& world, const std::string& path);
    ~InputScript();
    InputScript(const InputScript&) = delete;
    InputScript& operator=(const InputScript&) = delete;

    bool ok() const;
    const std::string& error() const;
    // True once a command has failed (the program then stops with status 1).
    bool failed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace pellara_app
