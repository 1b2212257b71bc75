// Adds a shape to arbitrary slide text and groups some of its children. The
// first eleven bytes choose what to do, each read by its low four bits, so
// an ASCII digit stands for its own value in a seed:
//   0      target: slide tree, group, new group in a group (mod 3)
//   1      group address depth, 1 to 3 (mod 3, plus 1)
//   2-4    group index, nested child index, deeper child index (0-15)
//   5      shape: text box, auto shape, glued connector, freeform, empty group (mod 5)
//   6      how many children to group, 1 to 4 (mod 4, plus 1)
//   7-10   child indices to group (0-15), repeats allowed
// The rest is the slide text, its last byte the input's last byte so a read
// past the end trips the address sanitizer.
//
// Properties of an accepted splice: the output is the input with the new
// markup put in at one offset, and longer; the slide tree target puts it at
// or before the last "</p:spTree>" outside comments, CDATA sections and
// processing instructions (found here by a forward walk), only an extension
// list between; a group target puts it inside that group before its end
// tag; the reported id is written in the markup. Of an accepted grouping: the
// text before the first moved child and from the new group on is unchanged,
// every moved child's text sits inside the new group, and the output is
// longer. Of both, when the input reads as XML: so does the output, and the
// new markup starts as an element, not inside a comment or character data.
// Anything else aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "shape_builders.hpp"
#include "shape_grouping.hpp"
#include "shape_insertion.hpp"
#include "shape_splice.hpp"
#include "xml_tokenizer.hpp"

namespace {

using namespace zandrel;

constexpr std::size_t control_size = 11;

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

struct Controls {
    ShapeTarget target;
    unsigned shape_kind = 0;
    std::vector<std::uint64_t> child_indices;
};

Controls read_controls(const std::uint8_t* data) {
    const auto nibble = [&](std::size_t i) { return static_cast<unsigned>(data[i] & 0x0F); };
    Controls controls;
    controls.target.kind = static_cast<ShapeTarget::Kind>(nibble(0) % 3);
    const unsigned depth = nibble(1) % 3 + 1;
    controls.target.group.group_index = nibble(2);
    if (depth >= 2) controls.target.group.nested_group_child_index = nibble(3);
    if (depth == 3) controls.target.group.deeper_group_child_index = nibble(4);
    controls.shape_kind = nibble(5) % 5;
    const unsigned child_count = nibble(6) % 4 + 1;
    for (unsigned i = 0; i < child_count; ++i) controls.child_indices.push_back(nibble(7 + i));
    return controls;
}

Result<std::string> shape_markup(unsigned kind, std::uint64_t id) {
    switch (kind) {
        case 0:
            return text_box_shape_xml(id, Rect{10, 20, 30, 40}, std::string("one\ntwo <&>"));
        case 1: {
            const AdjustmentGuide guides[] = {{"adj", 16667}};
            return auto_shape_xml(id, "Rounded Rectangle", "roundRect", Rect{1, 2, 3, 4}, std::nullopt, guides);
        }
        case 2:
            return connector_shape_xml(id, "bentConnector3", ConnectorEnds{{50, 60}, {5, 6}}, Connection{2, 1},
                                       Connection{id, 0});
        case 3: {
            const FreeformPathOperation path[] = {{FreeformPathOperation::Type::MoveTo, 0, 0},
                                                  {FreeformPathOperation::Type::LineTo, 5, -5},
                                                  {FreeformPathOperation::Type::Close, 0, 0}};
            return freeform_shape_xml(id, SignedRect{-1, -2, 3, 4}, 5, 5, path, std::string("f"));
        }
        default:
            return empty_group_shape_xml(id);
    }
}

// The last "</p:spTree>" outside comments, CDATA sections and processing
// instructions, by a walk over every "<" from the front: a different route
// from the splice's own search backwards.
std::optional<std::size_t> last_tree_end_outside_hidden_sections(std::string_view slide) {
    constexpr std::pair<std::string_view, std::string_view> sections[] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    std::optional<std::size_t> last;
    for (std::size_t position = slide.find('<'); position != std::string_view::npos;
         position = slide.find('<', position)) {
        const std::string_view rest = slide.substr(position);
        if (rest.starts_with("</p:spTree>")) last = position;
        std::size_t skip = 1;
        for (const auto& [opening, closing] : sections) {
            if (!rest.starts_with(opening)) continue;
            const std::size_t end = rest.find(closing, opening.size());
            if (end == std::string_view::npos) return last;
            skip = end + closing.size();
        }
        position += skip;
    }
    return last;
}

// Where elements start, when all of `text` reads as XML, attributes too,
// with every element closed.
std::optional<std::vector<std::size_t>> element_starts(std::string_view text) {
    XmlStreamReader reader(text);
    std::vector<std::size_t> starts;
    for (;;) {
        Result<XmlEvent> event = reader.next();
        if (!event) return std::nullopt;
        if (event->kind == XmlEventKind::EndOfInput) break;
        if (!event->is_element_start()) continue;
        starts.push_back(event->offset);
        // the reader checks attributes only when they are read
        XmlAttributeIterator attributes = event->attribute_iterator();
        while (std::optional<Result<XmlAttribute>> attribute = attributes.next())
            if (!*attribute) return std::nullopt;
    }
    if (reader.open_depth() != 0) return std::nullopt;
    return starts;
}

void check_new_element_at(std::string_view slide, std::string_view out, std::size_t start) {
    if (!element_starts(slide)) return;
    const std::optional<std::vector<std::size_t>> starts = element_starts(out);
    require(starts.has_value(), "a slide that reads as XML still does");
    require(std::find(starts->begin(), starts->end(), start) != starts->end(), "the new markup starts as an element");
}

void check_added(std::string_view slide, const Controls& controls, const SplicedSlide& spliced) {
    const Result<std::size_t> offset = shape_insertion_offset(slide, controls.target);
    require(offset.ok(), "an accepted splice has an insertion offset");
    const std::string_view out = spliced.xml;
    require(out.size() > slide.size(), "the splice adds markup");
    require(out.substr(0, *offset) == slide.substr(0, *offset), "the text before the new markup is unchanged");
    require(out.ends_with(slide.substr(*offset)), "the text after the new markup is unchanged");
    const std::string_view markup = out.substr(*offset, out.size() - slide.size());
    require(markup.starts_with("<p:"), "the new markup is a PresentationML element");
    require(markup.find("id=\"" + std::to_string(spliced.shape_id) + "\"") != std::string_view::npos,
            "the reported id is in the new markup");
    if (controls.target.kind == ShapeTarget::Kind::NewGroupInGroup)
        require(markup.starts_with("<p:grpSp>"), "the new shapes are wrapped in a group");
    check_new_element_at(slide, out, *offset);

    if (controls.target.kind == ShapeTarget::Kind::SlideTree) {
        const std::optional<std::size_t> tree_end = last_tree_end_outside_hidden_sections(slide);
        require(tree_end.has_value(), "an accepted slide has a shape tree end");
        require(*offset <= *tree_end, "the new markup sits before the tree's end tag");
        require(*offset == *tree_end || slide.substr(*offset).starts_with("<p:extLst"),
                "only an extension list follows the new markup in the tree");
        return;
    }
    const Result<ShapeBounds> group = target_group_bounds(slide, controls.target.group);
    require(group.ok(), "an accepted splice into a group finds the group");
    require(slide.substr(0, group->end).ends_with("</p:grpSp>"), "a group ends with its end tag");
    require(group->start < *offset && *offset <= group->end - std::string_view("</p:grpSp>").size(),
            "the new markup sits inside the group");
}

void check_grouped(std::string_view slide, const Controls& controls, const SplicedSlide& grouped) {
    const Result<ChildGrouping> plan = plan_child_grouping(slide, controls.target.group, controls.child_indices);
    require(plan.ok(), "an accepted grouping has a plan");
    const std::string_view out = grouped.xml;
    require(out.size() > slide.size(), "the grouping adds a group");
    std::size_t moved_size = 0;
    std::size_t previous_end = 0;
    for (const ByteRange& moved : plan->moved) {
        require(previous_end <= moved.start && moved.start < moved.end && moved.end <= plan->insertion,
                "moved children are apart and before the new group");
        previous_end = moved.end;
        moved_size += moved.end - moved.start;
    }
    const std::size_t first_moved = plan->moved.front().start;
    require(out.substr(0, first_moved) == slide.substr(0, first_moved), "the text before the children is unchanged");
    require(out.ends_with(slide.substr(plan->insertion)), "the text after the new group is unchanged");
    const std::size_t group_start = plan->insertion - moved_size;
    const std::string_view new_group = out.substr(group_start, out.size() - slide.size() + moved_size);
    require(new_group.starts_with("<p:grpSp>") && new_group.ends_with("</p:grpSp>"), "the new group is one element");
    require(new_group.find(plan->children_xml) != std::string_view::npos, "the children move into the new group");
    require(new_group.find("id=\"" + std::to_string(grouped.shape_id) + "\"") != std::string_view::npos,
            "the reported id is the new group's");
    check_new_element_at(slide, out, group_start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < control_size) return 0;
    const Controls controls = read_controls(data);
    const std::string_view slide(reinterpret_cast<const char*>(data) + control_size, size - control_size);

    const NewShapes shapes{1, 0, [&](std::uint64_t id) { return shape_markup(controls.shape_kind, id); }};
    const Result<SplicedSlide> added = add_shapes_to_slide_xml(slide, controls.target, shapes);
    if (added) check_added(slide, controls, *added);

    const Result<SplicedSlide> grouped =
        group_existing_children_in_slide_xml(slide, controls.target.group, controls.child_indices);
    if (grouped) check_grouped(slide, controls, *grouped);
    return 0;
}
