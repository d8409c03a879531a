/*
 * Loads an X file into the document: checks the 16-byte header, inflates MSZip bodies, tokenises
 * the body in text or binary form, parses it into objects, then links references. XFileParser
 * handles the grammar, pulling tokens through a small lookahead queue and recording template
 * identifiers as it meets template declarations. Every object is created in the arena before it is
 * filled. Every failing return leaves objects and topLevel empty with error set.
 */
#include "xfile/XFileDocument.h"

#include "xfile/InflateMsZip.h"
#include "xfile/XFileTokenizer.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <strings.h>
#include <sys/stat.h>

namespace {

constexpr std::size_t kHeaderSize = 16;
// Files larger than this are refused before any of them is read into memory.
constexpr long kMaxFileSize = 512L * 1024 * 1024;
// Deeper nesting than any exporter writes; bounds the parser's recursion.
constexpr int kMaxDepth = 128;

// The text a reference by identifier is filed under.
std::string GuidReference(const XGuid& guid) {
    // The angle brackets keep identifier keys apart from plain names in the same lookup map;
    // declared ids and referenced GUIDs are both formatted here, so they match.
    std::string text(1, '<');
    text.append(FormatXGuid(guid));
    text.push_back('>');
    return text;
}

// "Template" or "Template name", for messages.
std::string ObjectLabel(const std::string& templateName, const std::string& name) {
    std::string label = templateName;
    if (!name.empty()) {
        label.push_back(' ');
        label.append(name);
    }
    return label;
}

const char* Describe(XTokenKind kind) {
    switch (kind) {
    case XTokenKind::End:
        return "end of file";
    case XTokenKind::Error:
        return "malformed token";
    case XTokenKind::Name:
        return "name";
    case XTokenKind::String:
        return "string";
    case XTokenKind::Number:
    case XTokenKind::NumberList:
        return "number";
    case XTokenKind::Guid:
        return "GUID";
    case XTokenKind::OBrace:
        return "'{'";
    case XTokenKind::CBrace:
        return "'}'";
    case XTokenKind::Separator:
        return "separator";
    case XTokenKind::Template:
        return "template";
    case XTokenKind::Punctuation:
        return "punctuation";
    case XTokenKind::PrimitiveType:
        return "type keyword";
    }
    return "token";
}

} // namespace

// Recursive-descent reader of the grammar shared by both encodings. Objects it creates go into
// the document's arena; a failure leaves a message and stops the parse.
class XFileParser {
public:
    XFileParser(XFileTokenizer& tokens_, std::vector<std::unique_ptr<XFileData>>& arena_)
        : tokens(tokens_), arena(arena_) {}

    bool ParseFile(std::vector<XFileData*>* topLevel);
    const std::string& Message() const { return message; }

    // Template name -> identifier as declared in the file.
    std::map<std::string, XGuid> templates;

private:
    const XToken& Peek(std::size_t ahead = 0);
    XToken Take();
    bool Fail(const std::string& problem);
    bool ParseTemplate();
    XFileData* ParseObject(int depth);
    bool ParseReference(XFileData* owner);

    XFileTokenizer& tokens;
    std::vector<std::unique_ptr<XFileData>>& arena;
    std::deque<XToken> lookahead;
    std::string message;
};

// Fills the queue until it holds ahead+1 tokens; a deque keeps existing elements in place on
// push_back, so the returned reference survives later peeks but not a Take of that token.
const XToken& XFileParser::Peek(std::size_t ahead) {
    while (lookahead.size() <= ahead)
        lookahead.push_back(tokens.Next());
    return lookahead[ahead];
}

XToken XFileParser::Take() {
    Peek();
    XToken token = std::move(lookahead.front());
    lookahead.pop_front();
    return token;
}

bool XFileParser::Fail(const std::string& problem) {
    if (message.empty())
        message = problem;
    return false;
}

// Template declarations only record identifiers, objects are parsed at depth 0 and listed in
// topLevel, and separators are dropped; reaching End is the only successful exit.
bool XFileParser::ParseFile(std::vector<XFileData*>* topLevel) {
    for (;;) {
        const XTokenKind kind = Peek().kind;
        if (kind == XTokenKind::End)
            return true;
        if (kind == XTokenKind::Error)
            return Fail(tokens.Error());
        if (kind == XTokenKind::Template) {
            if (!ParseTemplate())
                return false;
        } else if (kind == XTokenKind::Name || kind == XTokenKind::PrimitiveType) {
            XFileData* object = ParseObject(0);
            if (object == nullptr)
                return false;
            topLevel->push_back(object);
        } else if (kind == XTokenKind::Separator) {
            Take();
        } else {
            return Fail(std::string("unexpected ") + Describe(kind) + " at top level near byte " +
                        std::to_string(tokens.Offset() + kHeaderSize));
        }
    }
}

bool XFileParser::ParseTemplate() {
    Take();
    XToken name = Take();
    if (name.kind != XTokenKind::Name)
        return Fail("template without a name");
    if (Take().kind != XTokenKind::OBrace)
        return Fail("template " + name.text + " has no '{'");
    // The optional GUID right after '{' is the template's identifier, and a repeated template name
    // overwrites the earlier entry. Objects look this map up as they are parsed, so only
    // declarations earlier in the file affect an object's type.
    if (Peek().kind == XTokenKind::Guid)
        templates[name.text] = Take().guid;
    // The members and restrictions are not needed: the loaders know the standard layouts.
    int depth = 1;
    // Members and restrictions are skipped by counting braces, so nested braces inside the
    // template body do not end it early.
    while (depth > 0) {
        const XToken token = Take();
        if (token.kind == XTokenKind::Error)
            return Fail(tokens.Error());
        if (token.kind == XTokenKind::End)
            return Fail("template " + name.text + " is not closed");
        if (token.kind == XTokenKind::OBrace)
            ++depth;
        else if (token.kind == XTokenKind::CBrace)
            --depth;
    }
    return true;
}

bool XFileParser::ParseReference(XFileData* owner) {
    // Entered after the '{' has been taken; reads up to the matching '}' and adds one reference
    // child. The first name becomes the key, and a GUID becomes the key only when no name came
    // before it, so { Name <guid> } resolves by name. Any other token, including a name once a key
    // is set, fails the parse.
    XFileData::Child child;
    child.isReference = true;
    bool any = false;
    for (;;) {
        XToken token = Take();
        if (token.kind == XTokenKind::CBrace)
            break;
        if (token.kind == XTokenKind::Name && child.referenceName.empty()) {
            child.referenceName = std::move(token.text);
        } else if (token.kind == XTokenKind::Guid) {
            if (child.referenceName.empty())
                child.referenceName = GuidReference(token.guid);
        } else if (token.kind == XTokenKind::Error) {
            return Fail(tokens.Error());
        } else {
            return Fail(std::string("reference inside ") + owner->GetTemplateName() + " holds a " +
                        Describe(token.kind));
        }
        any = true;
    }
    // A pair of braces with nothing inside is refused rather than stored as an unnamed reference.
    if (!any)
        return Fail("empty reference inside " + owner->GetTemplateName());
    owner->children.push_back(std::move(child));
    return true;
}

XFileData* XFileParser::ParseObject(int depth) {
    // Top-level objects have depth 0, so depths 0 to 128 are accepted and the recursion stays
    // bounded.
    if (depth > kMaxDepth) {
        Fail("objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return nullptr;
    }
    // The object enters the arena before it is read, so a failure part-way leaves it there until
    // the document's Fail clears the arena; arena order is thus each parent before the objects
    // nested in it.
    arena.push_back(std::make_unique<XFileData>());
    XFileData* object = arena.back().get();
    XToken head = Take();
    // An object headed by a primitive type keyword has no template name, so it gets the
    // placeholder "(primitive)".
    object->templateName = head.kind == XTokenKind::Name ? std::move(head.text) : "(primitive)";
    if (Peek().kind == XTokenKind::Name)
        object->name = Take().text;
    if (Take().kind != XTokenKind::OBrace) {
        Fail("object " + ObjectLabel(object->templateName, object->name) + " has no '{' near byte " +
             std::to_string(tokens.Offset() + kHeaderSize));
        return nullptr;
    }
    auto it = templates.find(object->templateName);
    object->type = it != templates.end() ? it->second : StandardTemplateGuid(object->templateName);
    // Only a GUID directly after '{' is the object's id; GUIDs later in the body are dropped by
    // the Guid case below.
    if (Peek().kind == XTokenKind::Guid)
        object->id = Take().guid;

    for (;;) {
        const XTokenKind kind = Peek().kind;
        switch (kind) {
        case XTokenKind::CBrace:
            Take();
            return object;
        case XTokenKind::End:
            Fail("object " + ObjectLabel(object->templateName, object->name) +
                 " is not closed (file cut short?)");
            return nullptr;
        case XTokenKind::Error:
            Fail(tokens.Error());
            return nullptr;
        case XTokenKind::Number:
            object->numbers.push_back(Take().number);
            break;
        case XTokenKind::NumberList: {
            XToken list = Take();
            object->numbers.insert(object->numbers.end(), list.values.begin(), list.values.end());
            break;
        }
        case XTokenKind::String:
            object->strings.push_back(Take().text);
            break;
        case XTokenKind::Separator:
        case XTokenKind::Guid:
            Take();
            break;
        case XTokenKind::OBrace:
            Take();
            if (!ParseReference(object))
                return nullptr;
            break;
        case XTokenKind::Name:
        case XTokenKind::PrimitiveType: {
            // "Template {", "Template name {" open a nested object; a bare name refers to one.
            const XTokenKind next = Peek(1).kind;
            // For "Mesh m {" Peek(1) is the name m and Peek(2) the '{', so a nested object is
            // parsed; for "m ;" neither test holds and m becomes a reference.
            const bool nested = next == XTokenKind::OBrace ||
                                (next == XTokenKind::Name && Peek(2).kind == XTokenKind::OBrace);
            if (nested) {
                XFileData* child = ParseObject(depth + 1);
                if (child == nullptr)
                    return nullptr;
                object->children.push_back({child, false, {}});
            } else {
                XFileData::Child reference;
                reference.isReference = true;
                reference.referenceName = Take().text;
                object->children.push_back(std::move(reference));
            }
            break;
        }
        default:
            Fail(std::string("unexpected ") + Describe(kind) + " inside " + object->templateName +
                 " near byte " + std::to_string(tokens.Offset() + kHeaderSize));
            return nullptr;
        }
    }
}

void XFileDocument::Clear() {
    objects.clear();
    topLevel.clear();
    error.clear();
}

// Drops any objects parsed so far, so a failed load never leaves a partial tree.
HRESULT XFileDocument::Fail(const std::string& problem) {
    error = problem;
    objects.clear();
    topLevel.clear();
    return E_FAIL;
}

std::vector<const XFileData*> XFileDocument::GetAllObjects() const {
    std::vector<const XFileData*> all;
    all.reserve(objects.size());
    for (const auto& object : objects)
        all.push_back(object.get());
    return all;
}

HRESULT XFileDocument::LoadFromFile(const char* path) {
    Clear();
    if (path == nullptr)
        return Fail("no file name given");
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        // errno is read at once, before fclose or string building can change it; a missing file
        // gets its own HRESULT, and this path skips Fail because Clear has already emptied the
        // document.
        const int code = errno;
        error = std::string("cannot open ") + path + ": " + std::strerror(code);
        return code == ENOENT ? E_FILE_NOT_FOUND : E_FAIL;
    }
    struct stat status {};
    // Only regular files are read, so the seek-and-tell length below is the file's size.
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        std::fclose(file);
        return Fail(std::string(path) + ": not a regular file");
    }
    std::vector<std::uint8_t> bytes;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return Fail(std::string(path) + ": cannot be read (not a regular file?)");
    }
    // The 512 MiB cap is checked before resize, so an oversized file costs no memory.
    if (length > kMaxFileSize) {
        std::fclose(file);
        return Fail(std::string(path) + ": " + std::to_string(length) + " bytes is too large for an X file");
    }
    bytes.resize(static_cast<std::size_t>(length));
    // An empty file is not passed to fread; it reaches LoadFromMemory with size 0 and fails the
    // header check there.
    const std::size_t got = length > 0 ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
    std::fclose(file);
    if (got != bytes.size())
        return Fail(std::string(path) + ": read error");
    return LoadFromMemory(bytes.data(), bytes.size(), path);
}

HRESULT XFileDocument::LoadFromMemory(const void* data, std::size_t size, const std::string& displayName) {
    // Allocation failures anywhere in parsing, such as the MSZip reservation or the arena, become
    // an ordinary failed load.
    try {
        return Parse(data, size, displayName);
    } catch (const std::bad_alloc&) {
        return Fail(displayName + ": out of memory");
    }
}

HRESULT XFileDocument::Parse(const void* data, std::size_t size, const std::string& displayName) {
    Clear();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Header layout: "xof " at 0, version at 4 (not examined), format at 8, float size at 12, four
    // bytes each.
    if (bytes == nullptr || size < kHeaderSize)
        return Fail(displayName + ": too short for an X file header (" + std::to_string(size) + " bytes)");
    if (std::memcmp(bytes, "xof ", 4) != 0)
        return Fail(displayName + ": not an X file (no \"xof \" signature)");
    const std::string format(reinterpret_cast<const char*>(bytes + 8), 4);
    const std::string floatSize(reinterpret_cast<const char*>(bytes + 12), 4);
    const bool text = format == "txt " || format == "tzip";
    const bool binary = format == "bin " || format == "bzip";
    if (!text && !binary)
        return Fail(displayName + ": unknown X file format \"" + format + "\"");
    if (floatSize != "0032" && floatSize != "0064")
        return Fail(displayName + ": unknown float size \"" + floatSize + "\"");

    const std::uint8_t* body = bytes + kHeaderSize;
    std::size_t bodySize = size - kHeaderSize;
    std::vector<std::uint8_t> inflated;
    if (format == "tzip" || format == "bzip") {
        std::string problem;
        if (!InflateMsZip(body, bodySize, &inflated, &problem))
            return Fail(displayName + ": " + problem);
        // body now points into inflated, which lives until Parse returns and so outlasts the
        // tokenizer and parser below.
        body = inflated.data();
        bodySize = inflated.size();
    }

    XFileTokenizer tokenizer(body, bodySize, binary, floatSize == "0064");
    XFileParser parser(tokenizer, objects);
    if (!parser.ParseFile(&topLevel))
        return Fail(displayName + ": " + parser.Message());

    // References name an object declared anywhere in the file: exact name first, then any case.
    std::map<std::string, XFileData*> byName;
    std::map<std::string, XFileData*> byLowerName;
    // emplace never overwrites, so when two objects share a name (or, in the second map, differ
    // only by case) the first in arena order wins. Identifiers go into byName under their
    // bracketed text, the same form ParseReference builds for a GUID reference.
    for (const auto& object : objects) {
        if (!object->name.empty()) {
            byName.emplace(object->name, object.get());
            std::string lower = object->name;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            byLowerName.emplace(lower, object.get());
        }
        if (!IsNullXGuid(object->id))
            byName.emplace(GuidReference(object->id), object.get());
    }
    for (const auto& object : objects) {
        for (XFileData::Child& child : object->children) {
            if (!child.isReference)
                continue;
            auto exact = byName.find(child.referenceName);
            if (exact != byName.end()) {
                child.object = exact->second;
                continue;
            }
            // The fallback lowercases byte by byte exactly as the keys were, so "MAT1" finds an
            // object named "mat1" when no object is named "MAT1" exactly.
            std::string lower = child.referenceName;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            auto loose = byLowerName.find(lower);
            if (loose != byLowerName.end())
                child.object = loose->second;
        }
    }
    return S_OK;
}
