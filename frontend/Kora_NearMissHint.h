#pragma once
// A first-plays hint on the highway HUD: "Pass close to cars for a near miss!". Shown at the start
// of each of the player's first highway plays, for showSeconds of play, until the player has scored
// a near miss; the first near miss hides it and is remembered in the stored "NearMissHintDone", so
// a player who has found near misses never sees it again.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class SceneObject;

class Kora_NearMissHint : public Component {
public:
    static constexpr const char* kDoneKey = "NearMissHintDone";

    Handle<SceneObject> hint;  // the hint's panel
    int firstPlays = 3;        // shown in highway plays 1..firstPlays (stored "TotalHighwayPlays")
    float showSeconds = 12;    // game seconds of each play it stays up
    float playSeconds = 0;     // state: game seconds of the running play
    bool shown = false;        // state

    static void Fields(FieldVisitor& f, Kora_NearMissHint& c);

    // The rule: the count of highway plays so far (this one included), whether a near miss was ever
    // scored, the near misses of this play and its seconds so far.
    bool ShouldShow(int highwayPlays, bool everScored, int nearMissesThisPlay, float secondsIntoPlay) const;

    void OnStart() override;
    void OnFrame() override;

private:
    void SetShown(bool on);
    bool readStore_ = false;
    int highwayPlays_ = 0;
    bool everScored_ = false;
};

}  // namespace kora
