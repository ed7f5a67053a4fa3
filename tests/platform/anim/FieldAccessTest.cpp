/*
 * Checks access to component fields by their name as text, on a plain widget, on a component with
 * a guarded field and on the Transform. A setter returns whether the field exists and accepts the
 * value; a getter does the same and hands the value back through its last argument. A refused
 * write must change nothing, and an accepted one must pass through the field's own setter where it
 * has one.
 */
#include <gtest/gtest.h>

#include "AnimFixture.h"
#include "TestComponents.h"
#include "platform/anim/FieldAccess.h"

using namespace kora;
using namespace kora::test;

class FieldAccessTest : public AnimFixture {};

TEST_F(FieldAccessTest, ReadsAndWritesEachKindByName) {
    auto* w = world->CreateObject("W")->AddComponent<ProbeWidget>();
    EXPECT_TRUE(FieldAccess::SetFloat(*w, "fillAmount", 0.25f));
    EXPECT_FLOAT_EQ(w->fillAmount, 0.25f);
    EXPECT_TRUE(FieldAccess::SetColor(*w, "color", Color(1, 0, 0, 0.5f)));
    EXPECT_EQ(w->color, Color(1, 0, 0, 0.5f));
    EXPECT_TRUE(FieldAccess::SetVector3(*w, "anchoredPosition", {1, 2, 3}));
    EXPECT_EQ(w->anchoredPosition, Vector3(1, 2, 3));
    EXPECT_TRUE(FieldAccess::SetText(*w, "text", "Lap 2/3"));
    EXPECT_EQ(w->text, "Lap 2/3");

    float f = 0;
    Color c;
    Vector3 v;
    std::string t;
    // The value is compared only after the getter succeeds. Exact equality works because 0.25 has
    // an exact float form.
    EXPECT_TRUE(FieldAccess::GetFloat(*w, "fillAmount", f) && f == 0.25f);
    EXPECT_TRUE(FieldAccess::GetColor(*w, "color", c) && c == Color(1, 0, 0, 0.5f));
    EXPECT_TRUE(FieldAccess::GetVector3(*w, "anchoredPosition", v) && v == Vector3(1, 2, 3));
    EXPECT_TRUE(FieldAccess::GetText(*w, "text", t) && t == "Lap 2/3");
}

TEST_F(FieldAccessTest, ConvertsNumbersAndRefusesMismatches) {
    auto* w = world->CreateObject("W")->AddComponent<ProbeWidget>();
    // Numbers reach int (rounded, clamped) and bool (above one half) fields.
    EXPECT_TRUE(FieldAccess::SetFloat(*w, "count", 2.6f));
    EXPECT_EQ(w->count, 3);
    // 1e20 is far beyond an int, and converting such a float directly is undefined in C++, so the
    // clamp has to come before the conversion.
    EXPECT_TRUE(FieldAccess::SetFloat(*w, "count", 1e20f));
    EXPECT_EQ(w->count, 2147483647);
    EXPECT_TRUE(FieldAccess::SetFloat(*w, "visible", 0.75f));
    EXPECT_TRUE(w->visible);
    // Rotations travel as Euler degrees.
    EXPECT_TRUE(FieldAccess::SetVector3(*w, "tilt", {0, 90, 0}));
    Vector3 e;
    ASSERT_TRUE(FieldAccess::GetVector3(*w, "tilt", e));
    // Turning degrees into a rotation and back is not exact, hence the tolerance.
    EXPECT_NEAR(e.y, 90, 1e-3);

    w->fillAmount = 0.5f;
    w->text = "keep";
    struct Case {
        const char* field;
        bool ok;
    };
    // A missing field or a type that does not convert leaves the component untouched.
    for (Case k : {Case{"missing", false}, Case{"text", false}, Case{"numbers", false}, Case{"color", false}})
        EXPECT_EQ(FieldAccess::SetFloat(*w, k.field, 9), k.ok) << k.field;
    // Text is not parsed into a number, just as a number is not written into a text field above.
    EXPECT_FALSE(FieldAccess::SetText(*w, "fillAmount", "9"));
    EXPECT_FALSE(FieldAccess::SetColor(*w, "anchoredPosition", Color::Red()));
    EXPECT_FLOAT_EQ(w->fillAmount, 0.5f);
    EXPECT_EQ(w->text, "keep");
    // Other means that the field exists but has a type this access does not handle; None means
    // there is no such field.
    EXPECT_EQ(FieldAccess::KindOf(*w, "numbers"), FieldAccess::Kind::Other);
    EXPECT_EQ(FieldAccess::KindOf(*w, "missing"), FieldAccess::Kind::None);
}

TEST_F(FieldAccessTest, WritesGoThroughSettersOfGuardedAndTransformFields) {
    SceneObject* o = world->CreateObject("O");
    auto* g = o->AddComponent<ProbeGuarded>();
    EXPECT_TRUE(FieldAccess::SetFloat(*g, "level", 4));
    EXPECT_FLOAT_EQ(g->Level(), 1) << "the component's own clamp applies";
    // The count shows that the write called the component's setter once; storing 4 straight into
    // the field would skip both the clamp and the count.
    EXPECT_EQ(g->writes, 1);

    Transform& tr = o->GetTransform();
    unsigned before = tr.Version();
    EXPECT_TRUE(FieldAccess::SetVector3(tr, "localPosition", {1, 2, 3}));
    EXPECT_TRUE(FieldAccess::SetVector3(tr, "localScale", {2, 2, 2}));
    EXPECT_TRUE(FieldAccess::SetVector3(tr, "localEulerAngles", {0, 45, 0}));
    // The check asks for a higher version and not for an exact one, so the number of steps per
    // write may change.
    EXPECT_GT(tr.Version(), before) << "physics must see animated moves";
    EXPECT_EQ(tr.LocalPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(tr.LocalScale(), Vector3(2, 2, 2));
    EXPECT_NEAR(tr.LocalEulerAngles().y, 45, 1e-3);
    // The local fields can be written by name, but the world position is refused.
    EXPECT_FALSE(FieldAccess::SetVector3(tr, "position", {}));
}
