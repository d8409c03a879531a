/*
 * Checks MassProperties::FromMesh on boxes built from BoxGeometry, whose volume of 48, centroid
 * and principal moments are known in closed form. Solid holds points and 32-bit triangle indices
 * and passes them on together with a triangle count. Box moves BoxGeometry's points by a rotation
 * and a centre. The tests cover reversed winding, a missing face, a turned box's principal axes,
 * two disjoint cubes in one mesh, and flat or empty input.
 */
#include "physics/MassProperties.h"

#include "BoardScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

struct Solid {
    std::vector<NxVec3> points;
    std::vector<std::uint32_t> triangles;

    // The triangle count is the index count divided by three; an empty Solid passes zero points
    // and zero triangles.
    MassProperties Compute() const {
        return MassProperties::FromMesh(points.data(), std::uint32_t(points.size()), triangles.data(),
                                        std::uint32_t(triangles.size() / 3));
    }
};

/// A box of size centred at centre, turned by rotation; 24 vertices, clockwise front faces.
Solid Box(const NxVec3& size, const NxVec3& centre, const NxMat33& rotation = NxMat33()) {
    const MeshGeometry geometry = BoxGeometry(size, false);
    Solid solid;
    for (const NxVec3& p : geometry.points) {
        // The box is turned about its own centre before it is moved, so its centroid is exactly
        // centre.
        solid.points.push_back(rotation * p + centre);
    }
    // assign widens the 16-bit indices to 32 bits.
    solid.triangles.assign(geometry.indices.begin(), geometry.indices.end());
    return solid;
}

/// Box of 2 x 4 x 6: volume 48, moments 48/12 (y^2 + z^2) and so on about its centre.
const NxVec3 kSize{2, 4, 6};
// At unit density the mass is 48. The x moment is 48/12 * (4*4 + 6*6) = 4 * 52 = 208, the y moment
// is 4 * (4 + 36) = 160, and the z moment is 4 * (4 + 16) = 80.
const NxVec3 kMoments{208, 160, 80};

} // namespace

TEST(MassPropertiesTest, BoxHasItsVolumeCentroidAndMomentsWhateverTheWindingOrOpenness) {
    const NxVec3 centre{1, 2, 3};
    Solid closed = Box(kSize, centre);
    Solid inverted = closed;
    // Swapping the second and third corner of each triangle reverses the winding of every face.
    for (std::size_t t = 0; t < inverted.triangles.size(); t += 3) {
        std::swap(inverted.triangles[t + 1], inverted.triangles[t + 2]);
    }
    Solid open = closed;
    // The last six indices are the two triangles of the last quad BoxGeometry adds, which is the
    // face at -z.
    open.triangles.resize(open.triangles.size() - 6); // without its last face: the hull stands in

    const struct {
        const char* name;
        const Solid& solid;
    } cases[] = {{"closed", closed}, {"inverted winding", inverted}, {"open", open}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MassProperties mass = c.solid.Compute();
        EXPECT_NEAR(mass.volume, 48, 1e-4);
        EXPECT_NEAR(mass.centroid.x, centre.x, 1e-5);
        EXPECT_NEAR(mass.centroid.y, centre.y, 1e-5);
        EXPECT_NEAR(mass.centroid.z, centre.z, 1e-5);
        EXPECT_NEAR(mass.principalInertia.x, kMoments.x, 1e-3);
        EXPECT_NEAR(mass.principalInertia.y, kMoments.y, 1e-3);
        EXPECT_NEAR(mass.principalInertia.z, kMoments.z, 1e-3);
        EXPECT_EQ(mass.principalAxes, NxMat33()) << "an axis-aligned box is already diagonal";
    }
}

TEST(MassPropertiesTest, PrincipalAxesFollowATurnedBox) {
    NxMat33 turn;
    turn.rotY(std::numbers::pi_v<float> / 6);
    const MassProperties mass = Box(kSize, {-5, 0, 7}, turn).Compute();
    const float moments[3] = {kMoments.x, kMoments.y, kMoments.z};
    const float found[3] = {mass.principalInertia.x, mass.principalInertia.y, mass.principalInertia.z};
    // The principal moments may come in any order. Each found moment k is therefore matched to the
    // nearest known moment j, and axis k must then be parallel to the turned box's axis j. The
    // absolute dot product accepts either sign.
    for (int k = 0; k < 3; ++k) {
        const int j = int(std::min_element(moments, moments + 3,
                                           [&](float a, float b) {
                                               return std::abs(a - found[k]) < std::abs(b - found[k]);
                                           }) -
                          moments);
        EXPECT_NEAR(found[k], moments[j], 1e-2);
        EXPECT_NEAR(std::abs(mass.principalAxes.getColumn(k).dot(turn.getColumn(j))), 1, 1e-5)
            << "principal axis " << k << " is the box's axis " << j;
    }
    EXPECT_NEAR(mass.volume, 48, 1e-3);
}

TEST(MassPropertiesTest, ClosedConcaveMeshCountsOnlyItsOwnVolume) {
    Solid pair = Box({1, 1, 1}, {0, 0, 0});
    const Solid second = Box({1, 1, 1}, {2, 0, 0});
    for (const std::uint32_t index : second.triangles) {
        // The offset must be the first box's point count (24), read before the second box's points
        // are appended on the next line.
        pair.triangles.push_back(index + std::uint32_t(pair.points.size()));
    }
    pair.points.insert(pair.points.end(), second.points.begin(), second.points.end());
    const MassProperties mass = pair.Compute();
    // The cubes span x from -0.5 to 0.5 and from 1.5 to 2.5. Each has volume 1, so the centroid's
    // x lies midway, at 1.
    EXPECT_NEAR(mass.volume, 2, 1e-5) << "two cubes, not the hull of 3 around them";
    EXPECT_NEAR(mass.centroid.x, 1, 1e-5);
}

TEST(MassPropertiesTest, FlatOrEmptyPointsHaveNoVolume) {
    // Four points in the plane y = 0 enclose nothing, and Solid{} has no points or triangles at
    // all.
    const Solid quad{{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, 1, 2, 0, 2, 3}};
    EXPECT_EQ(quad.Compute().volume, 0);
    EXPECT_EQ(Solid{}.Compute().volume, 0);
}
