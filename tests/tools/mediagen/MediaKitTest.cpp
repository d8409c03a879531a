/*
 * Checks the media kit the build generated: that generating it again gives the same bytes, and
 * that each kind of file loads and has the expected content. SetUpTestSuite fills the shared
 * `names` list once from the media folder. `File` fills `cache` lazily as tests ask for bytes.
 * TearDownTestSuite empties both. SetUp fails every test at once when `names` is empty, so a kit
 * that was never built gives one clear message instead of many confusing failures. Most tests
 * iterate `names` or read through `File`, so they depend on SetUpTestSuite having run first.
 */
#include "tools/mediagen/MediaKit.h"

#include "animation/ModelParser.h"
#include "platform/gfx/Direct3DTexture.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/gfx/TextureLoader.h"
#include "tests/ScratchFiles.h"
#include "tools/mediagen/HudGenerator.h"
#include "xfile/D3DXLoadMeshFromX.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <stb/stb_image.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

/// Reads the kit the build wrote into the game's working directory; one test generates it again
/// and compares.
class MediaKitTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The error_code overloads stop the walk quietly on a missing or unreadable folder instead
        // of throwing, which leaves `names` empty for SetUp to report.
        const fs::path root = fs::u8path(OLMADRA_MEDIA_DIR);
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file()) {
                // Paths are kept relative and '/'-separated so they match MediaFile paths like
                // "mesh/nemo.X" directly.
                names.push_back(fs::relative(it->path(), root).generic_string());
            }
        }
    }
    static void TearDownTestSuite() {
        // Resets both statics so a repeated suite run starts from an empty list and reads the
        // files afresh.
        names.clear();
        cache.clear();
    }
    void SetUp() override {
        ASSERT_FALSE(names.empty()) << "no media in " << OLMADRA_MEDIA_DIR << ": build olmadra_media";
    }

    /// The bytes of the media file `path` (relative, '/' separated); empty when there is none.
    static const std::vector<uint8_t>& File(const std::string& path) {
        // A file that cannot be opened reads as zero bytes, and that empty vector is cached too,
        // so callers test `empty()` to detect absence. References returned here stay valid because
        // std::map never moves its nodes on insert.
        auto it = cache.find(path);
        if (it == cache.end()) {
            std::ifstream in(MediaPath(path), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            it = cache.emplace(path, std::move(bytes)).first;
        }
        return it->second;
    }
    static std::string Text(const std::string& path) {
        const std::vector<uint8_t>& bytes = File(path);
        // Copies the bytes into a string so text searches and strtoul/sscanf can work on it.
        return {bytes.begin(), bytes.end()};
    }
    static std::string MediaPath(const std::string& path) {
        // u8path keeps the UTF-8 relative names (some HUD images have non-ASCII names) intact when
        // they are joined to the root.
        return (fs::u8path(OLMADRA_MEDIA_DIR) / fs::u8path(path)).string();
    }

    static std::vector<std::string> names; ///< every file below the media folder, relative
    static std::map<std::string, std::vector<uint8_t>> cache;
};

std::vector<std::string> MediaKitTest::names;
std::map<std::string, std::vector<uint8_t>> MediaKitTest::cache;

/// A scratch folder removed at the end of the test.
struct TempDir {
    fs::path path;
    // Any leftover from an earlier run is removed first so each test starts with an empty folder.
    explicit TempDir(const char* name) : path(scratch::Path(name)) { fs::remove_all(path); }
    ~TempDir() {
        std::error_code ec;
        // Write permission is restored before removal in case a test left the folder locked; with
        // the error_code overloads, failures are only recorded and never thrown from the
        // destructor.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
};

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        // Little-endian: byte i supplies bits 8i..8i+7, so {0x22, 0x56} read as two bytes gives
        // 0x5622 = 22050.
        v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    }
    return v;
}

/// The vertex and face counts an X text file declares for its mesh.
std::pair<unsigned, unsigned> DeclaredCounts(const std::string& text) {
    // Relies on the writer's layout: the line after the " Mesh " header holds the vertex count,
    // then comes one line per vertex, then the face count.
    const size_t mesh = text.find("\n Mesh ");
    const size_t line = text.find('\n', mesh + 1) + 1;
    const unsigned vertices = static_cast<unsigned>(std::strtoul(text.c_str() + line, nullptr, 10));
    size_t at = line;
    // vertices + 1 steps skip the count line and every vertex line. For the 24-vertex box this is
    // 25 newlines, landing on the line that starts with the face count.
    for (unsigned i = 0; i <= vertices; ++i) {
        at = text.find('\n', at) + 1;
    }
    return {vertices, static_cast<unsigned>(std::strtoul(text.c_str() + at, nullptr, 10))};
}

TEST_F(MediaKitTest, GeneratingAgainGivesTheGamesLayoutWithIdenticalBytes) {
    // The kit must match this set exactly, with nothing missing and nothing extra.
    std::set<std::string> expected = {"10.bmp",
                                      "mesh/10.bmp",
                                      "mesh/nemo.X",
                                      "mesh/bigcube.X",
                                      "int/powergage.tga",
                                      "int/powergagebar.tga",
                                      "int/pressbutton.tga",
                                      "sound/bg1.wav",
                                      "sound/bg2.wav",
                                      "sound/bg3.wav",
                                      "sound/button_arrow.wav",
                                      "sound/button_ready.wav",
                                      "sound/button_start.wav",
                                      "default.xml",
                                      "kingslime.tga",
                                      "crown.tga",
                                      "flagpole.tga",
                                      "checker.tga"};
    // Two sides times five slimes, each with a mesh and a texture, adds 20 paths under the folder
    // named "smlie".
    for (const char side : {'r', 'b'}) {
        for (int n = 1; n <= 5; ++n) {
            const std::string name = std::string("mesh/smlie/slime_") + side + std::to_string(n);
            expected.insert(name + ".X");
            expected.insert(name + ".tga");
        }
    }
    for (int n = 1; n <= 3; ++n) {
        expected.insert("int/\xEC\xA3\xBC\xEB\xA8\xB9" + std::to_string(n) + ".tga"); // "주먹n.tga"
    }
    for (int n = 1; n <= 9; ++n) {
        expected.insert("int/result" + std::to_string(n) + ".tga");
    }
    std::vector<MediaFile> kit;
    std::string error;
    // Builds the whole kit in memory. Each entry is then checked for being non-empty, for being
    // unique, and for matching the copy the build wrote to disk.
    ASSERT_TRUE(MediaKit::Build(kit, error)) << error;
    std::set<std::string> generated;
    for (const MediaFile& f : kit) {
        EXPECT_FALSE(f.bytes.empty()) << f.path;
        EXPECT_TRUE(generated.insert(f.path).second) << "generated twice: " << f.path;
        // The build's run wrote the same bytes: generating again gives identical files.
        EXPECT_TRUE(File(f.path) == f.bytes) << f.path << " differs from the build's copy";
    }
    EXPECT_EQ(generated, expected);
}

TEST_F(MediaKitTest, WriteCreatesTheFoldersAndTheFiles) {
    const TempDir dir("write");
    // The last entry has no bytes, so this also checks that an empty file is still created with
    // size 0. The first checks that a nested non-ASCII path works.
    const std::vector<MediaFile> some = {{"int/\xEC\xA3\xBC\xEB\xA8\xB9"
                                          "1.tga",
                                          {1, 2, 3}},
                                         {"a/b/c.wav", {4}},
                                         {"top.xml", {}}};
    std::string error;
    ASSERT_TRUE(MediaKit::Write(some, dir.path.string(), error)) << error;
    for (const MediaFile& f : some) {
        const fs::path p = dir.path / fs::u8path(f.path);
        ASSERT_TRUE(fs::exists(p)) << p;
        EXPECT_EQ(fs::file_size(p), f.bytes.size()) << p;
    }
}

TEST_F(MediaKitTest, WriteIntoAnUnwritablePlaceSaysWhichFileFailed) {
    const TempDir dir("blocked");
    // The folder must exist before the blocking plain file can be written into it.
    fs::create_directories(dir.path);
    // A plain file where the "mesh" folder must go.
    std::ofstream(dir.path / "mesh") << "x";
    std::string error;
    // Write must fail, and its message must name the folder it could not create.
    EXPECT_FALSE(MediaKit::Write({{"mesh/nemo.X", {'x'}}}, dir.path.string(), error));
    EXPECT_NE(error.find("cannot create the folder"), std::string::npos) << error;
    EXPECT_NE(error.find("mesh"), std::string::npos) << error;
}

TEST_F(MediaKitTest, EveryXFileLoadsWithTheCountsItWasWrittenWith) {
    int meshes = 0;
    for (const std::string& name : names) {
        // Each .X file is checked three ways: its own text gives the expected counts, the mesh
        // loader must reproduce them, and the one material's texture must exist.
        if (!name.ends_with(".X")) {
            continue;
        }
        const std::vector<uint8_t>& bytes = File(name);
        ++meshes;
        // Counting from the text alone gives a reference that does not depend on the loader under
        // test.
        const auto [vertices, faces] = DeclaredCounts({bytes.begin(), bytes.end()});
        D3DXMesh* mesh = nullptr;
        D3DXBuffer* materials = nullptr;
        DWORD materialCount = 0;
        const std::string path = MediaPath(name);
        ASSERT_EQ(D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_MANAGED, nullptr, nullptr, &materials, nullptr,
                                     &materialCount, &mesh),
                  S_OK)
            << D3DXGetLastLoadError();
        EXPECT_EQ(mesh->GetNumVertices(), vertices) << name;
        EXPECT_EQ(mesh->GetNumFaces(), faces) << name;
        EXPECT_LT(vertices, 65536u) << name; // the game's meshes use 16-bit indices
        ASSERT_EQ(materialCount, 1u) << name;
        // The texture the mesh names lies beside it.
        const char* texture =
            static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer())->pTextureFilename;
        ASSERT_NE(texture, nullptr) << name;
        // The folder keeps its trailing '/'. For a top-level file rfind gives npos, and npos + 1
        // wraps to 0, giving an empty folder.
        const std::string folder = name.substr(0, name.rfind('/') + 1);
        EXPECT_FALSE(File(folder + texture).empty()) << name << " names " << texture;
        mesh->Release();
        materials->Release();
    }
    // Twelve meshes are expected: the ten slimes plus nemo and bigcube.
    EXPECT_EQ(meshes, 12);
    const auto slime = DeclaredCounts(Text("mesh/smlie/slime_r1.X"));
    // The slime's face count is bounded from both sides rather than fixed.
    EXPECT_GE(slime.second, 1000u);
    EXPECT_LE(slime.second, 2000u);
    EXPECT_EQ(DeclaredCounts(Text("mesh/nemo.X")), std::make_pair(24u, 12u));
}

TEST_F(MediaKitTest, MeshesStandOnTheirOriginAtTheirSizes) {
    struct Case {
        const char* path;
        float width, height;
    };
    // Each mesh must span `width` along x and z, centred on the origin, and rise from y = 0 to
    // `height`.
    for (const Case& c :
         {Case{"mesh/nemo.X", 30, 30}, Case{"mesh/bigcube.X", 40, 40}, Case{"mesh/smlie/slime_b3.X", 8, 6}}) {
        const std::string text = Text(c.path);
        const auto [vertices, faces] = DeclaredCounts(text);
        // Starts at the vertex count line. The loop's first step moves onto the first vertex line.
        size_t at = text.find('\n', text.find("\n Mesh ") + 1) + 1;
        // The ±1e9 starting bounds are replaced by the first vertex read.
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (unsigned i = 0; i < vertices; ++i) {
            at = text.find('\n', at) + 1;
            float p[3];
            // Vertex lines have the form "x;y;z;" with leading spaces, which the leading space in
            // the format skips.
            ASSERT_EQ(std::sscanf(text.c_str() + at, " %f;%f;%f;", &p[0], &p[1], &p[2]), 3) << c.path;
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
        EXPECT_NEAR(hi[0] - lo[0], c.width, 0.05f) << c.path;
        EXPECT_NEAR(hi[2] - lo[2], c.width, 0.05f) << c.path;
        // The base is held to 1e-4 rather than 0.05, so a mesh that floats or sinks slightly is
        // caught.
        EXPECT_NEAR(lo[1], 0.0f, 1e-4f) << c.path;
        EXPECT_NEAR(hi[1], c.height, 0.05f) << c.path;
        EXPECT_NEAR(hi[0] + lo[0], 0.0f, 0.05f) << c.path;
        EXPECT_NEAR(hi[2] + lo[2], 0.0f, 0.05f) << c.path;
    }
}

TEST_F(MediaKitTest, SoundsAreSixteenBitPcmAndTheMusicLoopsWithoutAJump) {
    // Header fields are read at fixed offsets of a 44-byte header: format tag at 20, channels at
    // 22, rate at 24, bits at 34 and data size at 40.
    for (const char* name : {"bg1", "bg2", "bg3", "button_arrow", "button_ready", "button_start"}) {
        const std::vector<uint8_t>& wav = File(std::string("sound/") + name + ".wav");
        ASSERT_GT(wav.size(), 44u) << name;
        EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0) << name;
        EXPECT_EQ(Le(wav, 20, 2), 1u) << name;
        EXPECT_EQ(Le(wav, 34, 2), 16u) << name;
        const uint32_t rate = Le(wav, 24, 4);
        EXPECT_TRUE(rate == 22050 || rate == 44100) << name;
        const uint32_t channels = Le(wav, 22, 2);
        // Seconds are data bytes divided by (2 bytes × channels × rate). For example, 30 s of
        // 22050 Hz stereo is 2,646,000 bytes.
        const double seconds = static_cast<double>(Le(wav, 40, 4)) / (2 * channels * rate);
        // Music is recognised only by the "bg" prefix. Everything else counts as a short effect.
        const bool music = name[0] == 'b' && name[1] == 'g';
        if (!music) {
            EXPECT_LT(seconds, 3.0) << name;
            continue;
        }
        EXPECT_GE(seconds, 20.0) << name;
        EXPECT_LE(seconds, 60.0) << name;
        // Across the loop point each channel moves no more than between typical neighbours.
        const size_t frames = Le(wav, 40, 4) / (2 * channels);
        for (uint32_t c = 0; c < channels; ++c) {
            const auto sample = [&](size_t frame) {
                // Samples are interleaved, so channel c of a frame is at index frame × channels +
                // c, two bytes each after the header. The int16_t cast restores the sign.
                return static_cast<int16_t>(Le(wav, 44 + (frame * channels + c) * 2, 2));
            };
            std::vector<int> steps;
            // Every seventh step is sampled to keep this cheap. nth_element then places the
            // 99th-percentile step, which is the limit for the jump from the last frame back to
            // the first.
            for (size_t i = 0; i + 1 < frames; i += 7) {
                steps.push_back(std::abs(sample(i + 1) - sample(i)));
            }
            std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
            const int typical = steps[steps.size() * 99 / 100];
            EXPECT_LE(std::abs(sample(0) - sample(frames - 1)), typical) << name << " channel " << c;
        }
    }
}

TEST_F(MediaKitTest, HudImagesHaveAlphaAndTheGaugeFillEndsWithTheSlot) {
    for (const std::string& name : names) {
        // Every image under int/ must decode, report four channels in the file itself, have
        // power-of-two sides, and contain both fully clear and fully opaque pixels.
        if (!name.starts_with("int/")) {
            continue;
        }
        const std::vector<uint8_t>& bytes = File(name);
        int w = 0, h = 0, channels = 0;
        stbi_uc* p =
            stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
        ASSERT_NE(p, nullptr) << name;
        // stb reports the file's own channel count here even though four were requested, so a file
        // without alpha fails.
        EXPECT_EQ(channels, 4) << name;
        // For a positive power of two, w & (w - 1) is zero. For example, 64 & 63 == 0, but 48 & 47
        // == 32.
        EXPECT_EQ(w & (w - 1), 0) << name << ": width not a power of two";
        EXPECT_EQ(h & (h - 1), 0) << name << ": height not a power of two";
        bool clear = false, opaque = false;
        for (int i = 0; i < w * h; ++i) {
            clear = clear || p[i * 4 + 3] == 0;
            opaque = opaque || p[i * 4 + 3] == 255;
        }
        EXPECT_TRUE(clear && opaque) << name;
        stbi_image_free(p);
    }
    // The frame lets the fill show through its slot; at the largest gauge the fill reaches the
    // slot's right end, so a full gauge looks full.
    int w = 0, h = 0, channels = 0;
    const std::vector<uint8_t>& frameFile = File("int/powergage.tga");
    const std::vector<uint8_t>& fillFile = File("int/powergagebar.tga");
    stbi_uc* frame =
        stbi_load_from_memory(frameFile.data(), static_cast<int>(frameFile.size()), &w, &h, &channels, 4);
    stbi_uc* fill =
        stbi_load_from_memory(fillFile.data(), static_cast<int>(fillFile.size()), &w, &h, &channels, 4);
    // The frame and fill share the gauge size. These checks rely on `w` and `h` coming from the
    // last load.
    ASSERT_EQ(w, HudGenerator::kGaugeWidth);
    ASSERT_EQ(h, HudGenerator::kGaugeHeight);
    const int y = h / 2 + 2;
    // lastShown is the last column the fill reaches at a full gauge. The probes sit 6 px inside
    // it, 8 px beyond it, and at column 2 for an empty gauge.
    const int lastShown = static_cast<int>(w * HudGenerator::kGaugeFull) - 1;
    EXPECT_LT(frame[(y * w + lastShown - 6) * 4 + 3], 128); // inside the slot: see-through
    EXPECT_EQ(fill[(y * w + lastShown - 6) * 4 + 3], 255);  // and the fill is there
    EXPECT_GT(frame[(y * w + lastShown + 8) * 4 + 3], 200); // past the slot: the frame covers
    EXPECT_EQ(fill[(y * w + 2) * 4 + 3], 0);                // the starting gauge shows nothing
    stbi_image_free(frame);
    stbi_image_free(fill);
}

TEST_F(MediaKitTest, ModelFileParsesAndItsTexturesAreBesideIt) {
    ModelParser parser;
    ModelData data;
    const std::string path = MediaPath("default.xml");
    // Only the parser's first error is shown when parsing fails.
    ASSERT_TRUE(parser.Parse(data, path.c_str())) << (parser.Errors().empty() ? "" : parser.Errors().front());
    EXPECT_EQ(data.m_animstart, 0.0f);
    EXPECT_GE(data.m_animend, 50.0f);
    EXPECT_LE(data.m_animend, 70.0f);
    EXPECT_EQ(data.m_boneid.front(), 0); // the root is a bone: never drawn as a marker cube
    EXPECT_EQ(data.m_objcount, 9);       // eight objects, the two-material flag split in two
    int skinned = 0, rigid = 0;
    for (const auto& object : data.m_object) {
        // Only mesh objects are checked; bones and other classes are skipped.
        if (object->m_class != "Editable_mesh") {
            continue;
        }
        EXPECT_FALSE(object->m_mergedvertex.empty());
        EXPECT_LT(object->m_mergedvertex.size(), 65536u);
        (object->m_skin ? skinned : rigid) += 1;
        // Every vertex a triangle uses has texture coordinates. (A split object keeps all the
        // vertices of the original, so some of them are used by none of its triangles.)
        for (const auto& triangle : object->m_mergedindex) {
            for (int index : triangle) {
                // at() throws on an index past the merged vertices, which gtest reports as a
                // failure. UnsetTexCoord marks a vertex that never received coordinates.
                ASSERT_NE(object->m_mergedvertex.at(index).tu, UnsetTexCoord) << data.ObjectLabel(*object);
            }
        }
    }
    EXPECT_EQ(skinned, 1);
    EXPECT_EQ(rigid, 3);
    // Diffuse maps are stored as backslash paths. Only the name after the last backslash has to
    // exist at the media root.
    for (const MaterialSlot& slot : data.m_material) {
        const std::string& map = slot.diffuseMap;
        ASSERT_NE(map.find('\\'), std::string::npos) << map;
        const std::string base = map.substr(map.rfind('\\') + 1);
        EXPECT_FALSE(File(base).empty()) << map;
    }
}

TEST_F(MediaKitTest, EveryImageLoadsAsATextureOfItsOwnSize) {
    RecordingDevice* device = new RecordingDevice(); // reference counted: released below
    int images = 0;
    for (const std::string& name : names) {
        if (!name.ends_with(".tga") && !name.ends_with(".bmp")) {
            continue;
        }
        ++images;
        Direct3DTexture* texture = nullptr;
        std::string message;
        // The engine's own texture loader is used, on a recording device, so this checks that the
        // game can load every image.
        ASSERT_EQ(CreateTextureFromFile(device, MediaPath(name).c_str(), &texture, &message), S_OK)
            << message;
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK) << name;
        const std::vector<uint8_t>& bytes = File(name);
        int w = 0, h = 0, channels = 0;
        // stbi_info reads only the header and returns 1 on success, which gives the size to
        // compare against level 0.
        ASSERT_EQ(stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels), 1)
            << name;
        EXPECT_EQ(desc.Width, static_cast<UINT>(w)) << name;
        EXPECT_EQ(desc.Height, static_cast<UINT>(h)) << name;
        texture->Release();
    }
    EXPECT_EQ(images, 31); // 10 slimes, the board texture and its copy, 15 HUD images, 4 model textures
    device->Release();
}

TEST_F(MediaKitTest, SlimesWearTheirSideColour) {
    for (const char side : {'r', 'b'}) {
        // Only the second slime of each side is sampled. The sums of red and blue over all pixels
        // decide which colour dominates.
        const std::vector<uint8_t>& file = File(std::string("mesh/smlie/slime_") + side + "2.tga");
        int w = 0, h = 0, channels = 0;
        stbi_uc* p = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &channels, 4);
        ASSERT_NE(p, nullptr);
        long red = 0, blue = 0;
        for (int i = 0; i < w * h; ++i) {
            red += p[i * 4];
            blue += p[i * 4 + 2];
        }
        stbi_image_free(p);
        // Comparing booleans checks both ways: the red texture must be red-dominant, and the blue
        // one must not be.
        EXPECT_EQ(side == 'r', red > 2 * blue) << side;
        EXPECT_EQ(side == 'b', blue > 2 * red) << side;
    }
}

} // namespace
