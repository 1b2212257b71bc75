/*
 * Continues a ZIP CRC-32 over one more piece of bytes, computed by libdeflate.
 */
#include "zip_checksum.hpp"

#include <libdeflate.h>

namespace zandrel {

std::uint32_t crc32_update(std::uint32_t crc, std::string_view bytes) {
    return libdeflate_crc32(crc, bytes.data(), bytes.size());
}

}  // namespace zandrel
