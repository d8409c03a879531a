#pragma once
// Three-component vector of the physics layer: scene units (lengths), seconds, kilograms as the
// quantity asks. Plain value type; arithmetic is componentwise unless named otherwise.

struct NxVec3 {
    float x = 0, y = 0, z = 0;

    NxVec3() = default;
    constexpr NxVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr NxVec3 operator+(const NxVec3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr NxVec3 operator-(const NxVec3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr NxVec3 operator-() const { return {-x, -y, -z}; }
    constexpr NxVec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const NxVec3&) const = default;

    /// Dot product.
    constexpr float dot(const NxVec3& v) const { return x * v.x + y * v.y + z * v.z; }
    /// Cross product this x v (right-handed formula).
    constexpr NxVec3 cross(const NxVec3& v) const {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
};
