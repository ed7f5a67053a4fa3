/*
 * The static Fields functions pass members to a FieldVisitor under the keys used in scene files,
 * which lets the loader fill them and report unknown keys. Recorder instances append to one
 * journal in the order their hooks run, and the label tells them apart.
 */
#pragma once
// Small components the core tests share: one that records its hooks, one with every kind of field.

#include <string>
#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace kora::test {

// Appends "<name>.<hook>" to a shared journal.
inline std::vector<std::string>& Journal() {
    // One vector for the whole program, even across source files, because the function is inline.
    // Nothing here empties it, so entries stay until a caller clears them.
    static std::vector<std::string> j;
    return j;
}

class Recorder : public Component {
public:
    std::string label = "r";
    static void Fields(FieldVisitor& f, Recorder& r) { f("label", r.label); }
    void OnCreated() override { Journal().push_back(label + ".created"); }
    void OnEnabled() override { Journal().push_back(label + ".enabled"); }
    void OnStart() override { Journal().push_back(label + ".start"); }
    void OnFrame() override {
        // Only the first frame is journalled, which keeps the journal short; frames goes on
        // counting.
        if (frames++ == 0) Journal().push_back(label + ".frame");
    }
    void OnDisabled() override { Journal().push_back(label + ".disabled"); }
    void OnDestroyed() override { Journal().push_back(label + ".destroyed"); }
    int frames = 0;
};

enum class Mode { Off, Slow, Fast };

struct Entry {
    std::string name;
    int count = 0;
    static void Fields(FieldVisitor& f, Entry& e) {
        f("name", e.name);
        f("count", e.count);
    }
};

class Everything : public Component {
public:
    bool flag = false;
    int number = 0;
    float real = 0;
    std::string text;
    Vector3 vec;
    Quaternion rot;
    Color colour;
    Mode mode = Mode::Off;
    Handle<SceneObject> other;
    Handle<Transform> where;
    Handle<Recorder> recorder;
    std::vector<float> values;
    std::vector<Entry> entries;
    std::vector<Handle<SceneObject>> targets;

    // The visiting order matters: SceneLoadTest expects the unknown-field error to list "flag,
    // number" first.
    static void Fields(FieldVisitor& f, Everything& e) {
        f("flag", e.flag);
        f("number", e.number);
        f("real", e.real);
        f("text", e.text);
        f("vec", e.vec);
        f("rot", e.rot);
        f("colour", e.colour);
        f("mode", e.mode);
        f("other", e.other);
        f("where", e.where);
        f("recorder", e.recorder);
        f("values", e.values);
        f("entries", e.entries);
        f("targets", e.targets);
    }
};

}  // namespace kora::test

// The names follow the order of the enumerators, so "slow" reads as Mode::Slow.
KORA_ENUM_NAMES(kora::test::Mode, "off", "slow", "fast");
