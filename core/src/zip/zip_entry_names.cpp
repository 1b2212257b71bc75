/*
 * Turns stored entry names into UTF-8, and gives the hash and equality that match names ignoring
 * ASCII case. ASCII names and valid names flagged UTF-8 are kept as they are. Other high bytes are
 * mapped through the code-page table, and error text shows high bytes escaped. Hashing and
 * comparing both work on eight-byte words from folded_word, so two names equal under
 * FoldedNameEqual always hash alike.
 */
#include "zip_entry_names.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "utf8.hpp"
#include "zip_format.hpp"

namespace zandrel {
namespace {

// Code page 437 from 0x80 on; below that it is ASCII.
constexpr char16_t cp437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

bool is_high(char c) { return static_cast<unsigned char>(c) >= 0x80; }

constexpr std::uint64_t every_byte = 0x0101010101010101ull;

// Up to eight bytes of `name` from `at` on, zero-padded, with ASCII capitals
// made small all at once: names are hashed on every open.
std::uint64_t folded_word(std::string_view name, std::size_t at) {
    std::uint64_t word = 0;
    // Only the bytes left are copied, so for an 11-byte name the second word holds 3 name bytes
    // and 5 zeros. Compared names have equal lengths, so their zeros line up.
    std::memcpy(&word, name.data() + at, std::min<std::size_t>(8, name.size() - at));
    const std::uint64_t low_bits = word & (0x7f * every_byte);
    const std::uint64_t from_a = low_bits + (0x80 - 'A') * every_byte;      // top bit set from 'A' on
    const std::uint64_t past_z = low_bits + (0x80 - 'Z' - 1) * every_byte;  // and from past 'Z' on
    // A byte counts as a capital only when its own top bit is clear. For 'Q' (0x51) the first sum
    // gives 0x90 and the second 0x76, so it counts. A byte 0xC1 has the same low bits as 'A' but
    // is left alone.
    const std::uint64_t capitals = from_a & ~past_z & ~word & (0x80 * every_byte);
    // 0x80 shifted down by two is 0x20, the bit that tells 'A' from 'a'.
    return word | capitals >> 2;
}

// The name for an error message, which must itself be UTF-8.
std::string escaped(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        if (!is_high(c)) {
            out.push_back(c);
            continue;
        }
        char hex[5];
        // Five bytes hold four characters such as \xE9 and the closing zero.
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
        out += hex;
    }
    return out;
}

}  // namespace

Result<std::string> decode_entry_name(std::string_view stored, std::uint16_t flags) {
    if (is_ascii(stored)) return std::string(stored);
    if (flags & zip_format::flag_utf8_name) {
        if (!is_valid_utf8(stored)) return ZandrelError::zip("entry name is not valid UTF-8: " + escaped(stored));
        return std::string(stored);
    }
    std::string name;
    name.reserve(stored.size() * 2);
    for (const char c : stored) {
        if (is_high(c))
            append_utf8(name, cp437_high[static_cast<unsigned char>(c) - 0x80]);
        else
            name.push_back(c);
    }
    return name;
}

std::size_t FoldedNameHash::operator()(std::string_view name) const {
    // Seeding with the length keeps apart names whose padded words match, such as "ab" and "ab"
    // followed by a zero byte.
    std::uint64_t hash = name.size();
    for (std::size_t at = 0; at < name.size(); at += 8) {
        hash = (hash ^ folded_word(name, at)) * 0x9e3779b97f4a7c15ull;
        hash ^= hash >> 29;
    }
    return static_cast<std::size_t>(hash);
}

bool FoldedNameEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (std::size_t at = 0; at < a.size(); at += 8)
        if (folded_word(a, at) != folded_word(b, at)) return false;
    return true;
}

}  // namespace zandrel
