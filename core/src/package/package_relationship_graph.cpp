/*
 * Builds and queries the package's relationship graph. index records, for each folded source name,
 * the entry index of its relationship part without reading it. load and load_all read those parts
 * on demand, and add_read_source decodes, parses and moves each one from unread_ to sources_.
 * Targets are resolved against their source and folded, and they are also stored percent-decoded
 * when that form differs. Queries (targets_of, reach, referrers) see only the sources read so far,
 * so call load_all first when the whole graph matters.
 */
#include "package_relationship_graph.hpp"

#include <algorithm>
#include <deque>

#include "package_relationships.hpp"
#include "part_encoding.hpp"
#include "utf8.hpp"

namespace zandrel {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The name with "%XX" escapes decoded; targets may be written either way.
std::string percent_decoded(std::string_view name) {
    std::string decoded;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A '%' counts only when two hex digits follow; "%4" at the end or "%zz" is copied as is.
        // For example, "a%20b" becomes "a b".
        if (name[i] == '%' && i + 2 < name.size() && hex_value(name[i + 1]) >= 0 && hex_value(name[i + 2]) >= 0) {
            decoded += static_cast<char>(hex_value(name[i + 1]) * 16 + hex_value(name[i + 2]));
            i += 2;
        } else {
            decoded += name[i];
        }
    }
    return decoded;
}

}  // namespace

bool is_external_relationship(const RelationshipSummary& relationship) {
    return relationship.target_mode && fold_part_name(*relationship.target_mode) == "external";
}

std::string fold_part_name(std::string_view name) { return ascii_lower(name); }

std::vector<std::string> target_names(std::string_view source, const RelationshipSummary& relationship) {
    // Folding happens before decoding, so letters made by escapes keep their case: "image%41.png"
    // gives "image%41.png" and "imageA.png".
    std::vector<std::string> names{fold_part_name(resolve_target(source, relationship.target))};
    // Without a '%' decoding cannot change the name, so the list holds one name, and never more
    // than two.
    if (names.front().find('%') == std::string::npos) return names;
    std::string decoded = percent_decoded(names.front());
    if (decoded != names.front()) names.push_back(std::move(decoded));
    return names;
}

bool is_internal_link(const RelationshipSummary& relationship) {
    return !is_external_relationship(relationship) && !relationship.target.empty();
}

std::string relationship_source(std::string_view rels_name) {
    if (rels_name == "_rels/.rels") return "";
    while (rels_name.ends_with(".rels")) rels_name.remove_suffix(5);
    std::vector<std::string_view> pieces;
    // Splits on '/' and keeps empty pieces, so "ppt/slides/_rels/slide1.xml" gives ppt, slides,
    // _rels, slide1.xml.
    for (std::size_t start = 0;;) {
        const std::size_t slash = rels_name.find('/', start);
        pieces.push_back(rels_name.substr(start, slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // Only the last "_rels" piece is dropped, and std::next(it).base() is the forward position of
    // *it. "ppt/slides/_rels/slide1.xml.rels" gives "ppt/slides/slide1.xml", while a name without
    // "_rels" keeps every piece.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        if (*it == "_rels") {
            pieces.erase(std::next(it).base());
            break;
        }
    }
    std::string source;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) source += '/';
        source += pieces[i];
    }
    return source;
}

std::vector<std::string> RelationshipGraph::targets_of(const std::string& source) const {
    std::vector<std::string> names;
    auto found = sources_.find(source);
    if (found == sources_.end()) return names;
    // Duplicates are kept, in document order; an unread source gives the same empty result as one
    // without links.
    for (const std::vector<std::string>& targets : found->second.link_targets)
        names.insert(names.end(), targets.begin(), targets.end());
    return names;
}

TextSet RelationshipGraph::reach(const std::vector<std::string>& seeds, const TextSet& barrier) const {
    TextSet reached;
    std::deque<std::string_view> queue;  // names held by `reached`
    auto visit = [&](const std::string& part) {
        // A part in the barrier is neither reached nor expanded, and this holds for a seed as
        // well.
        if (barrier.contains(part)) return;
        // Only a newly inserted name is queued, so each part is expanded once even in cycles. The
        // queued view points into a std::set node, which insertion never moves.
        if (auto [at, inserted] = reached.insert(part); inserted) queue.push_back(*at);
    };
    for (const std::string& seed : seeds) visit(seed);
    while (!queue.empty()) {
        auto found = sources_.find(queue.front());
        queue.pop_front();
        // A part without a read relationship part is a leaf: it is reached but not expanded.
        if (found == sources_.end()) continue;
        for (const std::vector<std::string>& targets : found->second.link_targets)
            for (const std::string& next : targets) visit(next);
    }
    return reached;
}

std::map<std::string, TextSet, std::less<>> RelationshipGraph::referrers() const {
    std::map<std::string, TextSet, std::less<>> by_target;
    for (const auto& [source, part] : sources_)
        for (std::string& target : targets_of(source)) by_target[std::move(target)].insert(source);
    return by_target;
}

RelationshipGraph RelationshipGraph::index(const ZipReader& archive) {
    RelationshipGraph graph;
    graph.archive_ = &archive;
    for (std::size_t i = 0; i < archive.entry_count(); ++i) {
        const std::string& name = archive.entry(i).name;
        // Only names ending in a lowercase ".rels" are indexed. insert_or_assign lets a later
        // entry whose source folds alike replace an earlier one.
        if (name.ends_with(".rels")) graph.unread_.insert_or_assign(fold_part_name(relationship_source(name)), i);
    }
    return graph;
}

Result<const RelationshipGraph::Source*> RelationshipGraph::load(std::string_view source) {
    if (auto read = sources_.find(source); read != sources_.end()) return &read->second;
    auto unread = unread_.find(source);
    // A source with no indexed relationship part gives a null pointer, not an error.
    if (unread == unread_.end()) return static_cast<const Source*>(nullptr);
    // A failure to open or read propagates and leaves the source in unread_, so a later call reads
    // it again.
    ZANDREL_TRY(OpenedEntry opened, archive_->open_entry(unread->second));
    ZANDREL_TRY(std::string bytes, archive_->read_entry(opened));
    return &add_read_source(unread, std::move(bytes));
}

const RelationshipGraph::Source& RelationshipGraph::add_read_source(UnreadMap::iterator unread, std::string bytes) {
    Source part{archive_->entry(unread->second).name, {}, {}, {}, std::nullopt};
    // a part that does not decode is as unreadable as one that does not parse
    auto content = part_bytes_as_utf8(std::move(bytes));
    // When decoding fails, rels_content, relationships and link_targets all stay empty.
    if (content) {
        part.rels_content = std::move(content).value();
        auto parsed = parse_relationships_strict(part.rels_content);
        if (parsed)
            part.relationships = std::move(parsed).value();
        else
            part.unreadable = parsed.error();
        // link_targets gets one entry per relationship, empty for external or targetless ones, so
        // its indices line up with relationships; targets resolve against the folded source.
        for (const RelationshipSummary& relationship : part.relationships)
            part.link_targets.push_back(is_internal_link(relationship) ? target_names(unread->first, relationship)
                                                                       : std::vector<std::string>{});
    } else {
        part.unreadable = content.error();
    }
    // Emplacing before erasing keeps unread->first valid while it serves as the new key.
    auto inserted = sources_.emplace(unread->first, std::move(part)).first;
    unread_.erase(unread);
    return inserted->second;
}

Status RelationshipGraph::load_all() {
    // in entry order, so the first entry that fails is the one reported;
    // read together, as relationship parts of neighbouring parts lie close
    std::vector<std::pair<std::size_t, std::string>> pending;
    for (const auto& [source, index] : unread_) pending.emplace_back(index, source);
    std::sort(pending.begin(), pending.end());
    std::vector<std::size_t> indices;
    indices.reserve(pending.size());
    for (const auto& [index, source] : pending) indices.push_back(index);
    // contents[i] is taken as the result for indices[i], and so for pending[i].
    std::vector<Result<std::string>> contents = archive_->read_entries(indices);
    for (std::size_t i = 0; i < pending.size(); ++i) {
        // Stops at the first failure in entry order. Sources before it are already in sources_,
        // and those after it stay unread.
        if (!contents[i]) return contents[i].error();
        add_read_source(unread_.find(pending[i].second), std::move(contents[i]).value());
    }
    return {};
}

Result<RelationshipGraph> read_relationship_graph(const ZipReader& archive) {
    RelationshipGraph graph = RelationshipGraph::index(archive);
    // Only a failure to open or read fails the graph; content that does not decode or parse is
    // kept in its Source as unreadable.
    ZANDREL_CHECK(graph.load_all());
    return graph;
}

}  // namespace zandrel
