// libFuzzer target: any bytes as a network message. The decoder must refuse or accept without a
// fault, give a reason when it refuses, and what it accepts must encode to the same bytes.
// Built by run-net-fuzz.sh with clang, AddressSanitizer and UndefinedBehaviorSanitizer; not part
// of the default build.
#include "net/NetCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    NetMessage message;
    std::string error;
    if (!DecodeNetMessage({bytes, size}, message, error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> encoded = EncodeNetMessage(message);
    if (encoded != std::vector<std::uint8_t>(bytes, bytes + size))
        std::abort();
    return 0;
}
