/*
 * Finds whether a manifest holds a macro project, and writes parts and manifests as JSON objects,
 * with the kind given through the enum's string mapping.
 */
#include "package_records.hpp"

namespace zandrel {

bool PackageManifest::has_vba() const {
    // False for an empty manifest.
    for (const auto& part : parts)
        if (part.kind == PartKind::Vba) return true;
    return false;
}

void to_json(Json& out, const PartRecord& record) {
    out = Json{{"name", record.name},
               {"size", record.size},
               {"sha256", record.sha256},
               {"kind", record.kind}};
}

void to_json(Json& out, const PackageManifest& manifest) {
    out = Json{{"path", manifest.path}, {"parts", manifest.parts}};
}

}  // namespace zandrel
