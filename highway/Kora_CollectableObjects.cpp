/*
 * Sorts the group's direct children into kinds once at start, then runs an endless routine that
 * turns the nearby ones. InitializeObjects has to come first, because the routine walks the
 * collectableObjects list it fills; the lists per kind are not read by the routine. The player is
 * looked up inside the loop, so it may appear later than the pickups.
 */
#include "highway/Kora_CollectableObjects.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_CollectableObjects);

void Kora_CollectableObjects::Fields(FieldVisitor& f, Kora_CollectableObjects& c) {
    f("player", c.player);
    f("distance", c.distance);
    f("batteryName", c.batteryName);
    f("twentyFiveDollarsName", c.twentyFiveDollarsName);
    f("fiftyDollarsName", c.fiftyDollarsName);
    f("hundredDollarsName", c.hundredDollarsName);
    f("fiveHundredDollarsName", c.fiveHundredDollarsName);
    f("collectableObjects", c.collectableObjects);
    f("batteries", c.batteries);
    f("fiftyDollars", c.fiftyDollars);
    f("twentyFiveDollars", c.twentyFiveDollars);
    f("hundredDollars", c.hundredDollars);
    f("fiveHundredDollars", c.fiveHundredDollars);
    f("objectRotateSpeed", c.objectRotateSpeed);
}

void Kora_CollectableObjects::OnStart() {
    InitializeObjects();
    StartRoutine("AnimateObjects", AnimateObjects());
}

void Kora_CollectableObjects::InitializeObjects() {
    SceneObject& group = Owner();
    for (size_t i = 0; i < group.ChildCount(); ++i)
        if (SceneObject* child = group.Child(i)) collectableObjects.emplace_back(&child->GetTransform());

    // One pass per kind, in this order; names compare exactly, letter case included.
    struct Kind {
        // References, so the push_back below fills the component's own lists and not copies.
        const std::string& name;
        std::vector<Handle<Transform>>& list;
        const char* tag;
    };
    const Kind kinds[] = {
        {batteryName, batteries, "Battery"},
        {twentyFiveDollarsName, twentyFiveDollars, "TwentyFiveCoins"},
        {fiftyDollarsName, fiftyDollars, "FiftyCoins"},
        {hundredDollarsName, hundredDollars, "HundredCoins"},
        {fiveHundredDollarsName, fiveHundredDollars, "FiveHundredCoins"},
    };
    // If two kinds are given the same name, a matching pickup joins both lists and keeps the tag
    // of the later kind.
    for (const Kind& kind : kinds)
        for (const auto& handle : collectableObjects) {
            Transform* t = handle.Get();
            if (!t || t->Owner().name != kind.name) continue;
            kind.list.push_back(handle);
            t->Owner().tag = kind.tag;
        }
}

Routine Kora_CollectableObjects::AnimateObjects() {
    for (;;) {
        // The wait stands at the top so that the `continue` for a missing player still reaches it;
        // at the end of the loop it would be skipped and the routine would never give up control.
        co_await WaitSeconds(kStepSeconds);
        if (!player)
            if (SceneObject* tagged = GetWorld().FindWithTag("Player")) player = &tagged->GetTransform();
        Transform* target = player.Get();
        if (!target) continue;  // no player yet: try again next step
        for (const auto& handle : collectableObjects) {
            Transform* pickup = handle.Get();
            // Inactive pickups are skipped before measuring, so `distance` keeps the value of the
            // last active one.
            if (!pickup || !pickup->Owner().ActiveInHierarchy()) continue;
            distance = Vector3::Distance(pickup->Position(), target->Position());
            if (distance < kSpinRangeMetres)
                pickup->Rotate({0, objectRotateSpeed * Time().deltaTime, 0}, true);
        }
    }
}

}  // namespace kora
