/*
 * Keeps live textures per device under two kinds of key: the file (file system and inode, with
 * size and modification time checked on lookup) and the bytes (size and two hashes). A reverse map
 * lists every key each texture occupies, and one mutex guards all three maps. Add enters both keys
 * and asks the texture and its device to call back on final release. FindContent also enters the
 * asked-for file, so a later FindFile hits. TextureGone and DeviceGone lock and erase through
 * Forget.
 */
#include "platform/gfx/TextureCache.h"

#include <cstring>
#include <functional>
#include <string_view>

// The key is the byte count, the standard library's string hash of the bytes and the second hash
// below; a ContentKey matches only when all three agree.
TextureCache::Content TextureCache::Content::Of(const std::uint8_t* bytes, std::size_t size) {
    Content content;
    content.size = size;
    content.hash =
        std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(bytes), size));
    // A second hash of another kind, eight bytes a step, so that two files share a texture only
    // when both hashes agree.
    std::uint64_t check = 0x9e3779b97f4a7c15u ^ size;
    std::size_t i = 0;
    // memcpy reads each word with no alignment need on bytes. For 13 bytes this runs once (i = 0)
    // and leaves i = 8.
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        check = (check ^ word) * 0x100000001b3u;
        check ^= check >> 29;
    }
    // The 0 to 7 bytes after the last whole word; for 13 bytes, bytes 8 to 12.
    for (; i < size; ++i) {
        check = (check ^ bytes[i]) * 0x100000001b3u;
    }
    content.check = check;
    return content;
}

TextureCache& TextureCache::Instance() {
    // A function-local static is initialised once, even when first calls race.
    static TextureCache* cache = new TextureCache();
    return *cache;
}

Direct3DTexture* TextureCache::FindFile(Direct3DDevice* device, const FileIdentity& file) {
    const std::lock_guard<std::mutex> lock(mutex);
    // The inode matching with another size or modification time counts as a miss; that entry stays
    // until RememberFile overwrites it or its texture goes.
    const auto found = files.find(FileKey{device, file.fileSystem, file.inode});
    if (found == files.end() || found->second.size != file.size ||
        found->second.modifiedNs != file.modifiedNs) {
        return nullptr;
    }
    // This reference is the caller's; the map holds a bare pointer.
    found->second.texture->AddRef();
    return found->second.texture;
}

Direct3DTexture* TextureCache::FindContent(Direct3DDevice* device, const Content& content,
                                           const FileIdentity& file) {
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = contents.find(ContentKey{device, content.size, content.hash, content.check});
    if (found == contents.end()) {
        return nullptr;
    }
    // From now on this file hits in FindFile without its bytes being read.
    RememberFile(FileKey{device, file.fileSystem, file.inode}, file, found->second);
    found->second->AddRef();
    return found->second;
}

void TextureCache::Add(Direct3DDevice* device, const FileIdentity& file, const Content& content,
                       Direct3DTexture* texture) {
    const std::lock_guard<std::mutex> lock(mutex);
    const ContentKey key{device, content.size, content.hash, content.check};
    // Replaces any texture already under this key; Forget compares the texture before erasing for
    // this reason.
    contents[key] = texture;
    // Overwritten, not accumulated: a texture keeps one content key.
    keysOf[texture].content = key;
    RememberFile(FileKey{device, file.fileSystem, file.inode}, file, texture);
    // `this` is the context the static callbacks cast back to the cache.
    texture->WatchFinalRelease(&TextureGone, this);
    device->WatchFinalRelease(&DeviceGone, this);
}

void TextureCache::RememberFile(const FileKey& key, const FileIdentity& file, Direct3DTexture* texture) {
    // An entry of an older version of the file gives way; its texture keeps its other entries.
    files[key] = FileEntry{texture, file.size, file.modifiedNs};
    // Appended even when already listed; Forget's lookups make a repeated key harmless.
    keysOf[texture].files.push_back(key);
}

// The caller holds the lock. A key is erased only while it still maps to this texture, since
// RememberFile or Add may since have given it to another.
void TextureCache::Forget(const RefCounted* texture) {
    const auto keys = keysOf.find(texture);
    if (keys == keysOf.end()) {
        return;
    }
    for (const FileKey& key : keys->second.files) {
        const auto file = files.find(key);
        if (file != files.end() && file->second.texture == texture) {
            files.erase(file);
        }
    }
    const auto content = contents.find(keys->second.content);
    if (content != contents.end() && content->second == texture) {
        contents.erase(content);
    }
    keysOf.erase(keys);
}

// Takes the lock itself, as Forget takes none.
void TextureCache::TextureGone(RefCounted* texture, void* context) {
    auto* cache = static_cast<TextureCache*>(context);
    const std::lock_guard<std::mutex> lock(cache->mutex);
    cache->Forget(texture);
}

void TextureCache::DeviceGone(RefCounted* device, void* context) {
    auto* cache = static_cast<TextureCache*>(context);
    const std::lock_guard<std::mutex> lock(cache->mutex);
    std::vector<Direct3DTexture*> textures;
    // Collected first and forgotten after, since Forget erases from contents and would break this
    // iteration.
    for (const auto& [key, texture] : cache->contents) {
        // Element 0 of a ContentKey is the device.
        if (std::get<0>(key) == device) {
            textures.push_back(texture);
        }
    }
    for (Direct3DTexture* texture : textures) {
        // Resets the texture's watcher to a null callback before its entries are dropped.
        texture->WatchFinalRelease(nullptr, nullptr);
        cache->Forget(texture);
    }
}
