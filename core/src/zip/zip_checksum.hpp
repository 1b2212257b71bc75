// CRC-32 as ZIP stores it, fed in pieces.
#pragma once

#include <cstdint>
#include <string_view>

namespace zandrel {

// The CRC-32 of the bytes so far followed by `bytes`; start from 0.
std::uint32_t crc32_update(std::uint32_t crc, std::string_view bytes);

}  // namespace zandrel
