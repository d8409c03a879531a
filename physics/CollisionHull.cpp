#include "physics/CollisionHull.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <LinearMath/btConvexHullComputer.h>

namespace {

/// A hull face with at least this share of the hull's area keeps its outline in a reduced hull.
constexpr btScalar kFlatFaceShare = 0.02f;
/// Most outline vertices kept per flat face, spread evenly around it.
constexpr int kMaxOutlineVertices = 16;

/// Convex hull of the points with its faces moved in by shrink; false when the points are flat
/// or fewer than four.
bool ComputeHull(const btAlignedObjectArray<btVector3>& points, btScalar shrink, btConvexHullComputer& hull) {
    return points.size() >= 4 &&
           hull.compute(points[0].m_floats, sizeof(btVector3), points.size(), shrink, 0.25f) >= 0 &&
           hull.vertices.size() >= 4 && hull.faces.size() >= 4;
}

/// The vertex indices around face f of hull.
btAlignedObjectArray<int> FaceOutline(const btConvexHullComputer& hull, int f) {
    btAlignedObjectArray<int> outline;
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    const btConvexHullComputer::Edge* edge = first;
    do {
        outline.push_back(edge->getSourceVertex());
        edge = edge->getNextEdgeOfFace();
    } while (edge != first);
    return outline;
}

btScalar PolygonArea(const btConvexHullComputer& hull, const btAlignedObjectArray<int>& outline) {
    btVector3 sum(0, 0, 0);
    for (int i = 1; i + 1 < outline.size(); ++i) {
        sum += (hull.vertices[outline[i]] - hull.vertices[outline[0]])
                   .cross(hull.vertices[outline[i + 1]] - hull.vertices[outline[0]]);
    }
    return sum.length() / 2;
}

/// About 42 support points of the hull, plus the outlines of its large flat faces. Support
/// points alone keep one arbitrary point of a flat face, so a body with a flat base would stand
/// on a single corner of it and tip.
btAlignedObjectArray<btVector3> ReducedCorners(const btConvexHullComputer& hull) {
    btAlignedObjectArray<btVector3> corners;
    btConvexHullShape full(hull.vertices[0].m_floats, hull.vertices.size(), sizeof(btVector3));
    full.setMargin(0);
    btShapeHull support(&full);
    if (!support.buildHull(0)) {
        return hull.vertices;
    }
    for (int i = 0; i < support.numVertices(); ++i) {
        corners.push_back(support.getVertexPointer()[i]);
    }
    btAlignedObjectArray<btAlignedObjectArray<int>> outlines;
    btAlignedObjectArray<btScalar> areas;
    btScalar total = 0;
    for (int f = 0; f < hull.faces.size(); ++f) {
        outlines.push_back(FaceOutline(hull, f));
        areas.push_back(PolygonArea(hull, outlines[f]));
        total += areas[f];
    }
    for (int f = 0; f < outlines.size(); ++f) {
        if (areas[f] < kFlatFaceShare * total) {
            continue;
        }
        const btAlignedObjectArray<int>& outline = outlines[f];
        const int kept = outline.size() < kMaxOutlineVertices ? outline.size() : kMaxOutlineVertices;
        for (int k = 0; k < kept; ++k) {
            corners.push_back(hull.vertices[outline[k * outline.size() / kept]]);
        }
    }
    return corners;
}

} // namespace

std::unique_ptr<btConvexHullShape> MakeCollisionHull(const std::vector<btVector3>& points) {
    btAlignedObjectArray<btVector3> input;
    for (const btVector3& p : points) {
        input.push_back(p);
    }
    btConvexHullComputer hull;
    if (!ComputeHull(input, 0, hull)) {
        return nullptr;
    }
    const btAlignedObjectArray<btVector3> corners =
        hull.vertices.size() > kMaxHullVertices ? ReducedCorners(hull) : hull.vertices;
    if (!ComputeHull(corners, kHullMargin, hull)) {
        return nullptr;
    }
    // Moving the faces in splits each corner where more than three faces meet into a cluster of
    // nearby vertices; one of each cluster serves as well and costs less.
    btAlignedObjectArray<btVector3> kept;
    for (int i = 0; i < hull.vertices.size(); ++i) {
        bool near = false;
        for (int k = 0; k < kept.size() && !near; ++k) {
            near = hull.vertices[i].distance2(kept[k]) < 4 * kHullMargin * kHullMargin;
        }
        if (!near) {
            kept.push_back(hull.vertices[i]);
        }
    }
    auto shape = std::make_unique<btConvexHullShape>(kept[0].m_floats, kept.size(), int(sizeof(btVector3)));
    shape->setMargin(kHullMargin);
    shape->recalcLocalAabb();
    return shape;
}
