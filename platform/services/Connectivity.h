#pragma once
// Whether the device could reach the internet, as the connectivity checker measured it. The
// checker registers how to ask (SetChecker); callers ask HasConnection. The check may make the
// probe on its first use in a run (and take up to its time-out); later calls cost nothing.
// With no checker registered there is no answer, and HasConnection says false: nothing that
// needs the network is offered. Main thread only.

#include <functional>

namespace kora {

class World;

class Connectivity {
public:
    // Returns the checker's hasConnection, making the probe first when it has not been made.
    using Checker = std::function<bool(World& world)>;

    static void SetChecker(Checker checker);  // an empty function unregisters
    static bool HasChecker();
    static bool HasConnection(World& world);
};

}  // namespace kora
