#pragma once
// Reaches components of other game folders by their registered type name and declared field names,
// for links to folders that are built after this one (the arena handler gets the player's car from
// the gameplay handler, and the in-game menu shows its opponents count). A missing component or
// field reads as "not found"; nothing is created.

#include <cstddef>
#include <string_view>

namespace kora {

class Component;
class Object;
class World;

namespace ComponentFields {

// The first active, enabled component registered as `typeName` in the world, or nullptr.
Component* Find(World& world, std::string_view typeName);
// Points the reference field `field` of `c` at `target`; false when there is no such reference or
// it cannot hold `target`.
bool SetRef(Component& c, std::string_view field, Object* target);
// Reads an int field; false when missing.
bool GetInt(Component& c, std::string_view field, int& out);
// Writes an int field; false when missing.
bool SetInt(Component& c, std::string_view field, int value);
// Number of elements of a list field; false when missing.
bool GetListSize(Component& c, std::string_view field, size_t& out);

}  // namespace ComponentFields
}  // namespace kora
