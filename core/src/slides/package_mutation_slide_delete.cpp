/*
 * Deletes slides from a package together with every part only they used, rewriting the
 * presentation, its relationships, the content-type map and any kept part that pointed at a
 * removed part. `delete_slides` checks the request while `GraphReading` reads the relationship
 * graph on a worker thread. It then decides what goes from two walks over that graph and builds a
 * PackagePlan of removed entries and replacement texts, written in one pass. The three rewrite
 * functions share `select_elements`, which turns a predicate over element starts into byte ranges
 * that `apply_text_edits` cuts out.
 */
#include "package_mutation_slide_delete.hpp"

#include <algorithm>
#include <exception>
#include <map>
#include <set>

#include "output_file.hpp"
#include "package_content_types.hpp"
#include "package_reader.hpp"
#include "package_relationship_graph.hpp"
#include "package_relationships.hpp"
#include "package_writer.hpp"
#include "slide_id_list.hpp"
#include "slide_order.hpp"
#include "text_xml_helpers.hpp"
#include "worker_threads.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {
namespace {

// Byte ranges of the elements `select(event, open_local_names)` picks, each
// with its content. Events starting inside `skip` are not offered.
template <class Select>
Result<std::vector<TextEdit>> select_elements(std::string_view xml, Select select,
                                              std::optional<std::pair<std::size_t, std::size_t>> skip = {}) {
    std::vector<TextEdit> drops;
    std::vector<std::string_view> open;
    XmlStreamReader reader(xml);
    for (;;) {
        ZANDREL_TRY(XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) break;
        // Events inside `skip` still update `open` below; they are only kept out of `select`.
        const bool skipped = skip && event.offset >= skip->first && event.offset < skip->second;
        if (!skipped && event.is_element_start() && select(event, open)) {
            // A drop has empty replacement text and starts as the tag itself, which is the whole
            // extent of a self-closing element.
            TextEdit drop{event.offset, event.offset + event.raw.size(), {}};
            if (event.kind == XmlEventKind::StartElement) {
                // For a start tag the reader is advanced past the matching end tag and the drop
                // grows to that end, so nested content goes with it.
                ZANDREL_TRY(drop.end, skip_current_element(reader));
            }
            drops.push_back(std::move(drop));
            // Skipping the stack update is needed: the selected element's events are already
            // consumed, so pushing its name would leave an entry that no end tag pops.
            continue;
        }
        // `open` holds the local names of the unselected ancestors of the current event, outermost
        // first; the guard on pop tolerates an end tag with nothing open.
        if (event.kind == XmlEventKind::StartElement) open.push_back(event.local_name());
        if (event.kind == XmlEventKind::EndElement && !open.empty()) open.pop_back();
    }
    return drops;
}

// Compared by local name only, so any prefix matches; each of these elements is matched by the
// relationship id in its attributes.
bool is_reference_element(std::string_view local_name) {
    return local_name == "hlinkClick" || local_name == "hlinkHover" || local_name == "hlinkMouseOver" ||
           local_name == "sld" || local_name == "sldId";
}

bool uses_relationship(const XmlEvent& event, const TextSet& relationship_ids) {
    return is_reference_element(event.local_name()) &&
           relationship_ids.contains(extract_rel_id_from_attributes(event));
}

std::optional<std::string> attribute_by_local_name(const XmlEvent& event, std::string_view local_name) {
    XmlAttributeIterator attributes = event.attribute_iterator();
    while (auto item = attributes.next()) {
        // Attributes the iterator could not read are passed over, and the key is compared after
        // its last colon, so `PartName` and `x:PartName` both match; the first match decides.
        if (!*item) continue;
        const std::string_view key = (*item)->key;
        const std::size_t colon = key.rfind(':');
        if ((colon == std::string_view::npos ? key : key.substr(colon + 1)) != local_name) continue;
        auto value = unescape_xml((*item)->raw_value);
        // A value that cannot be unescaped gives no value rather than letting a later attribute
        // match.
        return value ? std::optional<std::string>(std::move(*value)) : std::nullopt;
    }
    return std::nullopt;
}

// Relationship parts from which reading the graph on a thread of its own pays
// for starting it: reading one takes about ten microseconds.
constexpr std::uint64_t relationship_parts_per_thread = 64;

// The whole relationship graph, read on a thread of its own while the caller
// checks the request: deciding what goes needs every relationship part, and
// reading them is most of the work before the copy. Read on the caller's
// thread when no other thread pays or can be had.
class GraphReading {
public:
    // Counts the entries ending in `.rels` and starts the single worker only when both
    // `threads_worth` and `other_cores` give a positive count; otherwise nothing is read until
    // `take`.
    explicit GraphReading(const ZipReader& archive) : reader_(archive.share()) {
        std::uint64_t parts = 0;
        for (std::size_t i = 0; i < archive.entry_count(); ++i) parts += archive.entry(i).name.ends_with(".rels");
        if (std::min(threads_worth(parts, relationship_parts_per_thread, 1), other_cores()) > 0)
            thread_.start(1, [this] { read(); });
    }

    // The graph, which reads through a reader of this object's own.
    Result<RelationshipGraph> take() {
        // Joining first makes `graph_` and `exception_` final; when no thread was started neither
        // is set and the graph is read here, on the caller's thread.
        thread_.join();
        if (!graph_ && !exception_) read();
        // An exception thrown on the worker is rethrown on the caller's thread.
        if (exception_) std::rethrow_exception(exception_);
        // The graph is moved out, so `take` is meant to be called once; a read error comes back as
        // the Result's error.
        return std::move(*graph_);
    }

private:
    // Declared noexcept so nothing escapes the worker thread: any exception is stored for `take`
    // to rethrow.
    void read() noexcept {
        try {
            graph_ = read_relationship_graph(reader_);
        } catch (...) {
            exception_ = std::current_exception();
        }
    }

    ZipReader reader_;
    // Empty until a read finishes without throwing; then it holds that read's Result, error
    // included.
    std::optional<Result<RelationshipGraph>> graph_;
    std::exception_ptr exception_;
    ScopedThreads thread_;  // last, so it is joined before the rest goes
};

// What `check_request` derives from a valid request, used to rewrite the presentation and fill the
// summary.
struct DeletionRequest {
    std::vector<std::string> survivors;            // slide parts, in slide order
    std::vector<std::string> deleted_ids;          // presentation relationship ids of the targets
    // Presentation relationship ids of the survivors in the requested order; empty when the caller
    // gave no order.
    std::optional<std::vector<std::string>> ordered_survivor_ids;
};

// Survivors are the slides not in `target_set`, in the order of `slides`. Example: slides s1, s2,
// s3 with target s2 give survivors s1, s3, and an order of s3, s1 then gives the ids of s3 and s1
// in that order.
Result<DeletionRequest> check_request(std::span<const std::string> targets, const TextSet& target_set,
                                      const std::vector<std::string>& slides,
                                      const std::optional<std::vector<std::string>>& ordered_survivors,
                                      std::string_view presentation_relationships) {
    DeletionRequest request;
    for (const std::string& slide : slides)
        if (!target_set.contains(slide)) request.survivors.push_back(slide);

    ZANDREL_TRY(auto relationships, parse_relationships_strict(presentation_relationships));
    // Keys are slide targets resolved against the presentation part and folded, so lookups work
    // whatever the case of the caller's name; with two slide relationships to one part the later
    // one wins.
    std::map<std::string, std::string, std::less<>> slide_ids;  // folded part name -> relationship id
    for (const RelationshipSummary& relationship : relationships) {
        if (!is_relationship_type(relationship.relationship_type, "slide")) continue;
        slide_ids.insert_or_assign(fold_part_name(resolve_target(presentation_part_name, relationship.target)),
                                   relationship.id);
    }
    // Deleted ids follow the order of `targets`, and every target needs a slide relationship.
    for (const std::string& target : targets) {
        auto found = slide_ids.find(fold_part_name(target));
        if (found == slide_ids.end())
            return ZandrelError::invalid_input("presentation relationship for slide part " + target +
                                               " was not found");
        request.deleted_ids.push_back(found->second);
    }
    // Without an order the request is complete; the checks below apply only to a given order.
    if (!ordered_survivors) return request;

    // Example: with 3 survivors, an order of 2 names fails here before any name is checked.
    if (ordered_survivors->size() != request.survivors.size())
        return ZandrelError::invalid_input("ordered survivor parts count (" +
                                           std::to_string(ordered_survivors->size()) +
                                           ") does not match surviving slides count (" +
                                           std::to_string(request.survivors.size()) + ")");
    request.ordered_survivor_ids.emplace();
    TextSet seen;
    // Each name is checked in turn: not a target, not seen before, then a survivor by exact name
    // whose relationship is found by folded name.
    for (const std::string& name : *ordered_survivors) {
        if (target_set.contains(name))
            return ZandrelError::invalid_input("deleted slide part " + name +
                                               " cannot be included in ordered survivors");
        if (!seen.insert(name).second)
            return ZandrelError::invalid_input("duplicate survivor slide part in ordered survivors: " + name);
        auto found = slide_ids.find(fold_part_name(name));
        const bool survivor =
            std::find(request.survivors.begin(), request.survivors.end(), name) != request.survivors.end();
        if (!survivor || found == slide_ids.end())
            return ZandrelError::invalid_input("survivor slide part " + name +
                                               " was not found in the presentation");
        request.ordered_survivor_ids->push_back(found->second);
    }
    return request;
}

}  // namespace

// Slide ids of deleted entries are collected while the slide list is rebuilt, so section entries
// can be matched by slide id afterwards; when the list is missing or an empty element that set
// stays empty and no section entry is dropped.
Result<std::string> rewrite_presentation_xml_for_slide_deletion(
    std::string_view xml, const TextSet& deleted_relationship_ids,
    const std::optional<std::vector<std::string>>& ordered_survivor_ids) {
    ZANDREL_TRY(std::optional<SlideIdList> list, find_slide_id_list(xml));
    std::vector<TextEdit> edits;
    std::set<std::uint64_t> deleted_slide_ids;
    std::optional<std::pair<std::size_t, std::size_t>> list_range;
    if (list && !list->empty_element) {
        list_range.emplace(list->start, list->end);
        std::vector<std::size_t> kept;
        std::map<std::string, std::size_t, std::less<>> kept_by_id;  // a later entry wins
        for (std::size_t i = 0; i < list->entries.size(); ++i) {
            const SlideIdEntry& entry = list->entries[i];
            if (deleted_relationship_ids.contains(entry.relationship_id)) {
                if (entry.id) deleted_slide_ids.insert(*entry.id);
                continue;
            }
            // Without an order every kept entry is written in list order, including two entries
            // with the same relationship id.
            kept.push_back(i);
            kept_by_id.insert_or_assign(entry.relationship_id, i);
        }
        if (ordered_survivor_ids) {
            kept.clear();
            // With an order each id picks its entry at most once, since the found entry is erased;
            // ids without an entry are skipped, and entries no id names are left out of `kept`.
            for (const std::string& id : *ordered_survivor_ids) {
                auto found = kept_by_id.find(id);
                if (found == kept_by_id.end()) continue;
                kept.push_back(found->second);
                kept_by_id.erase(found);
            }
        }
        // One edit rewrites the whole list from `kept`.
        edits.push_back(reorder_slide_id_entries(xml, *list, kept));
    }
    // section entries name slides by slide id, custom shows by relationship
    auto select = [&](const XmlEvent& event, const std::vector<std::string_view>& open) {
        if (event.local_name() == "sldId" &&
            std::find(open.begin(), open.end(), "sectionLst") != open.end()) {
            auto id = slide_id_attribute(event);
            return id && deleted_slide_ids.contains(*id);
        }
        return uses_relationship(event, deleted_relationship_ids);
    };
    // The list's range is skipped so its entries, already covered by the reorder edit, get no
    // second, overlapping edit; section `sldId` elements match by slide id, every other element by
    // relationship id.
    ZANDREL_TRY(std::vector<TextEdit> drops, select_elements(xml, select, list_range));
    edits.insert(edits.end(), drops.begin(), drops.end());
    return apply_text_edits(xml, std::move(edits));
}

Result<std::string> rewrite_content_types_for_slide_deletion(std::string_view content_types,
                                                             const TextSet& removed_overrides) {
    // Only `Override` elements are offered, so Default entries by extension stay; the set holds
    // "/" plus a folded entry name, the form a folded PartName takes.
    auto select = [&](const XmlEvent& event, const std::vector<std::string_view>&) {
        if (event.local_name() != "Override") return false;
        auto part_name = attribute_by_local_name(event, "PartName");
        return part_name && removed_overrides.contains(fold_part_name(*part_name));
    };
    ZANDREL_TRY(std::vector<TextEdit> drops, select_elements(content_types, select));
    return apply_text_edits(content_types, std::move(drops));
}

// Used on kept parts whose relationships to removed parts are deleted, so hyperlinks and slide
// lists no longer name a removed relationship id.
Result<std::string> drop_relationship_references(std::string_view part_xml, const TextSet& relationship_ids) {
    auto select = [&](const XmlEvent& event, const std::vector<std::string_view>&) {
        return uses_relationship(event, relationship_ids);
    };
    ZANDREL_TRY(std::vector<TextEdit> drops, select_elements(part_xml, select));
    return apply_text_edits(part_xml, std::move(drops));
}

// Targets are compared by exact name for duplicates and against `slides`; only the relationship
// lookups fold case.
Result<SlideDeleteSummary> delete_slides(const std::string& input_path, const std::string& output_path,
                                         std::span<const std::string> targets,
                                         const std::optional<std::vector<std::string>>& ordered_survivors) {
    ZANDREL_CHECK(create_parent_directories(output_path));
    if (targets.empty()) return ZandrelError::invalid_input("no target slide parts specified for deletion");
    TextSet target_set;
    for (const std::string& target : targets)
        if (!target_set.insert(target).second)
            return ZandrelError::invalid_input("duplicate target slide part specified for deletion: " + target);

    ZANDREL_TRY(ZipReader archive, open_package(input_path));
    // Started right after opening, so the relationship graph is read while the slide list and the
    // request are checked below.
    GraphReading graph_reading(archive);
    ZANDREL_TRY(std::vector<std::string> slides, slide_parts(archive, PartReading::Strict));
    for (const std::string& target : targets)
        if (std::find(slides.begin(), slides.end(), target) == slides.end())
            return ZandrelError::invalid_input("target slide part " + target +
                                               " was not found in the presentation");
    // Every target is a distinct member of `slides`, so equal sizes mean every slide would go.
    if (target_set.size() == slides.size())
        return ZandrelError::invalid_input(
            "cannot delete all slides; presentation must contain at least one slide");
    ZANDREL_TRY(std::string presentation_relationships,
                read_required_text(archive, presentation_relationships_part_name));
    ZANDREL_TRY(DeletionRequest request, check_request(targets, target_set, slides, ordered_survivors,
                                                       presentation_relationships));

    // which parts go: reachable from a deleted slide and not from what stays
    ZANDREL_TRY(RelationshipGraph graph, graph_reading.take());
    TextSet folded_targets;
    for (const std::string& target : targets) folded_targets.insert(fold_part_name(target));
    const TextSet from_deleted = graph.reach({folded_targets.begin(), folded_targets.end()}, {});
    // The empty name stands for the package root, whose relationships the graph lists under an
    // empty source.
    std::vector<std::string> kept_roots{"", std::string(presentation_part_name)};
    for (const std::string& survivor : request.survivors) kept_roots.push_back(fold_part_name(survivor));
    // The presentation links every slide, deleted ones included, so the kept walk is given the
    // targets as its second argument; otherwise everything a deleted slide reaches would count as
    // kept.
    const TextSet from_kept = graph.reach(kept_roots, folded_targets);

    PackagePlan plan;
    plan.mode = WriteMode::Delete;
    TextSet removed;            // folded names of removed parts
    TextSet removed_overrides;  // "/" + folded name
    std::map<std::string, std::string, std::less<>> entries;  // folded name -> entry name
    // Each entry is recorded under its folded name, the first of two that fold alike winning, for
    // the lookups below.
    for (std::size_t i = 0; i < archive.entry_count(); ++i) {
        const std::string& name = archive.entry(i).name;
        std::string folded = fold_part_name(name);
        entries.emplace(folded, name);
        // Relationship parts and the content-type map are never removed here; a relationship part
        // goes only with the part it belongs to.
        if (name.ends_with(".rels") || name == content_types_part) continue;
        if (from_deleted.contains(folded) && !from_kept.contains(folded)) {
            // A removed entry is recorded three ways: by stored name for the plan, by folded name
            // for graph lookups, and as "/" plus the folded name for the content-type Overrides.
            plan.removed.insert(name);
            removed_overrides.insert(std::string("/").append(folded));
            removed.insert(std::move(folded));
        }
    }
    for (const auto& [source, part] : graph.sources()) {
        // A removed part takes its relationship part and that part's Override with it.
        if (removed.contains(source)) {
            plan.removed.insert(part.rels_entry);
            removed_overrides.insert(std::string("/").append(fold_part_name(part.rels_entry)));
            continue;
        }
        // a kept part whose relationships cannot be read may use a part about to go
        const bool kept_part = source.empty() || entries.contains(source);
        // Sources that are neither the root nor an entry in the archive are passed over even when
        // unreadable, since no kept part stands behind them.
        if (part.unreadable && kept_part) return *part.unreadable;
    }

    // kept parts drop their relationships to removed parts, and the markup using them
    TextSet presentation_ids(request.deleted_ids.begin(), request.deleted_ids.end());
    for (const auto& [source, part] : graph.sources()) {
        if (removed.contains(source) || part.unreadable) continue;
        TextSet ids;
        // `link_targets[i]` lists the part names relationship i points at, compared against folded
        // names; one removed target is enough to drop that relationship.
        for (std::size_t i = 0; i < part.relationships.size(); ++i)
            for (const std::string& name : part.link_targets[i])
                if (removed.contains(name)) ids.insert(part.relationships[i].id);
        if (source == presentation_part_name) {
            presentation_ids.insert(ids.begin(), ids.end());
            continue;
        }
        // Parts with no relationship to a removed part keep their bytes.
        if (ids.empty()) continue;
        const std::vector<std::string> id_list(ids.begin(), ids.end());
        ZANDREL_TRY(RelationshipRemoval rels, remove_relationships_by_id(part.rels_content, id_list));
        plan.replaced.insert_or_assign(part.rels_entry, std::move(rels.content));
        auto entry = entries.find(source);
        // Markup is rewritten only for XML parts present in the archive; other sources lose just
        // the relationships.
        if (entry == entries.end() || !source.ends_with(".xml")) continue;
        ZANDREL_TRY(std::string xml, read_required_text(archive, entry->second));
        ZANDREL_TRY(std::string rewritten, drop_relationship_references(xml, ids));
        // The part is replaced only when dropping references changed its text.
        if (rewritten != xml) plan.replaced.insert_or_assign(entry->second, std::move(rewritten));
    }

    // The presentation, its relationship part and the content-type map are always replaced, even
    // when nothing in them changed.
    ZANDREL_TRY(std::string presentation, read_required_text(archive, presentation_part_name));
    ZANDREL_TRY(std::string content_types, read_required_text(archive, content_types_part));
    ZANDREL_TRY(std::string new_presentation,
                rewrite_presentation_xml_for_slide_deletion(presentation, presentation_ids,
                                                            request.ordered_survivor_ids));
    const std::vector<std::string> presentation_id_list(presentation_ids.begin(), presentation_ids.end());
    ZANDREL_TRY(RelationshipRemoval new_relationships,
                remove_relationships_by_id(presentation_relationships, presentation_id_list));
    ZANDREL_TRY(std::string new_content_types,
                rewrite_content_types_for_slide_deletion(content_types, removed_overrides));
    plan.replaced.insert_or_assign(std::string(presentation_part_name), std::move(new_presentation));
    plan.replaced.insert_or_assign(std::string(presentation_relationships_part_name),
                                   std::move(new_relationships.content));
    plan.replaced.insert_or_assign(std::string(content_types_part), std::move(new_content_types));
    ZANDREL_TRY(WrittenPackage written, write_package(archive, output_path, plan));

    SlideDeleteSummary summary;
    summary.path = output_path;
    summary.deleted_slide_parts.assign(target_set.begin(), target_set.end());
    summary.deleted_relationship_ids = request.deleted_ids;
    // Sorted so the summary does not depend on the order of `targets`.
    std::sort(summary.deleted_relationship_ids.begin(), summary.deleted_relationship_ids.end());
    summary.survivor_count = request.survivors.size();
    summary.part_count = written.facts.part_count;
    summary.has_vba = written.facts.has_vba;
    return commit_output(written.output, std::move(summary));
}

}  // namespace zandrel
