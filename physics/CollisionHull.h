#pragma once
// The collision shape Bullet simulates for a dynamic triangle mesh: the convex hull of its points.
#include <LinearMath/btVector3.h>

#include <memory>
#include <vector>

class btConvexHullShape;

/// Collision margin in scene units. Bullet adds it around the shape, so the hull's faces are moved
/// in by it first and contacts happen at the mesh's surface.
constexpr float kHullMargin = 0.04f;
/// Hulls with more vertices than this are reduced to about 42 support points plus the outlines of
/// their large flat faces (the cost of a step grows with the vertex count; the reduced hull lies
/// inside the full one).
constexpr int kMaxHullVertices = 64;

/// The convex hull of points (in the body's centre-of-mass frame) as a Bullet shape with
/// margin kHullMargin; null when the points span no volume.
std::unique_ptr<btConvexHullShape> MakeCollisionHull(const std::vector<btVector3>& points);
