// What the bytes of a media file are, and how a media part is stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zandrel {

struct ImageFormat {
    std::string_view extension;     // the usual part extension: "png", "jpg", "svg", ...
    std::string_view content_type;  // "image/png", "image/jpeg", "image/svg+xml", ...
};

// How many leading bytes `sniff_image_format` looks at, at most.
inline constexpr std::size_t image_sniff_length = 512;

// The image format the leading bytes show: PNG, JPEG, GIF, BMP, TIFF (either
// byte order), EMF, WMF (placeable or not) or SVG (an `<svg` root after an
// optional BOM, XML declaration, comments and doctype). None otherwise.
std::optional<ImageFormat> sniff_image_format(std::string_view head);

// The method a media part is written with: Stored for formats that are
// compressed already (pictures, audio, video, archives) and for anything
// larger than `max_deflated_media_size`, so writing one costs about a copy
// and memory stays bounded; Deflate for small files of other formats (BMP,
// TIFF, metafiles, SVG, OLE binaries), which shrink.
inline constexpr std::uint64_t max_deflated_media_size = 16 << 20;
std::uint16_t media_part_method(std::string_view extension, std::uint64_t size);

// The poster of a movie and the icon of an OLE object when the caller gives
// none: a valid one-pixel 8-bit RGBA PNG.
std::string_view builtin_poster_png();

}  // namespace zandrel
