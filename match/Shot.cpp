/*
 * Makes shots and charges the gauge: from 0.6 one charging tick gives 0.605, and every later tick
 * clamps back and gives 0.605 again.
 */
#include "match/Shot.h"

Shot MakeShot(Side side, int stone, const NxVec3& stonePosition, const NxVec3& eye, float gauge) {
    return {side, stone, (stonePosition - eye) * (gauge * kShotScale), gauge};
}

float ChargedGauge(float gauge) {
    if (gauge > kGaugeCap)
        gauge = kGaugeCap;
    return gauge + kGaugeStep;
}
