/*
 * Finds the byte offsets where new shapes are spliced into slide text by scanning for `p:` tags,
 * ignoring any tag inside comments, CDATA sections or processing instructions. `last_outside`
 * finds end tags, `extension_list_start` walks back over nested `p:extLst` elements, and
 * `last_child_offset` combines the two so that new content lands before a trailing extension list.
 * `target_group_bounds` resolves a group address one to three levels deep, and
 * `shape_insertion_offset` chooses between the shape tree and such a group.
 */
#include "shape_insertion.hpp"

#include <optional>
#include <string>

#include "xml_tag_scan.hpp"

namespace zandrel {
namespace {

constexpr std::string_view tree_closing = "</p:spTree>";
constexpr std::string_view extension_list_opening = "<p:extLst";
constexpr std::string_view extension_list_closing = "</p:extLst>";

ZandrelError deeper_group_error(std::uint64_t index, std::string_view problem) {
    return ZandrelError::invalid_input("deeper nested group child index " + std::to_string(index) + " " +
                                       std::string(problem));
}

// The last occurrence of `pattern` outside the sections, so an end tag
// commented out (or held as character data) after the real one is never
// taken for it.
std::optional<std::size_t> last_outside(std::string_view text, std::string_view pattern,
                                        const XmlHiddenSections& sections) {
    std::size_t limit = text.size();
    for (;;) {
        // `rfind` with `limit` accepts only matches that start at or before it. A hit inside a
        // hidden section moves the limit to just before that section, and a section at offset 0
        // leaves nothing earlier to search.
        std::size_t at = text.rfind(pattern, limit);
        if (at == std::string_view::npos) return std::nullopt;
        std::optional<std::size_t> section = sections.section_start(at);
        if (!section) return at;
        if (*section == 0) return std::nullopt;
        limit = *section - 1;
    }
}

bool is_extension_list_opening(std::string_view text, std::size_t at) {
    if (!text.substr(at).starts_with(extension_list_opening)) return false;
    std::size_t after = at + extension_list_opening.size();
    // The character after the name must end the name, so a longer name such as "<p:extLstX" is not
    // taken for this element.
    return after < text.size() && (text[after] == '>' || text[after] == '/' || text[after] == ' ' ||
                                   text[after] == '\t' || text[after] == '\n' || text[after] == '\r');
}

// The "<" of the `p:extLst` element that ends at `end` (just past its end tag
// or its "/>"), counting nested ones; none when it is no such element.
std::optional<std::size_t> extension_list_start(std::string_view text, std::size_t end,
                                                const XmlHiddenSections& sections) {
    std::string_view before = text.substr(0, end);
    // A self-closing list matches only when the ">" of its own start tag is the last byte before
    // `end`.
    if (before.ends_with("/>")) {
        std::optional<std::size_t> start = last_outside(before, extension_list_opening, sections);
        if (!start || !is_extension_list_opening(text, *start)) return std::nullopt;
        auto tag_end = find_start_tag_end(text, *start);
        return tag_end && *tag_end + 1 == end ? start : std::nullopt;
    }
    if (!before.ends_with(extension_list_closing)) return std::nullopt;
    // walks back over end and start tags; each search goes on from its own
    // last hit (or the start of the section it fell in), so the walk reads
    // the text once however deep they nest
    const auto previous = [&](std::string_view pattern, std::size_t from) {
        // Cutting the text to `from - 1 + pattern.size()` bytes keeps only matches that start
        // before `from`.
        return last_outside(before.substr(0, from == 0 ? 0 : from - 1 + pattern.size()), pattern, sections)
            .value_or(std::string_view::npos);
    };
    std::size_t closing = previous(extension_list_closing, end);
    std::size_t opening = previous(extension_list_opening, end);
    std::size_t depth = 0;
    while (closing != std::string_view::npos || opening != std::string_view::npos) {
        // The later of the two tags is taken first. Example: for
        // "<p:extLst><p:extLst/></p:extLst>", the end tag raises depth to 1, the self-closing tag
        // at 10 is skipped, and the opening tag at 0 brings depth to 0 and is returned.
        if (closing != std::string_view::npos && (opening == std::string_view::npos || closing > opening)) {
            ++depth;
            closing = previous(extension_list_closing, closing);
            continue;
        }
        const std::size_t start = opening;
        opening = previous(extension_list_opening, opening);
        if (!is_extension_list_opening(text, start)) continue;
        auto tag_end = find_start_tag_end(text, start);
        if (!tag_end) return std::nullopt;
        if (text[*tag_end - 1] == '/') continue;  // self-closing: opens nothing
        if (--depth == 0) return start;
    }
    return std::nullopt;
}

}  // namespace

std::size_t last_child_offset(std::string_view text, std::size_t closing_tag, const XmlHiddenSections& sections) {
    std::size_t content_end = closing_tag;
    // Whitespace between the last child and the end tag is skipped, so an extension list followed
    // by a newline is still recognized.
    while (content_end > 0 && std::string_view(" \t\r\n").find(text[content_end - 1]) != std::string_view::npos)
        --content_end;
    return extension_list_start(text, content_end, sections).value_or(closing_tag);
}

namespace {

Result<std::size_t> slide_tree_insertion_offset(std::string_view slide) {
    const XmlHiddenSections sections(slide);
    auto closing = last_outside(slide, tree_closing, sections);
    if (!closing) return ZandrelError::invalid_input("slide XML is missing </p:spTree>");
    return last_child_offset(slide, *closing, sections);
}

}  // namespace

Result<ShapeBounds> target_group_bounds(std::string_view slide, const GroupAddress& address) {
    if (!address.nested_group_child_index) return top_level_group_bounds(slide, address.group_index);
    ZANDREL_TRY(ByteRange nested,
                nested_group_child_bounds(slide, address.group_index, *address.nested_group_child_index));
    ShapeBounds group{nested.start, nested.end, "p:grpSp"};
    if (!address.deeper_group_child_index) return group;
    const std::uint64_t index = *address.deeper_group_child_index;
    // The deeper child's offsets are relative to this group's text and are shifted back to slide
    // offsets on return.
    auto child = direct_group_child_bounds(slide.substr(group.start, group.end - group.start), index);
    if (!child) return deeper_group_error(index, "was not found");
    if (child->name != "p:grpSp") return deeper_group_error(index, "is not a group shape");
    return ShapeBounds{group.start + child->start, group.start + child->end, child->name};
}

Status check_group_markup_outside_hidden_sections(const XmlHiddenSections& sections,
                                                  std::span<const std::size_t> offsets) {
    // Stops at the first hidden offset, because one is enough for the spliced markup to be lost.
    for (std::size_t offset : offsets)
        if (sections.hides(offset))
            return ZandrelError::invalid_input(
                "group markup lies inside a comment, CDATA section or processing instruction");
    return {};
}

Result<std::size_t> shape_insertion_offset(std::string_view slide, const ShapeTarget& target) {
    if (target.kind == ShapeTarget::Kind::SlideTree) return slide_tree_insertion_offset(slide);
    ZANDREL_TRY(ShapeBounds group, target_group_bounds(slide, target.group));
    const XmlHiddenSections sections(slide);
    const std::size_t offset = last_child_offset(slide, group.end - group_closing_tag.size(), sections);
    // Only group targets are checked. The tree's end tag was already found outside hidden
    // sections, while a group found by the text walk may lie inside one.
    const std::size_t checked[] = {group.start, offset};
    ZANDREL_CHECK(check_group_markup_outside_hidden_sections(sections, checked));
    return offset;
}

}  // namespace zandrel
