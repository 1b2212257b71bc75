// The package's relationship graph: relationship parts read at most once, so
// an operation can ask which parts a part points at and which parts point at
// it. A graph can be read whole, or indexed and read part by part as an
// operation follows links, so a copy of one slide reads only what it visits.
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

// Relationship parts are read strictly; a part that does not decode or parse
// is kept with `unreadable` set and no relationships, so callers decide
// whether it matters. A later relationship part of the same source replaces
// an earlier one. Reading fails with Zip / Io when an entry cannot be opened
// or read. The archive must outlive the graph.
class RelationshipGraph {
public:
    struct Source {
        std::string rels_entry;  // the relationship part's entry name
        std::string rels_content;
        std::vector<RelationshipSummary> relationships;  // document order
        // For each relationship, the names `target_names` gives for it;
        // none for an external one or one without a target.
        std::vector<std::vector<std::string>> link_targets;
        std::optional<ZandrelError> unreadable;  // the part did not decode or parse
    };

    // Every entry ending in ".rels" indexed by its folded source; none read.
    static RelationshipGraph index(const ZipReader& archive);

    // The relationship part of `source` (folded), read on first use; null
    // when the source has none.
    Result<const Source*> load(std::string_view source);
    // Reads every relationship part not read yet.
    Status load_all();

    // The parts read so far, by folded source name.
    const std::map<std::string, Source, std::less<>>& sources() const { return sources_; }

    // Folded names of the parts `source` points at (internal links only),
    // among the parts read so far.
    std::vector<std::string> targets_of(const std::string& source) const;

    // Every part reachable from `seeds`, never entering `barrier`, among the
    // parts read so far.
    TextSet reach(const std::vector<std::string>& seeds, const TextSet& barrier) const;

    // Folded target -> the folded sources whose relationship parts name it,
    // among the parts read so far.
    std::map<std::string, TextSet, std::less<>> referrers() const;

private:
    using UnreadMap = std::map<std::string, std::size_t, std::less<>>;  // folded source -> entry index
    // Moves an unread part among the read ones, parsed from `bytes`.
    const Source& add_read_source(UnreadMap::iterator unread, std::string bytes);

    const ZipReader* archive_ = nullptr;
    UnreadMap unread_;
    std::map<std::string, Source, std::less<>> sources_;
};

// The whole graph: `index` and `load_all`.
Result<RelationshipGraph> read_relationship_graph(const ZipReader& archive);

}  // namespace zandrel
