#pragma once
// One XML document loaded from a file and queried by path: node lists, element texts and attribute
// values, the texts copied into buffers the caller provides.
#include <pugixml.hpp>

#include <cstddef>
#include <memory>
#include <string>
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
    /// malformed path.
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
    /// True when `node` is an element with an attribute `name` (tells a missing value from one
    /// too long for the caller's buffer).
    bool HasAttribute(const XmlNode& node, const char* name) const;

private:
    std::unique_ptr<pugi::xml_document> m_document;
    std::string m_loadError;
};
