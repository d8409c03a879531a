#pragma once
// A parsed X file: the stand-in for DirectX File's file object and its enumerator. Reads the
// text, binary (32- and 64-bit floats) and MSZip-compressed encodings, keeps template
// identifiers, and resolves references between data objects. Template bodies are not
// interpreted: data objects keep their numbers and strings in file order and the loaders read
// the members of the templates they know.
#include "platform/Result.h"
#include "xfile/XFileData.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class XFileDocument {
public:
    /// Reads and parses a file. E_FILE_NOT_FOUND when it cannot be opened, E_FAIL when it is not
    /// a well-formed X file; Error() then names the file and the problem.
    HRESULT LoadFromFile(const char* path);
    /// Parses a whole X file held in memory; displayName names it in messages.
    HRESULT LoadFromMemory(const void* data, std::size_t size, const std::string& displayName);

    /// The top-level data objects in file order (templates are not data objects).
    const std::vector<XFileData*>& GetTopLevel() const { return topLevel; }
    /// Every data object of the file, nested ones included, in file order.
    std::vector<const XFileData*> GetAllObjects() const;
    /// The message of the last failed load: "<file>: <problem>".
    const std::string& Error() const { return error; }

private:
    HRESULT Parse(const void* data, std::size_t size, const std::string& displayName);
    HRESULT Fail(const std::string& problem);
    void Clear();

    std::vector<std::unique_ptr<XFileData>> objects;
    std::vector<XFileData*> topLevel;
    std::string error;
};
