/*
 * Keeps one process-wide list of named operations, finds those a component accepts, and turns text
 * arguments into the typed value an operation takes. Registration appends to the list; lookups
 * walk it from the front and ask each entry's type test about the component.
 */
#include "platform/ui/UiActions.h"

#include <charconv>
#include <cmath>

#include "platform/core/FromChars.h"

namespace kora {
namespace {
// A function-local static is built on first use, so registrations running during static
// initialisation of other source files find it ready in whatever order they run.
std::vector<UiActions::Action>& Table() {
    static std::vector<UiActions::Action> table;  // filled during static initialisation
    return table;
}
}  // namespace

void UiActions::AddAction(Action a) { Table().push_back(std::move(a)); }

// The earliest registered match wins when a base and a derived class share a name. The result
// points into the table, so a later AddAction that makes the vector grow invalidates it.
const UiActions::Action* UiActions::Find(Component& c, std::string_view name) {
    for (const Action& a : Table())
        if (a.name == name && a.accepts(c)) return &a;
    return nullptr;
}

std::vector<std::string> UiActions::NamesFor(Component& c) {
    std::vector<std::string> out;
    for (const Action& a : Table())
        if (a.accepts(c)) out.push_back(a.name);
    return out;
}

const char* UiActions::ParamName(Param p) {
    switch (p) {
        case Param::None: return "nothing";
        case Param::Bool: return "true or false";
        case Param::Int: return "a whole number";
        case Param::Float: return "a number";
        case Param::Text: return "a text";
    }
    return "?";
}

bool UiActions::Convert(Param p, std::string_view text, Arg& out, std::string* error) {
    auto fail = [&] {
        if (error) *error = "argument \"" + std::string(text) + "\" is not " + ParamName(p);
        return false;
    };
    switch (p) {
        case Param::None: out = std::monostate{}; return true;
        case Param::Text: out = std::string(text); return true;
        case Param::Bool:
            if (text == "true" || text == "1") out = true;
            else if (text == "false" || text == "0") out = false;
            else return fail();
            return true;
        case Param::Int: {
            int v = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // Parsing stops at the first unusable character, so the end check is what refuses
            // "12px", where v is already 12. A number too large for int sets ec.
            if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return fail();
            out = v;
            return true;
        }
        case Param::Float: {
            float v = 0;
            auto [end, ec] = FromChars(text.data(), text.data() + text.size(), v);
            if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
                return fail();
            out = v;
            return true;
        }
    }
    return fail();
}

}  // namespace kora
