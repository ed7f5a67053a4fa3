/*
 * Resolves an animation clip's curves against a scene object once, then writes their sampled
 * values into components on request. Bind turns each usable curve into a track: a component
 * handle, a field name, an optional channel and a target that picks the write path. Apply walks
 * the tracks in curve order, so when two curves drive the same value the later one wins. Transform
 * rotation takes a detour: its tracks write into shared Euler states, which reach the transforms
 * only after the track loop has finished. Without a successful Bind there are no tracks and Apply
 * does nothing.
 */
#include "platform/anim/ClipBinding.h"

#include "platform/anim/FieldAccess.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"

namespace kora {
namespace {

// "color.a" -> ("color", 3); "localPosition.y" -> ("localPosition", 1); "fillAmount" -> (.., -1).
// A suffix that is not a channel letter stays part of the name.
void SplitChannel(const std::string& property, std::string& field, int& channel, bool colour) {
    // These defaults stand on each exit without a match: the whole name and no channel.
    field = property;
    channel = -1;
    size_t dot = property.rfind('.');
    // Exactly one character may follow the last dot. "color.a" has 7 characters with its dot at 5,
    // and 5 + 2 = 7 passes; a trailing dot or a longer suffix keeps the whole name.
    if (dot == std::string::npos || dot + 2 != property.size()) return;
    const char* letters = colour ? "rgba" : "xyz";
    for (int i = 0; letters[i]; ++i)
        if (property[dot + 1] == letters[i]) {
            field = property.substr(0, dot);
            channel = i;
        }
}

// Returns a reference so that one channel can be assigned in place. An index other than 0 or 1
// lands on z, so callers must rule out -1 first.
float& Channel(Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
float& Channel(Color& c, int i) { return i == 0 ? c.r : (i == 1 ? c.g : (i == 2 ? c.b : c.a)); }

// The transform comes from the object's own accessor, not from the component list. Among several
// components of one type the first wins, so a curve cannot reach the second.
Component* FindComponent(SceneObject& o, const std::string& typeName) {
    if (typeName == "Transform") return &o.GetTransform();
    for (const auto& c : o.Components())
        if (c->Type().name == typeName) return c.get();
    return nullptr;
}

}  // namespace

// Tracks hold raw pointers into the clip's curves, so the clip and its tracks have to be dropped
// together.
void ClipBinding::Clear() {
    clip_.reset();
    tracks_.clear();
    eulers_.clear();
}

std::vector<std::string> ClipBinding::Bind(SceneObject& root, std::shared_ptr<const AnimationClip> clip) {
    Clear();
    // Shared ownership keeps the curves alive for as long as the tracks point at them.
    clip_ = std::move(clip);
    std::vector<std::string> problems;
    if (!clip_) return problems;
    for (size_t i = 0; i < clip_->curves.size(); ++i) {
        const AnimationCurve& curve = clip_->curves[i];
        std::string where = "curve " + std::to_string(i) + " (" + (curve.path.empty() ? "." : curve.path) + ":" +
                            curve.component + "." + curve.property + ")";
        if (curve.keys.empty()) continue;  // nothing to say, nothing to do
        SceneObject* object = (curve.path.empty() || curve.path == ".") ? &root : root.FindChild(curve.path);
        if (!object) {
            problems.push_back(where + ": no child \"" + curve.path + "\" under " + root.Path());
            continue;
        }
        Component* component = FindComponent(*object, curve.component);
        if (!component) {
            problems.push_back(where + ": " + object->Path() + " has no " + curve.component + " component");
            continue;
        }
        Track track{&curve, Handle<Component>(component), Target::Number, -1, {}};
        // The channel letters depend on the field's type, so try the whole name first.
        FieldAccess::Kind kind = FieldAccess::KindOf(*component, curve.property);
        if (kind != FieldAccess::Kind::None) {
            track.field = curve.property;
        } else {
            for (bool colour : {true, false}) {
                std::string field;
                int channel;
                SplitChannel(curve.property, field, channel, colour);
                // The two letter sets share no letter, so at most one of the two passes gets
                // beyond this line.
                if (channel < 0) continue;
                FieldAccess::Kind k = FieldAccess::KindOf(*component, field);
                // The letter must also suit the field's type. "color.x" on a Color field splits in
                // the second pass but does not fit, so kind stays None and the curve is reported
                // as an unknown field.
                bool fits = colour ? k == FieldAccess::Kind::Color
                                   : (k == FieldAccess::Kind::Vector3 || k == FieldAccess::Kind::Rotation);
                if (fits) {
                    kind = k;
                    track.field = field;
                    track.channel = channel;
                    break;
                }
            }
        }
        switch (kind) {
            case FieldAccess::Kind::Float:
            case FieldAccess::Kind::Int:
            case FieldAccess::Kind::Bool: track.target = Target::Number; break;
            case FieldAccess::Kind::Vector3:
            case FieldAccess::Kind::Rotation: track.target = Target::Vector; break;
            case FieldAccess::Kind::Color: track.target = Target::Colour; break;
            case FieldAccess::Kind::None:
                problems.push_back(where + ": " + curve.component + " has no field \"" + curve.property + "\"");
                // This continues the curve loop, not the switch, so no track is stored for the
                // curve.
                continue;
            default:
                problems.push_back(where + ": field \"" + curve.property +
                                   "\" is not a number, bool, vector or colour and cannot be animated");
                continue;
        }
        // KindOf classes a Transform's fields as Vector3, so they arrive here as Target::Vector
        // and are given more specific targets.
        if (auto* t = dynamic_cast<Transform*>(component)) {
            if (track.field == "localPosition") {
                track.target = Target::Position;
            } else if (track.field == "localScale") {
                track.target = Target::Scale;
            } else {
                // KindOf accepts four names on a Transform, so what remains is localRotation or
                // localEulerAngles. Both share the one state kept for that transform.
                track.target = Target::Euler;
                for (size_t e = 0; e < eulers_.size(); ++e)
                    if (eulers_[e].transform == t) track.euler = static_cast<int>(e);
                if (track.euler < 0) {
                    // Seeded with the angles at bind time, so a channel without a curve keeps its
                    // value: starting from (10, 20, 30), a lone y curve yields (10, y, 30).
                    eulers_.push_back({Handle<Transform>(t), t->LocalEulerAngles()});
                    track.euler = static_cast<int>(eulers_.size() - 1);
                }
            }
        }
        tracks_.push_back(std::move(track));
    }
    return problems;
}

void ClipBinding::Apply(float t) {
    for (const Track& track : tracks_) {
        Component* c = track.component.Get();
        if (!c) continue;  // destroyed while playing
        const AnimationCurve& curve = *track.curve;
        switch (track.target) {
            case Target::Position:
            case Target::Scale: {
                // The cast holds because Bind sets these targets only after its dynamic_cast to
                // Transform succeeded.
                auto& tr = static_cast<Transform&>(*c);
                bool position = track.target == Target::Position;
                // A one-channel curve must keep the other two axes, so the current value is read
                // first and a single channel replaced.
                Vector3 v = track.channel < 0 ? curve.SampleVector(t) : (position ? tr.LocalPosition() : tr.LocalScale());
                if (track.channel >= 0) Channel(v, track.channel) = curve.SampleValue(t);
                position ? tr.SetLocalPosition(v) : tr.SetLocalScale(v);
                break;
            }
            case Target::Euler: {
                Vector3& degrees = eulers_[static_cast<size_t>(track.euler)].degrees;
                if (track.channel < 0)
                    degrees = curve.SampleVector(t);
                else
                    Channel(degrees, track.channel) = curve.SampleValue(t);
                break;
            }
            case Target::Number: FieldAccess::SetFloat(*c, track.field, curve.SampleValue(t)); break;
            case Target::Vector: {
                Vector3 v;
                if (track.channel < 0) {
                    v = curve.SampleVector(t);
                } else {
                    // The field is read again for each track, so a channel written by an earlier
                    // track in this same pass is carried along.
                    FieldAccess::GetVector3(*c, track.field, v);
                    Channel(v, track.channel) = curve.SampleValue(t);
                }
                FieldAccess::SetVector3(*c, track.field, v);
                break;
            }
            case Target::Colour: {
                Color col;
                if (track.channel < 0) {
                    col = curve.SampleColor(t);
                } else {
                    FieldAccess::GetColor(*c, track.field, col);
                    Channel(col, track.channel) = curve.SampleValue(t);
                }
                FieldAccess::SetColor(*c, track.field, col);
                break;
            }
        }
    }
    // Set once after the loop, so separate x, y and z curves arrive as one complete rotation and
    // not as three partial ones.
    for (const EulerState& e : eulers_)
        if (Transform* tr = e.transform.Get()) tr->SetLocalEulerAngles(e.degrees);
}

}  // namespace kora
