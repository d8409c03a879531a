/*
 * Computes the volume, centre of mass and principal inertia of a unit-density solid from a
 * triangle mesh. FromMesh takes the bounding-box centre as a reference point. It welds vertices to
 * test whether the mesh is closed, then sums signed tetrahedron integrals over either the mesh's
 * triangles or a fan of its convex hull's faces. The sums are sign-corrected, moved to the
 * centroid and turned into an inertia tensor that Bullet diagonalizes.
 */
#include "physics/MassProperties.h"

#include <LinearMath/btConvexHullComputer.h>
#include <LinearMath/btMatrix3x3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using Vec = std::array<double, 3>;

/// Signed volume integrals of the tetrahedra from the origin over each triangle, in double
/// precision about a reference point near the mesh so that far-off meshes keep their digits.
struct VolumeIntegrals {
    double volume = 0;
    Vec first{};                 ///< integral of x over the volume
    std::array<Vec, 3> second{}; ///< integral of x x^T over the volume

    // Each triangle adds the tetrahedron (origin, a, b, c); det is six times its signed volume.
    // Example: a=(1,0,0), b=(0,1,0), c=(0,0,1) gives det 1, volume 1/6 and first moments 1/24, so
    // the centroid first/volume is (1/4, 1/4, 1/4).
    void AddTriangle(const Vec& a, const Vec& b, const Vec& c) {
        const double det = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                           a[2] * (b[0] * c[1] - b[1] * c[0]);
        volume += det / 6.0;
        Vec sum{};
        for (int i = 0; i < 3; ++i) {
            sum[i] = a[i] + b[i] + c[i];
            first[i] += det * sum[i] / 24.0;
        }
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // Closed-form second moment of a tetrahedron at the origin: det/120 times the
                // outer products of a, b, c and their sum.
                second[i][j] += det / 120.0 * (a[i] * a[j] + b[i] * b[j] + c[i] * c[j] + sum[i] * sum[j]);
            }
        }
    }
};

Vec Relative(const NxVec3& p, const Vec& origin) {
    return {p.x - origin[0], p.y - origin[1], p.z - origin[2]};
}

/// True when every directed edge has a partner running the other way, with vertices welded by
/// exact position (render meshes duplicate vertices along texture seams).
bool IsClosed(const NxVec3* points, std::uint32_t pointCount, const std::uint32_t* triangles,
              std::uint32_t triangleCount) {
    std::vector<std::uint32_t> order(pointCount);
    for (std::uint32_t i = 0; i < pointCount; ++i) {
        order[i] = i;
    }
    const auto key = [points](std::uint32_t i) { return std::array{points[i].x, points[i].y, points[i].z}; };
    // Sorting by exact coordinates puts equal positions side by side, so each run of equal keys
    // gets one welded id.
    std::sort(order.begin(), order.end(),
              [&key](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    std::vector<std::uint32_t> welded(pointCount);
    std::uint32_t id = 0;
    for (std::uint32_t k = 0; k < pointCount; ++k) {
        if (k > 0 && key(order[k]) != key(order[k - 1])) {
            ++id;
        }
        welded[order[k]] = id;
    }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reversed;
    edges.reserve(3 * std::size_t{triangleCount});
    reversed.reserve(3 * std::size_t{triangleCount});
    for (std::uint32_t t = 0; t < triangleCount; ++t) {
        for (int e = 0; e < 3; ++e) {
            const std::uint32_t from = welded[triangles[3 * t + e]];
            const std::uint32_t to = welded[triangles[3 * t + (e + 1) % 3]];
            // Edges whose ends weld to one point are dropped, so degenerate slivers do not count
            // as unmatched.
            if (from != to) {
                edges.emplace_back(from, to);
                reversed.emplace_back(to, from);
            }
        }
    }
    std::sort(edges.begin(), edges.end());
    std::sort(reversed.begin(), reversed.end());
    // After sorting, the lists are equal only when each directed edge occurs as often as its
    // opposite; a mesh with no usable edge counts as open.
    return !edges.empty() && edges == reversed;
}

/// Integrals of the closed mesh itself.
VolumeIntegrals IntegrateMesh(const NxVec3* points, const std::uint32_t* triangles,
                              std::uint32_t triangleCount, const Vec& origin) {
    VolumeIntegrals sums;
    for (std::uint32_t t = 0; t < triangleCount; ++t) {
        sums.AddTriangle(Relative(points[triangles[3 * t]], origin),
                         Relative(points[triangles[3 * t + 1]], origin),
                         Relative(points[triangles[3 * t + 2]], origin));
    }
    return sums;
}

/// Integrals of the convex hull of the points; zero volume when they are flat.
VolumeIntegrals IntegrateHull(const NxVec3* points, std::uint32_t pointCount, const Vec& origin) {
    std::vector<Vec> coords(pointCount);
    for (std::uint32_t i = 0; i < pointCount; ++i) {
        coords[i] = Relative(points[i], origin);
    }
    btConvexHullComputer hull;
    VolumeIntegrals sums;
    // The double overload reads one Vec per stride with zero shrink; a negative return leaves zero
    // integrals, which FromMesh rejects.
    if (hull.compute(coords.data()->data(), sizeof(Vec), int(pointCount), 0, 0) < 0) {
        return sums;
    }
    const auto vertex = [&hull](int i) {
        const btVector3& v = hull.vertices[i];
        return Vec{v.x(), v.y(), v.z()};
    };
    // Each face is fanned from its first vertex: a square v0 v1 v2 v3 adds (v0, v1, v2) and (v0,
    // v2, v3), stopping at the edge back to v0.
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* edge = &hull.edges[hull.faces[f]];
        const int first = edge->getSourceVertex();
        for (edge = edge->getNextEdgeOfFace(); edge->getTargetVertex() != first;
             edge = edge->getNextEdgeOfFace()) {
            sums.AddTriangle(vertex(first), vertex(edge->getSourceVertex()), vertex(edge->getTargetVertex()));
        }
    }
    return sums;
}

} // namespace

MassProperties MassProperties::FromMesh(const NxVec3* points, std::uint32_t pointCount,
                                        const std::uint32_t* triangles, std::uint32_t triangleCount) {
    MassProperties result;
    if (pointCount == 0) {
        return result;
    }
    Vec low{points[0].x, points[0].y, points[0].z};
    Vec high = low;
    for (std::uint32_t i = 1; i < pointCount; ++i) {
        const Vec p{points[i].x, points[i].y, points[i].z};
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    }
    // Integrating about the box centre keeps coordinates small for meshes far from the origin; the
    // centroid is shifted back at the end.
    const Vec origin{(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
    const double extent = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});

    VolumeIntegrals sums = IsClosed(points, pointCount, triangles, triangleCount)
                               ? IntegrateMesh(points, triangles, triangleCount, origin)
                               : IntegrateHull(points, pointCount, origin);
    // Inward-facing winding gives the same integrals with the opposite sign.
    const double sign = sums.volume < 0 ? -1.0 : 1.0;
    const double volume = sign * sums.volume;
    // The threshold scales with the largest extent cubed, so extent 2 gives 8e-9; the negated
    // comparison also rejects NaN, and zero extent always fails.
    if (!(volume > 1e-9 * extent * extent * extent)) {
        return result;
    }
    Vec centre{};
    for (int i = 0; i < 3; ++i) {
        centre[i] = sign * sums.first[i] / volume;
    }
    // Second moments about the centroid, then the inertia tensor trace(C) I - C.
    double covariance[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Parallel-axis shift from the reference point to the centroid.
            covariance[i][j] = sign * sums.second[i][j] - volume * centre[i] * centre[j];
        }
    }
    const double trace = covariance[0][0] + covariance[1][1] + covariance[2][2];
    btMatrix3x3 inertia;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            inertia[i][j] = btScalar((i == j ? trace : 0.0) - covariance[i][j]);
        }
    }
    btMatrix3x3 axes;
    // Jacobi steps leave the principal moments on inertia's diagonal and the principal axes in the
    // columns of axes.
    inertia.diagonalize(axes, btScalar(1e-5), 32);

    result.volume = float(volume);
    result.centroid = {float(centre[0] + origin[0]), float(centre[1] + origin[1]),
                       float(centre[2] + origin[2])};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            result.principalAxes.m[i][j] = axes[i][j];
        }
    }
    result.principalInertia = {inertia[0][0], inertia[1][1], inertia[2][2]};
    return result;
}
