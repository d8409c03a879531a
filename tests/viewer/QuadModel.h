#pragma once
// A small model file for the viewer and the model renderer: a bone "Bip01" at the origin and,
// under it, a white 3 by 4 quad "Quad01" from (0, 0, 0) to (3, 4, 0) facing -z, toward the
// viewer's camera.
#include <string>

/// The model's text, animated from frame 0 to lastFrame; boneKeys, when given, is the content of
/// the bone's <Key> element.
inline std::string QuadModelXml(int lastFrame, const std::string& boneKeys = {}) {
    const std::string identity =
        "<Value>1 0 0 0</Value><Value>0 1 0 0</Value><Value>0 0 1 0</Value><Value>0 0 0 1</Value>";
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<Body>
  <Info>
    <ObjectCount>2</ObjectCount><MeshCount>1</MeshCount>
    <AnimationStart>0</AnimationStart><AnimationEnd>)" +
           std::to_string(lastFrame) + R"(</AnimationEnd><KeyType>TCB</KeyType>
    <Object><Value>Bip01</Value><Value>Quad01</Value></Object>
    <Bone><Value ID="0">Bip01</Value></Bone>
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
    <BoundingBox><Max>1 1 1</Max><Min>-1 -1 -1</Min></BoundingBox>
    <LocalTM>)" +
           identity + "</LocalTM>\n    <WorldTM>" + identity + "</WorldTM>\n" +
           (boneKeys.empty() ? "" : "    <Key>" + boneKeys + "</Key>\n") +
           R"(  </Object>
  <Object ID="1" Class="Editable_mesh">
    <Parent ID="0"/>
    <BoundingBox><Max>3 4 0</Max><Min>0 0 0</Min></BoundingBox>
    <LocalTM>)" +
           identity + "</LocalTM>\n    <WorldTM>" + identity + R"(</WorldTM>
    <Vertex><Value>0 0 0</Value><Value>0 4 0</Value><Value>3 4 0</Value><Value>3 0 0</Value></Vertex>
    <VertexNormal><Value>0 0 -1</Value><Value>0 0 -1</Value><Value>0 0 -1</Value><Value>0 0 -1</Value></VertexNormal>
    <TriIndex MaterialCount="1"><Value MaterialID="0">0 1 2</Value><Value MaterialID="0">0 2 3</Value></TriIndex>
  </Object>
</Body>
)";
}
