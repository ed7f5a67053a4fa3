#pragma once
// Test-only components for the gameplay tests.

#include <map>
#include <string>

#include "platform/core/Component.h"

namespace kora::test {

// Counts the named messages its object receives.
class MessageCounter : public Component {
public:
    MessageCounter();
    std::map<std::string, int> received;
    int Count(const std::string& name) const {
        auto it = received.find(name);
        return it == received.end() ? 0 : it->second;
    }
};

}  // namespace kora::test

#include <vector>

#include "platform/core/Handle.h"

namespace kora::test {

// Stands in for the arena handler (built in another folder) with the two fields the gameplay core
// reads and writes by name.
class Kora_ArenaHandler : public Component {
public:
    Handle<SceneObject> playerVehicle;
    std::vector<Handle<SceneObject>> aiCars;
    int diedAICars = 0;
    static void Fields(FieldVisitor& f, Kora_ArenaHandler& c);
};

}  // namespace kora::test
