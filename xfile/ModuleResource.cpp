/*
 * Keeps the registered blocks in one process-wide table, searched linearly with case-insensitive
 * comparison of both name and type. Names and types are copied into the table as strings, while
 * data pointers are stored as given.
 */
#include "xfile/ModuleResource.h"

#include <string>
#include <strings.h>
#include <vector>

namespace {

struct Resource {
    std::string name;
    std::string type;
    const void* data;
    std::size_t size;
};

// A function-local static, so the table is built on first use and can be filled from other
// start-up code regardless of initialisation order.
std::vector<Resource>& Table() {
    static std::vector<Resource> table;
    return table;
}

std::vector<Resource>::iterator Find(const char* name, const char* type) {
    auto& table = Table();
    for (auto it = table.begin(); it != table.end(); ++it)
        if (strcasecmp(it->name.c_str(), name) == 0 && strcasecmp(it->type.c_str(), type) == 0)
            return it;
    return table.end();
}

} // namespace

void AddModuleResource(const char* name, const char* type, const void* data, std::size_t size) {
    if (name == nullptr || type == nullptr)
        return;
    auto it = Find(name, type);
    // An existing entry keeps its place and takes the new block, so a name and type pair never
    // appears twice.
    if (it != Table().end()) {
        it->data = data;
        it->size = size;
        return;
    }
    Table().push_back({name, type, data, size});
}

void RemoveModuleResource(const char* name, const char* type) {
    if (name == nullptr || type == nullptr)
        return;
    auto it = Find(name, type);
    if (it != Table().end())
        Table().erase(it);
}

bool FindModuleResource(const char* name, const char* type, const void** data, std::size_t* size) {
    if (name == nullptr || type == nullptr || data == nullptr || size == nullptr)
        return false;
    auto it = Find(name, type);
    if (it == Table().end())
        return false;
    *data = it->data;
    *size = it->size;
    return true;
}
