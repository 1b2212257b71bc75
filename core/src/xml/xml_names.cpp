/*
 * Tests whether a text is an XML name. It decodes the text strictly as UTF-8 and checks the first
 * character against the start ranges and each later character against the wider name ranges.
 */
#include "xml_names.hpp"

#include "xml_chars.hpp"

namespace zandrel {
namespace {

bool is_name_start_char(char32_t c) {
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool is_name_char(char32_t c) {
    // Adds digits, "-", ".", U+00B7 and the combining ranges, which a name may hold only after its
    // first character.
    return is_name_start_char(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

}  // namespace

bool is_xml_name(std::string_view text) {
    if (text.empty()) return false;
    for (std::size_t offset = 0; offset < text.size();) {
        const Utf8Step step = decode_utf8_step(text, offset);
        // Any ill-formed UTF-8 makes the text no name.
        if (!step.valid) return false;
        // "1a" fails on its first character, while "a1" passes because a digit is allowed after
        // the first one.
        if (!(offset == 0 ? is_name_start_char(step.code_point) : is_name_char(step.code_point))) return false;
        offset += step.length;
    }
    return true;
}

}  // namespace zandrel
