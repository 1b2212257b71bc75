#include "edit_batch.hpp"

#include <map>
#include <optional>
#include <set>

#include "package_reader.hpp"
#include "package_relationships.hpp"
#include "package_writer.hpp"
#include "part_encoding.hpp"
#include "slide_edit_operations.hpp"
#include "slide_id_list.hpp"
#include "slide_order.hpp"
#include "summary_slide_walk.hpp"
#include "zip_writer.hpp"

namespace zandrel {
namespace {

constexpr std::string_view presentation_part = "ppt/presentation.xml";

// The operations sorted out: each slide's, under its part name (byte order),
// and the one reorder.
struct BatchPlan {
    std::map<std::string, std::vector<BatchedOperation>, std::less<>> slides;
    std::optional<BatchedOperation> reorder;
};

std::optional<std::uint64_t> slide_index_of(const EditOperation& operation) {
    return std::visit(
        [](const auto& edit) -> std::optional<std::uint64_t> {
            if constexpr (requires { edit.slide_index; })
                return edit.slide_index;
            else
                return std::nullopt;
        },
        operation.alternatives);
}

Result<BatchPlan> plan_batch(const std::vector<EditOperation>& operations, const std::vector<std::string>& slides) {
    BatchPlan plan;
    for (std::size_t position = 0; position < operations.size(); ++position) {
        const BatchedOperation batched{position, &operations[position]};
        const std::optional<std::uint64_t> slide_index = slide_index_of(operations[position]);
        if (!slide_index) {
            if (plan.reorder)
                return edit_error(batched, ZandrelError::invalid_input("edit batch contains more than one slide reorder"));
            plan.reorder = batched;
        } else if (*slide_index >= slides.size()) {
            return edit_error(batched, ZandrelError::invalid_input("slide index " + std::to_string(*slide_index) +
                                                                   " was not found"));
        } else {
            plan.slides[slides[*slide_index]].push_back(batched);
        }
    }
    return plan;
}

// What the batch changes: new parts in place, and the relationships of each
// slide to drop.
struct BatchChanges {
    PackagePlan package;  // every entry the batch does not change copied raw
    std::map<std::string, std::vector<std::string>> dropped_relationships;  // by relationship part
    std::uint64_t count = 0;
};

// The part's new text compressed as the writer would compress it in place of
// the input entry; none where the writer should report why it cannot.
std::optional<CompressedEntryData> compressed_for_writing(const ZipReader& reader, std::string_view part,
                                                          std::string_view xml) {
    const std::optional<std::size_t> index = reader.find(part);
    if (!index) return std::nullopt;
    Result<CompressedEntryData> compressed = compress_entry_data(xml, reader.entry(*index).method);
    if (!compressed) return std::nullopt;
    return std::move(compressed).value();
}

// Slides are edited on as many threads as their text pays for, and each
// rewritten slide is compressed on the thread that edited it; the first
// failure in part-name order is the one reported, as a walk in that order
// would meet it.
Status edit_slides(const ZipReader& archive, const BatchPlan& plan, BatchChanges& changes) {
    std::vector<std::string> parts;
    std::vector<std::span<const BatchedOperation>> operations;
    for (const auto& [part, slide_operations] : plan.slides) {
        parts.push_back(part);
        operations.emplace_back(slide_operations);
    }
    std::vector<SlideEditOutcome> outcomes(parts.size());
    std::vector<char> changed(parts.size());  // not vector<bool>: threads set neighbouring entries
    std::vector<std::optional<CompressedEntryData>> compressed(parts.size());
    ZANDREL_CHECK(visit_slides_in_parallel(archive, parts, [&](const ZipReader& reader, std::size_t position) -> Status {
        ZANDREL_TRY(std::string bytes, read_required_part(reader, parts[position]));
        // a UTF-16 slide is edited, and written back, as UTF-8
        ZANDREL_TRY(const std::string slide, part_bytes_as_utf8(std::move(bytes)));
        ZANDREL_TRY(outcomes[position], apply_slide_edit_operations(slide, operations[position]));
        changed[position] = outcomes[position].xml != slide;
        if (changed[position])
            compressed[position] = compressed_for_writing(reader, parts[position], outcomes[position].xml);
        return {};
    }));
    for (std::size_t position = 0; position < parts.size(); ++position) {
        SlideEditOutcome& edited = outcomes[position];
        changes.count += edited.count;
        if (compressed[position])
            changes.package.replaced_compressed.emplace(parts[position], std::move(*compressed[position]));
        else if (changed[position])
            changes.package.replaced.emplace(parts[position], std::move(edited.xml));
        if (!edited.unreferenced_ids.empty())
            changes.dropped_relationships.emplace(
                relationship_part_name(parts[position]),
                std::vector<std::string>(edited.unreferenced_ids.begin(), edited.unreferenced_ids.end()));
    }
    return {};
}

Status reorder_slides(const ZipReader& archive, const BatchedOperation& batched, BatchChanges& changes) {
    ZANDREL_TRY(std::string presentation, read_required_text(archive, presentation_part));
    const auto& order = std::get<edits::ReorderSlides>(batched.operation->alternatives).slide_indices;
    Result<SlideOrderRewrite> reordered = reorder_slide_ids(presentation, order);
    if (!reordered) return edit_error(batched, reordered.error());
    if (reordered->changed) ++changes.count;
    changes.package.replaced.emplace(presentation_part, std::move(reordered->presentation_xml));
    return {};
}

// Relationship parts that do not exist are passed over: nothing refers
// through them.
Status drop_relationships(const ZipReader& archive, BatchChanges& changes) {
    for (const auto& [part, ids] : changes.dropped_relationships) {
        ZANDREL_TRY(std::optional<std::string> content, read_archive_text(archive, part));
        if (!content) continue;
        ZANDREL_TRY(RelationshipRemoval removal, remove_relationships_by_id(*content, ids));
        changes.count += removal.removed;
        if (removal.removed > 0) changes.package.replaced.emplace(part, std::move(removal.content));
    }
    return {};
}

}  // namespace

void to_json(Json& out, const EditBatchSummary& summary) {
    out = Json{{"path", summary.path},
               {"edits", summary.edits},
               {"replacements", summary.replacements},
               {"part_count", summary.part_count},
               {"has_vba", summary.has_vba}};
}

Result<EditBatchSummary> apply_edit_batch(const std::string& input, const std::string& output,
                                          const std::vector<EditOperation>& operations) {
    ZANDREL_TRY(ZipReader archive, open_package(input));
    BatchChanges changes;
    if (!operations.empty()) {
        ZANDREL_TRY(const std::vector<std::string> slides, slide_parts(archive, PartReading::Strict));
        ZANDREL_TRY(const BatchPlan plan, plan_batch(operations, slides));
        ZANDREL_CHECK(edit_slides(archive, plan, changes));
        if (plan.reorder) ZANDREL_CHECK(reorder_slides(archive, *plan.reorder, changes));
        ZANDREL_CHECK(drop_relationships(archive, changes));
    }
    ZANDREL_TRY(WrittenPackage written, write_package(archive, output, changes.package));
    const PackageFacts& facts = written.facts;
    return commit_output(written.output,
                         EditBatchSummary{output, operations.size(), changes.count, facts.part_count, facts.has_vba});
}

}  // namespace zandrel
