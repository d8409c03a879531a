/*
 * Checks RunModelInfo by calling it directly with temporary files in place of its output and error
 * streams, then reading back what it wrote. The tests cover the per-object summary format, empty
 * sub-objects, exit status 1 with the parser's last message on failure, and the summary of the
 * generated media model.
 */
#include "tools/modelinfo/ModelInfo.h"

#include "tests/ScratchFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

/// Runs the command on `path`; returns the exit status and fills what it wrote.
int RunCommand(const std::string& path, std::string& out, std::string& err) {
    std::FILE* outFile = std::tmpfile();
    std::FILE* errFile = std::tmpfile();
    const int status = RunModelInfo(path.c_str(), outFile, errFile);
    auto slurp = [](std::FILE* file) {
        std::string text;
        // Writing leaves the file position at the end, so it is rewound before reading. fclose
        // then discards the temporary file.
        std::rewind(file);
        for (int c; (c = std::fgetc(file)) != EOF;) {
            text += static_cast<char>(c);
        }
        std::fclose(file);
        return text;
    };
    out = slurp(outFile);
    err = slurp(errFile);
    return status;
}

// A minimal model with a single bone object and no meshes.
constexpr const char* Bone = R"(<Body><Info><ObjectCount>1</ObjectCount><MeshCount>0</MeshCount>
<AnimationStart>0</AnimationStart><AnimationEnd>10</AnimationEnd><KeyType>1</KeyType>
<Object><Value>Bip01</Value></Object><Bone><Value ID="0">Bip01</Value></Bone></Info><Material/>
<Object ID="0" Class="Bone"><Parent ID="-1"/><BoundingBox><Max>1 1 1</Max><Min>0 0 0</Min></BoundingBox>
</Object></Body>)";

} // namespace

TEST(ModelInfoTest, PrintsTheViewerSummaryOfAModel) {
    std::string out;
    std::string err;
    EXPECT_EQ(RunCommand(scratch::Write("bone.xml", Bone), out, err), 0);
    // Each object's block is framed above and below by a rule of 37 dashes.
    const std::string rule(37, '-');
    EXPECT_EQ(out, rule +
                       "\nID:[0,Bip01]\nParent:[-1,undefined]\nVertex:[0]\nIndex:[0]\nMergedVertex:[0]\n"
                       "Skin:[false]\n" +
                       rule + "\n");
    EXPECT_EQ(err, "");
}

TEST(ModelInfoTest, SubObjectsWithoutTrianglesAreListed) {
    // MaterialCount 3 with one slot and two runs of triangles: the third part is listed empty.
    const std::string model =
        R"(<Body><Info><ObjectCount>1</ObjectCount><MeshCount>1</MeshCount>
<AnimationStart>0</AnimationStart><AnimationEnd>0</AnimationEnd><KeyType>1</KeyType>
<Object><Value>Quad</Value></Object><Bone/></Info><Material><Slot><Diffuse>C 255 255 255</Diffuse>
<Ambient>C 0 0 0</Ambient><Specular>C 0 0 0</Specular><Emissive>C 0 0 0</Emissive><Opacity>1</Opacity>
<Power>0</Power></Slot></Material>
<Object ID="0" Class="Editable_mesh"><Parent ID="-1"/><BoundingBox><Max>1 1 0</Max><Min>0 0 0</Min>
</BoundingBox><Vertex><Value>0 0 0</Value><Value>1 0 0</Value><Value>1 1 0</Value><Value>0 1 0</Value>
</Vertex><VertexNormal><Value>0 0 1</Value><Value>0 0 1</Value><Value>0 0 1</Value><Value>0 0 1</Value>
</VertexNormal><TriIndex MaterialCount="3"><Value MaterialID="0">0 1 2</Value>
<Value MaterialID="1">0 2 3</Value></TriIndex></Object></Body>)";
    std::string out;
    std::string err;
    ASSERT_EQ(RunCommand(scratch::Write("three-materials.xml", model), out, err), 0) << err;
    const std::string rule(37, '-');
    // All parts share the four vertices and four merged vertices. Only the id, name, parent and
    // triangle count change.
    auto part = [&](int id, const std::string& name, const std::string& parent, int triangles) {
        return rule + "\nID:[" + std::to_string(id) + "," + name + "]\nParent:[" + parent +
               "]\nVertex:[4]\nIndex:[" + std::to_string(triangles) + "]\nMergedVertex:[4]\nSkin:[false]\n" +
               rule + "\n";
    };
    // The first run of triangles stays in part 0, the second becomes part 1, and part 2 has none.
    EXPECT_EQ(out, part(0, "Quad", "-1,undefined", 1) + part(1, " ", "-1,undefined", 1) +
                       part(2, " ", "-1,undefined", 0));
    EXPECT_EQ(err, "");
}

TEST(ModelInfoTest, FailureGivesTheParserMessagesAndStatusOne) {
    struct Case {
        std::string path;
        std::string last;
    };
    // Replacing the leading "<Body>" with "<Bod>" breaks the root tag, so parsing fails at the
    // info block.
    const std::string broken = scratch::Write("broken.xml", std::string(Bone).replace(0, 6, "<Bod>"));
    const std::string absent = scratch::Path("absent.xml");
    const Case cases[] = {{absent, "can't open [" + absent + "] file.\n"},
                          {broken, "can't parse info block in [" + broken + "] file.\n"}};
    for (const Case& c : cases) {
        std::string out;
        std::string err;
        EXPECT_EQ(RunCommand(c.path, out, err), 1) << c.path;
        EXPECT_EQ(out, "") << c.path;
        ASSERT_GE(err.size(), c.last.size()) << err;
        // Only the end of the error output is compared, because the parser may write other
        // messages before its last line.
        EXPECT_EQ(err.substr(err.size() - c.last.size()), c.last);
    }
}

TEST(ModelInfoTest, MediaKitModelIsSummarised) {
    const std::string media = std::string(OLMADRA_MEDIA_DIR) + "/default.xml";
    // Skipped rather than failed when the media kit has not been built.
    if (!std::filesystem::exists(media)) {
        GTEST_SKIP() << media << " has not been generated";
    }
    std::string out;
    std::string err;
    ASSERT_EQ(RunCommand(media, out, err), 0) << err;
    EXPECT_EQ(out.rfind(std::string(37, '-') + "\nID:[0,", 0), 0u);
}
