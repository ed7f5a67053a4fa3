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
