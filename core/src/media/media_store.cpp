/*
 * Finds a media entry in a zip package that holds the same bytes as a file, so an added picture
 * can reuse it. It narrows the candidates by name, then by central-directory size, then by CRC-32,
 * and confirms a match by comparing SHA-256 digests. The file's CRC and digest are each computed
 * at most once per search, and only when a candidate first needs them.
 */
#include "media_store.hpp"

#include "sha256.hpp"
#include "zip_checksum.hpp"

namespace zandrel {

namespace {

constexpr std::string_view image_part_prefix = "ppt/media/image";

// Example: "ppt/media/image3.png" with extension "png" passes. The byte before the extension must
// be '.', so "ppt/media/image3xpng" fails. The size check keeps that index in range.
bool is_image_candidate(std::string_view name, std::string_view extension) {
    return name.starts_with(image_part_prefix) && name.size() > extension.size() &&
           name.ends_with(extension) && name[name.size() - extension.size() - 1] == '.';
}

Result<std::string> source_sha256(const SourceFile& file) {
    Sha256 digest;
    // Every chunk goes into the digest in read order, and any read failure becomes this function's
    // error.
    ZANDREL_CHECK(file.read_chunks([&](std::string_view chunk) -> Status {
        digest.update(chunk);
        return {};
    }));
    return digest.hex_digest();
}

Result<std::string> entry_sha256(const ZipReader& archive, std::size_t index) {
    ZANDREL_TRY(const OpenedEntry opened, archive.open_entry(index));
    Sha256 digest;
    ZANDREL_CHECK(archive.stream_entry(opened, [&](std::span<const char> chunk) { digest.update(chunk); }));
    return digest.hex_digest();
}

}  // namespace

Result<std::optional<std::string>> find_identical_image(const ZipReader& archive, const SourceFile& image,
                                                        std::string_view extension) {
    // the file is read only once an entry of its size shows up, hashed only
    // once one also has its CRC
    std::optional<std::uint32_t> image_crc;
    std::optional<std::string> image_digest;
    for (std::size_t index = 0; index < archive.entry_count(); ++index) {
        const ZipEntry& entry = archive.entry(index);
        // The size comes from the central directory, so most entries are dropped here without the
        // file being read.
        if (!is_image_candidate(entry.name, extension) || entry.uncompressed_size != image.size()) continue;
        if (!image_crc) {
            ZANDREL_TRY(image_crc, source_crc32(image));
        }
        // A CRC mismatch skips the entry without inflating it. Only entries equal in both size and
        // CRC reach the SHA-256 step.
        if (entry.crc32 != *image_crc) continue;
        if (!image_digest) {
            ZANDREL_TRY(image_digest, source_sha256(image));
        }
        ZANDREL_TRY(const std::string entry_digest, entry_sha256(archive, index));
        // The first match in entry order wins, even if later entries also match.
        if (entry_digest == *image_digest) return std::optional<std::string>(entry.name);
    }
    return std::optional<std::string>();
}

Result<std::uint32_t> source_crc32(const SourceFile& file) {
    // The CRC starts at 0 and takes in each chunk in turn, so a file that yields no chunks gives
    // 0.
    std::uint32_t crc = 0;
    ZANDREL_CHECK(file.read_chunks([&](std::string_view chunk) -> Status {
        crc = crc32_update(crc, chunk);
        return {};
    }));
    return crc;
}

}  // namespace zandrel
