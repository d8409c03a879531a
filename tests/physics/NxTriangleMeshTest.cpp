/*
 * Tests NxTriangleMesh::Create on a unit tetrahedron whose points sit 20 bytes apart, as they
 * would in a vertex with more elements. A created mesh must give back its points packed at 12
 * bytes, its triangles and flags unchanged, its volume and a collision hull. Descriptions with
 * missing, short or out-of-range data must give null. A flat mesh must be kept but have no hull.
 */
#include "physics/NxTriangleMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

/// A tetrahedron's points padded to 20 bytes each, as a vertex with more elements would be.
struct PaddedPoint {
    float x, y, z;
    // extra fills out the 20-byte stride, and its 9s mark the padding, so a reader that took it
    // for a coordinate would produce wrong points.
    float extra[2];
};
const std::vector<PaddedPoint> kPoints = {
    {0, 0, 0, {9, 9}}, {1, 0, 0, {9, 9}}, {0, 1, 0, {9, 9}}, {0, 0, 1, {9, 9}}};
// Four faces of three indices each, over the corners at the origin and at the three unit points;
// this tetrahedron has volume 1/6.
const std::vector<std::uint32_t> kTriangles = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};

NxTriangleMeshDesc Tetrahedron() {
    NxTriangleMeshDesc desc;
    desc.numVertices = 4;
    desc.numTriangles = 4;
    // Each point takes 20 bytes. A triangle stride of 12 holds three 32-bit indices.
    desc.pointStrideBytes = sizeof(PaddedPoint);
    desc.triangleStrideBytes = 12;
    desc.points = kPoints.data();
    desc.triangles = kTriangles.data();
    desc.flags = 12;
    return desc;
}

} // namespace

TEST(NxTriangleMeshTest, KeepsEveryPointAndTriangleInOrder) {
    const auto mesh = NxTriangleMesh::Create(Tetrahedron());
    ASSERT_NE(mesh, nullptr);
    NxTriangleMeshDesc saved;
    mesh->saveToDesc(saved);
    ASSERT_EQ(saved.numVertices, 4u);
    ASSERT_EQ(saved.numTriangles, 4u);
    // The saved points come back packed at 12 bytes, with the padding dropped.
    EXPECT_EQ(saved.pointStrideBytes, 12u);
    EXPECT_EQ(saved.triangleStrideBytes, 12u);
    EXPECT_EQ(saved.flags, 12u);
    const auto* points = static_cast<const float*>(saved.points);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(points[3 * i], kPoints[i].x);
        EXPECT_EQ(points[3 * i + 1], kPoints[i].y);
        EXPECT_EQ(points[3 * i + 2], kPoints[i].z);
    }
    // The 48 bytes are all 12 indices at 4 bytes each.
    EXPECT_EQ(0, std::memcmp(saved.triangles, kTriangles.data(), 48));
    EXPECT_NEAR(mesh->getMassProperties().volume, 1.0f / 6, 1e-6);
    EXPECT_NE(mesh->getCollisionHull(), nullptr);
}

TEST(NxTriangleMeshTest, RefusesDescriptionsItCannotRead) {
    const std::vector<std::uint32_t> outOfRange = {0, 1, 4};
    const PaddedPoint nan{std::numeric_limits<float>::quiet_NaN(), 0, 0, {}};
    const std::vector<PaddedPoint> withNan = {kPoints[0], kPoints[1], nan, kPoints[3]};
    const struct {
        const char* name;
        void (*change)(NxTriangleMeshDesc&);
    } cases[] = {
        {"no points", [](NxTriangleMeshDesc& d) { d.numVertices = 0; }},
        {"no triangles", [](NxTriangleMeshDesc& d) { d.numTriangles = 0; }},
        {"null points", [](NxTriangleMeshDesc& d) { d.points = nullptr; }},
        {"null triangles", [](NxTriangleMeshDesc& d) { d.triangles = nullptr; }},
        {"short point stride", [](NxTriangleMeshDesc& d) { d.pointStrideBytes = 8; }},
        {"short triangle stride", [](NxTriangleMeshDesc& d) { d.triangleStrideBytes = 6; }},
    };
    // Each case changes one field of a fresh tetrahedron. A point stride of 8 cannot hold three
    // floats, and a triangle stride of 6 cannot hold three 32-bit indices.
    for (const auto& c : cases) {
        NxTriangleMeshDesc desc = Tetrahedron();
        c.change(desc);
        EXPECT_EQ(NxTriangleMesh::Create(desc), nullptr) << c.name;
    }
    NxTriangleMeshDesc desc = Tetrahedron();
    desc.numTriangles = 1;
    // One triangle names point 4, while only points 0 to 3 exist.
    desc.triangles = outOfRange.data();
    EXPECT_EQ(NxTriangleMesh::Create(desc), nullptr) << "index past the last point";
    desc = Tetrahedron();
    desc.points = withNan.data();
    EXPECT_EQ(NxTriangleMesh::Create(desc), nullptr) << "a point that is not a number";
}

TEST(NxTriangleMeshTest, FlatMeshIsKeptButHasNoHull) {
    // Three points in y = 0, used with the first triangle of kTriangles, (0, 2, 1); the stride of
    // 20 still matches PaddedPoint.
    const std::vector<PaddedPoint> flat = {{0, 0, 0, {}}, {1, 0, 0, {}}, {0, 0, 1, {}}};
    NxTriangleMeshDesc desc = Tetrahedron();
    desc.numVertices = 3;
    desc.numTriangles = 1;
    desc.points = flat.data();
    const auto mesh = NxTriangleMesh::Create(desc);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getMassProperties().volume, 0);
    EXPECT_EQ(mesh->getCollisionHull(), nullptr);
}
