/*
 * Appends a blank slide to the end of a presentation package. add_blank_slide opens the input,
 * picks a layout target (by index among the layout parts, or the default one), reserves every
 * existing entry name, registers the new slide, builds placeholder shapes from the layout and
 * writes the output through a PackagePlan. register_new_slide does all bookkeeping in memory: it
 * picks the slide number and rewrites presentation.xml, its relationship part and the content-type
 * map. NewSlide::add_to then moves those three texts into the plan's replaced parts, while the
 * slide part and its relationship part are appended as new entries.
 */
#include "package_mutation_slides.hpp"

#include <algorithm>

#include "default_layout.hpp"
#include "output_file.hpp"
#include "package_reader.hpp"
#include "package_relationships.hpp"
#include "slide_id_list.hpp"
#include "slide_order.hpp"
#include "xml_placeholder_builders.hpp"
#include "xml_tag_scan.hpp"

namespace zandrel {
namespace {

// Every generated part starts with this declaration; both builders below put a newline right after
// it.
constexpr std::string_view xml_declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

std::string slide_part_name(std::uint64_t number) {
    return "ppt/slides/slide" + std::to_string(number) + ".xml";
}

// Starts one past the largest slide number, not past the count: slides slide1 and slide4 give 5.
// Names with no number are ignored. If slide5.xml is free but ppt/slides/_rels/slide5.xml.rels is
// taken, 6 is tried next.
Result<std::uint64_t> next_slide_number(std::span<const std::string> slides, const PartNameSet& taken) {
    std::uint64_t largest = 0;
    for (const std::string& slide : slides)
        if (auto number = slide_number(slide)) largest = std::max(largest, *number);
    for (std::uint64_t number = largest;;) {
        // Checked before the increment so the counter never wraps to 0.
        if (number == UINT64_MAX)
            return ZandrelError::invalid_input("no slide number is left after 18446744073709551615");
        ++number;
        const std::string name = slide_part_name(number);
        // a leftover relationship part must not be adopted by the new slide
        if (!taken.contains(name) && !taken.contains(relationship_part_name(name))) return number;
    }
}

}  // namespace

// Both names go into `taken` before any part is read, so later allocations by the caller from the
// same set cannot pick them.
Result<NewSlide> register_new_slide(const ZipReader& archive, std::span<const std::string> slides,
                                    PartNameSet& taken) {
    ZANDREL_TRY(std::uint64_t number, next_slide_number(slides, taken));
    NewSlide slide;
    slide.slide_part = slide_part_name(number);
    slide.relationships_part = relationship_part_name(slide.slide_part);
    taken.insert(slide.slide_part);
    taken.insert(slide.relationships_part);

    ZANDREL_TRY(std::string presentation, read_required_text(archive, presentation_part_name));
    ZANDREL_TRY(std::string relationships, read_required_text(archive, presentation_relationships_part_name));
    ZANDREL_TRY(std::string content_types, read_required_text(archive, content_types_part));

    // Both ids are taken from the texts before the new entries are appended to them.
    ZANDREL_TRY(slide.relationship_id, next_relationship_id(relationships));
    ZANDREL_TRY(slide.slide_id, next_slide_id(presentation));
    ZANDREL_TRY(slide.presentation_xml, append_slide_id(presentation, slide.slide_id, slide.relationship_id));
    ZANDREL_TRY(slide.presentation_relationships,
                append_relationship(relationships, slide.relationship_id, slide_relationship_type,
                                    "slides/slide" + std::to_string(number) + ".xml"));
    // Chained: the second call works on the first call's output, so slide.content_types declares
    // both parts.
    ZANDREL_TRY(content_types, ensure_part_content_type(content_types, slide.slide_part, slide_content_type));
    ZANDREL_TRY(slide.content_types,
                ensure_part_content_type(content_types, slide.relationships_part, relationships_content_type));
    return slide;
}

// insert_or_assign overwrites any replacement already planned for these parts. The moves empty
// this NewSlide's strings, so a second call would plan empty parts.
void NewSlide::add_to(PackagePlan& plan) {
    plan.replaced.insert_or_assign(std::string(content_types_part), std::move(content_types));
    plan.replaced.insert_or_assign(std::string(presentation_part_name), std::move(presentation_xml));
    plan.replaced.insert_or_assign(std::string(presentation_relationships_part_name),
                                   std::move(presentation_relationships));
}

Result<std::string> slide_layout_target_at_index(const ZipReader& archive, std::uint64_t index) {
    ZANDREL_TRY(std::vector<std::string> names, list_part_names(archive));
    // Index 0 is the first layout after sorting; only the file name is kept. For example
    // ppt/slideLayouts/slideLayout3.xml becomes ../slideLayouts/slideLayout3.xml, relative to
    // ppt/slides/.
    std::erase_if(names, [](const std::string& name) { return !is_slide_layout_part(name); });
    const std::vector<std::string> layouts = in_natural_order(std::move(names));
    if (index >= layouts.size())
        return ZandrelError::xml_text("slide layout index " + std::to_string(index) + " was not found");
    const std::string& name = layouts[static_cast<std::size_t>(index)];
    return "../slideLayouts/" + name.substr(name.rfind('/') + 1);
}

std::string blank_slide_xml(std::string_view fragment,
                            std::span<const std::pair<std::string, std::string>> extra_namespaces) {
    std::string xml(xml_declaration);
    xml += "\n<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    // Prefixes and URIs are copied in raw, without escaping.
    for (const auto& [prefix, uri] : extra_namespaces) xml += " xmlns:" + prefix + "=\"" + uri + "\"";
    xml += ">\n"
           "  <p:cSld>\n"
           "    <p:spTree>\n"
           "      <p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>\n"
           "      <p:grpSpPr/>\n"
           "      ";
    // The fragment goes in verbatim, after grpSpPr and inside spTree.
    xml += fragment;
    xml += "\n"
           "    </p:spTree>\n"
           "  </p:cSld>\n"
           "  <p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>\n"
           "</p:sld>\n";
    return xml;
}

std::string slide_layout_rels_xml(std::string_view layout_target) {
    std::string xml(xml_declaration);
    xml += "\n<Relationships xmlns=\"";
    xml += package_relationships_namespace;
    xml += "\"><Relationship Id=\"rId1\" Type=\"";
    xml += slide_layout_relationship_type;
    xml += "\" Target=\"" + xml_attr(layout_target) + "\"/></Relationships>\n";
    return xml;
}

Result<SlideAddSummary> add_blank_slide(const std::string& input_path, const std::string& output_path,
                                        std::optional<std::uint64_t> layout_index) {
    // Runs before the input is opened, so a folder error is reported ahead of any input error.
    ZANDREL_CHECK(create_parent_directories(output_path));
    ZANDREL_TRY(ZipReader archive, open_package(input_path));
    ZANDREL_TRY(std::vector<std::string> slides, slide_parts(archive, PartReading::Strict));

    std::string layout_target;
    if (layout_index) {
        ZANDREL_TRY(layout_target, slide_layout_target_at_index(archive, *layout_index));
    } else {
        ZANDREL_TRY(layout_target, default_layout_target(archive, slides));
    }

    PartNameSet taken;
    // All entries are reserved, including orphan parts that are not listed as slides, so the new
    // names cannot collide with anything in the archive.
    for (std::size_t i = 0; i < archive.entry_count(); ++i) taken.insert(archive.entry(i).name);
    ZANDREL_TRY(NewSlide slide, register_new_slide(archive, slides, taken));
    // Runs after registration because it needs the new slide's part name.
    ZANDREL_TRY(LayoutPlaceholders placeholders,
                placeholder_shapes_from_layout(archive, slide.slide_part, layout_target));

    PackagePlan plan;
    plan.mode = WriteMode::PatchAndAppend;
    slide.add_to(plan);
    plan.appended.emplace_back(slide.slide_part, blank_slide_xml(placeholders.shapes, placeholders.namespaces));
    plan.appended.emplace_back(slide.relationships_part, slide_layout_rels_xml(layout_target));
    ZANDREL_TRY(WrittenPackage written, write_package(archive, output_path, plan));

    // The slide count in the summary counts the new slide: slides.size() + 1.
    return commit_output(written.output,
                         SlideAddSummary{output_path, slide.slide_part, slide.relationship_id, layout_target,
                                         slide.slide_id, slides.size() + 1, written.facts.part_count,
                                         written.facts.has_vba});
}

}  // namespace zandrel
