#include "shape_insertion.hpp"

#include <optional>
#include <string>

#include "xml_tag_scan.hpp"

namespace zandrel {
namespace {

constexpr std::string_view tree_closing = "</p:spTree>";
constexpr std::string_view group_closing = "</p:grpSp>";
constexpr std::string_view extension_list_opening = "<p:extLst";
constexpr std::string_view extension_list_closing = "</p:extLst>";

ZandrelError deeper_group_error(std::uint64_t index, std::string_view problem) {
    return ZandrelError::invalid_input("deeper nested group child index " + std::to_string(index) + " " +
                                       std::string(problem));
}

// The last occurrence of `pattern` that is not inside a comment, so a
// commented-out end tag after the real one is never taken for it.
std::optional<std::size_t> last_outside_comments(std::string_view text, std::string_view pattern) {
    std::size_t limit = text.size();
    for (;;) {
        std::size_t at = text.rfind(pattern, limit);
        if (at == std::string_view::npos) return std::nullopt;
        std::size_t comment = text.rfind("<!--", at);
        if (comment == std::string_view::npos) return at;
        std::size_t comment_end = text.find("-->", comment + 4);
        if (comment_end != std::string_view::npos && comment_end < at) return at;
        if (comment == 0) return std::nullopt;
        limit = comment - 1;
    }
}

bool is_extension_list_opening(std::string_view text, std::size_t at) {
    if (!text.substr(at).starts_with(extension_list_opening)) return false;
    std::size_t after = at + extension_list_opening.size();
    return after < text.size() && (text[after] == '>' || text[after] == '/' || text[after] == ' ' ||
                                   text[after] == '\t' || text[after] == '\n' || text[after] == '\r');
}

// The "<" of the `p:extLst` element that ends at `end` (just past its end tag
// or its "/>"), counting nested ones; none when it is no such element.
std::optional<std::size_t> extension_list_start(std::string_view text, std::size_t end) {
    std::string_view before = text.substr(0, end);
    if (before.ends_with("/>")) {
        std::size_t start = before.rfind(extension_list_opening);
        if (start == std::string_view::npos || !is_extension_list_opening(text, start)) return std::nullopt;
        auto tag_end = find_start_tag_end(text, start);
        return tag_end && *tag_end + 1 == end ? std::optional(start) : std::nullopt;
    }
    if (!before.ends_with(extension_list_closing)) return std::nullopt;
    // walks back over end and start tags; each search goes on from its own
    // last hit, so the walk reads the text once however deep they nest
    const auto previous = [&](std::string_view pattern, std::size_t from) {
        return from == 0 ? std::string_view::npos : before.rfind(pattern, from - 1);
    };
    std::size_t closing = previous(extension_list_closing, end);
    std::size_t opening = previous(extension_list_opening, end);
    std::size_t depth = 0;
    while (closing != std::string_view::npos || opening != std::string_view::npos) {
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

Result<std::size_t> slide_tree_insertion_offset(std::string_view slide) {
    auto closing = last_outside_comments(slide, tree_closing);
    if (!closing) return ZandrelError::invalid_input("slide XML is missing </p:spTree>");
    return last_child_offset(slide, *closing);
}

}  // namespace

Result<ShapeBounds> target_group_bounds(std::string_view slide, const GroupAddress& address) {
    if (!address.nested_group_child_index) return top_level_group_bounds(slide, address.group_index);
    ZANDREL_TRY(ByteRange nested,
                nested_group_child_bounds(slide, address.group_index, *address.nested_group_child_index));
    ShapeBounds group{nested.start, nested.end, "p:grpSp"};
    if (!address.deeper_group_child_index) return group;
    const std::uint64_t index = *address.deeper_group_child_index;
    auto child = direct_group_child_bounds(slide.substr(group.start, group.end - group.start), index);
    if (!child) return deeper_group_error(index, "was not found");
    if (child->name != "p:grpSp") return deeper_group_error(index, "is not a group shape");
    return ShapeBounds{group.start + child->start, group.start + child->end, child->name};
}

std::size_t last_child_offset(std::string_view text, std::size_t closing_tag) {
    std::size_t content_end = closing_tag;
    while (content_end > 0 && std::string_view(" \t\r\n").find(text[content_end - 1]) != std::string_view::npos)
        --content_end;
    return extension_list_start(text, content_end).value_or(closing_tag);
}

Result<std::size_t> shape_insertion_offset(std::string_view slide, const ShapeTarget& target) {
    if (target.kind == ShapeTarget::Kind::SlideTree) return slide_tree_insertion_offset(slide);
    ZANDREL_TRY(ShapeBounds group, target_group_bounds(slide, target.group));
    // a group's bounds end with its own end tag
    return last_child_offset(slide, group.end - group_closing.size());
}

}  // namespace zandrel
