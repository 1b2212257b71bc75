/*
 * Converts a part's bytes to UTF-8 when they begin with a UTF-16 byte-order mark.
 * `utf16_byte_order` reads the order from the first two bytes, and `transcode_utf16` turns the
 * code units after the mark into UTF-8, joining surrogate pairs. `declare_utf8` then rewrites the
 * encoding value of a leading XML declaration so the text names its new encoding. Bytes without
 * either mark are returned unchanged.
 */
#include "part_encoding.hpp"

#include <cstddef>
#include <optional>
#include <string_view>

#include "xml_chars.hpp"

namespace zandrel {
namespace {

enum class ByteOrder { Little, Big };

// Only the two UTF-16 marks count; a part with a UTF-8 mark or no mark gets nullopt and is passed
// through as it came.
std::optional<ByteOrder> utf16_byte_order(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) return ByteOrder::Little;
    if (bytes.starts_with("\xFE\xFF")) return ByteOrder::Big;
    return std::nullopt;
}

// The code units after the byte-order mark, as UTF-8.
std::optional<std::string> transcode_utf16(std::string_view units, ByteOrder order) {
    // An odd byte count would leave half a code unit, and `unit_at` would read one byte past the
    // end, so it is rejected before any reading.
    if (units.size() % 2 != 0) return std::nullopt;
    const auto unit_at = [&](std::size_t offset) -> char32_t {
        const auto first = static_cast<unsigned char>(units[offset]);
        const auto second = static_cast<unsigned char>(units[offset + 1]);
        // For example, the little-endian bytes 0x3C 0x00 give the unit 0x003C, '<'.
        return order == ByteOrder::Little ? (second << 8) | first : (first << 8) | second;
    };
    std::string out;
    // markup is mostly ASCII, which halves; other text grows by half at most
    out.reserve(units.size() / 2 + units.size() / 4);
    for (std::size_t offset = 0; offset < units.size(); offset += 2) {
        char32_t unit = unit_at(offset);
        // A low surrogate is only valid right after a high one, which the branch below consumes,
        // so meeting one here means it stands alone.
        if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            offset += 2;
            // A high surrogate in the last unit has no partner to pair with.
            if (offset == units.size()) return std::nullopt;
            const char32_t low = unit_at(offset);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, unit);
    }
    return out;
}

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of `encoding` in a leading XML declaration becomes UTF-8; text
// without a declaration, or a declaration without an encoding, is left alone.
void declare_utf8(std::string& text) {
    // Requiring whitespace after "<?xml" keeps processing instructions such as "<?xml-stylesheet"
    // from being taken for the declaration; the size check guards the read of text[5].
    if (!text.starts_with("<?xml") || text.size() < 6 || !is_xml_space(text[5])) return;
    const std::size_t declaration_end = text.find("?>");
    if (declaration_end == std::string::npos) return;
    // The match must lie before "?>", so an "encoding" appearing later in the document body is
    // never rewritten.
    std::size_t at = text.find("encoding", 5);
    if (at == std::string::npos || at > declaration_end) return;
    at += 8;
    while (at < declaration_end && is_xml_space(text[at])) ++at;
    if (at == declaration_end || text[at] != '=') return;
    ++at;
    while (at < declaration_end && is_xml_space(text[at])) ++at;
    if (at == declaration_end || (text[at] != '"' && text[at] != '\'')) return;
    const std::size_t value_start = at + 1;
    // The value ends at the next quote of the same kind that opened it, so a value in single
    // quotes may contain double quotes.
    const std::size_t value_end = text.find(text[at], value_start);
    if (value_end == std::string::npos || value_end > declaration_end) return;
    // For example, encoding="UTF-16" becomes encoding="UTF-8"; the quote characters stay as they
    // were.
    text.replace(value_start, value_end - value_start, "UTF-8");
}

}  // namespace

Result<std::string> part_bytes_as_utf8(std::string bytes) {
    const auto order = utf16_byte_order(bytes);
    if (!order) return bytes;
    // substr(2) drops the byte-order mark so it does not end up in the UTF-8 output.
    auto text = transcode_utf16(std::string_view(bytes).substr(2), *order);
    if (!text) return ZandrelError::io("stream did not contain valid UTF-16");
    declare_utf8(*text);
    return std::move(*text);
}

}  // namespace zandrel
