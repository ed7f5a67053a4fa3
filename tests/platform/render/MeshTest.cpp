/*
 * Checks the geometry of the built-in shapes, of meshes put together with MeshBuilder, and of the
 * names under which MeshLibrary serves them. ExpectWellFormed does the common work by testing
 * winding, normals and outward faces triangle by triangle; the tests add sizes, colours and
 * texture coordinates. Registered meshes live in a library shared by the whole process, so a test
 * that registers a name removes it at the end. The last test goes through a MeshRenderer, which
 * finds its mesh by name.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RenderFixture.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/Primitives.h"

using namespace kora;

namespace {
// Every triangle's winding agrees with its vertex normals, normals are unit length, and (for the
// convex shapes) faces point away from the middle.
void ExpectWellFormed(const Mesh& m, const char* name, bool convex) {
    // A failed ASSERT leaves this helper but not the test that called it; the test is still marked
    // as failed.
    ASSERT_TRUE(m.IsValid()) << name;
    ASSERT_GT(m.TriangleCount(), 0u) << name;
    Vector3 centre;  // inside any convex shape: the mean of its vertices
    for (const auto& v : m.vertices) centre += v.position;
    centre = centre / static_cast<float>(m.vertices.size());
    // Faults are counted and checked once after the loop, so a bad mesh gives three short messages
    // instead of one for each triangle.
    int wrongWinding = 0, inward = 0, badNormal = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const MeshVertex& a = m.vertices[m.indices[i]];
        const MeshVertex& b = m.vertices[m.indices[i + 1]];
        const MeshVertex& c = m.vertices[m.indices[i + 2]];
        // The c edge comes first because of the winding used here. For a = (0,0,0), b = (1,0,0), c
        // = (0,0,1) the result is (0,1,0), so that triangle faces up.
        Vector3 g = Vector3::Cross(c.position - a.position, b.position - a.position);
        // The length of g is twice the triangle's area; close to zero its direction means nothing
        // and would give false alarms.
        if (g.SqrMagnitude() < 1e-14f) continue;  // degenerate slivers at poles
        if (Vector3::Dot(g, a.normal + b.normal + c.normal) <= 0) ++wrongWinding;
        Vector3 mid = (a.position + b.position + c.position) / 3.0f;
        // In a convex shape the way from the middle to a face runs along its outward normal. A
        // flat plane gives exactly 0 here and would fail, so it is passed as not convex.
        if (convex && Vector3::Dot(g, mid - centre) <= 0) ++inward;
        for (const MeshVertex* v : {&a, &b, &c})
            if (std::abs(v->normal.Magnitude() - 1) > 1e-3f) ++badNormal;
    }
    EXPECT_EQ(wrongWinding, 0) << name;
    EXPECT_EQ(inward, 0) << name;
    EXPECT_EQ(badNormal, 0) << name;
}
}  // namespace

// The shapes are one unit in size and centred on the origin, so an object's scale is also its size
// in the world. Plane is the exception, with no height.
TEST(Primitives, FillTheUnitCubeAndFaceOutward) {
    struct Case {
        const char* name;
        bool convex;
        Vector3 size;
    };
    const Case cases[] = {{"Box", true, {1, 1, 1}},  {"Cylinder", true, {1, 1, 1}}, {"Sphere", true, {1, 1, 1}},
                          {"Ramp", true, {1, 1, 1}}, {"Wheel", false, {1, 1, 1}},   {"Plane", false, {1, 0, 1}},
                          {"RoundedBox", true, {1, 1, 1}}};
    for (const Case& c : cases) {
        auto mesh = MeshLibrary::Find(c.name);
        ASSERT_NE(mesh, nullptr) << c.name;
        ExpectWellFormed(*mesh, c.name, c.convex);
        Vector3 size = mesh->GetBounds().Size();
        EXPECT_NEAR(size.x, c.size.x, 1e-3) << c.name;
        EXPECT_NEAR(size.y, c.size.y, 1e-3) << c.name;
        EXPECT_NEAR(size.z, c.size.z, 1e-3) << c.name;
        EXPECT_NEAR(mesh->GetBounds().Center().Magnitude(), 0, 1e-3) << c.name;
    }
    auto plane = MeshLibrary::Find("Plane");
    for (const auto& v : plane->vertices) EXPECT_EQ(v.normal, Vector3(0, 1, 0));
    // The ramp's slope faces up and back toward -Z (you drive up it going +Z).
    auto ramp = MeshLibrary::Find("Ramp");
    bool slope = false;
    for (const auto& v : ramp->vertices)
        if (v.normal.y > 0.5f && v.normal.z < -0.5f) slope = true;
    EXPECT_TRUE(slope);
    // An unknown name gives null and not some replacement shape.
    EXPECT_EQ(MeshLibrary::Find("Teapot"), nullptr);
}

TEST(MeshBuilder, PlacesScaledRotatedPartsWithPerpendicularNormals) {
    MeshBuilder b;
    b.Paint(Color::Hex(0xE53935)).Emissive(Color::Black()).Gloss(0.9f);
    b.AddBox({0, 1, 0}, {2, 0.5f, 4}, Quaternion::Euler(0, 30, 0));
    b.AddBevelBox({0, 2, 0}, {1.2f, 0.5f, 2.2f}, 0.12f);
    // The frame applies to parts added after it, so the two boxes stay around x = 0. The rotated
    // one reaches only to about x = 1.9, which is why x > 4 picks out the wheel alone.
    b.SetFrame({5, 0, 0});
    b.AddWheel({0, 0.3f, 0}, 0.3f, 0.25f);
    Mesh m = b.Build();
    // Build hands over the geometry and leaves the builder empty, ready for another mesh.
    EXPECT_EQ(b.VertexCount(), 0u);  // the builder starts over
    ExpectWellFormed(m, "built", false);

    // The wheel went to the frame at x = 5, diameter 0.6, width 0.25.
    MeshBounds wheel;
    for (const auto& v : m.vertices)
        if (v.position.x > 4) wheel.Encapsulate(v.position);
    EXPECT_NEAR(wheel.Size().x, 0.25f, 1e-3);
    EXPECT_NEAR(wheel.Size().y, 0.6f, 1e-3);
    EXPECT_NEAR(wheel.Center().x, 5, 1e-3);

    // Non-uniform scale: a box stretched along Z keeps its side normals perpendicular to the sides.
    MeshBuilder flat;
    flat.AddBox({}, {1, 1, 10}, Quaternion::Euler(0, 45, 0));
    Mesh stretched = flat.Build();
    for (size_t i = 0; i < stretched.indices.size(); i += 3) {
        const MeshVertex& a = stretched.vertices[stretched.indices[i]];
        const MeshVertex& c = stretched.vertices[stretched.indices[i + 2]];
        // This edge lies in the face, so a dot product of 0 with the normal means the two are
        // perpendicular.
        Vector3 edge = c.position - a.position;
        EXPECT_NEAR(Vector3::Dot(edge, a.normal), 0, 1e-4);
    }
    // Paint is baked into vertex colours (0xAABBGGRR).
    EXPECT_EQ(m.vertices.front().color & 0xFFu, 0xE5u);
}

TEST(MeshBuilder, StripsFaceUpAndTheLibraryServesNewVersions) {
    MeshBuilder b;
    std::vector<Vector3> left, right;
    // Eleven points at steps of 5 run from z = 0 to 50, and the sine bends the strip sideways by
    // up to 4.
    for (int i = 0; i <= 10; ++i) {
        float z = static_cast<float>(i) * 5;
        float x = std::sin(z * 0.05f) * 4;
        left.push_back({x - 3, 0, z});
        right.push_back({x + 3, 0, z});
    }
    b.AddStrip(left, right, 10);
    Mesh road = b.Build();
    ExpectWellFormed(road, "strip", false);
    for (const auto& v : road.vertices) EXPECT_GT(v.normal.y, 0.9f);
    // The tolerance leaves room for the bend, which makes the strip a little longer than its 50 m
    // along z.
    EXPECT_NEAR(road.vertices.back().v, 5.0f, 0.2f);  // ~50 m at one V per 10 m

    EXPECT_FALSE(MeshLibrary::Register("Box", road));  // primitives are reserved
    Mesh broken;
    broken.vertices.resize(3);
    // Index 7 points past the three vertices, so Register must refuse the mesh and leave the name
    // unknown.
    broken.indices = {0, 1, 7};
    EXPECT_FALSE(MeshLibrary::Register("Broken", broken));
    EXPECT_EQ(MeshLibrary::Find("Broken"), nullptr);

    ASSERT_TRUE(MeshLibrary::Register("TestRoad", road));
    // `first` is read again after the name has been given a new mesh, so what Find returned must
    // outlive the replacement. The differing ids are how the two versions are told apart.
    auto first = MeshLibrary::Find("TestRoad");
    MeshBuilder b2;
    b2.AddBox({}, {1, 1, 1});
    ASSERT_TRUE(MeshLibrary::Register("TestRoad", b2.Build()));
    auto second = MeshLibrary::Find("TestRoad");
    EXPECT_NE(first->Id(), second->Id());
    // Six faces with four vertices each: corners are not shared, since each face needs its own
    // normal.
    EXPECT_EQ(second->vertices.size(), 24u);
    EXPECT_TRUE(MeshLibrary::Remove("TestRoad"));
    EXPECT_EQ(MeshLibrary::Find("TestRoad"), nullptr);
}

class MeshRendererLookup : public kora::test::RenderFixture {};

// A renderer stores a name, not a mesh, so registering the name again reaches it without any
// change to the renderer. An unknown name resolves to null, is logged, and leaves the bounds
// empty.
TEST_F(MeshRendererLookup, FollowsReRegistrationAndReportsUnknownNames) {
    MeshBuilder b;
    b.AddBox({}, {1, 1, 1});
    ASSERT_TRUE(MeshLibrary::Register("TestPickup", b.Build()));
    MeshRenderer* r = AddMesh("TestPickup", {0, 0, 0});
    const Mesh* before = r->ResolvedMesh();
    ASSERT_NE(before, nullptr);
    // The builder was emptied by Build, so the second version is a sphere alone, without the box.
    b.AddSphere({}, 0.5f);
    ASSERT_TRUE(MeshLibrary::Register("TestPickup", b.Build()));
    // `before` is just compared here, not read, so it does not matter whether the old mesh still
    // exists.
    EXPECT_NE(r->ResolvedMesh(), before);
    EXPECT_GT(r->ResolvedMesh()->vertices.size(), 24u);

    LogRecord::Clear();
    r->mesh = "NoSuchMesh";
    EXPECT_EQ(r->ResolvedMesh(), nullptr);
    EXPECT_TRUE(LogRecord::Contains("NoSuchMesh"));
    EXPECT_TRUE(r->WorldBounds().IsEmpty());
    MeshLibrary::Remove("TestPickup");
}
