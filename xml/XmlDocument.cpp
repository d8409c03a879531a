#include "xml/XmlDocument.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include <sys/stat.h>

namespace {

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

XmlNodeList Select(const XmlNode& context, const char* path) {
    if (path == nullptr) {
        return XmlNodeList();
    }
    if (XmlDocument::IsChildPath(path)) {
        std::vector<XmlNode> nodes;
        XmlDocument::ForEachElement(context, path,
                                    [&](const XmlNode& element, int) { nodes.push_back(element); });
        return XmlNodeList(std::move(nodes));
    }
    try {
        const pugi::xpath_query query(path);
        const pugi::xpath_node start = context.IsAttribute()
                                           ? pugi::xpath_node(context.Attribute(), context.Element())
                                           : pugi::xpath_node(context.Element());
        pugi::xpath_node_set set = query.evaluate_node_set(start);
        set.sort();
        std::vector<XmlNode> nodes;
        nodes.reserve(set.size());
        for (const pugi::xpath_node& node : set) {
            if (node.attribute()) {
                nodes.emplace_back(node.attribute(), node.parent());
            } else {
                nodes.emplace_back(node.node());
            }
        }
        return XmlNodeList(std::move(nodes));
    } catch (const std::exception&) {
        return XmlNodeList();
    }
}

/// Appends all text inside `node`, in document order: its own (an element's text before its
/// first child is kept as the element's value), then that of its children.
void AppendText(const pugi::xml_node& node, std::string& text) {
    text += node.value();
    for (pugi::xml_node child = node.first_child(); !XmlDocument::IsNullHandle(child);
         child = child.next_sibling()) {
        AppendText(child, text);
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// Copies `text` with its terminator into `buffer` of `size` bytes; false, with the buffer
/// untouched, when the text is longer than size - 1 bytes.
bool CopyBounded(std::string_view text, char* buffer, std::size_t size) {
    if (buffer == nullptr || text.size() >= size) {
        return false;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

/// One more than `limit`: how far a text is measured before it is known to be too long.
std::size_t Probe(std::size_t limit) {
    return limit < SIZE_MAX ? limit + 1 : limit;
}

/// `text` without its leading and trailing blanks into `view`; false when that is longer than
/// `limit` bytes. Only the first limit + 1 bytes are measured unless the text is longer, so a
/// short value costs no full-length scan.
bool TrimmedView(const char* text, std::size_t limit, std::string_view& view) {
    while (IsBlank(*text)) {
        ++text;
    }
    std::size_t length = strnlen(text, Probe(limit));
    if (length > limit) {
        length += std::strlen(text + length);
    }
    while (length > 0 && IsBlank(text[length - 1])) {
        --length;
    }
    if (length > limit) {
        return false;
    }
    view = std::string_view(text, length);
    return true;
}

/// The value of the attribute `name` of `element`, or null when it has no such attribute.
const char* AttributeValue(const pugi::xml_node& element, std::string_view name) {
    for (pugi::xml_attribute attribute = element.first_attribute(); !XmlDocument::IsNullHandle(attribute);
         attribute = attribute.next_attribute()) {
        if (XmlDocument::NameIs(attribute.name(), name)) {
            return attribute.value();
        }
    }
    return nullptr;
}

} // namespace

bool XmlDocument::IsChildPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') {
        return false;
    }
    char previous = '/';
    for (char c : path) {
        if (c == '/') {
            if (previous == '/') {
                return false;
            }
        } else if (!IsNameChar(c) || (previous == '/' && (c == '-' || c == '.' || (c >= '0' && c <= '9')))) {
            return false;
        }
        previous = c;
    }
    return true;
}

XmlDocument::XmlDocument() : m_document(std::make_unique<pugi::xml_document>()) {}

XmlDocument::~XmlDocument() = default;

bool XmlDocument::ReleaseDocument() {
    m_document.reset();
    return true;
}

bool XmlDocument::Load(const char* path) {
    if (path == nullptr) {
        return false;
    }
    // The file must open for reading and be a regular file: a directory opens here, but has no
    // bytes to read.
    std::FILE* probe = std::fopen(path, "rt");
    if (probe == nullptr) {
        return false;
    }
    struct stat status {};
    const bool regular = fstat(fileno(probe), &status) == 0 && S_ISREG(status.st_mode);
    std::fclose(probe);
    if (!regular) {
        return false;
    }
    if (m_document == nullptr) {
        return false;
    }
    m_loadError.clear();
    const pugi::xml_parse_result result = m_document->load_file(path, ParseOptions);
    switch (result.status) {
    case pugi::status_ok:
        return true;
    case pugi::status_file_not_found:
    case pugi::status_io_error:
    case pugi::status_out_of_memory:
    case pugi::status_internal_error:
        m_document->reset();
        return false;
    default:
        // Not well-formed: the document stays empty, as the reader's callers expect; the reason
        // is kept for their messages.
        m_document->reset();
        m_loadError = std::string(result.description()) + " at offset " + std::to_string(result.offset);
        return true;
    }
}

XmlNodeList XmlDocument::SelectNodes(const char* path) const {
    if (m_document == nullptr) {
        return XmlNodeList();
    }
    return Select(XmlNode(*m_document), path);
}

XmlNodeList XmlDocument::SelectNodes(const XmlNode& node, const char* path) const {
    if (node.IsNull()) {
        return XmlNodeList();
    }
    return Select(node, path);
}

bool XmlDocument::GetText(const XmlNode& node, char* buffer, std::size_t size) const {
    std::string_view text;
    return buffer != nullptr && size > 0 && GetTextView(node, size - 1, text) &&
           CopyBounded(text, buffer, size);
}

bool XmlDocument::GetTextView(const XmlNode& node, std::size_t limit, std::string_view& text) const {
    if (node.IsNull()) {
        return false;
    }
    if (node.IsAttribute()) {
        return TrimmedView(node.Attribute().value(), limit, text);
    }
    // Nearly every element holds its whole text as its value and has no children.
    const pugi::xml_node& element = node.Element();
    if (IsNullHandle(element.first_child())) {
        return TrimmedView(element.value(), limit, text);
    }
    m_gathered.clear();
    AppendText(element, m_gathered);
    return TrimmedView(m_gathered.c_str(), limit, text);
}

bool XmlDocument::GetAttribute(const XmlNode& node, const char* name, char* buffer, std::size_t size) const {
    std::string_view value;
    return buffer != nullptr && size > 0 && GetAttributeView(node, name, size - 1, value) &&
           CopyBounded(value, buffer, size);
}

bool XmlDocument::GetAttributeView(const XmlNode& node, const char* name, std::size_t limit,
                                   std::string_view& value) const {
    if (node.IsNull() || node.IsAttribute() || name == nullptr) {
        return false;
    }
    const char* text = AttributeValue(node.Element(), name);
    if (text == nullptr) {
        return false;
    }
    const std::size_t length = strnlen(text, Probe(limit));
    if (length > limit) {
        return false;
    }
    value = std::string_view(text, length);
    return true;
}

bool XmlDocument::HasAttribute(const XmlNode& node, const char* name) const {
    return !node.IsNull() && !node.IsAttribute() && name != nullptr &&
           AttributeValue(node.Element(), name) != nullptr;
}
