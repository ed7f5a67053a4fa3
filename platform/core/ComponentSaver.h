#pragma once
// Writes a component's tuned fields back into the scene or prefab file it was read from, keeping
// the file as it was written everywhere else (key order, spacing, "comment" members). The new text
// is checked by the scene loader before it replaces the file, and it replaces it atomically (a
// temporary file beside it, flushed to disk, renamed over it), so a failed save leaves the file as
// it was. The developer overlay's inspector offers it as "Save to file".

#include <map>
#include <string>
#include <vector>

namespace kora {

class Component;
struct ProjectSettings;

namespace ComponentSaver {

// Each top-level field's value as the content files write it (a transform's under the object's
// own "position", "rotation" and "scale"): the inspector compares these before and after an edit
// to learn which fields were tuned. A reference field reads "<reference>": it is not saved.
std::map<std::string, std::string> FieldTexts(Component& component);

// Why the component cannot be saved ("made while the game runs: …"), or empty when it can.
std::string WhyNotSavable(const Component& component);

struct Result {
    bool saved = false;
    std::string message;  // what was written where, or why nothing was
};
Result Save(Component& component, const std::vector<std::string>& fields, const ProjectSettings& settings,
            const std::string& contentDir);

}  // namespace ComponentSaver
}  // namespace kora
