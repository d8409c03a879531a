#pragma once
// The textures loaded from image files that are still alive, so that loading an image again for
// the same device hands out the texture it already has instead of decoding the file anew. Used by
// the texture loader only.
#include "platform/gfx/Direct3DDevice.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include <sys/types.h>

/// Holds no references: an entry goes when its texture's last reference is released, or when its
/// device goes, so a texture is never handed out after its release, nor to another device that
/// happens to get the same address. Safe to call from any thread.
class TextureCache {
public:
    /// Which file (whatever path named it) and which version of it.
    struct FileIdentity {
        dev_t fileSystem = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t modifiedNs = 0; ///< modification time, nanoseconds since the epoch
    };

    /// The bytes of an image file, as two independent 64-bit hashes and their number.
    struct Content {
        std::uint64_t size = 0;
        std::uint64_t hash = 0;
        std::uint64_t check = 0;

        static Content Of(const std::uint8_t* bytes, std::size_t size);
        bool operator==(const Content&) const = default;
    };

    /// The one cache of the process; never destroyed, since textures and devices may be released
    /// during static destruction.
    static TextureCache& Instance();

    /// The live texture loaded for `device` from this version of `file`, with a reference added
    /// for the caller; null when there is none.
    Direct3DTexture* FindFile(Direct3DDevice* device, const FileIdentity& file);
    /// The live texture loaded for `device` from a file of the same bytes, with a reference added
    /// for the caller, and from now on also found for `file`; null when there is none.
    Direct3DTexture* FindContent(Direct3DDevice* device, const Content& content, const FileIdentity& file);
    /// Remembers `texture`, just loaded for `device` from `file` holding `content`.
    void Add(Direct3DDevice* device, const FileIdentity& file, const Content& content,
             Direct3DTexture* texture);

private:
    TextureCache() = default;

    using FileKey = std::tuple<const RefCounted*, dev_t, ino_t>;
    using ContentKey = std::tuple<const RefCounted*, std::uint64_t, std::uint64_t, std::uint64_t>;
    struct FileEntry {
        Direct3DTexture* texture = nullptr;
        off_t size = 0;
        std::int64_t modifiedNs = 0;
    };
    /// Where a texture is entered: its bytes, and every file found to hold them.
    struct Keys {
        ContentKey content;
        std::vector<FileKey> files;
    };

    void RememberFile(const FileKey& key, const FileIdentity& file, Direct3DTexture* texture);
    /// Drops every entry of `texture` (the caller holds the lock).
    void Forget(const RefCounted* texture);
    static void TextureGone(RefCounted* texture, void* context);
    static void DeviceGone(RefCounted* device, void* context);

    std::mutex mutex;
    std::map<FileKey, FileEntry> files;
    std::map<ContentKey, Direct3DTexture*> contents;
    std::map<const RefCounted*, Keys> keysOf;
};
