#include "package_mutation_slide_duplicate.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "output_file.hpp"
#include "package_content_types.hpp"
#include "package_mutation_slides.hpp"
#include "package_reader.hpp"
#include "package_relationship_graph.hpp"
#include "package_relationships.hpp"
#include "package_writer.hpp"
#include "slide_copy_plan.hpp"
#include "slide_id_list.hpp"
#include "slide_order.hpp"
#include "text_xml_helpers.hpp"
#include "xml_event_writer.hpp"

namespace zandrel {
namespace {

// What the copy is being built into.
struct Duplication {
    const ZipReader& archive;
    RelationshipGraph& graph;
    const EntryNames& entries;
    std::string source_slide;  // folded
    std::string new_slide;
    TextSet copied{};  // folded names of the parts copied with the slide
    std::map<std::string, std::string, std::less<>> copies{};  // folded original -> new name
    PartNameSet taken;
    const std::string original_content_types;
    std::string content_types;
    std::vector<std::pair<std::string, std::string>> new_parts{};  // written in this order

    // The next free name shaped like `model` whose relationship part name is
    // free as well, both reserved.
    std::string reserve_name(std::string_view model) {
        for (;;) {
            std::string name = next_free_numbered_part(taken, model);
            if (taken.insert(relationship_part_name(name)).second) return name;
        }
    }

    // The relationship part of `original` for its copy `copy`: targets at
    // parts copied with the slide point at their copies, targets at the
    // source slide at the new slide, the rest stays (a copy sits in the
    // folder of its original, so relative targets still resolve). None when
    // `original` has no relationship part.
    Result<std::optional<std::string>> relationships_for_copy(const std::string& original, std::string_view copy) {
        ZANDREL_TRY(const RelationshipGraph::Source* source, graph.load(original));
        if (!source) return std::optional<std::string>{};
        if (source->unreadable) return *source->unreadable;
        TargetMap targets;
        for (const RelationshipSummary& relationship : source->relationships) {
            if (!is_internal_link(relationship)) continue;
            for (const std::string& name : target_names(original, relationship)) {
                if (name == source_slide) {
                    targets.insert_or_assign(relationship.id, make_relative_target(copy, new_slide));
                    break;
                }
                if (copied.contains(name)) {
                    ZANDREL_TRY(std::string target_copy, copy_of(name));
                    targets.insert_or_assign(relationship.id, make_relative_target(copy, target_copy));
                    break;
                }
            }
        }
        ZANDREL_TRY(std::string rewritten, rewrite_relationship_targets(source->rels_content, targets));
        return std::optional<std::string>(std::move(rewritten));
    }

    // Appends a new relationship part, declared as one.
    Status add_relationship_part(std::string_view owner, std::string content) {
        std::string name = relationship_part_name(owner);
        ZANDREL_TRY(content_types, ensure_part_content_type(content_types, name, relationships_content_type));
        new_parts.emplace_back(std::move(name), std::move(content));
        return {};
    }

    // The new name of a part copied with the slide. The first call copies it:
    // the parts it needs first, then its relationship part, then the part,
    // typed as its original is; a cycle meets the name reserved on entry.
    Result<std::string> copy_of(const std::string& original) {
        if (auto known = copies.find(original); known != copies.end()) return known->second;
        const std::string& entry = entries.find(original)->second;
        const std::string copy = reserve_name(entry);
        copies.emplace(original, copy);
        ZANDREL_TRY(auto relationships, relationships_for_copy(original, copy));
        if (relationships) ZANDREL_CHECK(add_relationship_part(copy, std::move(*relationships)));
        ZANDREL_TRY(auto bytes, read_archive_bytes(archive, entry));
        new_parts.emplace_back(copy, bytes.value_or(""));
        // the type of the original, whether an Override or a Default gave it; never a guess
        if (auto type = part_content_type(original_content_types, entry)) {
            ZANDREL_TRY(content_types, ensure_part_content_type(content_types, copy, *type));
        }
        return copy;
    }
};

}  // namespace

Result<std::string> rewrite_relationship_targets(std::string_view relationships, const TargetMap& targets) {
    XmlStreamReader reader(relationships);
    XmlEventWriter writer(relationships.size() + 64);
    for (;;) {
        ZANDREL_TRY(XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) break;
        if (event.is_element_start() && event.local_name() == "Relationship") {
            auto target = targets.find(relationship_id(event));
            if (target != targets.end()) {
                const std::array<XmlAttributePatch, 1> patch{{{"Target", target->second}}};
                writer.write_rebuilt(event, rewrite_event_attributes(event, patch));
                continue;
            }
        }
        writer.write_event(event);
    }
    return writer.take_buffer();
}

Result<SlideAddSummary> duplicate_slide(const std::string& input_path, const std::string& output_path,
                                        const std::string& source_slide_part) {
    ZANDREL_CHECK(create_parent_directories(output_path));
    ZANDREL_TRY(ZipReader archive, open_package(input_path));
    ZANDREL_TRY(std::vector<std::string> slides, slide_parts(archive, PartReading::Strict));
    if (std::find(slides.begin(), slides.end(), source_slide_part) == slides.end())
        return ZandrelError::invalid_input("source slide part " + source_slide_part +
                                           " was not found in the presentation");

    ZANDREL_TRY(std::string slide_bytes, read_required_part(archive, source_slide_part));
    ZANDREL_TRY(std::vector<RelationshipSummary> relationships,
                read_relationships_in_document_order(archive, source_slide_part, PartReading::Strict));
    auto layout = std::find_if(relationships.begin(), relationships.end(), [](const RelationshipSummary& r) {
        return is_relationship_type(r.relationship_type, "slideLayout");
    });
    if (layout == relationships.end())
        return ZandrelError::invalid_input("source slide part " + source_slide_part +
                                           " has no slide layout relationship");

    RelationshipGraph graph = RelationshipGraph::index(archive);
    EntryNames entries;
    PartNameSet taken;
    for (std::size_t i = 0; i < archive.entry_count(); ++i) {
        const std::string& name = archive.entry(i).name;
        taken.insert(name);
        entries.emplace(fold_part_name(name), name);  // the first of two that fold alike wins
    }
    ZANDREL_TRY(NewSlide slide, register_new_slide(archive, slides, taken));
    ZANDREL_TRY(std::vector<std::string> copied, parts_copied_with_slide(graph, entries, source_slide_part));

    Duplication copy{.archive = archive,
                     .graph = graph,
                     .entries = entries,
                     .source_slide = fold_part_name(source_slide_part),
                     .new_slide = slide.slide_part,
                     .taken = std::move(taken),
                     .original_content_types = slide.content_types,
                     .content_types = slide.content_types};
    for (const std::string& part : copied) copy.copied.insert(fold_part_name(part));
    ZANDREL_TRY(auto new_relationships, copy.relationships_for_copy(copy.source_slide, slide.slide_part));

    PackagePlan plan;
    plan.mode = WriteMode::PatchAndAppend;
    slide.content_types = std::move(copy.content_types);
    slide.add_to(plan);
    plan.appended = std::move(copy.new_parts);
    plan.appended.emplace_back(slide.slide_part, std::move(slide_bytes));
    // the slide's relationship part is typed by `register_new_slide`
    plan.appended.emplace_back(slide.relationships_part, new_relationships.value_or(""));
    ZANDREL_TRY(WrittenPackage written, write_package(archive, output_path, plan));

    return commit_output(written.output,
                         SlideAddSummary{output_path, slide.slide_part, slide.relationship_id, layout->target,
                                         slide.slide_id, slides.size() + 1, written.facts.part_count,
                                         written.facts.has_vba});
}

}  // namespace zandrel
