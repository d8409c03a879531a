#include "xml/XmlDocument.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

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

void AppendText(const pugi::xml_node& node, std::string& text) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        } else if (child.type() == pugi::node_element) {
            AppendText(child, text);
        }
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsText(pugi::xml_node_type type) {
    return type == pugi::node_pcdata || type == pugi::node_cdata;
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

/// CopyBounded of `text` without its leading and trailing blanks. Only the first `size` bytes are
/// measured unless the text is longer, so a short value costs no full-length scan.
bool CopyTrimmed(const char* text, char* buffer, std::size_t size) {
    while (IsBlank(*text)) {
        ++text;
    }
    std::size_t length = strnlen(text, size);
    if (length == size) {
        length += std::strlen(text + size);
    }
    while (length > 0 && IsBlank(text[length - 1])) {
        --length;
    }
    return CopyBounded(std::string_view(text, length), buffer, size);
}

/// The value of the attribute `name` of `element`, or null when it has no such attribute.
const char* AttributeValue(const pugi::xml_node& element, const char* name) {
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
    std::FILE* probe = std::fopen(path, "rt");
    if (probe == nullptr) {
        return false;
    }
    std::fclose(probe);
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
    if (node.IsNull()) {
        return false;
    }
    if (node.IsAttribute()) {
        return CopyTrimmed(node.Attribute().value(), buffer, size);
    }
    // Nearly every element holds one text child: take its value without gathering.
    const pugi::xml_node& element = node.Element();
    const pugi::xml_node first = element.first_child();
    if (IsText(first.type()) && IsNullHandle(first.next_sibling())) {
        return CopyTrimmed(first.value(), buffer, size);
    }
    if (IsText(element.type())) {
        return CopyTrimmed(element.value(), buffer, size);
    }
    std::string gathered;
    AppendText(element, gathered);
    return CopyTrimmed(gathered.c_str(), buffer, size);
}

bool XmlDocument::GetAttribute(const XmlNode& node, const char* name, char* buffer, std::size_t size) const {
    if (node.IsNull() || node.IsAttribute() || name == nullptr) {
        return false;
    }
    const char* value = AttributeValue(node.Element(), name);
    if (value == nullptr) {
        return false;
    }
    return CopyBounded(std::string_view(value, strnlen(value, size)), buffer, size);
}

bool XmlDocument::HasAttribute(const XmlNode& node, const char* name) const {
    return !node.IsNull() && !node.IsAttribute() && name != nullptr &&
           AttributeValue(node.Element(), name) != nullptr;
}
