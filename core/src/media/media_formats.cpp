#include "media_formats.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "zip_reader.hpp"

namespace zandrel {

namespace {

constexpr ImageFormat png{"png", "image/png"};
constexpr ImageFormat jpeg{"jpg", "image/jpeg"};
constexpr ImageFormat gif{"gif", "image/gif"};
constexpr ImageFormat bmp{"bmp", "image/bmp"};
constexpr ImageFormat tiff{"tiff", "image/tiff"};
constexpr ImageFormat emf{"emf", "image/x-emf"};
constexpr ImageFormat wmf{"wmf", "image/x-wmf"};
constexpr ImageFormat svg{"svg", "image/svg+xml"};

std::uint32_t u32_le(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

std::uint16_t u16_le(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                      static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

// "BM" alone starts plenty of text; the DIB header size that follows the
// 14-byte file header is one of the few sizes the format has had.
bool is_bmp(std::string_view head) {
    if (!head.starts_with("BM") || head.size() < 18) return false;
    constexpr std::array<std::uint32_t, 7> dib_header_sizes{12, 40, 52, 56, 64, 108, 124};
    return std::ranges::find(dib_header_sizes, u32_le(head, 14)) != dib_header_sizes.end();
}

// An EMR_HEADER record (type 1) with the " EMF" signature at offset 40.
bool is_emf(std::string_view head) {
    return head.size() >= 44 && u32_le(head, 0) == 1 && head.substr(40, 4) == " EMF";
}

// The Aldus placeable header, or a bare METAHEADER: type 1 (memory) or 2
// (disk), a header of 9 words, version 1.0 or 3.0.
bool is_wmf(std::string_view head) {
    if (head.size() >= 4 && u32_le(head, 0) == 0x9AC6CDD7) return true;
    if (head.size() < 6) return false;
    const std::uint16_t type = u16_le(head, 0);
    const std::uint16_t version = u16_le(head, 4);
    return (type == 1 || type == 2) && u16_le(head, 2) == 9 && (version == 0x0100 || version == 0x0300);
}

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// `text` after the first `end`, or none when `end` is not in it.
std::optional<std::string_view> after(std::string_view text, std::string_view end) {
    const std::size_t found = text.find(end);
    if (found == std::string_view::npos) return std::nullopt;
    return text.substr(found + end.size());
}

// `text` after a doctype whose start it begins with, internal subset included.
std::optional<std::string_view> after_doctype(std::string_view text) {
    const std::size_t end = text.find_first_of("[>");
    if (end == std::string_view::npos) return std::nullopt;
    if (text[end] == '>') return text.substr(end + 1);
    const auto subset_end = after(text.substr(end), "]");
    return subset_end ? after(*subset_end, ">") : std::nullopt;
}

// An `svg` root element, after what may come before it: a BOM, white space,
// processing instructions (the XML declaration among them), comments and a
// doctype.
bool is_svg(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    for (;;) {
        while (!text.empty() && is_xml_space(text.front())) text.remove_prefix(1);
        std::optional<std::string_view> rest;
        if (text.starts_with("<?"))
            rest = after(text, "?>");
        else if (text.starts_with("<!--"))
            rest = after(text.substr(4), "-->");
        else if (text.starts_with("<!DOCTYPE"))
            rest = after_doctype(text);
        else
            break;
        if (!rest) return false;
        text = *rest;
    }
    if (!text.starts_with("<svg") || text.size() < 5) return false;
    const char next = text[4];
    return is_xml_space(next) || next == '>' || next == '/';
}

// Already compressed: deflating them again costs time and saves next to
// nothing. AVI and WAV are absent on purpose: both often hold raw samples.
constexpr std::string_view compressed_extensions[] = {
    "png",  "jpg",  "jpeg", "gif",  "webp", "mp4",  "m4v",  "mov",  "mp3",  "m4a",  "aac",  "wma",  "wmv",
    "webm", "mkv",  "ogg",  "ogv",  "oga",  "opus", "flac", "3gp",  "zip",  "7z",   "gz",   "docx", "docm",
    "dotx", "dotm", "xlsx", "xlsm", "xltx", "xltm", "pptx", "pptm", "potx", "potm", "ppsx", "ppsm",
};

std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// 1x1, 8-bit RGBA (colour type 6), one opaque black pixel.
constexpr char builtin_poster_bytes[] =
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06"
    "\x00\x00\x00\x1F\x15\xC4\x89\x00\x00\x00\x0D\x49\x44\x41\x54\x78\xDA\x63\x60\x60\x60\xF8\x0F\x00\x01\x04"
    "\x01\x00\x80\xBB\xD1\x5B\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82";

}  // namespace

std::optional<ImageFormat> sniff_image_format(std::string_view head) {
    head = head.substr(0, std::min(head.size(), image_sniff_length));
    if (head.starts_with("\x89PNG\r\n\x1A\n")) return png;
    if (head.starts_with("\xFF\xD8\xFF")) return jpeg;
    if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) return gif;
    if (head.starts_with(std::string_view("II*\0", 4)) || head.starts_with(std::string_view("MM\0*", 4))) return tiff;
    if (is_bmp(head)) return bmp;
    if (is_emf(head)) return emf;
    if (is_wmf(head)) return wmf;
    if (is_svg(head)) return svg;
    return std::nullopt;
}

std::uint16_t media_part_method(std::string_view extension, std::uint64_t size) {
    if (size > max_deflated_media_size) return zip_method_stored;
    const std::string lower = ascii_lower(extension);
    if (std::ranges::find(compressed_extensions, lower) != std::end(compressed_extensions)) return zip_method_stored;
    return zip_method_deflate;
}

std::string_view builtin_poster_png() { return {builtin_poster_bytes, sizeof builtin_poster_bytes - 1}; }

}  // namespace zandrel
