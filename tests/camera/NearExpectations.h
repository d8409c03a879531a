/*
 * Builds gtest assertion results for comparing D3DX vectors and matrices within an absolute
 * tolerance, so a failed EXPECT_TRUE prints the values that differ.
 */
#pragma once
// Element-wise comparisons of D3DX values for the camera tests: EXPECT_TRUE(Near(a, b)) << ...
#include "platform/math/D3DXMath.h"

#include <gtest/gtest.h>

#include <cmath>

inline ::testing::AssertionResult Near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected,
                                       float tolerance = 1e-4f) {
    // Each component must be within tolerance; a NaN on either side fails because its comparisons
    // are false.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within " << tolerance
           << " of (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

inline ::testing::AssertionResult Near(const D3DXMATRIX& actual, const D3DXMATRIX& expected,
                                       float tolerance = 1e-4f) {
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            // The negated <= makes a NaN element fail; the first element out of tolerance is
            // reported as _rc with 1-based indices, so row 0, column 2 prints _13.
            if (!(std::fabs(actual(row, col) - expected(row, col)) <= tolerance)) {
                return ::testing::AssertionFailure()
                       << "element _" << row + 1 << col + 1 << " is " << actual(row, col) << ", expected "
                       << expected(row, col) << " within " << tolerance;
            }
        }
    }
    return ::testing::AssertionSuccess();
}
