#include "xfile/CopyName.h"

#include <cstring>

void CopyName(char* dst, std::size_t size, const char* src) {
    if (size == 0)
        return;
    std::size_t length = src != nullptr ? std::strlen(src) : 0;
    if (length > size - 1) {
        length = size - 1;
        // Back off over continuation bytes to the start of the sequence that does not fit.
        while (length > 0 && (static_cast<unsigned char>(src[length]) & 0xC0) == 0x80)
            --length;
    }
    if (length > 0)
        std::memcpy(dst, src, length);
    dst[length] = '\0';
}
