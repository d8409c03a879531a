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

/// True for a path made only of element names joined by '/' ("Body/Info/ObjectCount"), which is
/// walked directly instead of through the XPath engine (same nodes, same order).
bool IsChildPath(std::string_view path) {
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

/// Appends the elements that the child path `path` (a valid IsChildPath text) reaches from `node`,
/// in document order.
void CollectChildPath(const pugi::xml_node& node, const char* path, std::vector<XmlNode>& out) {
    const char* slash = std::strchr(path, '/');
    if (slash == nullptr) {
        for (pugi::xml_node child : node.children(path)) {
            if (child.type() == pugi::node_element) {
                out.emplace_back(child);
            }
        }
        return;
    }
    const std::string name(path, static_cast<size_t>(slash - path));
    for (pugi::xml_node child : node.children(name.c_str())) {
        if (child.type() == pugi::node_element) {
            CollectChildPath(child, slash + 1, out);
        }
    }
}

XmlNodeList Select(const XmlNode& context, const char* path) {
    if (path == nullptr) {
        return XmlNodeList();
    }
    if (IsChildPath(path)) {
        std::vector<XmlNode> nodes;
        if (!context.IsAttribute()) {
            CollectChildPath(context.Element(), path, nodes);
        }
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

bool CopyBounded(std::string_view text, char* buffer, std::size_t size) {
    if (buffer == nullptr || text.size() >= size) {
        return false;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

} // namespace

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
    const pugi::xml_parse_result result = m_document->load_file(path);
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
    std::string_view text;
    std::string gathered;
    const pugi::xml_node& element = node.Element();
    const pugi::xml_node_type type = element.type();
    if (node.IsAttribute()) {
        text = node.Attribute().value();
    } else if (type == pugi::node_pcdata || type == pugi::node_cdata) {
        text = element.value();
    } else {
        const pugi::xml_node first = element.first_child();
        const pugi::xml_node_type firstType = first.type();
        if ((firstType == pugi::node_pcdata || firstType == pugi::node_cdata) && !first.next_sibling()) {
            text = first.value();
        } else {
            AppendText(element, gathered);
            text = gathered;
        }
    }
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return CopyBounded(text, buffer, size);
}

bool XmlDocument::GetAttribute(const XmlNode& node, const char* name, char* buffer, std::size_t size) const {
    if (node.IsNull() || node.IsAttribute() || name == nullptr) {
        return false;
    }
    const pugi::xml_attribute attribute = node.Element().attribute(name);
    if (!attribute) {
        return false;
    }
    return CopyBounded(attribute.value(), buffer, size);
}

bool XmlDocument::HasAttribute(const XmlNode& node, const char* name) const {
    return !node.IsNull() && !node.IsAttribute() && name != nullptr && node.Element().attribute(name);
}
