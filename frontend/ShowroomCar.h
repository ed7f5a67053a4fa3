#pragma once
// Turns a copy of a drivable car into a display piece for a showroom: it stands where it is put,
// silent and undriven, and physics leaves it alone.

namespace kora {

class SceneObject;

void MakeShowroomCar(SceneObject& car);

}  // namespace kora
