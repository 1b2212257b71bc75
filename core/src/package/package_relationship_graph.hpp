// The package's relationship graph: every relationship part read once, so an
// operation can ask which parts a part points at and which parts point at it.
//
// Part names in the graph are folded (ASCII A-Z lowered: OPC part names
// compare case-insensitively); the package itself is the source "".
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "relationship_records.hpp"
#include "result.hpp"
#include "zip_reader.hpp"

namespace zandrel {

using TextSet = std::set<std::string, std::less<>>;

// ASCII A-Z lowered: OPC part names compare case-insensitively.
std::string fold_part_name(std::string_view name);

// TargetMode "External" in any ASCII case; anything else ("Internal", or no
// mode) points into the package.
bool is_external_relationship(const RelationshipSummary& relationship);

// Internal and with a target.
bool is_internal_link(const RelationshipSummary& relationship);

// The folded part names an internal relationship of `source` may name: as
// resolved, and percent-decoded when that differs (targets may be written
// either way).
std::vector<std::string> target_names(std::string_view source, const RelationshipSummary& relationship);

// The source part of a relationship part name: "" (the package) for
// _rels/.rels, else the name without its ".rels" and its last "_rels" folder.
std::string relationship_source(std::string_view rels_name);

struct RelationshipGraph {
    struct Source {
        std::string rels_entry;  // the relationship part's entry name
        std::string rels_content;
        std::vector<RelationshipSummary> relationships;  // document order
        std::optional<ZandrelError> unreadable;          // the part did not decode or parse
    };
    std::map<std::string, Source, std::less<>> sources;  // by folded source name

    // Folded names of the parts `source` points at (internal links only).
    std::vector<std::string> targets_of(const std::string& source) const;

    // Every part reachable from `seeds`, never entering `barrier`.
    TextSet reach(const std::vector<std::string>& seeds, const TextSet& barrier) const;

    // Folded target -> the folded sources whose relationship parts name it.
    std::map<std::string, TextSet, std::less<>> referrers() const;
};

// Reads every entry ending in ".rels" once, strictly; a part that does not
// parse is kept with `unreadable` set and no relationships, so callers decide
// whether it matters. A later relationship part of the same source replaces
// an earlier one. Zip / Io when an entry cannot be opened or read.
Result<RelationshipGraph> read_relationship_graph(const ZipReader& archive);

}  // namespace zandrel
