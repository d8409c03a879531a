/*
 * Tests the game world's functions end to end. It covers gravity and resting, the fixed step, and
 * the conversion of actor poses to Direct3D matrices. It also covers mesh actors made from D3DX
 * meshes, running without an SDK, rebuilding without growing the heap, a minute on the game's
 * board, and bit-identical replays. Each test starts from the fixture's fresh world.
 * RunShotsAndHash builds its own world and chains an FNV-1a hash of every pose after every step,
 * so two runs can be compared.
 */
#include "physics/PhysicsWorld.h"

#include "PhysicsFixture.h"

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <numbers>

namespace {

using PhysicsWorldTest = PhysicsFixture;

NxVec3 Translation(const D3DXMATRIX& m) {
    // D3D matrices map row vectors, so the translation sits in the fourth row.
    return {m._41, m._42, m._43};
}

/// Bytes of the heap in use.
std::size_t HeapInUse() {
    // mallinfo2 is the C library's heap report; uordblks counts the bytes in allocated blocks.
    return mallinfo2().uordblks;
}

/// FNV-1a over the bits of every body's world matrix.
std::uint64_t HashPoses(const std::vector<NxActor*>& actors, std::uint64_t hash) {
    for (const NxActor* actor : actors) {
        const D3DXMATRIX m = PoseToMatrix(actor);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&m);
        for (std::size_t i = 0; i < sizeof(m); ++i) {
            // The running hash is passed in and returned, so the result depends on both the actor
            // order and the step order; 0x100000001B3 is the 64-bit FNV prime.
            hash = (hash ^ bytes[i]) * 0x100000001B3ull;
        }
    }
    return hash;
}

/// The game's board with two shots, run for 1,000 steps; the hash of every pose after every step.
std::uint64_t RunShotsAndHash() {
    CreatePhysicsWorld();
    const std::vector<NxActor*> actors = CreateGameBoard();
    // This is the 64-bit FNV offset basis.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (int step = 0; step < 1000; ++step) {
        // Actor 2 is the stone at x = -25, z = 0 with density 40, and actor 9 is the stone at x =
        // 25, z = 30 with density 100. Both shots are velocity changes at the pose origin.
        if (step == 100) {
            actors[2]->addForceAtPos({30, 4, 1}, actors[2]->getGlobalPose().t, NX_VELOCITY_CHANGE);
        }
        if (step == 400) {
            actors[9]->addForceAtPos({-5, 2, -40}, actors[9]->getGlobalPose().t, NX_VELOCITY_CHANGE);
        }
        StepPhysics();
        hash = HashPoses(actors, hash);
    }
    return hash;
}

} // namespace

TEST_F(PhysicsWorldTest, BodyFallsWithGravityAndRestsOnTheGroundAtItsExtent) {
    // The box's centre starts at y = 31.5. After 2 s of free fall its speed is 9.8 * 2 = 19.6 and
    // its drop is 9.8 * 4 / 2 = 19.6, both checked to within 1 % and still well above the ground.
    NxActor* box = CreateBox({2, 2, 2}, {0, 31.5f, 0}, 50);
    ASSERT_NE(box, nullptr);
    Simulate(2);
    const float g = 9.8f;
    EXPECT_NEAR(box->getLinearVelocity().y, -g * 2, 0.01f * g * 2);
    EXPECT_NEAR(31.5f - box->getGlobalPose().t.y, g * 2 * 2 / 2, 0.01f * g * 2);
    EXPECT_EQ(box->getLinearVelocity().x, 0);
    EXPECT_EQ(box->getLinearVelocity().z, 0);

    // After 10 s in all, the box rests with its centre one unit up and is asleep.
    Simulate(8);
    EXPECT_NEAR(box->getGlobalPose().t.y, 1, 0.05f) << "half its height above the ground";
    EXPECT_TRUE(box->isSleeping());
}

TEST_F(PhysicsWorldTest, StepDoesNothingUntilCalledAndAdvancesAFiftiethOfASecond) {
    NxActor* box = CreateBox({2, 2, 2}, {0, 31.5f, 0}, 1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getGlobalPose().t, NxVec3(0, 31.5f, 0));
    // Before any StepPhysics there are no results to fetch.
    EXPECT_FALSE(GetPhysicsScene()->fetchResults(NX_RIGID_BODY_FINISHED, true)) << "nothing was simulated";
    Simulate(1);
    // 50 steps of 0.02 s are 60 internal steps of 1/60 s (give or take the carried remainder).
    EXPECT_NEAR(box->getLinearVelocity().y, -9.8f, 9.8f / 60 + 1e-4f);
}

TEST_F(PhysicsWorldTest, QuarterTurnAboutYMapsToTheRotatedXAxisInTheFirstRow) {
    NxActor* box = CreateBox({2, 2, 2}, {0, 0, 0}, 1);
    ASSERT_NE(box, nullptr);
    NxMat33 turn;
    // A quarter turn about y takes x to (0, 0, -1). The first matrix row holds where the x axis
    // goes, the second y, the third z, and the fourth the translation (3, 4, 5).
    turn.rotY(std::numbers::pi_v<float> / 2);
    box->setGlobalOrientation(turn);
    box->setGlobalPosition({3, 4, 5});
    const D3DXMATRIX m = PoseToMatrix(box);
    const float expected[4][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {3, 4, 5, 1}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(m.m[r][c], expected[r][c], 1e-5) << "row " << r + 1 << " column " << c + 1;
        }
    }
}

TEST_F(PhysicsWorldTest, PoseMatrixAgreesWithD3DXRotations) {
    NxActor* box = CreateBox({2, 2, 2}, {0, 0, 0}, 1);
    ASSERT_NE(box, nullptr);
    for (const float angle : {0.3f, -1.2f, 2.5f}) {
        NxMat33 turns[3];
        turns[0].rotX(angle);
        turns[1].rotY(angle);
        turns[2].rotZ(angle);
        D3DXMATRIX reference[3];
        D3DXMatrixRotationX(&reference[0], angle);
        D3DXMatrixRotationY(&reference[1], angle);
        D3DXMatrixRotationZ(&reference[2], angle);
        for (int axis = 0; axis < 3; ++axis) {
            box->setGlobalOrientation(turns[axis]);
            box->setGlobalPosition({-1, 2, -3});
            D3DXMATRIX translation;
            D3DXMatrixTranslation(&translation, -1, 2, -3);
            // With row vectors, rotation * translation turns first and then moves, which is the
            // order of a pose.
            const D3DXMATRIX expected = reference[axis] * translation;
            const D3DXMATRIX m = PoseToMatrix(box);
            for (int i = 0; i < 16; ++i) {
                EXPECT_NEAR(m.m[i / 4][i % 4], expected.m[i / 4][i % 4], 1e-5)
                    << "angle " << angle << " axis " << axis << " element " << i;
            }
        }
    }
}

TEST_F(PhysicsWorldTest, NewActorStandsAtItsPositionWithoutRotation) {
    D3DXMesh* mesh = MakeMesh(StoneGeometry());
    NxActor* stone = CreateMeshActor(mesh, {-25, 31.5f, 15}, 10);
    mesh->Release();
    ASSERT_NE(stone, nullptr);
    const D3DXMATRIX m = PoseToMatrix(stone);
    // A new actor has no rotation, so its matrix is the identity with the position in the fourth
    // row.
    const D3DXMATRIX expected(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -25, 31.5f, 15, 1);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(m.m[i / 4][i % 4], expected.m[i / 4][i % 4], 1e-5) << "element " << i;
    }
    // The ground plane and a null actor both give the same matrix as a default-constructed
    // D3DXMATRIX.
    EXPECT_EQ(PoseToMatrix(GetGroundPlane()), D3DXMATRIX());
    EXPECT_EQ(PoseToMatrix(nullptr), D3DXMATRIX());
}

TEST_F(PhysicsWorldTest, MeshActorKeepsTheMeshPointsAndTrianglesInOrder) {
    const MeshGeometry stone = StoneGeometry();
    // The layouts change the vertex stride and the index width. MakeMesh fills each layout's extra
    // bytes with its pattern, so reading those bytes as positions would change the points.
    const struct {
        const char* name;
        DWORD fvf;
        DWORD options;
    } layouts[] = {
        {"position only", D3DFVF_XYZ, 0},
        {"position, normal, texture coordinates", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, D3DXMESH_MANAGED},
        {"32-bit indices", D3DFVF_XYZ | D3DFVF_NORMAL, D3DXMESH_32BIT},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        D3DXMesh* mesh = MakeMesh(stone, layout.fvf, layout.options);
        ASSERT_NE(mesh, nullptr);
        NxActor* actor = CreateMeshActor(mesh, {0, 50, 0}, 30);
        // The D3DX mesh is released before the shape is read, so the checks see what the actor
        // holds after the release.
        mesh->Release();
        ASSERT_NE(actor, nullptr);
        ASSERT_EQ(actor->getNbShapes(), 1u);
        const NxShape* shape = actor->getShapes()[0];
        EXPECT_EQ(shape->getMaterial(), 1);
        NxTriangleMeshDesc saved;
        shape->getTriangleMesh()->saveToDesc(saved);
        ASSERT_EQ(saved.numVertices, stone.points.size());
        ASSERT_EQ(saved.numTriangles, stone.indices.size() / 3);
        EXPECT_EQ(saved.flags, 12u);
        // The saved points are packed positions at 12 bytes each, the same bytes as the geometry's
        // NxVec3s.
        EXPECT_EQ(0, std::memcmp(saved.points, stone.points.data(), 12 * stone.points.size()));
        const auto* triangles = static_cast<const std::uint32_t*>(saved.triangles);
        for (std::size_t j = 0; j < stone.indices.size(); ++j) {
            ASSERT_EQ(triangles[j], stone.indices[j]) << "index " << j;
        }
        const float volume = shape->getTriangleMesh()->getMassProperties().volume;
        // The mass is the density times the mesh's volume.
        EXPECT_NEAR(actor->getMass(), 30 * volume, 30 * volume * 1e-6);
    }
}

TEST_F(PhysicsWorldTest, MassFollowsDensityAndVolume) {
    NxActor* tile = CreateBox({30, 30, 30}, {0, 0, 0}, 1000, true);
    ASSERT_NE(tile, nullptr);
    // 30 * 30 * 30 = 27,000 cubic units at density 1000 give 2.7e7.
    EXPECT_NEAR(tile->getMass(), 2.7e7f, 2.7e7f * 1e-6f);
    EXPECT_EQ(CreateMeshActor(nullptr, {0, 0, 0}, 1000), nullptr);
}

TEST_F(PhysicsWorldTest, WithoutTheSdkNoActorExistsAndNothingMoves) {
    // The flag is set only around this one build, so the rebuild at the end of the test succeeds.
    NxFailPhysicsSDKCreation(true);
    CreatePhysicsWorld();
    NxFailPhysicsSDKCreation(false);
    EXPECT_EQ(GetPhysicsSDK(), nullptr);
    EXPECT_EQ(GetPhysicsScene(), nullptr);
    EXPECT_EQ(GetGroundPlane(), nullptr);
    EXPECT_EQ(CreateGroundPlane(), nullptr);
    // Without a scene every body gives null, but the list still has one entry per body.
    const std::vector<NxActor*> actors = CreateGameBoard();
    for (const NxActor* actor : actors) {
        EXPECT_EQ(actor, nullptr);
    }
    StepPhysics();
    StepPhysics();
    EXPECT_EQ(PoseToMatrix(nullptr), D3DXMATRIX());

    CreatePhysicsWorld();
    EXPECT_NE(GetPhysicsScene(), nullptr) << "the next build succeeds again";
    EXPECT_EQ(NxCreatePhysicsSDK(0x02010100), nullptr) << "another SDK version is refused";
}

TEST_F(PhysicsWorldTest, RebuildingReleasesThePreviousWorld) {
    // The first CreateGameBoard builds GameBoard's static geometry, which keeps that one-time
    // allocation out of the measured footprint. The second board makes withWorld a full world.
    CreateGameBoard();
    CreatePhysicsWorld();
    CreateGameBoard();
    const std::size_t withWorld = HeapInUse();
    // The failed build leaves no world, so the difference from withWorld is what one world with
    // its board occupies.
    NxFailPhysicsSDKCreation(true);
    CreatePhysicsWorld();
    NxFailPhysicsSDKCreation(false);
    const std::size_t withoutWorld = HeapInUse();
    if (withWorld == 0) {
        GTEST_SKIP() << "the C library gives no heap figures here (a sanitizer's allocator)";
    }
    ASSERT_GT(withWorld, withoutWorld);
    const std::size_t footprint = withWorld - withoutWorld;

    for (int i = 0; i < 5; ++i) {
        CreatePhysicsWorld();
        CreateGameBoard();
    }
    // After five full rebuilds, heap use must stay within a quarter of one world's footprint above
    // the first measurement.
    EXPECT_LT(HeapInUse(), withWorld + footprint / 4) << "five rebuilds hold one world, not six";
    ASSERT_EQ(GetPhysicsScene()->getNbActors(), 23u) << "the ground and the 22 bodies of the last build";
}

TEST_F(PhysicsWorldTest, GameBoardRestsForAMinute) {
    const std::vector<NxActor*> actors = CreateGameBoard();
    const std::vector<BoardBody>& board = GameBoard();
    ASSERT_EQ(actors.size(), 22u);
    for (const NxActor* actor : actors) {
        ASSERT_NE(actor, nullptr);
    }
    // The positions after 3 s are taken as settled; the next 57 s complete a minute.
    Simulate(3);
    std::vector<NxVec3> settled;
    for (const NxActor* actor : actors) {
        settled.push_back(Translation(PoseToMatrix(actor)));
    }
    Simulate(57);
    for (std::size_t i = 0; i < actors.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "body " << i);
        const NxVec3 end = Translation(PoseToMatrix(actors[i]));
        const NxVec3 start = board[i].position;
        EXPECT_LE(Distance(end, settled[i]), 0.05f) << "since it settled";
        // Stones land 1.5 below their start on the tiles' tops at 30; nothing slides.
        const NxVec3 expected = i < 10 ? NxVec3{start.x, 30, start.z} : start;
        EXPECT_LE(Distance(end, expected), 0.05f) << "from where the game puts it";
        EXPECT_TRUE(actors[i]->isSleeping());
    }
}

TEST_F(PhysicsWorldTest, SameWorldAndShotsGiveBitIdenticalPoses) {
    const std::uint64_t first = RunShotsAndHash();
    EXPECT_EQ(RunShotsAndHash(), first);
    // The second run must match the first bit for bit, and both must match a fixed hash, so any
    // change in the step's arithmetic or order shows here.
    EXPECT_EQ(first, 0x288d270ce0481499ull) << std::hex << "hash 0x" << first;
}
