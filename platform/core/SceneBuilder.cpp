/*
 * Turns the JSON text of a scene or prefab into detached object trees. Parse checks the text and
 * locates the array of top-level objects; Step then builds a few of them per call, so loading can
 * be spread out. Fields that refer to other objects are collected along the way and settled in one
 * go after the last object exists. Problems during building are gathered rather than thrown; one
 * is enough to drop every tree and end in an error message. Prefab instances come from
 * PrefabLibrary, which itself runs a builder for each template it loads. TakeRoots hands over the
 * result.
 */
#include "platform/core/SceneBuilder.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <string_view>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/FieldJson.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectCopier.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/core/ProjectSettings.h"

namespace kora {

using nlohmann::json;

namespace {
// BuildObject reports any key not listed here, so a key it learns to read must be added too.
const std::vector<std::string> kObjectKeys = {"name",     "tag",        "layer",    "active",   "position",
                                              "rotation", "scale",      "components", "children", "prefab",
                                              "overrides", "comment"};

// Deepest nesting of arrays and objects, counted without parsing; stops early past `limit`.
int NestingDepth(const std::string& text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}')
            --depth;
    }
    return deepest;
}

void LineColumn(const std::string& text, size_t byte, size_t& line, size_t& column) {
    line = 1;
    column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// Where the last token of text[from, to) starts. The span begins where the JSON lexer last began a
// string or a number (it keeps the text read since then), so lexing it from the front is exact.
size_t LastTokenStart(const std::string& text, size_t from, size_t to) {
    // A span of nothing but white space keeps this value, so the place reported is the end of the
    // span.
    size_t start = to;
    for (size_t i = from; i < to;) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        start = i++;
        if (c == '"') {
            // A backslash sets escaped only when not itself escaped, so the quote after an even
            // run of backslashes ends the string. The increment below steps over that closing
            // quote.
            for (bool escaped = false; i < to && (escaped || text[i] != '"'); ++i) escaped = !escaped && text[i] == '\\';
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            while (i < to && std::string_view("0123456789+-.eE").find(text[i]) != std::string_view::npos) ++i;
        } else if (c == 't' || c == 'f' || c == 'n') {
            while (i < to && text[i] >= 'a' && text[i] <= 'z') ++i;
        }
    }
    return start;
}

// The library's own DOM builder, except that a parse error is kept with the place its token starts
// instead of thrown: a syntax error and a number too large for a double both point at the bad token.
struct LocatingDomParser : nlohmann::detail::json_sax_dom_parser<json> {
    LocatingDomParser(json& root, const std::string& text)
        : json_sax_dom_parser(root, /*allow_exceptions=*/false), text_(text) {}

    // sax_parse is a template on the handler's type, so it calls this function directly in place
    // of the base's, although neither is virtual. Returning false ends the parse.
    template <class Exception>
    bool parse_error(size_t position, const std::string& lastRead, const Exception& e) {
        // The two minimums keep the unsigned offsets inside the text. For {"a": 1e999} the lexer
        // stops at byte 11 having read the 5 bytes of 1e999, so the span starts at 6.
        position = std::min(position, text_.size());
        const size_t spanStart = position - std::min(position, ReadBytes(lastRead));
        message = e.what();
        // A bad string or number is the whole span (the lexer began it there), even where the
        // character that broke it is a bracket; anything else is the span's last token.
        const bool stringOrNumber = message.find("invalid string") != std::string::npos ||
                                    message.find("invalid number") != std::string::npos ||
                                    message.find("number overflow") != std::string::npos;
        tokenStart = stringOrNumber ? spanStart : LastTokenStart(text_, spanStart, position);
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." and
        // "[json.exception.out_of_range.406] number overflow parsing '1e999'": keep what follows,
        // and show only the bad token as what was last read.
        if (size_t p = message.find("syntax error"); p != std::string::npos)
            message = message.substr(p);
        else if (size_t q = message.find("] "); q != std::string::npos)
            message = message.substr(q + 2);
        // The library's excerpt covers the whole span; it is replaced by the text from tokenStart
        // on, taken from the input itself.
        if (size_t r = message.find("; last read: '"); r != std::string::npos)
            message = message.substr(0, r) + "; last read: '" + Printable(text_.substr(tokenStart, position - tokenStart)) + "'";
        return false;
    }

    size_t tokenStart = 0;  // byte offset of the bad token
    std::string message;

private:
    // The text read, in bytes: the library shows a control character as "<U+001F>".
    static size_t ReadBytes(const std::string& lastRead) {
        size_t bytes = 0;
        // An escape of 8 characters counts as one byte: "a<U+000A>" is 9 characters long and
        // yields 2.
        for (size_t i = 0; i < lastRead.size(); ++bytes)
            i += lastRead.compare(i, 3, "<U+") == 0 && i + 8 <= lastRead.size() && lastRead[i + 7] == '>' ? 8 : 1;
        return bytes;
    }

    static std::string Printable(const std::string& bytes) {
        std::string out;
        // Read as unsigned so that bytes from 0x80 up, as in UTF-8 text, pass unchanged; a signed
        // char would make them negative and treat them as control characters.
        for (unsigned char c : bytes) {
            if (c >= 0x20) {
                out += static_cast<char>(c);
            } else {
                char code[12];
                std::snprintf(code, sizeof code, "<U+%04X>", c);
                out += code;
            }
        }
        return out;
    }

    const std::string& text_;
};

// A JSON pointer token: "~" and "/" escaped ("Body/Wheel:Collider" -> "Body~1Wheel:Collider").
std::string PointerToken(std::string key) {
    // "~" goes first, or the "~" brought in by "~1" would be escaped again. Stepping on by 2
    // passes over the inserted text. "a~/b" becomes "a~0/b" and then "a~0~1b".
    for (size_t p = 0; (p = key.find('~', p)) != std::string::npos; p += 2) key.replace(p, 1, "~0");
    for (size_t p = 0; (p = key.find('/', p)) != std::string::npos; p += 2) key.replace(p, 1, "~1");
    return key;
}

// A prefab instance's components come from the prefab file: give the copy the template's sources,
// object by object (the copy has the template's shape).
void CopySources(const SceneObject& from, SceneObject& to) {
    // Pairs components and children by position, so it must run before anything is added to the
    // copy.
    const auto& a = from.Components();
    const auto& b = to.Components();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) b[i]->SetSource(a[i]->Source());
    for (size_t i = 0; i < from.ChildCount() && i < to.ChildCount(); ++i) CopySources(*from.Child(i), *to.Child(i));
}
}  // namespace

// All that a build keeps between calls of Step. The object array is reached through a pointer into
// doc or prefabRootArray, so neither may change once parsing has set it.
struct SceneBuilder::State {
    std::string file;
    // Declared after file because members are initialised in declaration order and this one copies
    // file. The sources of the components built here share this one string.
    std::shared_ptr<const std::string> sourceFile = std::make_shared<const std::string>(file);
    Kind kind;
    const ProjectSettings& settings;
    std::string contentDir;
    json doc;
    const json* objects = nullptr;  // the array of top-level objects (a prefab: one, its root)
    json prefabRootArray;
    size_t next = 0;
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::vector<FieldError> errors;
    // Handles to fill once all objects exist; they sit in components owned by the trees, which
    // must therefore stay alive until then.
    std::vector<PendingRef> refs;
    bool resolved = false;
    std::map<std::string, std::string> rootPaths;  // root object name -> JSON path of the first

    State(std::string f, Kind k, const ProjectSettings& s, std::string dir)
        : file(std::move(f)), kind(k), settings(s), contentDir(std::move(dir)) {}

    // Only records the problem; the caller decides whether to go on, so one run can count several
    // mistakes.
    void Fail(const std::string& path, const std::string& message) { errors.push_back({path, message}); }

    // A path names a root object by its name, so a second root of the same name can never be
    // reached: say so, naming both.
    void NoteRootName(const std::string& name, const std::string& path) {
        // emplace leaves an existing entry as it is, so first stays the earliest root of that
        // name. A repeat is logged and does not fail the build.
        auto [first, added] = rootPaths.emplace(name, path);
        if (!added)
            Log(file + ": " + path + " and " + first->second + " are both named \"" + name + "\"; references to \"" +
                name + "\" find the first, " + first->second);
    }

    // Works on a fresh object and on a prefab copy alike: a key that is absent leaves the object's
    // value, so an instance keeps what its template set.
    void ReadHeader(const json& j, const std::string& path, SceneObject& o) {
        if (auto it = j.find("name"); it != j.end()) {
            if (it->is_string())
                o.name = it->get<std::string>();
            else
                Fail(path + "/name", "expected a text in quotes, found " + DescribeJson(*it));
        }
        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string())
                Fail(path + "/tag", "expected a tag name, found " + DescribeJson(*it));
            else if (!settings.HasTag(it->get<std::string>()))
                Fail(path + "/tag", "unknown tag " + DescribeJson(*it) + "; add it to \"tags\" in project.json");
            else
                o.tag = it->get<std::string>();
        }
        if (auto it = j.find("layer"); it != j.end()) {
            // -1 stands for a wrong type, an unknown name and a number outside 0..31 alike; one
            // check below reports them all.
            int layer = -1;
            if (it->is_string())
                layer = settings.LayerIndex(it->get<std::string>());
            else if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() < 32)
                layer = static_cast<int>(it->get<long long>());
            if (layer < 0)
                Fail(path + "/layer", "unknown layer " + DescribeJson(*it) +
                                          "; name one of \"layers\" in project.json or give 0..31");
            else
                o.layer = layer;
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (it->is_boolean())
                o.SetActive(it->get<bool>());
            else
                Fail(path + "/active", "expected true or false, found " + DescribeJson(*it));
        }
        // Position, rotation and scale go through the transform's own reader.
        json pose = json::object();
        for (const char* key : {"position", "rotation", "scale"})
            if (j.contains(key)) pose[key] = j[key];
        // The current pose is read first and written back whole, so a part the reader does not set
        // stays as it was.
        Vector3 p = o.GetTransform().LocalPosition(), s = o.GetTransform().LocalScale();
        Quaternion r = o.GetTransform().LocalRotation();
        std::vector<PendingRef> none;
        FieldReader reader(pose, path, errors, none);
        reader("position", p);
        reader("rotation", r);
        reader("scale", s);
        o.GetTransform().SetLocalPosition(p);
        o.GetTransform().SetLocalRotation(r);
        o.GetTransform().SetLocalScale(s);
    }

    void ReadComponent(const json& j, const std::string& path, SceneObject& o) {
        if (!j.is_object()) {
            Fail(path, "expected a component { \"type\": ..., fields }, found " + DescribeJson(j));
            return;
        }
        auto type = j.find("type");
        if (type == j.end() || !type->is_string()) {
            Fail(path + "/type", "every component needs \"type\": \"ComponentName\"");
            return;
        }
        const std::string name = type->get<std::string>();
        if (name == "Transform") {
            Fail(path + "/type", "the transform is built in: set \"position\", \"rotation\" and \"scale\" on the object");
            return;
        }
        Component* c = o.AddComponentByName(name);
        if (!c) {
            Fail(path + "/type", "unknown component type \"" + name + "\"");
            return;
        }
        c->SetSource({sourceFile, path});
        ReadFields(j, path, *c, {"type", "enabled"});
        if (auto it = j.find("enabled"); it != j.end()) {
            if (it->is_boolean())
                c->SetEnabled(it->get<bool>());
            else
                Fail(path + "/enabled", "expected true or false, found " + DescribeJson(*it));
        }
    }

    void ReadFields(const json& j, const std::string& path, Component& c, std::vector<std::string> ignored) {
        // References go to the shared refs list instead of being looked up now, since their target
        // may not be built yet.
        FieldReader reader(j, path, errors, refs, std::move(ignored));
        c.VisitFields(reader);
        reader.Finish(c.Type().name.c_str());
    }

    // Builds one object and, by recursion, its children. Null means no object could be made; other
    // mistakes are recorded and the work goes on. The steps run in a fixed order: prefab copy or
    // new object, header, overrides, components, children.
    std::unique_ptr<SceneObject> BuildObject(const json& j, const std::string& path, int depth) {
        if (!j.is_object()) {
            Fail(path, "expected an object { \"name\": ..., ... }, found " + DescribeJson(j));
            return nullptr;
        }
        // Top-level objects have depth 0, so kMaxDepth levels of children below them are allowed.
        if (depth > kMaxDepth) {
            Fail(path, "objects nested too deep");
            return nullptr;
        }
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::find(kObjectKeys.begin(), kObjectKeys.end(), it.key()) == kObjectKeys.end())
                Fail(path + "/" + it.key(), "unknown key \"" + it.key() +
                                                "\" on an object (use name, tag, layer, active, position, rotation, "
                                                "scale, components, children, or prefab with overrides)");

        std::unique_ptr<SceneObject> o;
        if (auto pf = j.find("prefab"); pf != j.end()) {
            if (!pf->is_string()) {
                Fail(path + "/prefab", "expected a prefab name, found " + DescribeJson(*pf));
                return nullptr;
            }
            std::string err;
            const SceneObject* templ = PrefabLibrary::Get(contentDir, settings, pf->get<std::string>(), &err);
            if (!templ) {
                Fail(path + "/prefab", err);
                return nullptr;
            }
            o = ObjectCopier::Copy(*templ);
            CopySources(*templ, *o);
        } else {
            o = std::make_unique<SceneObject>("Object");
            if (auto ov = j.find("overrides"); ov != j.end())
                Fail(path + "/overrides", "\"overrides\" applies only to a prefab instance");
        }
        ReadHeader(j, path, *o);
        o->GetTransform().SetSource({sourceFile, path});  // where this object's pose is written

        // Applied before "components" and "children" are read, so an override key can reach just
        // what the prefab brought, not what this instance adds.
        if (auto ov = j.find("overrides"); ov != j.end() && j.contains("prefab")) {
            if (!ov->is_object()) {
                Fail(path + "/overrides", "expected { \"Child/Path:ComponentType\": { fields } }");
            } else {
                for (auto it = ov->begin(); it != ov->end(); ++it) ApplyOverride(*o, it.key(), it.value(), path);
            }
        }
        if (auto cs = j.find("components"); cs != j.end()) {
            if (!cs->is_array())
                Fail(path + "/components", "expected a list of components [ ... ]");
            else
                for (size_t i = 0; i < cs->size(); ++i)
                    ReadComponent((*cs)[i], path + "/components/" + std::to_string(i), *o);
        }
        if (auto ch = j.find("children"); ch != j.end()) {
            if (!ch->is_array())
                Fail(path + "/children", "expected a list of objects [ ... ]");
            else
                for (size_t i = 0; i < ch->size(); ++i)
                    if (auto child = BuildObject((*ch)[i], path + "/children/" + std::to_string(i), depth + 1))
                        o->AddChild(std::move(child));
        }
        return o;
    }

    void ApplyOverride(SceneObject& instance, const std::string& key, const json& fields, const std::string& path) {
        std::string opath = path + "/overrides/" + key;
        // The last colon splits the key, so a child name may hold one itself.
        // "Body/Wheel:Collider" gives "Body/Wheel" and "Collider"; ":Collider" addresses the
        // instance's root.
        size_t colon = key.rfind(':');
        if (colon == std::string::npos) {
            Fail(opath, "an override key is \"Child/Path:ComponentType\" (empty path for the root)");
            return;
        }
        std::string childPath = key.substr(0, colon), typeName = key.substr(colon + 1);
        SceneObject* target = childPath.empty() || childPath == "." ? &instance : instance.FindChild(childPath);
        if (!target) {
            Fail(opath, "the prefab has no child \"" + childPath + "\"");
            return;
        }
        Component* component = nullptr;
        for (const auto& c : target->Components())
            if (c->Type().name == typeName) {
                component = c.get();
                break;
            }
        if (!component) {
            Fail(opath, "\"" + (childPath.empty() ? instance.name : childPath) + "\" has no " + typeName);
            return;
        }
        if (!fields.is_object()) {
            Fail(opath, "expected { field: value }");
            return;
        }
        ReadFields(fields, opath, *component, {"enabled"});
        // Replaces the source taken from the template. The key is escaped here because its "/"
        // would otherwise read as a further level of the JSON path.
        component->SetSource({sourceFile, path + "/overrides/" + PointerToken(key)});
        if (auto it = fields.find("enabled"); it != fields.end() && it->is_boolean()) component->SetEnabled(it->get<bool>());
    }

    // In a prefab, paths start below the single root; in a scene, the first part names a root.
    // "Car/Body/Wheel" looks for "Body/Wheel" under the root "Car".
    SceneObject* FindPath(const std::string& path) {
        if (kind == Kind::Prefab) {
            if (roots.empty()) return nullptr;
            if (path.empty() || path == ".") return roots[0].get();
            return roots[0]->FindChild(path);
        }
        size_t slash = path.find('/');
        std::string first = path.substr(0, slash);
        for (auto& r : roots)
            if (r->name == first) {
                if (slash == std::string::npos) return r.get();
                // If this root lacks the child, the loop goes on to a later root of the same name.
                if (SceneObject* found = r->FindChild(path.substr(slash + 1))) return found;
            }
        return nullptr;
    }

    // Settles the collected references, which come in three forms: "prefab:Name",
    // "Path:ComponentType" and "Path" alone. A failure is recorded and the next reference is
    // tried.
    void ResolveRefs() {
        for (const auto& r : refs) {
            // Tested before the split at the colon, which would take "prefab:Car" as a component
            // Car on an object named prefab. The handle gets the shared template itself, not a
            // copy.
            if (r.target.rfind("prefab:", 0) == 0) {
                std::string err;
                const SceneObject* templ = PrefabLibrary::Get(contentDir, settings, r.target.substr(7), &err);
                if (!templ) {
                    Fail(r.jsonPath, err);
                    continue;
                }
                Object* o = r.resolve(const_cast<SceneObject*>(templ));
                if (!o)
                    Fail(r.jsonPath, "prefab \"" + r.target.substr(7) + "\" has no " + r.typeName + " on its root");
                else
                    r.handle->SetObject(o);
                continue;
            }
            std::string path = r.target, typeName;
            if (size_t colon = path.rfind(':'); colon != std::string::npos) {
                typeName = path.substr(colon + 1);
                path = path.substr(0, colon);
            }
            SceneObject* target = FindPath(path);
            if (!target) {
                Fail(r.jsonPath, "dangling reference \"" + r.target + "\": no object at that path");
                continue;
            }
            Object* chosen = nullptr;
            if (!typeName.empty()) {
                // There is no break, so the last component that matches and fits is taken.
                for (const auto& c : target->Components())
                    if (c->Type().name == typeName && r.accepts(c.get())) chosen = c.get();
                if (!chosen) {
                    Fail(r.jsonPath, "\"" + path + "\" has no " + typeName + " that fits a " + r.typeName + " field");
                    continue;
                }
            } else {
                chosen = r.resolve(target);
                if (!chosen) {
                    Fail(r.jsonPath, "\"" + path + "\" has no " + r.typeName);
                    continue;
                }
            }
            r.handle->SetObject(chosen);
        }
        refs.clear();
        // Set even if some references failed; the error list, not this flag, tells success.
        resolved = true;
    }
};

SceneBuilder::SceneBuilder(std::string filePath, Kind kind, const ProjectSettings& settings, std::string contentDir)
    : s_(std::make_unique<State>(std::move(filePath), kind, settings, std::move(contentDir))) {}

// Defined here because destroying the unique_ptr needs the complete State type.
SceneBuilder::~SceneBuilder() = default;

bool SceneBuilder::Parse() {
    std::string text;
    if (!ReadWholeFile(s_->file, kMaxFileBytes, text, error_)) return false;
    return ParseText(text);
}

bool SceneBuilder::ParseText(const std::string& text) {
    const std::string& file = s_->file;
    // Runs before the JSON parser so that too deep a text does not reach it. The limit exceeds
    // kMaxDepth because one level of objects takes several brackets: an object's brace and its
    // "children" array already make two.
    if (NestingDepth(text, kMaxDepth * 4) > kMaxDepth * 4) {
        error_ = file + ": nesting too deep (more than " + std::to_string(kMaxDepth * 4) + " levels of [ and {)";
        return false;
    }
    LocatingDomParser parser(s_->doc, text);
    if (!json::sax_parse(text, &parser)) {
        size_t line, column;
        LineColumn(text, parser.tokenStart, line, column);
        error_ = file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": malformed JSON: " + parser.message;
        return false;
    }
    const json& doc = s_->doc;
    if (!doc.is_object()) {
        error_ = file + ": the file must hold one JSON object";
        return false;
    }
    if (s_->kind == Kind::Scene) {
        auto it = doc.find("objects");
        if (it == doc.end() || !it->is_array()) {
            error_ = file + ": /objects: a scene file needs \"objects\": [ ... ]";
            return false;
        }
        s_->objects = &*it;
    } else {
        auto it = doc.find("root");
        if (it == doc.end() || !it->is_object()) {
            error_ = file + ": /root: a prefab file needs \"root\": { the object }";
            return false;
        }
        // Wraps the root in an array of one so that Step and Progress treat both kinds alike.
        s_->prefabRootArray = json::array({*it});
        s_->objects = &s_->prefabRootArray;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects" && it.key() != "root" && it.key() != "comment" && it.key() != "name") {
            error_ = file + ": /" + it.key() + ": unknown key \"" + it.key() + "\" (a file has \"objects\" or \"root\")";
            return false;
        }
    return true;
}

// Builds up to maxObjects top-level objects, each with its whole subtree. True means there is
// nothing more to do, whether it worked or not, so the caller must also ask Failed().
bool SceneBuilder::Step(size_t maxObjects) {
    if (Failed()) return true;
    if (!s_->objects) {
        error_ = s_->file + ": not parsed";
        return true;
    }
    const json& objects = *s_->objects;
    // A prefab's object gets the path "/root" with no index, since the array around it is not in
    // the file.
    const std::string base = s_->kind == Kind::Scene ? "/objects/" : "/root";
    for (size_t n = 0; n < maxObjects && s_->next < objects.size(); ++n, ++s_->next) {
        std::string path = s_->kind == Kind::Scene ? base + std::to_string(s_->next) : base;
        if (auto o = s_->BuildObject(objects[s_->next], path, 0)) {
            if (s_->kind == Kind::Scene) s_->NoteRootName(o->name, path);
            s_->roots.push_back(std::move(o));
        }
    }
    // References wait for the last object because they may point forward in the file.
    if (s_->next >= objects.size() && !s_->resolved) s_->ResolveRefs();
    if (!s_->errors.empty()) {
        const FieldError& e = s_->errors.front();
        error_ = s_->file + ": " + (e.path.empty() ? "/" : e.path) + ": " + e.message;
        // The first problem is shown in full and the others as a number: three errors end in "(and
        // 2 more)".
        if (s_->errors.size() > 1) error_ += " (and " + std::to_string(s_->errors.size() - 1) + " more)";
        s_->roots.clear();
        return true;
    }
    return s_->resolved;
}

float SceneBuilder::Progress() const {
    // Nothing to divide by: an empty scene counts as 0 until Step has run and as 1 afterwards.
    // Otherwise 3 of 12 objects give 0.25.
    if (!s_->objects || s_->objects->empty()) return s_->resolved ? 1.0f : 0.0f;
    return static_cast<float>(s_->next) / static_cast<float>(s_->objects->size());
}

size_t SceneBuilder::Total() const { return s_->objects ? s_->objects->size() : 0; }

// Moves the trees out, so a second call finds none.
std::vector<std::unique_ptr<SceneObject>> SceneBuilder::TakeRoots() { return std::move(s_->roots); }

}  // namespace kora
