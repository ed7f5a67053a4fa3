#pragma once
// The catalogue of drivable cars: content/assets/Kora_PlayerVehicles.json. An entry's index is the
// car's identity everywhere (the stored "SelectedVehicleIndex" is one).

#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/storage/DataAsset.h"

namespace kora {

class Kora_PlayerVehicles : public DataAsset<Kora_PlayerVehicles> {
public:
    static constexpr const char* kAssetName = "Kora_PlayerVehicles";

    struct Vehicles {
        Handle<SceneObject> vehicle;  // the car's template: vehicle controller and Kora_PlayerHandler
        float price = 0;              // authored only: the shop keeps its own prices
        bool unlocked = false;
        bool selectableForHighway = true;
        bool selectableForArena = true;

        static void Fields(FieldVisitor& f, Vehicles& v) {
            f("vehicle", v.vehicle);
            f("price", v.price);
            f("unlocked", v.unlocked);
            f("selectableForHighway", v.selectableForHighway);
            f("selectableForArena", v.selectableForArena);
        }
    };

    std::vector<Vehicles> vehicles;

    static void Fields(FieldVisitor& f, Kora_PlayerVehicles& c) { f("vehicles", c.vehicles); }
};

}  // namespace kora
