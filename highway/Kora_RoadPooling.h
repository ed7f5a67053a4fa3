#pragma once
// The endless highway road: a fixed chain of road segment copies laid end to end along +Z. At
// creation it measures each road type, lays roadAmountInPool copies of every type, gives each copy
// its template's baked lighting and hides the templates. Every frame a segment that the reference
// (the main camera, then the player's car) has passed by more than two of its lengths jumps ahead by
// its length × the number of segments.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class Kora_RoadPooling : public Component {
public:
    struct RoadObjects {
        Handle<SceneObject> roadObject;  // template of one road type, placed where the chain starts
        static void Fields(FieldVisitor& f, RoadObjects& r);
    };

    static constexpr const char* kRootName = "All Roads";

    // The scene's first Kora_RoadPooling, cached while it lives.
    static Kora_RoadPooling* Instance();
    static inline Handle<Kora_RoadPooling> _Instance;

    Handle<Transform> reference;            // whose world Z drives recycling; main camera until spawn
    bool animateNow = true;                 // recycling runs only while true
    int roadAmountInPool = 10;              // copies of each road type
    std::vector<float> roadLength;          // m along Z per road type, measured at creation
    int asphaltLayer = 0;                   // layer mask (bit i = layer i) of exactly one layer
    std::vector<RoadObjects> roadObjects;   // the templates
    std::vector<Handle<SceneObject>> roads; // created segments: types 0..N-1, repeated
    float roadWidth = 13.5f;                // m, half-width of the drivable road from X = 0
    int index = 0;                          // running road-type index while walking `roads`

    static void Fields(FieldVisitor& f, Kora_RoadPooling& c);

    // Length along Z of a road type, from a throw-away copy: the box of the first renderer below
    // its root, grown by every later one on the asphalt layer. Renderers on the root never count.
    float GetRoadLength(int roadIndex);
    void CreateRoads();
    void AnimateRoads();

    void OnCreated() override;
    void OnFrame() override;

private:
    std::vector<int> segmentTypes_;  // road type of each entry of `roads` (i mod N when all templates are set)
};

}  // namespace kora
