#pragma once
// Reads an XML model file into a ModelData, splits its multi-material objects and builds the
// render-ready vertices. Progress and failures are logged through g_pLog.
#include "animation/MaterialSlot.h"
#include "animation/ModelData.h"
#include "platform/math/D3DXMath.h"
#include "xml/XmlDocument.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ModelParser {
public:
    /// Longest value (element text or attribute value) the file may hold.
    static constexpr int MaxValue = 127;

    ModelParser();
    ~ModelParser();
    ModelParser(const ModelParser&) = delete;
    ModelParser& operator=(const ModelParser&) = delete;

    /// ParseFile, then SplitByMaterial, then BuildMergedVertices, each only after the one before
    /// succeeded; true when all three did. What was read stays in `data` after a failure.
    bool Parse(ModelData& data, const char* path);
    /// Loads the file and reads its info, material and object blocks into `data`.
    bool ParseFile(ModelData& data, const char* path);

    /// The failure messages of the last Parse or ParseFile, in the order they were logged: what
    /// went wrong (naming the block, object, element and value), then the block's own message.
    const std::vector<std::string>& Errors() const { return m_errors; }

    // The value syntax. A tuple is split into tokens at runs of ' ', '[', ']', ',' and line feed;
    // tokens are read as atoi (integers, saturated to 32 bits) or atof (decimals) read them.
    // Each reader fails, leaving `out` untouched, when the text has fewer tokens than it needs.

    /// Three integers.
    static bool ReadInts3(std::string_view text, std::array<std::int32_t, 3>& out);
    /// Two decimals.
    static bool ReadFloats2(std::string_view text, D3DXVECTOR2& out);
    /// Three decimals.
    static bool ReadFloats3(std::string_view text, D3DXVECTOR3& out);
    /// Four decimals (a matrix row; a quaternion x, y, z, w).
    static bool ReadFloats4(std::string_view text, std::array<float, 4>& out);
    /// A leading word and three numbers on a scale of 0 to 255, stored divided by 255.
    static bool ReadColor(std::string_view text, MaterialSlot::Color& out);

private:
    bool ParseInfo(ModelData& data);
    bool ParseMaterial(ModelData& data);
    bool ParseObjects(ModelData& data);

    bool ParseParent(ModelObject& object, const XmlNode& node);
    bool ParseBoundingBox(ModelObject& object, const XmlNode& node);
    bool ParseTM(ModelObject& object, const XmlNode& node);
    bool ParseVertex(ModelObject& object, const XmlNode& node);
    bool ParseVertexNormal(ModelObject& object, const XmlNode& node);
    bool ParseTexVertex(ModelObject& object, const XmlNode& node);
    bool ParseTriIndex(ModelObject& object, const XmlNode& node);
    bool ParseTexIndex(ModelObject& object, const XmlNode& node);
    bool ParseVertexWeight(ModelObject& object, const XmlNode& node);
    bool ParseKey(ModelObject& object, const XmlNode& node);

    /// Runs `body`; a failure inside it (a missing node, a short tuple, a value too long, an
    /// index out of range, no memory) is logged with `m_context` and turns into false.
    bool Guard(const std::function<void()>& body);
    /// Logs a failure message and keeps it in m_errors.
    void Fail(const std::string& message);

    XmlDocument m_document;
    std::string m_context; ///< what is being read, for failure messages ("object [Box01] (node 3)")
    std::vector<std::string> m_errors;
};
