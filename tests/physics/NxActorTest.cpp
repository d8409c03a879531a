/*
 * Tests the NxActor behaviour the game relies on, each in a fresh world from PhysicsFixture. It
 * covers velocity changes and impulses, immediate placement, waking, material bounce, static mesh
 * actors and refused descriptors. Bodies come from CreateBox and from the stone mesh through
 * CreateMeshActor. BoxMeshShape creates a dynamic box at x = 50 only to borrow its triangle mesh,
 * so scenes that use it hold that extra actor.
 */
#include "physics/NxActor.h"

#include "PhysicsFixture.h"

#include <algorithm>
#include <limits>
#include <numbers>

namespace {

class NxActorTest : public PhysicsFixture {
protected:
    /// A mesh-shape descriptor naming the triangle mesh of a new dynamic 2 x 2 x 2 box.
    static NxTriangleMeshShapeDesc BoxMeshShape() {
        NxTriangleMeshShapeDesc shapeDesc;
        NxActor* box = CreateBox({2, 2, 2}, {50, 0, 0}, 1, true);
        // If CreateBox fails, meshData is left null, and each caller asserts against that before
        // use.
        shapeDesc.meshData = box == nullptr ? nullptr : box->getShapes()[0]->getTriangleMesh();
        return shapeDesc;
    }
};

void ExpectNear(const NxVec3& actual, const NxVec3& expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

} // namespace

TEST_F(NxActorTest, VelocityChangeAddsExactlyTheVectorWhateverTheMass) {
    D3DXMesh* stoneMesh = MakeMesh(StoneGeometry());
    NxActor* light = CreateMeshActor(stoneMesh, {0, 40, 0}, 10);
    stoneMesh->Release();
    NxActor* heavy = CreateBox({30, 30, 30}, {100, 40, 0}, 10000, true);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(heavy, nullptr);
    // Both start well above the ground, so after 0.1 s they are falling and touch nothing while
    // their velocities are changed below.
    Simulate(0.1f); // both in flight, moving

    for (NxActor* actor : {light, heavy}) {
        const NxVec3 change{-17.25f, 3.5f, 22.125f};
        const NxVec3 before = actor->getLinearVelocity();
        const NxVec3 angularBefore = actor->getAngularVelocity();
        // NX_VELOCITY_CHANGE adds change to the linear velocity whatever the mass. It is applied
        // at the pose origin, which for both bodies is the base centre rather than the centre of
        // mass, so it also sets them turning.
        actor->addForceAtPos(change, actor->getGlobalPose().t, NX_VELOCITY_CHANGE);
        ExpectNear(actor->getLinearVelocity() - before, change, 1e-5f, "linear velocity change");
        EXPECT_NE(actor->getAngularVelocity(), angularBefore)
            << "the base centre lies off the centre of mass";
    }
}

TEST_F(NxActorTest, ImpulseChangesVelocityByImpulseOverMass) {
    // A 2 x 2 x 2 box of density 5 has mass 8 * 5 = 40, so an impulse of 80 changes its velocity
    // by 80 / 40 = 2. Its origin is its centre here, so the impulse passes through the centre of
    // mass.
    NxActor* box = CreateBox({2, 2, 2}, {0, 10, 0}, 5);
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->getMass(), 40, 1e-4);
    box->addForceAtPos({80, 0, 0}, box->getGlobalPose().t, NX_IMPULSE);
    ExpectNear(box->getLinearVelocity(), {2, 0, 0}, 1e-5f, "impulse of 80 on mass 40");
    EXPECT_EQ(box->getAngularVelocity(), NxVec3(0, 0, 0)) << "through the centre of mass";
}

TEST_F(NxActorTest, PlacementIsImmediateAndKeepsVelocities) {
    // With originAtBase the centre of mass is at y = 21. The change applied at y = 21.5 acts half
    // a unit above it, with r x F = (0, 0.5, 0) x (3, 4, 5) = (2.5, 0, -1.5), so the box also
    // spins and the angular velocity kept below is not zero.
    NxActor* box = CreateBox({2, 2, 2}, {0, 20, 0}, 1, true);
    ASSERT_NE(box, nullptr);
    box->addForceAtPos({3, 4, 5}, {0, 21.5f, 0}, NX_VELOCITY_CHANGE);
    const NxVec3 linear = box->getLinearVelocity();
    const NxVec3 angular = box->getAngularVelocity();

    box->setGlobalPosition({7, 8, 9});
    ExpectNear(box->getGlobalPose().t, {7, 8, 9}, 1e-5f, "position");
    // PoseToMatrix puts the translation in the fourth row, _41 to _43.
    const D3DXMATRIX world = PoseToMatrix(box);
    EXPECT_NEAR(world._41, 7, 1e-5);
    EXPECT_NEAR(world._42, 8, 1e-5);
    EXPECT_NEAR(world._43, 9, 1e-5);

    NxMat33 turn;
    turn.rotZ(std::numbers::pi_v<float> / 2);
    box->setGlobalOrientation(turn);
    const NxMat34 pose = box->getGlobalPose();
    ExpectNear(pose.t, {7, 8, 9}, 1e-5f, "position kept while turning");
    for (int i = 0; i < 3; ++i) {
        // The pose's rows must equal the rows of the orientation that was set.
        ExpectNear(pose.M.getRow(i), turn.getRow(i), 1e-6f, "orientation");
    }
    ExpectNear(box->getLinearVelocity(), linear, 1e-6f, "linear velocity kept");
    ExpectNear(box->getAngularVelocity(), angular, 1e-6f, "angular velocity kept");
}

TEST_F(NxActorTest, PlacementWakesASleepingActor) {
    NxActor* box = CreateBox({2, 2, 2}, {0, 0, 0}, 1, true);
    ASSERT_NE(box, nullptr);
    // The box rests on the ground from the start, with its base at y = 0, and falls asleep within
    // 3 s.
    Simulate(3);
    ASSERT_TRUE(box->isSleeping());
    box->setGlobalPosition({0, 10, 0});
    EXPECT_FALSE(box->isSleeping());
    Simulate(0.5f);
    // From y = 10, a free fall of 0.5 s drops about 9.8 * 0.25 / 2 = 1.2, leaving the box near
    // 8.8.
    EXPECT_LT(box->getGlobalPose().t.y, 9) << "it falls instead of hanging in the air";
}

TEST_F(NxActorTest, SurfacesBounceAndGripWithMaterialZero) {
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    const NxMaterial meshMaterial = sdk->getMaterialAtIndex(1);
    EXPECT_EQ(meshMaterial.restitution, 0.5f);
    EXPECT_EQ(meshMaterial.staticFriction, 0.5f);
    EXPECT_EQ(meshMaterial.dynamicFriction, 0.5f);
    EXPECT_EQ(sdk->getParameter(1), -0.01f);
    EXPECT_EQ(sdk->getParameter(12), 0.1f);

    // A flat drop onto the ground: restitution 0.5 on both sides gives a rebound at half the
    // impact speed.
    NxActor* box = CreateBox({4, 2, 4}, {0, 5, 0}, 1, true);
    ASSERT_NE(box, nullptr);
    float impact = 0;
    float rebound = 0;
    // Until the first rebound the loop keeps the fastest fall. Once the velocity turns upward,
    // every later step can only raise rebound, so a second fall is never taken for the impact.
    for (int step = 0; step < 60; ++step) {
        StepPhysics();
        const float vy = box->getLinearVelocity().y;
        if (rebound == 0 && vy < 0) {
            impact = std::max(impact, -vy);
        } else {
            rebound = std::max(rebound, vy);
        }
    }
    // The base falls 5 units, so the impact speed is about sqrt(2 * 9.8 * 5) = 9.9.
    ASSERT_GT(impact, 9);
    // Half the impact speed, less what gravity takes in the rest of the step of the bounce; a
    // product of the two materials (0.25) would come out below 0.2.
    EXPECT_GT(rebound / impact, 0.35f);
    EXPECT_LT(rebound / impact, 0.5f);
}

TEST_F(NxActorTest, StaticMeshActorStaysAndIgnoresForces) {
    const NxTriangleMeshShapeDesc shapeDesc = BoxMeshShape();
    ASSERT_NE(shapeDesc.meshData, nullptr);
    // The descriptor gets no body, so the actor is static; its mass must be 0, and a velocity
    // change must leave it in place.
    NxActorDesc actorDesc;
    // The descriptor holds only the address of shapeDesc, so shapeDesc must still exist when
    // createActor reads it.
    actorDesc.shapes.push_back(&shapeDesc);
    actorDesc.globalPose.t = {0, 10, 0};
    NxActor* fixed = GetPhysicsScene()->createActor(actorDesc);
    ASSERT_NE(fixed, nullptr);
    EXPECT_FALSE(fixed->isDynamic());
    EXPECT_EQ(fixed->getMass(), 0);
    fixed->addForceAtPos({0, 100, 0}, {0, 10, 0}, NX_VELOCITY_CHANGE);
    Simulate(1);
    EXPECT_EQ(fixed->getGlobalPose().t, NxVec3(0, 10, 0));
    EXPECT_EQ(fixed->getLinearVelocity(), NxVec3(0, 0, 0));
}

TEST_F(NxActorTest, RefusesActorsItCannotSimulate) {
    const NxTriangleMeshShapeDesc meshShape = BoxMeshShape();
    ASSERT_NE(meshShape.meshData, nullptr);
    NxTriangleMeshShapeDesc noMesh;
    NxPlaneShapeDesc plane;
    NxPlaneShapeDesc zeroNormal;
    zeroNormal.normal = {0, 0, 0};
    const float flatPoints[] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::uint32_t flatTriangle[] = {0, 1, 2};
    // The flat triangle makes a valid mesh of zero volume; only the dynamic actor built from it
    // must be refused.
    NxTriangleMeshDesc flatDesc;
    flatDesc.numVertices = 3;
    flatDesc.numTriangles = 1;
    flatDesc.pointStrideBytes = 12;
    flatDesc.triangleStrideBytes = 12;
    flatDesc.points = flatPoints;
    flatDesc.triangles = flatTriangle;
    NxTriangleMeshShapeDesc flatShape;
    flatShape.meshData = GetPhysicsSDK()->createTriangleMesh(flatDesc);
    ASSERT_NE(flatShape.meshData, nullptr);
    // A default body descriptor makes each case with &body a dynamic actor.
    const NxBodyDesc body;

    // Every case must be refused. For "infinite mass", the density FLT_MAX times the box's volume
    // of 8 overflows to infinity. "plane without normal" is the one static case, with no body and
    // density 0.
    const struct {
        const char* name;
        std::vector<const NxShapeDesc*> shapes;
        const NxBodyDesc* body;
        float density;
    } cases[] = {
        {"no shape", {}, &body, 1},
        {"two shapes", {&meshShape, &meshShape}, &body, 1},
        {"null shape", {nullptr}, &body, 1},
        {"mesh shape without mesh", {&noMesh}, &body, 1},
        {"dynamic plane", {&plane}, &body, 1},
        {"plane without normal", {&zeroNormal}, nullptr, 0},
        {"zero density", {&meshShape}, &body, 0},
        {"negative density", {&meshShape}, &body, -3},
        {"density not a number", {&meshShape}, &body, std::numeric_limits<float>::quiet_NaN()},
        {"infinite mass", {&meshShape}, &body, std::numeric_limits<float>::max()},
        {"flat mesh", {&flatShape}, &body, 1},
    };
    // The count is read after BoxMeshShape has made its box, so only actors created by the loop
    // could change it; equality shows a refused descriptor leaves no actor behind.
    const std::uint32_t actorsBefore = GetPhysicsScene()->getNbActors();
    for (const auto& c : cases) {
        NxActorDesc desc;
        desc.shapes = c.shapes;
        desc.body = c.body;
        desc.density = c.density;
        EXPECT_EQ(GetPhysicsScene()->createActor(desc), nullptr) << c.name;
    }
    EXPECT_EQ(GetPhysicsScene()->getNbActors(), actorsBefore);
}
