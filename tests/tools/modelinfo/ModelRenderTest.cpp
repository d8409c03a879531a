#include "tools/modelinfo/ModelRender.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

/// A white 3 by 4 quad at the origin, facing the viewer's camera.
constexpr const char* Quad = R"(<?xml version="1.0" encoding="UTF-8"?>
<Body>
  <Info>
    <ObjectCount>2</ObjectCount><MeshCount>1</MeshCount>
    <AnimationStart>0</AnimationStart><AnimationEnd>10</AnimationEnd><KeyType>TCB</KeyType>
    <Object><Value>Root</Value><Value>Quad</Value></Object>
    <Bone><Value ID="0">Root</Value></Bone>
  </Info>
  <Material>
    <Slot>
      <Diffuse>Color 255 255 255</Diffuse><Ambient>Color 255 255 255</Ambient>
      <Specular>Color 0 0 0</Specular><Emissive>Color 0 0 0</Emissive>
      <Opacity>1</Opacity><Power>0</Power>
    </Slot>
  </Material>
  <Object ID="0" Class="Bone">
    <Parent ID="-1"/>
    <BoundingBox><Max>0 0 0</Max><Min>0 0 0</Min></BoundingBox>
    <LocalTM><Value>1 0 0 0</Value><Value>0 1 0 0</Value><Value>0 0 1 0</Value><Value>0 0 0 1</Value></LocalTM>
    <WorldTM><Value>1 0 0 0</Value><Value>0 1 0 0</Value><Value>0 0 1 0</Value><Value>0 0 0 1</Value></WorldTM>
  </Object>
  <Object ID="1" Class="Editable_mesh">
    <Parent ID="0"/>
    <BoundingBox><Max>3 4 0</Max><Min>0 0 0</Min></BoundingBox>
    <LocalTM><Value>1 0 0 0</Value><Value>0 1 0 0</Value><Value>0 0 1 0</Value><Value>0 0 0 1</Value></LocalTM>
    <WorldTM><Value>1 0 0 0</Value><Value>0 1 0 0</Value><Value>0 0 1 0</Value><Value>0 0 0 1</Value></WorldTM>
    <Vertex><Value>0 0 0</Value><Value>0 4 0</Value><Value>3 4 0</Value><Value>3 0 0</Value></Vertex>
    <VertexNormal><Value>0 0 -1</Value><Value>0 0 -1</Value><Value>0 0 -1</Value><Value>0 0 -1</Value></VertexNormal>
    <TriIndex MaterialCount="1"><Value MaterialID="0">0 1 2</Value><Value MaterialID="0">0 2 3</Value></TriIndex>
  </Object>
</Body>
)";

std::string Slurp(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
        text += buffer;
    }
    return text;
}

} // namespace

TEST(ModelRenderTest, DrawsTheModelIntoAPngFile) {
    std::ofstream("model_render_test.xml") << Quad;
    std::FILE* err = std::tmpfile();
    const int status = RunModelRender("model_render_test.xml", 5, "model_render_test.png", err);
    const std::string messages = Slurp(err);
    std::fclose(err);
    std::remove("model_render_test.xml");
    if (status != 0 && messages.find("cannot start video") != std::string::npos) {
        GTEST_SKIP() << messages;
    }
    ASSERT_EQ(status, 0) << messages;

    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load("model_render_test.png", &width, &height, &channels, 3);
    std::remove("model_render_test.png");
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, ModelRenderSize);
    EXPECT_EQ(height, ModelRenderSize);
    int white = 0;
    for (int i = 0; i < width * height; ++i) {
        white += pixels[3 * i] > 240 && pixels[3 * i + 1] > 240 && pixels[3 * i + 2] > 240;
    }
    stbi_image_free(pixels);
    EXPECT_GT(white, 5000); // the quad covers a good part of the picture
}

TEST(ModelRenderTest, AFileThatCannotBeReadSaysSo) {
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(RunModelRender("no_such_model.xml", 0, "never_written.png", err), 1);
    EXPECT_NE(Slurp(err).find("cannot read no_such_model.xml"), std::string::npos);
    std::fclose(err);
    std::ifstream png("never_written.png");
    EXPECT_FALSE(png.good());
}
