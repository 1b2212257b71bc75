// Opening a package, reading single parts, classifying part names, and the
// manifest of every part with its size and SHA-256 digest.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "package_records.hpp"
#include "request_fields.hpp"
#include "result.hpp"
#include "xml_chars.hpp"
#include "zip_reader.hpp"

namespace zandrel {

// How a reader takes a part that is there but damaged: an entry that cannot
// be opened, or a relationship part that is not well-formed XML. Operations
// that only report read leniently and go on with what can be read (the part
// taken as absent, or as far as it parses). An operation that writes reads
// every part that feeds a decision strictly, so a damaged part fails it (Zip,
// Xml) instead of passing for an absent part or for its own first half.
enum class PartReading { Lenient, Strict };

// Io when the file cannot be opened (the OS text), Zip when it is no archive.
Result<ZipReader> open_package(const std::string& path);

// Kind of a part by its name: suffix rules (".rels", "vbaProject.bin",
// ".xml") before prefix rules ("ppt/media/", "ppt/embeddings/").
PartKind part_kind(std::string_view name);

// Counts one more written entry and notes a macro project.
void update_package_facts(std::string_view name, PackageFacts& facts);

// A part's bytes as the UTF-8 text that readers and rewriters work on: UTF-16
// transcoded (`part_bytes_as_utf8`), everything else checked. Io "stream did
// not contain valid UTF-16" or "stream did not contain valid UTF-8".
Result<std::string> decode_part_text(std::string bytes);

// The part as UTF-8 text (`decode_part_text`), read strictly: none only when
// the part is absent; Zip when it cannot be opened, Zip "entry {name} inflates
// to more than 536870912 bytes" when it declares more than
// `max_held_entry_size`, Io when it cannot be read
// or decoded.
Result<std::optional<std::string>> read_archive_text(const ZipReader& archive, std::string_view name);

// The part's bytes. None only when absent; Zip when it cannot be opened or
// declares more than `max_held_entry_size`, Io when it cannot be read.
Result<std::optional<std::string>> read_archive_bytes(const ZipReader& archive, std::string_view name);

// A part the operation cannot do without. Zip "file not found: {name}" when the
// entry is absent, Zip when it cannot be opened, Io when it cannot be read.
Result<std::string> read_required_part(const ZipReader& archive, std::string_view name);

// `read_required_part` of a part that is edited as text and written back, as
// `decode_part_text` gives it: UTF-16 transcoded, anything else strictly UTF-8
// (Io "stream did not contain valid UTF-8"), never decoded lossily.
Result<std::string> read_required_text(const ZipReader& archive, std::string_view name);

// Every entry with size, digest and kind, sorted by name bytes, each streamed
// through the digest whatever its size, on several threads for a large package
// (`inventory_entries`). The first entry, in directory order, that cannot be
// opened (Zip) or read (Io) fails the whole inventory.
Result<PackageManifest> inspect_archive(const ZipReader& archive, const std::string& path);
Result<PackageManifest> inspect_package(const std::string& path);

struct InspectPackage {
    Path path;
    static constexpr auto fields = field_table(field("path", &InspectPackage::path));
};
inline Result<PackageManifest> inspect_package(const InspectPackage& request) { return inspect_package(request.path); }

}  // namespace zandrel
