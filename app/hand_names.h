#pragma once
// The hands of an arm by name, for testers: a hand is named by its object's name in lower case ("kraken",
// "crab", ...) or by its index, which is also its lab capsule's ID. Index 0, the bare hand, carries no power and
// cannot be asked for.
#include <string>
#include <vector>

namespace Pellara {
class Arm;
}

namespace pellara_app {

// The lower-case name of hand `index` of `arm`; "" when it has none there.
std::string HandName(const Pellara::Arm& arm, int index);
// The names of the arm's mutation hands, from index 1, in order.
std::vector<std::string> HandNames(const Pellara::Arm& arm);
// The index of the hand `spec` names (a name in any case, or an index from 1) on `arm`; -1 with `error` set
// to a message naming `spec` and the choices when there is none.
int FindHand(const Pellara::Arm& arm, const std::string& spec, std::string& error);

} // namespace pellara_app
