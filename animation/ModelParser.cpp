/*
 * Reads one model XML file into ModelData and then prepares its objects for drawing. ParseFile
 * runs the Info, Material and object steps in that order and stops at the first that fails. Each
 * object in turn goes through its own steps, from Parent to Key. Every step body runs inside
 * Guard, which turns a StepFailure, bad_alloc or length_error into a message prefixed by m_context
 * and kept in m_errors. Parse then runs SplitByMaterial and BuildMergedVertices over the result.
 */
#include "animation/ModelParser.h"

#include "animation/BuildMergedVertices.h"
#include "animation/SplitByMaterial.h"
#include "animation/ValueSyntax.h"
#include "log/Logger.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace {

/// A failure inside a parser step; caught by ModelParser::Guard and never let out of this file.
struct StepFailure {
    // The message without context; Guard prepends m_context when it records it.
    std::string reason;
};

// Throwing lets a check deep inside nested visitor lambdas end the whole step at once.
[[noreturn]] void Throw(std::string reason) {
    throw StepFailure{std::move(reason)};
}

// The format attribute lets the compiler check each call's arguments against its format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    // Text longer than Logger::MaxMessage characters is cut there; vsnprintf always ends the
    // buffer with a terminator.
    char text[Logger::MaxMessage + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

/// Writes a progress or failure line when a logger exists and writes anywhere.
#define NOTE(...)                                                                                            \
    do {                                                                                                     \
        if (g_pLog != nullptr && g_pLog->Writes()) {                                                         \
            g_pLog->Log(__VA_ARGS__);                                                                        \
        }                                                                                                    \
    } while (false)

using ValueSyntax::ReadDecimal;
using ValueSyntax::ReadInteger;

/// Reads the first N tokens of a tuple text with `readToken` (a ValueSyntax token reader); false,
/// with `out` untouched, when the text has fewer.
template <class T, size_t N, class ReadToken>
bool ReadTuple(std::string_view text, std::array<T, N>& out, ReadToken readToken) {
    // Tokens past the first N are ignored, so "1 2 3 4" read as three integers gives {1, 2, 3}.
    const char* p = text.data();
    const char* end = p + text.size();
    std::array<T, N> values{};
    for (T& value : values) {
        if (!ValueSyntax::SkipToToken(p, end)) {
            return false;
        }
        value = readToken(p, end);
    }
    // Assigned only after all N tokens were read, which is what keeps `out` untouched on failure.
    out = values;
    return true;
}

/// printf arguments for a text view: "%.*s".
#define VIEW(text) static_cast<int>((text).size()), (text).data()

/// Reads values of one model file for the steps of ModelParser; every failure throws StepFailure
/// with a message naming the element and the value.
class StepReader {
public:
    // Keeps a reference, so a reader must not outlive the document; each step builds its own.
    explicit StepReader(const XmlDocument& document) : m_document(document) {}

    /// The nodes of `path` from `from` (the document when null).
    XmlNodeList Select(const XmlNode* from, const char* path) const {
        XmlNodeList list =
            from != nullptr ? m_document.SelectNodes(*from, path) : m_document.SelectNodes(path);
        // A null list means the selection itself failed, unlike an empty list, which callers check
        // by Length.
        if (list.IsNull()) {
            Throw(Format("cannot select %s", path));
        }
        return list;
    }

    /// The text of `node`, node `index` of those `path` selects; valid until the next Text.
    std::string_view Text(const XmlNode& node, const char* path, int index) {
        if (node.IsNull()) {
            Throw(Format("%s %d is missing", path, index));
        }
        std::string_view text;
        // A false from GetTextView is reported as text over MaxValue characters.
        if (!m_document.GetTextView(node, ModelParser::MaxValue, text)) {
            Throw(Format("%s %d: the text is longer than %d characters", path, index, ModelParser::MaxValue));
        }
        return text;
    }

    /// The text of the first node of `path`; a missing node fails.
    std::string_view FirstText(const XmlNode* from, const char* path) {
        const XmlNodeList list = Select(from, path);
        if (list.Length() == 0) {
            Throw(Format("%s is missing", path));
        }
        return Text(list.Item(0), path, 0);
    }

    /// The attribute `name` of `node`, or nothing when the node has no such attribute.
    std::optional<std::string_view> Attribute(const XmlNode& node, const char* name, const char* path,
                                              int index) const {
        std::string_view value;
        // GetAttributeView fails both for a missing attribute and for one over MaxValue
        // characters. HasAttribute tells the two apart, so only the overlong one fails the step.
        if (m_document.GetAttributeView(node, name, ModelParser::MaxValue, value)) {
            return value;
        }
        if (m_document.HasAttribute(node, name)) {
            Throw(Format("%s %d: attribute %s is longer than %d characters", path, index, name,
                         ModelParser::MaxValue));
        }
        return std::nullopt;
    }

    /// The attribute `name` of `node`, which must be there.
    std::string_view RequiredAttribute(const XmlNode& node, const char* name, const char* path,
                                       int index) const {
        const std::optional<std::string_view> value = Attribute(node, name, path, index);
        if (!value) {
            Throw(Format("%s %d has no attribute %s", path, index, name));
        }
        return *value;
    }

    /// Calls `visit(element, index)` for each node of `path` under `node`; returns their number.
    template <class Visit>
    int Each(const XmlNode& node, const char* path, Visit&& visit) const {
        // ForEachElement returns a negative count when the path cannot be selected.
        const int count = XmlDocument::ForEachElement(node, path, visit);
        if (count < 0) {
            Throw(Format("cannot select %s", path));
        }
        return count;
    }

    /// Fills `out` with one entry per node of `path` under `node`, in node order, each by
    /// `fill(element, index, entry)`. A failure leaves `out` as if it had been sized to the node
    /// count first: the entries read, then default ones.
    template <class T, class Fill>
    void ReadEach(const XmlNode& node, const char* path, std::vector<T>& out, Fill&& fill) {
        // Cleared first so that entry k always belongs to node k.
        out.clear();
        try {
            // The entry is appended before `fill` runs, so an entry that fails partway stays in
            // `out` as far as it was filled.
            Each(node, path,
                 [&](const XmlNode& element, int index) { fill(element, index, out.emplace_back()); });
        } catch (const StepFailure&) {
            // Counts the nodes again with a visitor that does nothing, then pads with defaults.
            // Example: five nodes failing at node 2 leave entries 0 and 1 read, entry 2 as far as
            // it was filled, and entries 3 and 4 default.
            out.resize(static_cast<size_t>(Each(node, path, [](const XmlNode&, int) {})));
            // Rethrown unchanged so that Guard records the original reason.
            throw;
        }
    }

    /// ReadEach with each entry read from its node's text by `read`; a text `read` rejects fails,
    /// naming the node and the text.
    template <class T, class Read>
    void ReadList(const XmlNode& node, const char* path, std::vector<T>& out, Read read,
                  const char* expected) {
        ReadEach(node, path, out, [&](const XmlNode& element, int index, T& entry) {
            const std::string_view text = Text(element, path, index);
            if (!read(text, entry)) {
                Throw(Format("%s %d \"%.*s\" does not hold %s", path, index, VIEW(text), expected));
            }
        });
    }

    /// Rows of a transform from the nodes of `path` under `node`; more than four rows fail.
    void ReadMatrix(const XmlNode& node, const char* path, D3DXMATRIX& out) {
        const XmlNodeList list = Select(&node, path);
        // Fewer than four rows are accepted; rows without a node keep what `out` held before.
        if (list.Length() > 4) {
            Throw(Format("%s has %d rows; a transform has 4", path, list.Length()));
        }
        for (int r = 0; r < list.Length(); ++r) {
            const std::string_view text = Text(list.Item(r), path, r);
            std::array<float, 4> row{};
            if (!ModelParser::ReadFloats4(text, row)) {
                Throw(Format("%s %d \"%.*s\" does not hold four numbers", path, r, VIEW(text)));
            }
            for (int c = 0; c < 4; ++c) {
                // Node r fills row r, so the first number of the file's row lands in m[r][0].
                out.m[r][c] = row[static_cast<size_t>(c)];
            }
        }
    }

private:
    const XmlDocument& m_document;
};

/// A key list of ParseKey: frames from the attribute "Frame", values from the text.
template <class Key, class Read>
void ReadKeys(StepReader& reader, const XmlNode& node, const char* path, std::vector<Key>& keys, Read read,
              const char* expected) {
    // Each key needs a Frame attribute, read before the text, so a missing attribute fails before
    // the value is looked at.
    reader.ReadEach(node, path, keys, [&](const XmlNode& element, int k, Key& key) {
        key.frame = ReadDecimal(reader.RequiredAttribute(element, "Frame", path, k));
        const std::string_view text = reader.Text(element, path, k);
        NOTE("[%d]th [%f]frame key=%.*s", k, static_cast<double>(key.frame), VIEW(text));
        if (!read(text, key.value)) {
            Throw(Format("%s %d \"%.*s\" does not hold %s", path, k, VIEW(text), expected));
        }
    });
}

bool ReadQuaternion(std::string_view text, D3DXQUATERNION& out) {
    std::array<float, 4> values{};
    if (!ModelParser::ReadFloats4(text, values)) {
        return false;
    }
    // The file order is x, y, z, w, as D3DXQUATERNION's constructor takes them.
    out = D3DXQUATERNION(values[0], values[1], values[2], values[3]);
    return true;
}

} // namespace

ModelParser::ModelParser() = default;

ModelParser::~ModelParser() {
    // Frees the loaded document together with the parser.
    m_document.ReleaseDocument();
}

// Integer tuple for triangle and texture faces; ReadTuple leaves `out` alone on failure.
bool ModelParser::ReadInts3(std::string_view text, std::array<std::int32_t, 3>& out) {
    return ReadTuple(text, out, ValueSyntax::ReadIntegerToken);
}

// Reads into a local array, so `out` keeps its value when the text has fewer than two numbers.
bool ModelParser::ReadFloats2(std::string_view text, D3DXVECTOR2& out) {
    std::array<float, 2> values;
    if (!ReadTuple(text, values, ValueSyntax::ReadDecimalToken)) {
        return false;
    }
    out = D3DXVECTOR2(values[0], values[1]);
    return true;
}

bool ModelParser::ReadFloats3(std::string_view text, D3DXVECTOR3& out) {
    std::array<float, 3> values;
    if (!ReadTuple(text, values, ValueSyntax::ReadDecimalToken)) {
        return false;
    }
    out = D3DXVECTOR3(values[0], values[1], values[2]);
    return true;
}

bool ModelParser::ReadFloats4(std::string_view text, std::array<float, 4>& out) {
    return ReadTuple(text, out, ValueSyntax::ReadDecimalToken);
}

bool ModelParser::ReadColor(std::string_view text, MaterialSlot::Color& out) {
    // The first token is a word naming the colour; each channel is divided as atof gives it, in
    // double, and rounded to float only then.
    std::array<double, 4> values;
    // Reads four tokens: the colour word and three channels; values[0], the word, is not used.
    // Example: "Diffuse 255 128 0" gives r = 1, g = 128 / 255 ≈ 0.502 and b = 0.
    if (!ReadTuple(text, values, ValueSyntax::ReadDoubleToken)) {
        return false;
    }
    out.r = static_cast<float>(values[1] / 255.0);
    out.g = static_cast<float>(values[2] / 255.0);
    out.b = static_cast<float>(values[3] / 255.0);
    return true;
}

// Every failure is both logged, when logging is on, and kept; ParseFile clears the list at the
// start of each parse.
void ModelParser::Fail(const std::string& message) {
    NOTE("%s", message.c_str());
    m_errors.push_back(message);
}

// True when the body finishes; exceptions other than the three caught ones pass on to the caller.
bool ModelParser::Guard(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const StepFailure& failure) {
        // An empty context leaves the reason alone instead of giving it a leading colon and space.
        Fail(m_context.empty() ? failure.reason : m_context + ": " + failure.reason);
    } catch (const std::bad_alloc&) {
        Fail(m_context + ": out of memory");
    } catch (const std::length_error&) {
        Fail(m_context + ": a list is too long to hold");
    }
    return false;
}

// The split runs before the merge, so the merge pass works on the split objects. Both report into
// the same `reason`, and a failure of either becomes one message naming the file.
bool ModelParser::Parse(ModelData& data, const char* path) {
    if (!ParseFile(data, path)) {
        return false;
    }
    std::string reason;
    if (!SplitByMaterial(data, &reason) || !BuildMergedVertices(data, &reason)) {
        Fail(Format("can't prepare the objects of [%s] file: %s", path, reason.c_str()));
        return false;
    }
    return true;
}

bool ModelParser::ParseFile(ModelData& data, const char* path) {
    // Messages and context from a previous parse are dropped; `data` itself is not cleared here.
    m_errors.clear();
    m_context.clear();
    if (path == nullptr) {
        Fail("can't open [] file.");
        return false;
    }
    // A file that loads but carries a load error is rejected inside ParseInfo instead.
    if (!m_document.Load(path)) {
        Fail(Format("can't open [%s] file.", path));
        return false;
    }
    // A failing step has already added its own message through Guard; this adds a second,
    // file-level one.
    if (!ParseInfo(data)) {
        Fail(Format("can't parse info block in [%s] file.", path));
        return false;
    }
    if (!ParseMaterial(data)) {
        Fail(Format("can't parse material block in [%s] file.", path));
        return false;
    }
    if (!ParseObjects(data)) {
        Fail(Format("can't parse object block in [%s] file.", path));
        return false;
    }
    return true;
}

bool ModelParser::ParseInfo(ModelData& data) {
    NOTE("Parsing Info");
    m_context = "Info";
    return Guard([&] {
        if (!m_document.LoadError().empty()) {
            Throw("the file is not well-formed XML: " + m_document.LoadError());
        }
        StepReader reader(m_document);
        // The four counts and frames are required; each is read as an integer, and the frames are
        // then stored as float.
        data.m_objcount = ReadInteger(reader.FirstText(nullptr, "Body/Info/ObjectCount"));
        data.m_meshcount = ReadInteger(reader.FirstText(nullptr, "Body/Info/MeshCount"));
        data.m_animstart =
            static_cast<float>(ReadInteger(reader.FirstText(nullptr, "Body/Info/AnimationStart")));
        data.m_animend = static_cast<float>(ReadInteger(reader.FirstText(nullptr, "Body/Info/AnimationEnd")));
        // KeyType must be present, but its text is discarded and m_keytype is always set to 1.
        reader.FirstText(nullptr, "Body/Info/KeyType");
        data.m_keytype = 1;

        const char* namePath = "Body/Info/Object/Value";
        const XmlNodeList names = reader.Select(nullptr, namePath);
        data.m_objname.assign(static_cast<size_t>(names.Length()), std::string());
        for (int i = 0; i < names.Length(); ++i) {
            // Copied into a std::string here, since the view lasts only until the next Text.
            data.m_objname[static_cast<size_t>(i)] = reader.Text(names.Item(i), namePath, i);
            NOTE("Objects[%d] = %s", i, data.m_objname[static_cast<size_t>(i)].c_str());
        }

        const char* bonePath = "Body/Info/Bone/Value";
        const XmlNodeList bones = reader.Select(nullptr, bonePath);
        data.m_boneid.assign(static_cast<size_t>(bones.Length()), 0);
        for (int i = 0; i < bones.Length(); ++i) {
            // Called only for its checks that the node exists and that its text fits MaxValue; the
            // value itself is not used.
            reader.Text(bones.Item(i), bonePath, i);
            const std::int32_t id = ReadInteger(reader.RequiredAttribute(bones.Item(i), "ID", bonePath, i));
            data.m_boneid[static_cast<size_t>(i)] = id;
            // The id is stored before the check, so on failure m_boneid already holds it. Example:
            // with three names, ID 3 fails and ID 2 passes.
            if (id < 0 || static_cast<size_t>(id) >= data.m_objname.size()) {
                Throw(Format("%s %d has ID %d, but Body/Info/Object names %zu objects", bonePath, i, id,
                             data.m_objname.size()));
            }
            NOTE("Bone[%d] = %s", i, data.m_objname[static_cast<size_t>(id)].c_str());
        }
    });
}

bool ModelParser::ParseMaterial(ModelData& data) {
    NOTE("Parsing Material");
    m_context = "Material";
    return Guard([&] {
        StepReader reader(m_document);
        const XmlNodeList slots = reader.Select(nullptr, "Body/Material/Slot");
        // Slots are sized up front; a failure leaves the remaining slots default.
        data.m_material.assign(static_cast<size_t>(slots.Length()), MaterialSlot());
        for (int i = 0; i < slots.Length(); ++i) {
            // Later failures name the slot; after the loop, m_context still names the last slot.
            m_context = Format("Body/Material/Slot %d", i);
            const XmlNode node = slots.Item(i);
            MaterialSlot& slot = data.m_material[static_cast<size_t>(i)];
            // All four colours are required, each a word and three numbers.
            const std::pair<const char*, MaterialSlot::Color*> colours[] = {
                {"Diffuse", &slot.diffuse},
                {"Ambient", &slot.ambient},
                {"Specular", &slot.specular},
                {"Emissive", &slot.emissive},
            };
            for (const auto& [path, colour] : colours) {
                const std::string_view text = reader.FirstText(&node, path);
                if (!ReadColor(text, *colour)) {
                    Throw(Format("%s \"%.*s\" is not a colour (a word and three numbers 0..255)", path,
                                 VIEW(text)));
                }
            }
            slot.opacity = ReadDecimal(reader.FirstText(&node, "Opacity"));
            slot.power = ReadDecimal(reader.FirstText(&node, "Power"));
            const std::pair<const char*, std::string*> maps[] = {
                {"DiffuseMap", &slot.diffuseMap},
                {"SpecularMap", &slot.specularMap},
                {"BumpMap", &slot.bumpMap},
                {"DisplacementMap", &slot.displacementMap},
            };
            // The four maps are optional; a missing one keeps the empty name from the default
            // slot.
            for (const auto& [path, name] : maps) {
                const XmlNodeList list = reader.Select(&node, path);
                if (list.Length() > 0) {
                    *name = reader.Text(list.Item(0), path, 0);
                }
            }
        }
    });
}

bool ModelParser::ParseObjects(ModelData& data) {
    NOTE("Parsing Objects...");
    m_context = "Body/Object";
    XmlNodeList objects;
    // The selection runs inside Guard so that a failed select is recorded like any step failure.
    if (!Guard([&] { objects = StepReader(m_document).Select(nullptr, "Body/Object"); })) {
        return false;
    }
    for (int i = 0; i < objects.Length(); ++i) {
        // The object joins the list before it is read, so a failing object stays there, partly
        // filled.
        data.m_object.push_back(std::make_unique<ModelObject>());
        ModelObject& object = *data.m_object.back();
        const XmlNode node = objects.Item(i);
        m_context = Format("Body/Object %d", i);
        const bool named = Guard([&] {
            StepReader reader(m_document);
            object.m_id = ReadInteger(reader.RequiredAttribute(node, "ID", "Body/Object", i));
            if (const std::optional<std::string_view> objectClass =
                    reader.Attribute(node, "Class", "Body/Object", i)) {
                object.m_class = *objectClass;
            }
            // The name is taken by position i in Body/Object, not by the ID attribute, so object i
            // must have name i.
            if (static_cast<size_t>(i) >= data.m_objname.size()) {
                Throw(Format("no name: Body/Info/Object names %zu objects", data.m_objname.size()));
            }
        });
        if (!named) {
            return false;
        }
        const std::string& name = data.m_objname[static_cast<size_t>(i)];
        // From here on, each message names the object by its name, its position and its ID.
        m_context = Format("object [%s] (Body/Object %d, ID %d)", name.c_str(), i, object.m_id);
        NOTE("Parsing [%s]...", name.c_str());
        // The steps run in short-circuit order: the first failing step ends the parse, and later
        // steps of this object and all later objects are skipped.
        if (!ParseParent(object, node) || !ParseBoundingBox(object, node) || !ParseTM(object, node) ||
            !ParseVertex(object, node) || !ParseVertexNormal(object, node) || !ParseTexVertex(object, node) ||
            !ParseTriIndex(object, node) || !ParseTexIndex(object, node) ||
            !ParseVertexWeight(object, node) || !ParseKey(object, node)) {
            return false;
        }
        // The animation range is copied into the track only after every step of the object has
        // succeeded.
        object.m_track.start = data.m_animstart;
        object.m_track.end = data.m_animend;
    }
    return true;
}

bool ModelParser::ParseParent(ModelObject& object, const XmlNode& node) {
    NOTE("Parsing Parent");
    return Guard([&] {
        StepReader reader(m_document);
        const XmlNodeList parents = reader.Select(&node, "Parent");
        // An object without a "Parent" element is a root.
        object.m_parent = -1;
        // Only the first Parent element counts, and it must carry an ID attribute.
        if (parents.Length() > 0) {
            object.m_parent = ReadInteger(reader.RequiredAttribute(parents.Item(0), "ID", "Parent", 0));
        }
    });
}

bool ModelParser::ParseBoundingBox(ModelObject& object, const XmlNode& node) {
    NOTE("Parsing BoundingBox");
    return Guard([&] {
        StepReader reader(m_document);
        // Max is read before Min; both must exist and hold three numbers.
        const std::pair<const char*, D3DXVECTOR3*> corners[] = {
            {"BoundingBox/Max", &object.m_bboxmax},
            {"BoundingBox/Min", &object.m_bboxmin},
        };
        for (const auto& [path, corner] : corners) {
            const std::string_view text = reader.FirstText(&node, path);
            if (!ReadFloats3(text, *corner)) {
                Throw(Format("%s \"%.*s\" does not hold three numbers", path, VIEW(text)));
            }
        }
    });
}

bool ModelParser::ParseTM(ModelObject& object, const XmlNode& node) {
    NOTE("Parsing TM");
    return Guard([&] {
        StepReader reader(m_document);
        // A missing transform element gives no rows and leaves the matrix as it was.
        reader.ReadMatrix(node, "LocalTM/Value", object.m_localtm);
        reader.ReadMatrix(node, "WorldTM/Value", object.m_worldtm);
    });
}

bool ModelParser::ParseVertex(ModelObject& object, const XmlNode& node) {
    NOTE("Parsing Vertex");
    return Guard([&] {
        // Each Value holds three numbers. The count is not compared with the normals here; that
        // check is in BuildMergedVertices.
        StepReader(m_document).ReadList(node, "Vertex/Value", object.m_vertex, ReadFloats3, "three numbers");
    });
}

bool ModelParser::ParseVertexNormal(ModelObject& object, const XmlNode& node) {
    NOTE("Parsing VertexNormal");
    return Guard([&] {
        StepReader(m_document)
            .ReadList(node, "VertexNormal/Value", object.m_normal, ReadFloats3, "three numbers");
    });
}

bool ModelParser::ParseTexVertex(ModelObject& object, const XmlNode& node) {
    NOTE("Parsing TexVertex");
    return Guard([&] {
        StepReader(m_document)
            .ReadList(node, "TexVertex/Value", object.m_texvertex, ReadFloats2, "two numbers");
    });
}

bool ModelParser::ParseTriIndex(ModelObject& object, const XmlNode& node) {
    NOTE("Parsing TriIndex");
    return Guard([&] {
        StepReader reader(m_document);
        const XmlNodeList header = reader.Select(&node, "TriIndex");
        // No "TriIndex" element: no triangles and nothing to split.
        object.m_matcount = 0;
        // MaterialCount is read from the first TriIndex element only.
        if (header.Length() > 0) {
            object.m_matcount =
                ReadInteger(reader.RequiredAttribute(header.Item(0), "MaterialCount", "TriIndex", 0));
        }
        const char* path = "TriIndex/Value";
        // Each face needs a MaterialID attribute and three integers; the vertex indices are
        // range-checked later by BuildMergedVertices.
        reader.ReadEach(node, path, object.m_triindex, [&](const XmlNode& element, int k, TriFace& face) {
            face.matID = ReadInteger(reader.RequiredAttribute(element, "MaterialID", path, k));
            const std::string_view text = reader.Text(element, path, k);
            if (!ReadInts3(text, face.index)) {
                Throw(Format("%s %d \"%.*s\" does not hold three integers", path, k, VIEW(text)));
            }
        });
    });
}

bool ModelParser::ParseTexIndex(ModelObject& object, const XmlNode& node) {
    NOTE("Parsing TexIndex");
    return Guard([&] {
        // Texture faces need no attributes, only three integers each.
        StepReader(m_document)
            .ReadList(
                node, "TexIndex/Value", object.m_texindex,
                [](std::string_view text, TexFace& face) { return ReadInts3(text, face.index); },
                "three integers");
    });
}

bool ModelParser::ParseVertexWeight(ModelObject& object, const XmlNode& node) {
    NOTE("Parsing VertexWeight");
    return Guard([&] {
        StepReader reader(m_document);
        const char* path = "VertexWeight/Vertex";
        // m_skin turns true with the first Vertex element, even one with no Value children.
        object.m_skin = false;
        std::vector<XmlNode> values; // the "Value" nodes of one vertex, room kept from vertex to vertex
        reader.ReadEach(
            node, path, object.m_vertweight, [&](const XmlNode& vertex, int i, VertWeight& weight) {
                object.m_skin = true;
                values.clear();
                // The Value nodes are collected first so that ID and fWeight can be sized to their
                // count before any is read.
                reader.Each(vertex, "Value", [&](const XmlNode& value, int) { values.push_back(value); });
                weight.ID.assign(values.size(), 0);
                weight.fWeight.assign(values.size(), 0.0f);
                try {
                    for (size_t j = 0; j < values.size(); ++j) {
                        const int index = static_cast<int>(j);
                        weight.ID[j] =
                            ReadInteger(reader.RequiredAttribute(values[j], "BoneID", "Value", index));
                        NOTE("vertex[%d] Bone ID=%d", i, weight.ID[j]);
                        weight.fWeight[j] = ReadDecimal(reader.Text(values[j], "Value", index));
                        NOTE("vertex[%d] Bone Weight=%f", i, static_cast<double>(weight.fWeight[j]));
                    }
                } catch (StepFailure& failure) {
                    // Prefixes the vertex that failed. Example: "VertexWeight/Vertex 4: Value 1
                    // has no attribute BoneID".
                    failure.reason = Format("%s %d: ", path, i) + failure.reason;
                    throw;
                }
            });
    });
}

bool ModelParser::ParseKey(ModelObject& object, const XmlNode& node) {
    NOTE("Parsing Key");
    return Guard([&] {
        StepReader reader(m_document);
        // Position, rotation and scale keys are read in that order and kept in file order; frames
        // are not sorted or compared with the animation range here.
        ReadKeys(reader, node, "Key/Position/Value", object.m_track.pos, ReadFloats3, "three numbers");
        ReadKeys(reader, node, "Key/Quaternion/Value", object.m_track.rot, ReadQuaternion, "four numbers");
        ReadKeys(reader, node, "Key/Scale/Value", object.m_track.scl, ReadFloats3, "three numbers");
    });
}
