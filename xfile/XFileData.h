#pragma once
// One data object of an X file: the stand-in for DirectX File's data object. The document that
// parsed it owns it; pointers to it stay valid for the document's lifetime.
#include "xfile/XGuid.h"

#include <string>
#include <vector>

class XFileData {
public:
    /// A member object: an object nested in this one, or a reference to an object declared
    /// elsewhere in the file ({ name } or { guid }). A reference that matched nothing has
    /// object == nullptr and keeps its text in referenceName.
    struct Child {
        XFileData* object = nullptr;
        bool isReference = false;
        std::string referenceName;
    };

    /// The template's identifier: from the file's template declaration, else the standard
    /// template of that name, else null.
    const XGuid& GetType() const { return type; }
    /// The template's name as written ("Mesh", "Frame", ...).
    const std::string& GetTemplateName() const { return templateName; }
    /// The object's own name; empty when it has none.
    const std::string& GetName() const { return name; }
    /// The object's own identifier; null when it has none.
    const XGuid& GetId() const { return id; }
    /// Every number of the object's data in file order (integers and floats alike, separators
    /// dropped), excluding nested objects.
    const std::vector<double>& GetNumbers() const { return numbers; }
    /// Every string of the object's data in file order.
    const std::vector<std::string>& GetStrings() const { return strings; }
    /// Nested objects and references in file order.
    const std::vector<Child>& GetChildren() const { return children; }

private:
    friend class XFileDocument;
    friend class XFileParser;

    XGuid type;
    std::string templateName;
    std::string name;
    XGuid id;
    std::vector<double> numbers;
    std::vector<std::string> strings;
    std::vector<Child> children;
};
