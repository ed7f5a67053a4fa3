#pragma once
// A component that records the operations buttons and sliders call on it.

#include <string>

#include "platform/core/Component.h"

namespace kora::test {

class UiProbe final : public Component {
public:
    int calls = 0;
    int lastInt = 0;
    float lastFloat = 0;
    bool lastBool = false;
    std::string lastText;

    void Count() { ++calls; }
    void TakeInt(int v) { lastInt = v, ++calls; }
    void TakeFloat(float v) { lastFloat = v, ++calls; }
    void TakeBool(bool v) { lastBool = v, ++calls; }
    void TakeText(const std::string& v) { lastText = v, ++calls; }
};

}  // namespace kora::test
