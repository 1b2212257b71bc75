// Records of a package as a whole: its parts for the inventory, and the facts
// counted while an output package is written. JSON form, keys in declaration
// order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json_output.hpp"

namespace zandrel {

enum class PartKind { Xml, Relationships, Media, Embedding, Vba, Binary };

struct PartRecord {
    std::string name;
    std::uint64_t size = 0;
    std::string sha256;
    PartKind kind = PartKind::Binary;
};

struct PackageManifest {
    std::string path;
    std::vector<PartRecord> parts;

    bool has_vba() const;
};

// Counted while an output package is written: one per entry that ends up in
// the output, and whether any of them is a macro project.
struct PackageFacts {
    std::uint64_t part_count = 0;
    bool has_vba = false;
};

NLOHMANN_JSON_SERIALIZE_ENUM(PartKind, {
    {PartKind::Xml, "xml"},
    {PartKind::Relationships, "relationships"},
    {PartKind::Media, "media"},
    {PartKind::Embedding, "embedding"},
    {PartKind::Vba, "vba"},
    {PartKind::Binary, "binary"},
})

void to_json(Json& out, const PartRecord& record);
void to_json(Json& out, const PackageManifest& manifest);

}  // namespace zandrel
