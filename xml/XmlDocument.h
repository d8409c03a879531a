#pragma once
// One XML document loaded from a file and queried by path: node lists, element texts and attribute
// values, the texts copied into buffers the caller provides.
#include <pugixml.hpp>

#include <bit>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

/// A node handed out by a selection: an element, an attribute, or null.
class XmlNode {
public:
    /// The null node.
    XmlNode() = default;
    /// An element (or another node of the tree).
    explicit XmlNode(const pugi::xml_node& element) : m_element(element), m_null(!element) {}
    /// An attribute of `owner`.
    XmlNode(const pugi::xml_attribute& attribute, const pugi::xml_node& owner)
        : m_element(owner), m_attribute(attribute), m_attributeNode(true), m_null(!attribute) {}
    /// True for the null node (an item past the end of a list, an unset node).
    bool IsNull() const { return m_null; }
    /// True when the node is an attribute.
    bool IsAttribute() const { return m_attributeNode; }
    /// The element; for an attribute, the element that holds it.
    const pugi::xml_node& Element() const { return m_element; }
    /// The attribute, or a null attribute for an element.
    const pugi::xml_attribute& Attribute() const { return m_attribute; }

private:
    pugi::xml_node m_element;
    pugi::xml_attribute m_attribute;
    bool m_attributeNode = false;
    bool m_null = true;
};

/// The nodes a path selected, in document order; or null when the selection failed.
class XmlNodeList {
public:
    /// A null list.
    XmlNodeList() = default;
    explicit XmlNodeList(std::vector<XmlNode> nodes) : m_nodes(std::move(nodes)), m_null(false) {}
    /// True when the selection failed (null document, null context node, malformed path).
    bool IsNull() const { return m_null; }
    /// Number of nodes; 0 for an unmatched path and for a null list.
    int Length() const { return static_cast<int>(m_nodes.size()); }
    /// Node `index`; the null node when index is outside 0..Length()-1.
    XmlNode Item(int index) const {
        return index >= 0 && index < Length() ? m_nodes[static_cast<size_t>(index)] : XmlNode();
    }

private:
    std::vector<XmlNode> m_nodes;
    bool m_null = true;
};

class XmlDocument {
public:
    /// Creates an empty document.
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    /// Drops the document; every later selection is null and Load fails. Always true.
    bool ReleaseDocument();

    /// Loads the file at `path`. False when the file cannot be opened or read (nothing is touched
    /// then) or the document was released. A file that is not well-formed XML still gives true,
    /// with an empty document, and LoadError() describes the fault.
    bool Load(const char* path);
    /// Why the last loaded file is not well-formed XML ("unexpected end of data at offset 120");
    /// empty when it is.
    const std::string& LoadError() const { return m_loadError; }

    /// Nodes matched by `path` (an XPath location path such as "Body/Info/ObjectCount") from the
    /// document; an empty list when nothing matches, a null list without a document or for a
    /// malformed path. Paths of element names are walked directly; other paths go to pugixml's
    /// XPath engine. An element keeps its text as its value (see ParseOptions), which that engine
    /// sees in an element's own string value only: text() finds no node for it, and the string
    /// value of an element leaves out the text of the elements inside it.
    XmlNodeList SelectNodes(const char* path) const;
    /// The same from `node`; a null list when the node is null.
    XmlNodeList SelectNodes(const XmlNode& node, const char* path) const;

    /// Copies the node's text (all text inside an element, without leading and trailing white
    /// space; an attribute's value) with its terminator into `buffer` of `size` bytes. False,
    /// with the buffer untouched, for a null node or a text longer than size - 1 bytes.
    bool GetText(const XmlNode& node, char* buffer, std::size_t size) const;
    /// Copies the value of the node's attribute `name` into `buffer` of `size` bytes. False, with
    /// the buffer untouched, for a null node, a missing attribute or a value longer than size - 1.
    bool GetAttribute(const XmlNode& node, const char* name, char* buffer, std::size_t size) const;
    /// The node's text as GetText copies it, as a view instead: false for a null node or a text
    /// longer than `limit` bytes. The view is valid until the next GetTextView or GetText on this
    /// document, its next Load or its release.
    bool GetTextView(const XmlNode& node, std::size_t limit, std::string_view& text) const;
    /// The value of the node's attribute `name` as GetAttribute copies it, as a view instead (valid
    /// until the next Load or the release): false for a null node, a missing attribute or a value
    /// longer than `limit` bytes.
    bool GetAttributeView(const XmlNode& node, const char* name, std::size_t limit,
                          std::string_view& value) const;
    /// True when `node` is an element with an attribute `name` (tells a missing value from one
    /// too long for the caller's buffer).
    bool HasAttribute(const XmlNode& node, const char* name) const;

    /// Calls `visit(element, index)` for each element that `path`, element names joined by '/'
    /// ("Vertex/Value"), reaches from `node`: the nodes SelectNodes would list, in the same order,
    /// without building the list. Returns how many were visited, or -1 when `node` is null or an
    /// attribute or `path` is not such a path. An exception from `visit` ends the walk.
    template <class Visit>
    static int ForEachElement(const XmlNode& node, const char* path, Visit&& visit) {
        if (path == nullptr || node.IsNull() || node.IsAttribute() || !IsChildPath(path)) {
            return -1;
        }
        int count = 0;
        WalkChildPath(node.Element(), path,
                      [&](const pugi::xml_node& element) { visit(XmlNode(element), count++); });
        return count;
    }

    /// True for a path made only of element names joined by '/' ("Body/Info/ObjectCount").
    static bool IsChildPath(std::string_view path);

    /// How Load parses: pugixml's defaults (elements, text and CDATA; references expanded; line
    /// ends and attribute white space normalised), with an element's text before its first child
    /// kept as the element's value instead of a node of its own: half the nodes for a model file,
    /// whose elements nearly all hold one text.
    static constexpr unsigned ParseOptions = pugi::parse_default | pugi::parse_embed_pcdata;

    /// True for a null node or attribute, told without a library call: a pugixml handle is one
    /// pointer, null for the null handle. The walks ask this once per node.
    template <class Handle>
    static bool IsNullHandle(const Handle& handle) {
        static_assert(sizeof(Handle) == sizeof(const void*) && std::is_trivially_copyable_v<Handle>);
        return std::bit_cast<const void*>(handle) == nullptr;
    }
    /// True when the node or attribute name `name` is `expected` (compared here rather than through
    /// pugixml's named lookups, which cost a library call per node).
    static bool NameIs(const char* name, std::string_view expected) {
        for (const char c : expected) {
            if (*name != c) {
                return false;
            }
            ++name;
        }
        return *name == '\0';
    }

private:
    /// Calls `visit(element)` for each element that the child path `path` reaches from `parent`.
    template <class Visit>
    static void WalkChildPath(const pugi::xml_node& parent, std::string_view path, Visit&& visit) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        for (pugi::xml_node child = ChildElement(parent, name); !IsNullHandle(child);
             child = SiblingElement(child, name)) {
            if (slash == std::string_view::npos) {
                visit(child);
            } else {
                WalkChildPath(child, path.substr(slash + 1), visit);
            }
        }
    }
    /// The first child element of `parent` named `name`, or the null node.
    static pugi::xml_node ChildElement(const pugi::xml_node& parent, std::string_view name) {
        return ElementFrom(parent.first_child(), name);
    }
    /// The next sibling element of `element` named `name`, or the null node.
    static pugi::xml_node SiblingElement(const pugi::xml_node& element, std::string_view name) {
        return ElementFrom(element.next_sibling(), name);
    }
    /// The first element named `name` (never empty) from `node` on (`node` itself included), or
    /// the null node. A loaded tree holds only elements and text, and text nodes have no name, so
    /// a node with the name is an element.
    static pugi::xml_node ElementFrom(pugi::xml_node node, std::string_view name) {
        static_assert((ParseOptions & (pugi::parse_pi | pugi::parse_declaration | pugi::parse_doctype |
                                       pugi::parse_comments)) == 0);
        while (!IsNullHandle(node) && !NameIs(node.name(), name)) {
            node = node.next_sibling();
        }
        return node;
    }

    std::unique_ptr<pugi::xml_document> m_document;
    std::string m_loadError;
    mutable std::string m_gathered; ///< text gathered from several nodes, for GetTextView
};
