// Milliseconds to read a model file and prepare its objects (ModelParser::Parse: reading, material
// split, merged vertices), beside pugixml's own load of the same file (its default parse) and
// pugixml's load with the parse options the model reader's document uses. Files: the media kit's
// "default.xml" (a generated stand-in when the kit has none) and a model ten times larger made
// from it by repeating its objects and bones.
//
// The C library is told to keep freed memory (no trimming, no per-allocation mappings): otherwise
// both sides pay page faults on every iteration for buffers of a few hundred kilobytes, which on a
// virtual machine costs more than the parsing itself and hides what is measured.
#include "animation/ModelData.h"
#include "animation/ModelParser.h"
#include "log/Logger.h"
#include "xml/XmlDocument.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Builds a name in the system's temporary directory, with the prefix "olmadra-bench-", so the
// generated files never land in the media directory.
std::string TempFile(const char* name) {
    return (std::filesystem::temp_directory_path() / ("olmadra-bench-" + std::string(name))).string();
}

/// A skinned grid of 40 by 40 vertices moved by a chain of 10 animated bones.
void WriteStandIn(const std::string& path) {
    constexpr int bones = 10;
    constexpr int side = 40;
    constexpr int frames = 31;
    std::ofstream out(path);
    out << "<?xml version=\"1.0\"?>\n<Body>\n<Info><ObjectCount>" << bones + 1
        << "</ObjectCount><MeshCount>1</MeshCount><AnimationStart>0</AnimationStart><AnimationEnd>"
        << frames - 1 << "</AnimationEnd><KeyType>TCB</KeyType>\n<Object>";
    // The name list is in id order: Bone0..Bone9 take ids 0..9 and Grid takes id 10, matching the
    // Object elements written below.
    for (int b = 0; b < bones; ++b) {
        out << "<Value>Bone" << b << "</Value>";
    }
    out << "<Value>Grid</Value></Object>\n<Bone>";
    for (int b = 0; b < bones; ++b) {
        out << "<Value ID=\"" << b << "\">Bone" << b << "</Value>";
    }
    out << "</Bone></Info>\n<Material><Slot><Diffuse>Color 200 180 160</Diffuse><Ambient>Color 50 50 "
           "50</Ambient>"
           "<Specular>Color 255 255 255</Specular><Emissive>Color 0 0 0</Emissive><Opacity>1</Opacity>"
           "<Power>20</Power><DiffuseMap>grid.bmp</DiffuseMap></Slot></Material>\n";
    const char* identity =
        "<Value>[1.000000, 0.000000, 0.000000, 0.000000]</Value><Value>[0.000000, 1.000000, "
        "0.000000, 0.000000]</Value><Value>[0.000000, 0.000000, 1.000000, 0.000000]</Value>"
        "<Value>[0.000000, 10.000000, 0.000000, 1.000000]</Value>";
    // Each bone's parent is the bone before it, so bone 0 gets parent -1 and the ten form one
    // chain. Its keys move it 0.1 along z and turn it 0.01 in the quaternion's y per frame.
    for (int b = 0; b < bones; ++b) {
        out << "<Object ID=\"" << b << "\" Class=\"Bone\"><Parent ID=\"" << b - 1 << "\"/>"
            << "<BoundingBox><Max>[1.0, 1.0, 1.0]</Max><Min>[-1.0, -1.0, -1.0]</Min></BoundingBox>"
            << "<LocalTM>" << identity << "</LocalTM><WorldTM>" << identity << "</WorldTM><Key><Position>";
        for (int f = 0; f < frames; ++f) {
            out << "<Value Frame=\"" << f << "\">[0.000000, 10.000000, " << f * 0.1 << "]</Value>";
        }
        out << "</Position><Quaternion>";
        for (int f = 0; f < frames; ++f) {
            out << "<Value Frame=\"" << f << "\">[0.000000, " << f * 0.01 << ", 0.000000, 0.999950]</Value>";
        }
        out << "</Quaternion><Scale>";
        for (int f = 0; f < frames; ++f) {
            out << "<Value Frame=\"" << f << "\">[1.000000, 1.000000, 1.000000]</Value>";
        }
        out << "</Scale></Key></Object>\n";
    }
    // The mesh takes the id after the last bone (10) and has no parent.
    out << "<Object ID=\"" << bones << "\" Class=\"Editable_mesh\"><Parent ID=\"-1\"/>"
        << "<BoundingBox><Max>[40.0, 100.0, 0.0]</Max><Min>[0.0, 0.0, 0.0]</Min></BoundingBox>"
        << "<LocalTM>" << identity << "</LocalTM><WorldTM>" << identity << "</WorldTM>\n<Vertex>";
    // Vertex i sits in column i % 40 and row i / 40, at y = row * 2.5. The top row lies at 97.5,
    // inside the bounding box's 100.
    for (int i = 0; i < side * side; ++i) {
        out << "<Value>[" << (i % side) * 1.0 << ", " << (i / side) * 2.5 << ", 0.000000]</Value>";
    }
    out << "</Vertex>\n<VertexNormal>";
    for (int i = 0; i < side * side; ++i) {
        out << "<Value>[0.000000, 0.000000, -1.000000]</Value>";
    }
    out << "</VertexNormal>\n<TexVertex>";
    for (int i = 0; i < side * side; ++i) {
        // Texture coordinates divide by 39 (side - 1), so the corners map to 0 and 1.
        out << "<Value>[" << (i % side) / 39.0 << ", " << (i / side) / 39.0 << "]</Value>";
    }
    out << "</TexVertex>\n<TriIndex MaterialCount=\"1\">";
    // Each cell of the grid becomes two triangles that share the edge from v + 1 to v + side. That
    // gives 39 * 39 * 2 = 3042 triangles.
    for (int y = 0; y + 1 < side; ++y) {
        for (int x = 0; x + 1 < side; ++x) {
            const int v = y * side + x;
            out << "<Value MaterialID=\"0\">[" << v << ", " << v + side << ", " << v + 1 << "]</Value>"
                << "<Value MaterialID=\"0\">[" << v + 1 << ", " << v + side << ", " << v + side + 1
                << "]</Value>";
        }
    }
    out << "</TriIndex>\n<TexIndex>";
    // There is one texture vertex per vertex, so the texture triangles repeat the vertex
    // triangles' indices.
    for (int y = 0; y + 1 < side; ++y) {
        for (int x = 0; x + 1 < side; ++x) {
            const int v = y * side + x;
            out << "<Value>[" << v << ", " << v + side << ", " << v + 1 << "]</Value>"
                << "<Value>[" << v + 1 << ", " << v + side << ", " << v + side + 1 << "]</Value>";
        }
    }
    out << "</TexIndex>\n<VertexWeight>";
    for (int i = 0; i < side * side; ++i) {
        // Rows are split evenly over the bones: row * 10 / 40 gives bone 0 for rows 0..3 and bone
        // 9 for rows 36..39. The second bone wraps with % bones, so the top rows weigh bone 9 and
        // bone 0.
        const int bone = (i / side) * bones / side;
        out << "<Vertex><Value BoneID=\"" << bone << "\">0.750000</Value><Value BoneID=\""
            << (bone + 1) % bones << "\">0.250000</Value></Vertex>";
    }
    out << "</VertexWeight></Object>\n</Body>\n";
}

/// Adds an attribute's integer value plus `offset` (ids of objects and bones), keeping -1.
void Shift(pugi::xml_attribute attribute, int offset) {
    // A missing attribute is left alone, and -1 stays -1, so roots stay roots in every copy.
    if (attribute && attribute.as_int() != -1) {
        attribute.set_value(attribute.as_int() + offset);
    }
}

/// Writes `source` with its objects and bones repeated `factor` times under new ids and names.
bool WriteRepeated(const std::string& source, const std::string& path, int factor) {
    pugi::xml_document document;
    // If the source cannot be loaded, the caller registers no larger benchmarks.
    if (!document.load_file(source.c_str())) {
        return false;
    }
    pugi::xml_node body = document.child("Body");
    pugi::xml_node names = body.child("Info").child("Object");
    pugi::xml_node boneList = body.child("Info").child("Bone");
    // The object count comes from the names in Info/Object. Copy k adds k times this count to
    // object ids and k times the bone count to weight BoneIDs.
    const int objectCount =
        static_cast<int>(std::distance(names.children("Value").begin(), names.children("Value").end()));
    const int boneCount =
        static_cast<int>(std::distance(boneList.children("Value").begin(), boneList.children("Value").end()));
    // The originals are collected before anything is appended. Appending while walking the
    // children would also visit the new copies.
    std::vector<pugi::xml_node> objects(body.children("Object").begin(), body.children("Object").end());
    std::vector<pugi::xml_node> nameNodes(names.children("Value").begin(), names.children("Value").end());
    std::vector<pugi::xml_node> boneNodes(boneList.children("Value").begin(),
                                          boneList.children("Value").end());
    for (int copy = 1; copy < factor; ++copy) {
        for (pugi::xml_node name : nameNodes) {
            pugi::xml_node added = names.append_copy(name);
            // Copy k's names get the suffix "_k", for example "Grid_3".
            added.text().set((std::string(name.text().get()) + "_" + std::to_string(copy)).c_str());
        }
        for (pugi::xml_node bone : boneNodes) {
            // Entries of the bone list carry object ids, so they move by the object offset. A
            // weight's BoneID is a position in that list, so it moves by the bone offset instead.
            Shift(boneList.append_copy(bone).attribute("ID"), copy * objectCount);
        }
        for (pugi::xml_node object : objects) {
            pugi::xml_node added = body.append_copy(object);
            Shift(added.attribute("ID"), copy * objectCount);
            Shift(added.child("Parent").attribute("ID"), copy * objectCount);
            for (pugi::xml_node vertex : added.child("VertexWeight").children("Vertex")) {
                for (pugi::xml_node value : vertex.children("Value")) {
                    Shift(value.attribute("BoneID"), copy * boneCount);
                }
            }
        }
    }
    body.child("Info").child("ObjectCount").text().set(objectCount * factor);
    return document.save_file(path.c_str());
}

void PugixmlLoad(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        // A fresh document on each iteration puts its allocation and teardown in the timing.
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_file(path.c_str()));
    }
}

void PugixmlLoadCompact(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        pugi::xml_document document;
        // This is the same load with the options the model reader's document uses, which keeps the
        // comparison with ModelPipeline on equal terms.
        benchmark::DoNotOptimize(document.load_file(path.c_str(), XmlDocument::ParseOptions));
    }
}

void ModelPipeline(benchmark::State& state, const std::string& path) {
    // The model viewer's logger: window target only, no window.
    Logger logger(LOG_WINDOW, "log.txt");
    // The parser reports through the global g_pLog. It is pointed at this local logger only for
    // the run and cleared afterwards, so it never outlives the logger.
    g_pLog = &logger;
    for (auto _ : state) {
        // The parser and the model are remade on each iteration, so each timing covers a whole
        // Parse plus the destruction of its result.
        ModelParser parser;
        ModelData data;
        if (!parser.Parse(data, path.c_str())) {
            // After a failed parse the benchmark stops instead of timing failures.
            state.SkipWithError(("cannot parse " + path).c_str());
            break;
        }
        // Using the object count keeps the parsed model observable to the optimiser.
        benchmark::DoNotOptimize(data.m_object.size());
    }
    g_pLog = nullptr;
}

// Each file gets three benchmarks under the same label. Its path and size in bytes go into the
// report's context.
void Register(const std::string& label, const std::string& path) {
    const auto size = std::filesystem::file_size(path);
    benchmark::RegisterBenchmark(("PugixmlLoad/" + label).c_str(), PugixmlLoad, path)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("PugixmlLoadCompact/" + label).c_str(), PugixmlLoadCompact, path)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("ModelPipeline/" + label).c_str(), ModelPipeline, path)
        ->Unit(benchmark::kMillisecond);
    benchmark::AddCustomContext("file " + label, path + " (" + std::to_string(size) + " bytes)");
}

// This runs during static initialisation, before the benchmark library reads the registrations.
const bool registered = [] {
    // Allocations below 256 MiB (256 << 20 bytes) come from the heap rather than their own
    // mappings. Free memory below 1 GiB is not returned to the system.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    std::string source = std::string(OLMADRA_MEDIA_DIR) + "/default.xml";
    std::string label = "default.xml";
    if (!std::filesystem::exists(source)) {
        source = TempFile("standin.xml");
        label = "stand-in";
        WriteStandIn(source);
    }
    const std::string larger = TempFile("x10.xml");
    Register(label, source);
    // The ten-fold model is only registered when it could be written.
    if (WriteRepeated(source, larger, 10)) {
        Register(label + "x10", larger);
    }
    return true;
}();

} // namespace
