/*
 * Moves declared field values between C++ objects and JSON, in both directions. On reading, each
 * typed method gets its value through Take, checks it, then assigns it or records an error with
 * its path and carries on, so one pass can report several problems. An absent key leaves the field
 * at the value it had. Lists and records recurse through fresh visitors that share the error and
 * reference vectors. References are only collected here, as paths on reading and as indexes on
 * writing; the caller connects them afterwards.
 */
#include "platform/core/FieldJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/SceneObject.h"

namespace kora {

using nlohmann::json;

// Text over 60 bytes is cut to 57 plus three dots, so a huge value cannot flood an error message.
std::string DescribeJson(const json& v) {
    std::string text = v.dump();
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

namespace {
// Leaves out unchanged on failure. The range test precedes the cast because converting a double
// beyond float's range is undefined: 1e39 is refused.
bool ReadNumber(const json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

// On failure some components may already be written, as with [1, 2, "a"], so callers pass a
// temporary. The size test also refuses objects with extra keys.
bool ReadVec3(const json& j, Vector3& v) {
    if (j.is_array() && j.size() == 3) {
        return ReadNumber(j[0], v.x) && ReadNumber(j[1], v.y) && ReadNumber(j[2], v.z);
    }
    if (j.is_object() && j.size() == 3 && j.contains("x") && j.contains("y") && j.contains("z")) {
        return ReadNumber(j["x"], v.x) && ReadNumber(j["y"], v.y) && ReadNumber(j["z"], v.z);
    }
    return false;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ReadColor(const json& j, Color& c) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        // Alpha stays 1 when the input has no fourth channel. "#FF8000" is read in pairs at 1, 3
        // and 5, giving 1, 128/255 (about 0.5) and 0.
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) return false;
            ch[k] = (hi * 16 + lo) / 255.0f;
        }
        c = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i)
            if (!ReadNumber(j[i], ch[i])) return false;
        c = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    return false;
}

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) {
        if (n.empty()) continue;
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out.empty() ? "none" : out;
}
}  // namespace

// ---------------- FieldReader ----------------

FieldReader::FieldReader(const json& object, std::string jsonPath, std::vector<FieldError>& errors,
                         std::vector<PendingRef>& refs, std::vector<std::string> ignoredKeys)
    : object_(object), path_(std::move(jsonPath)), errors_(errors), refs_(refs), ignored_(std::move(ignoredKeys)) {}

FieldReader::~FieldReader() = default;

void FieldReader::Fail(const std::string& path, const std::string& message) { errors_.push_back({path, message}); }

// Returns nullptr when there is no value to read. The name is noted as declared even if its key is
// absent, because Finish also lists these names in its error message.
const json* FieldReader::Take(const char* name, std::string& path) {
    if (name[0] == '\0') {  // a list element
        path = elementPath_;
        return element_;
    }
    declared_.emplace_back(name);
    if (!object_.is_object()) return nullptr;
    auto it = object_.find(name);
    if (it == object_.end()) return nullptr;
    path = path_ + "/" + name;
    return &*it;
}

void FieldReader::Finish(const char* ownerTypeName) {
    if (!object_.is_object()) return;
    for (auto it = object_.begin(); it != object_.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(declared_.begin(), declared_.end(), key) != declared_.end()) continue;
        if (std::find(ignored_.begin(), ignored_.end(), key) != ignored_.end()) continue;
        Fail(path_ + "/" + key, "unknown field \"" + key + "\" on " + ownerTypeName +
                                    " (its fields are: " + Join(declared_) + ")");
    }
}

void FieldReader::Bool(const char* name, bool& v) {
    std::string p;
    const json* j = Take(name, p);
    if (!j) return;
    if (j->is_boolean())
        v = j->get<bool>();
    else
        Fail(p, "expected true or false, found " + DescribeJson(*j));
}

void FieldReader::Int(const char* name, int& v) {
    std::string p;
    const json* j = Take(name, p);
    if (!j) return;
    if (j->is_number()) {
        double d = j->get<double>();
        // 3.0 passes as 3 while 2.5 does not. The limits are checked on the double, since casting
        // one outside int's range is undefined.
        if (d == std::floor(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) {
            v = static_cast<int>(d);
            return;
        }
    }
    Fail(p, "expected a whole number (32-bit), found " + DescribeJson(*j));
}

void FieldReader::Float(const char* name, float& v) {
    std::string p;
    const json* j = Take(name, p);
    if (!j) return;
    if (!ReadNumber(*j, v)) Fail(p, "expected a number, found " + DescribeJson(*j));
}

void FieldReader::Text(const char* name, std::string& v) {
    std::string p;
    const json* j = Take(name, p);
    if (!j) return;
    if (j->is_string())
        v = j->get<std::string>();
    else
        Fail(p, "expected a text in quotes, found " + DescribeJson(*j));
}

void FieldReader::Vec3(const char* name, Vector3& v) {
    std::string p;
    const json* j = Take(name, p);
    if (!j) return;
    Vector3 tmp;
    if (ReadVec3(*j, tmp))
        v = tmp;
    else
        Fail(p, "expected three numbers [x, y, z], found " + DescribeJson(*j));
}

void FieldReader::Rotation(const char* name, Quaternion& v) {
    std::string p;
    const json* j = Take(name, p);
    if (!j) return;
    Vector3 e;
    float qx, qy, qz, qw;
    // A fourth member w marks a quaternion, the form FieldWriter produces. If x, y or z is
    // missing, the null default fails ReadNumber, and four members also fail ReadVec3, so the
    // value ends in the error.
    if (j->is_object() && j->size() == 4 && j->contains("w") && ReadNumber(j->value("x", json()), qx) &&
        ReadNumber(j->value("y", json()), qy) && ReadNumber(j->value("z", json()), qz) &&
        ReadNumber(j->value("w", json()), qw))
        v = Quaternion(qx, qy, qz, qw).Normalized();
    else if (ReadVec3(*j, e))
        v = Quaternion::Euler(e);
    else
        Fail(p, "expected Euler angles in degrees [x, y, z], found " + DescribeJson(*j));
}

void FieldReader::Col(const char* name, Color& v) {
    std::string p;
    const json* j = Take(name, p);
    if (!j) return;
    Color c;
    if (ReadColor(*j, c))
        v = c;
    else
        Fail(p, "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)] in 0..1, found " +
                    DescribeJson(*j));
}

void FieldReader::Enum(const char* name, int& v, const EnumInfo& info) {
    std::string p;
    const json* j = Take(name, p);
    if (!j) return;
    if (j->is_string() && info.names) {
        const std::string& s = j->get_ref<const std::string&>();
        for (int i = 0; i < info.count; ++i)
            if (s == info.names[i]) {
                v = i;
                return;
            }
    } else if (j->is_number_integer()) {
        long long n = j->get<long long>();
        // With three names, only 0 to 2 are accepted; without registered names there is no member
        // count to check against. Unlike in Int, 2.0 is refused, because it is stored as floating
        // point.
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max() &&
            (info.count == 0 || (n >= 0 && n < info.count))) {
            v = static_cast<int>(n);
            return;
        }
    }
    std::vector<std::string> names;
    for (int i = 0; i < info.count; ++i) names.emplace_back(info.names[i]);
    Fail(p, "expected one of: " + Join(names) + (info.count ? " (or its number)" : " (a number)") + ", found " +
                DescribeJson(*j));
}

void FieldReader::Ref(const char* name, RefSlot& slot) {
    std::string p;
    const json* j = Take(name, p);
    if (!j) return;
    if (j->is_null()) {
        slot.handle.Reset();
        return;
    }
    if (!j->is_string()) {
        Fail(p, std::string("expected a path to a ") + slot.typeName +
                    " (\"Parent/Child\", \"prefab:Name\") or null, found " + DescribeJson(*j));
        return;
    }
    std::string target = j->get<std::string>();
    if (target.empty()) {
        slot.handle.Reset();
        return;
    }
    // The target may not exist yet, so the handle keeps its present value and its address is
    // queued. The field must not move in memory until the pending references are resolved.
    refs_.push_back({&slot.handle, slot.typeName, slot.resolve, slot.accepts, target, p});
}

void FieldReader::List(const char* name, ListSlot& list) {
    std::string p;
    const json* j = Take(name, p);
    if (!j) return;
    if (!j->is_array()) {
        Fail(p, "expected a list [ ... ], found " + DescribeJson(*j));
        return;
    }
    // Resized once, before any element is visited: growing later could move elements whose handle
    // addresses are already in refs_. Elements that existed before keep whatever the JSON does not
    // mention.
    list.Resize(j->size());
    for (size_t i = 0; i < j->size(); ++i) {
        // Elements are visited under an empty name, so Take returns element_ and never looks in
        // object_. The second entry of a list at /a gets the path /a/1.
        FieldReader element(object_, path_, errors_, refs_);
        element.element_ = &(*j)[i];
        element.elementPath_ = p + "/" + std::to_string(i);
        list.VisitElement(i, element);
    }
}

void FieldReader::Struct(const char* name, StructSlot& s) {
    std::string p;
    const json* j = Take(name, p);
    if (!j) return;
    if (!j->is_object()) {
        Fail(p, "expected an object { ... }, found " + DescribeJson(*j));
        return;
    }
    // A separate reader has its own declared names, so Finish checks this record's keys alone. The
    // ignored keys are not passed on and apply to the outer object only.
    FieldReader nested(*j, p, errors_, refs_);
    s.Visit(nested);
    nested.Finish("this record");
}

// ---------------- FieldWriter ----------------

FieldWriter::FieldWriter(json& out, std::vector<Object*>& refs) : out_(out), refs_(refs) {
    // An existing object keeps its keys, apart from those written again; any other value is
    // replaced.
    if (!out_.is_object()) out_ = json::object();
}

// Inside a list the empty name stands for the element itself, so the value goes to element_ and
// not under a key.
void FieldWriter::Put(const char* name, json value) {
    if (name[0] == '\0' && element_)
        *element_ = std::move(value);
    else
        out_[name] = std::move(value);
}

void FieldWriter::Bool(const char* name, bool& v) { Put(name, v); }
void FieldWriter::Int(const char* name, int& v) { Put(name, v); }
void FieldWriter::Float(const char* name, float& v) { Put(name, v); }
void FieldWriter::Text(const char* name, std::string& v) { Put(name, v); }
void FieldWriter::Vec3(const char* name, Vector3& v) { Put(name, json::array({v.x, v.y, v.z})); }
void FieldWriter::Rotation(const char* name, Quaternion& v) {
    // Copies keep the exact rotation; Euler angles would lose precision near the poles.
    Put(name, json::object({{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}}));
}
void FieldWriter::Col(const char* name, Color& v) { Put(name, json::array({v.r, v.g, v.b, v.a})); }
// Writes the number, not the name, so a copy does not depend on registered names.
void FieldWriter::Enum(const char* name, int& v, const EnumInfo&) { Put(name, v); }
void FieldWriter::Ref(const char* name, RefSlot& slot) {
    Object* o = slot.handle.GetObject();
    if (!o) {
        Put(name, nullptr);
        return;
    }
    // With refs_ empty at the start, the first reference becomes "$id:0". An object met twice is
    // stored twice under two numbers. Nested writers share refs_, so the numbering runs on through
    // lists and records.
    refs_.push_back(o);
    Put(name, "$id:" + std::to_string(refs_.size() - 1));
}
void FieldWriter::List(const char* name, ListSlot& list) {
    json arr = json::array();
    for (size_t i = 0; i < list.Size(); ++i) {
        json element;
        // The constructor needs an object to write to, but the element may be a plain number or
        // text, so its value arrives through element_ and scratch is dropped.
        json scratch = json::object();
        FieldWriter w(scratch, refs_);
        w.element_ = &element;
        list.VisitElement(i, w);
        arr.push_back(std::move(element));
    }
    Put(name, std::move(arr));
}
void FieldWriter::Struct(const char* name, StructSlot& s) {
    json obj = json::object();
    FieldWriter w(obj, refs_);
    s.Visit(w);
    Put(name, std::move(obj));
}

}  // namespace kora
