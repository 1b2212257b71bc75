/*
 * Opens a package archive and reads its entries in three layers: read_archive_bytes finds an entry
 * by name and gives none when it is absent, read_required_part turns that absence into a Zip
 * error, and decode_part_text turns bytes into UTF-8 text. The text readers stack these layers, so
 * an absent part, an unopenable part and an undecodable part stay distinct outcomes. The file also
 * classifies entry names into part kinds, counts facts for an output package, and builds the
 * name-sorted manifest from the inventory of every entry.
 */
#include "package_reader.hpp"

#include <algorithm>

#include "part_encoding.hpp"
#include "part_inventory.hpp"

namespace zandrel {
namespace {

bool ends_with(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }
bool starts_with(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

}  // namespace

Result<ZipReader> open_package(const std::string& path) { return ZipReader::open(path); }

// Suffix tests run before prefix tests, so "ppt/media/_rels/image1.png.rels" is Relationships and
// "ppt/embeddings/sheet.xml" is Xml, not Media or Embedding.
PartKind part_kind(std::string_view name) {
    if (ends_with(name, ".rels")) return PartKind::Relationships;
    if (ends_with(name, "vbaProject.bin")) return PartKind::Vba;
    if (ends_with(name, ".xml")) return PartKind::Xml;
    if (starts_with(name, "ppt/media/")) return PartKind::Media;
    if (starts_with(name, "ppt/embeddings/")) return PartKind::Embedding;
    return PartKind::Binary;
}

void update_package_facts(std::string_view name, PackageFacts& facts) {
    // Counts every name it is given, so each written entry must be passed exactly once.
    ++facts.part_count;
    if (part_kind(name) == PartKind::Vba) facts.has_vba = true;
}

Result<std::string> decode_part_text(std::string bytes) {
    ZANDREL_TRY(std::string text, part_bytes_as_utf8(std::move(bytes)));
    // The output of part_bytes_as_utf8 is checked again here, so any text that is not UTF-8 fails
    // with Io instead of reaching a caller.
    if (!is_valid_utf8(text)) return ZandrelError::io("stream did not contain valid UTF-8");
    return text;
}

Result<std::optional<std::string>> read_archive_text(const ZipReader& archive, std::string_view name) {
    ZANDREL_TRY(std::optional<std::string> bytes, read_archive_bytes(archive, name));
    // Only absence becomes none; a present part that fails to decode is an error, never taken as
    // absent.
    if (!bytes) return std::optional<std::string>{};
    ZANDREL_TRY(std::string text, decode_part_text(std::move(*bytes)));
    return std::optional<std::string>{std::move(text)};
}

Result<std::optional<std::string>> read_archive_bytes(const ZipReader& archive, std::string_view name) {
    auto index = archive.find(name);
    if (!index) return std::optional<std::string>{};
    // A part that is found but cannot be opened or read fails with the archive's error instead of
    // reading as absent.
    ZANDREL_TRY(OpenedEntry opened, archive.open_entry_to_read(*index));
    ZANDREL_TRY(std::string content, archive.read_entry(opened));
    return std::optional<std::string>{std::move(content)};
}

Result<std::string> read_required_part(const ZipReader& archive, std::string_view name) {
    ZANDREL_TRY(std::optional<std::string> bytes, read_archive_bytes(archive, name));
    if (!bytes) return ZandrelError::zip("file not found: " + std::string(name));
    return std::move(*bytes);
}

Result<std::string> read_required_text(const ZipReader& archive, std::string_view name) {
    ZANDREL_TRY(std::string bytes, read_required_part(archive, name));
    return decode_part_text(std::move(bytes));
}

Result<PackageManifest> inspect_archive(const ZipReader& archive, const std::string& path) {
    ZANDREL_TRY(std::vector<PartRecord> parts, inventory_entries(archive));
    PackageManifest manifest{path, std::move(parts)};
    // Sorted by name bytes; stable_sort keeps inventory order among equal names.
    std::stable_sort(manifest.parts.begin(), manifest.parts.end(),
                     [](const PartRecord& a, const PartRecord& b) { return a.name < b.name; });
    return manifest;
}

Result<PackageManifest> inspect_package(const std::string& path) {
    ZANDREL_TRY(ZipReader archive, open_package(path));
    return inspect_archive(archive, path);
}

}  // namespace zandrel
