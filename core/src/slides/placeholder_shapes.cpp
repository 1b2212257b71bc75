/*
 * Adds placeholder shapes, each a p:sp holding a p:ph, to an existing slide's shape tree. There
 * are three entry points: one spec, a list of specs, or the specs read from a layout part. Each of
 * them resolves the slide by index with strict reading and passes the part name and the specs to
 * write_placeholders. write_placeholders reads the slide as UTF-8, numbers the new shapes from
 * next_shape_id, gives them names that are unique among the slide's cNvPr names, and inserts them
 * before the last </p:spTree>. It then writes the package with only that part replaced.
 * commit_output then turns the written output into a summary that lists the shape ids.
 */
#include "placeholder_shapes.hpp"

#include "package_mutation_slides.hpp"
#include "package_reader.hpp"
#include "package_relationships.hpp"
#include "package_writer.hpp"
#include "part_encoding.hpp"
#include "shape_tree.hpp"
#include "slide_order.hpp"
#include "xml_chars.hpp"
#include "xml_event_writer.hpp"
#include "xml_placeholder_builders.hpp"
#include "xml_tag_scan.hpp"

namespace zandrel {
namespace {

constexpr std::string_view tree_close = "</p:spTree>";

// Turns a ph type into the base of the shape name. No type, or a type not in the table such as
// "obj", gives "Content Placeholder"; title and ctrTitle both give "Title".
std::string_view base_name(const std::optional<std::string>& type) {
    if (!type) return "Content Placeholder";
    static constexpr std::pair<std::string_view, std::string_view> names[] = {
        {"title", "Title"},
        {"ctrTitle", "Title"},
        {"subTitle", "Subtitle"},
        {"body", "Text Placeholder"},
        {"dt", "Date Placeholder"},
        {"ftr", "Footer Placeholder"},
        {"sldNum", "Slide Number Placeholder"},
        {"pic", "Picture Placeholder"},
        {"tbl", "Table Placeholder"},
        {"chart", "Chart Placeholder"},
        {"dgm", "SmartArt Placeholder"},
        {"media", "Media Placeholder"},
        {"clipArt", "ClipArt Placeholder"},
        {"sldImg", "Image Placeholder"},
    };
    for (const auto& [name, base] : names)
        if (*type == name) return base;
    return "Content Placeholder";
}

// The attribute unless it is absent, empty or the schema's default.
void push_unless_default(XmlElementBuilder& element, std::string_view key, const std::optional<std::string>& value,
                         std::string_view default_value) {
    // Omitting defaults keeps the tag short: type "obj", orient "horz", sz "full" and idx "0" are
    // all dropped.
    if (value && !value->empty() && *value != default_value) element.push_attribute(key, *value);
}

// Each text that is present must pass check_xml_text. Callers run this before opening the input,
// so bad text fails without any read.
Status check_description_texts(const PlaceholderShapeSpec& description) {
    for (const auto* text : {&description.placeholder_type, &description.placeholder_orient, &description.placeholder_size,
                             &description.placeholder_idx})
        if (*text) ZANDREL_CHECK(check_xml_text(**text));
    return {};
}

// The slide and where the placeholders go.
struct SlideAndPlaceholders {
    std::string part;
    std::vector<PlaceholderShapeSpec> descriptions;
};

// Adds the placeholders to the slide and writes the package; the ids given.
struct WrittenPlaceholders {
    WrittenPackage written;
    std::vector<std::uint64_t> shape_ids;
};

// Ids run on from next_shape_id: if it returns 5, three specs get ids 5, 6 and 7.
Result<WrittenPlaceholders> write_placeholders(const ZipReader& archive, const std::string& output,
                                               const SlideAndPlaceholders& target) {
    ZANDREL_TRY(std::optional<std::string> bytes, read_archive_bytes(archive, target.part));
    // An absent entry is InvalidInput; read errors pass through as they are.
    if (!bytes) return ZandrelError::invalid_input("slide part " + target.part + " was not found");
    // a UTF-16 slide is written back as UTF-8
    ZANDREL_TRY(std::string slide, part_bytes_as_utf8(std::move(*bytes)));
    // Read before the insertion, so the new ids never repeat an id already in the slide.
    ZANDREL_TRY(const std::uint64_t first_id, next_shape_id(slide));
    // The last closing tag is used, so the new shapes follow every shape already in the tree.
    const std::size_t tree_end = slide.rfind(tree_close);
    if (tree_end == std::string::npos) return ZandrelError::invalid_input("slide XML is missing </p:spTree>");
    // Rejects the batch before anything is built when the ids would run past the 64-bit range.
    if (target.descriptions.size() > UINT64_MAX - first_id)
        return ZandrelError::invalid_input("no shape id is left after 18446744073709551615");

    // The same set goes into every placeholder_shape_xml call, which adds each new name to it, so
    // two specs of the same type in one batch get different names.
    std::set<std::string, std::less<>> names = shape_names_in_slide(slide);
    std::string shapes;
    std::vector<std::uint64_t> ids;
    for (const PlaceholderShapeSpec& description : target.descriptions) {
        ids.push_back(first_id + ids.size());
        shapes += placeholder_shape_xml(ids.back(), description, names);
    }
    slide.insert(tree_end, shapes);
    PackagePlan plan;
    // Only the slide part is replaced; no other part changes.
    plan.replaced.emplace(target.part, std::move(slide));
    ZANDREL_TRY(WrittenPackage written, write_package(archive, output, plan));
    return WrittenPlaceholders{std::move(written), std::move(ids)};
}

// Strict reading: slide list errors are returned, and an index past the last slide is
// InvalidInput.
Result<std::string> slide_at_index(const ZipReader& archive, std::uint64_t slide_index) {
    ZANDREL_TRY(std::optional<std::string> part, slide_part_at_index(archive, slide_index, PartReading::Strict));
    if (!part) return ZandrelError::invalid_input("slide index " + std::to_string(slide_index) + " was not found");
    return std::move(*part);
}

Result<PlaceholderShapeBatchAddSummary> batch_summary(const std::string& output, std::uint64_t slide_index,
                                                      const std::string& part, WrittenPlaceholders added) {
    const PackageFacts& facts = added.written.facts;
    return commit_output(added.written.output,
                         PlaceholderShapeBatchAddSummary{output, slide_index, part, std::move(added.shape_ids),
                                                         facts.part_count, facts.has_vba});
}

}  // namespace

// Each layout shape block with a <p:ph tag yields one spec taken from that tag's type, orient, sz
// and idx attributes. The tag is cut at its first '>'. Blocks without a ph are skipped, and dt,
// ftr and sldNum placeholders are dropped, so date, footer and slide-number shapes are never
// copied.
std::vector<PlaceholderShapeSpec> placeholder_specs_from_layout_xml(std::string_view layout) {
    std::vector<PlaceholderShapeSpec> descriptions;
    for (std::string_view block : layout_shape_blocks(layout)) {
        const std::size_t ph = block.find("<p:ph");
        if (ph == std::string_view::npos) continue;
        const std::size_t end = block.find('>', ph);
        const std::string_view tag = block.substr(ph, end == std::string_view::npos ? std::string_view::npos : end - ph);
        PlaceholderShapeSpec description{extract_string_attribute(tag, "type"), extract_string_attribute(tag, "orient"),
                                  extract_string_attribute(tag, "sz"), extract_string_attribute(tag, "idx")};
        const auto& type = description.placeholder_type;
        if (type && (*type == "dt" || *type == "ftr" || *type == "sldNum")) continue;
        descriptions.push_back(std::move(description));
    }
    return descriptions;
}

// Gathers the name of every <p:cNvPr tag, whatever kind of shape it sits in. Tags without a name
// add nothing.
std::set<std::string, std::less<>> shape_names_in_slide(std::string_view slide) {
    constexpr std::string_view tag_open = "<p:cNvPr";
    std::set<std::string, std::less<>> names;
    for (std::size_t at = slide.find(tag_open); at != std::string_view::npos; at = slide.find(tag_open, at + 1)) {
        const std::size_t end = slide.find('>', at);
        const std::string_view tag = slide.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (std::optional<std::string_view> name = attribute_value(tag, "name")) names.emplace(*name);
    }
    return names;
}

// The name counter starts at id - 1 and rises until the name is free: id 4 of type title gives
// "Title 3", or "Title 4" if "Title 3" is taken. Id 0 starts at 0 rather than wrapping. A vert
// orient prefixes "Vertical ".
std::string placeholder_shape_xml(std::uint64_t id, const PlaceholderShapeSpec& description,
                                  std::set<std::string, std::less<>>& names) {
    std::string base(base_name(description.placeholder_type));
    if (description.placeholder_orient == "vert") base = "Vertical " + base;
    std::uint64_t k = id == 0 ? 0 : id - 1;
    std::string name = base + " " + std::to_string(k);
    while (names.contains(name)) name = base + " " + std::to_string(++k);

    XmlElementBuilder ph("p:ph");
    push_unless_default(ph, "type", description.placeholder_type, "obj");
    push_unless_default(ph, "orient", description.placeholder_orient, "horz");
    push_unless_default(ph, "sz", description.placeholder_size, "full");
    push_unless_default(ph, "idx", description.placeholder_idx, "0");
    // The shape is empty: no geometry in spPr and a text body with a single empty paragraph. noGrp
    // keeps it out of groups. Only the name is escaped here.
    std::string xml = "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + escape_xml(name) +
                      "\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr><p:ph" + ph.attribute_text() +
                      "/></p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:lstStyle/><a:p/></p:txBody></p:sp>";
    // Recorded so later shapes in the same batch skip this name.
    names.insert(std::move(name));
    return xml;
}

// The JSON keys match the summary field names one for one.
void to_json(Json& out, const PlaceholderShapeAddSummary& summary) {
    out = Json{{"path", summary.path},
               {"slide_index", summary.slide_index},
               {"slide_part", summary.slide_part},
               {"placeholder_type", summary.placeholder_type},
               {"placeholder_idx", summary.placeholder_idx},
               {"shape_id", summary.shape_id},
               {"part_count", summary.part_count},
               {"has_vba", summary.has_vba}};
}

void to_json(Json& out, const PlaceholderShapeBatchAddSummary& summary) {
    out = Json{{"path", summary.path},           {"slide_index", summary.slide_index},
               {"slide_part", summary.slide_part}, {"shape_ids", summary.shape_ids},
               {"part_count", summary.part_count}, {"has_vba", summary.has_vba}};
}

Result<PlaceholderShapeAddSummary> add_slide_placeholder_shape(const std::string& input, const std::string& output,
                                                               std::uint64_t slide_index,
                                                               const PlaceholderShapeSpec& description) {
    ZANDREL_CHECK(check_description_texts(description));
    ZANDREL_TRY(ZipReader archive, open_package(input));
    ZANDREL_TRY(std::string part, slide_at_index(archive, slide_index));
    ZANDREL_TRY(WrittenPlaceholders added, write_placeholders(archive, output, {part, {description}}));
    const PackageFacts& facts = added.written.facts;
    // A single spec always yields exactly one id, so front() is that spec's id.
    return commit_output(added.written.output,
                         PlaceholderShapeAddSummary{output, slide_index, part, description.placeholder_type,
                                                    description.placeholder_idx, added.shape_ids.front(), facts.part_count,
                                                    facts.has_vba});
}

Result<PlaceholderShapeBatchAddSummary> add_slide_placeholder_shapes(const std::string& input,
                                                                     const std::string& output,
                                                                     std::uint64_t slide_index,
                                                                     const std::vector<PlaceholderShapeSpec>& descriptions) {
    // An empty list is rejected before the input is opened, and every spec is checked before any
    // read.
    if (descriptions.empty()) return ZandrelError::invalid_input("at least one placeholder shape is required");
    for (const PlaceholderShapeSpec& description : descriptions) ZANDREL_CHECK(check_description_texts(description));
    ZANDREL_TRY(ZipReader archive, open_package(input));
    ZANDREL_TRY(std::string part, slide_at_index(archive, slide_index));
    ZANDREL_TRY(WrittenPlaceholders added, write_placeholders(archive, output, {part, descriptions}));
    return batch_summary(output, slide_index, part, std::move(added));
}

Result<PlaceholderShapeBatchAddSummary> add_slide_layout_placeholders(const std::string& input,
                                                                      const std::string& output,
                                                                      std::uint64_t slide_index,
                                                                      std::uint64_t layout_index) {
    ZANDREL_TRY(ZipReader archive, open_package(input));
    ZANDREL_TRY(std::string part, slide_at_index(archive, slide_index));
    ZANDREL_TRY(const std::string layout_target, slide_layout_target_at_index(archive, layout_index));
    // The layout target is relative to the slides folder, so resolving it against the slide part
    // gives the archive name: ppt/slides/slide2.xml plus ../slideLayouts/slideLayout3.xml gives
    // ppt/slideLayouts/slideLayout3.xml. The slide's own layout relationship is not touched.
    const std::string layout_part = resolve_target(part, layout_target);
    ZANDREL_TRY(std::optional<std::string> layout, read_archive_text(archive, layout_part));
    if (!layout) return ZandrelError::invalid_input("slide layout part " + layout_part + " was not found");
    // If the layout has only date, footer and slide-number placeholders, the spec list is empty.
    // The slide is then still rewritten, with no new shapes and an empty shape_ids.
    ZANDREL_TRY(WrittenPlaceholders added,
                write_placeholders(archive, output, {part, placeholder_specs_from_layout_xml(*layout)}));
    return batch_summary(output, slide_index, part, std::move(added));
}

}  // namespace zandrel
