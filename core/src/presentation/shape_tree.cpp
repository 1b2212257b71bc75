/*
 * Locates shape elements in slide XML by text offset. TagIndex lookups on shape_walk_tags drive
 * `next_shape_start_in` and `shape_bounds_in`; the walk steps from each shape to its end, so it
 * never enters a shape, and it skips alternate-content blocks whole. ShapeScanner runs the same
 * lookups over a whole text, and the group helpers use it to list a group's direct children after
 * its p:grpSpPr. Other functions handle cNvPr ids: finding the largest, the next one after it, and
 * renumbering repeated or out-of-range ids in a run of shapes. GroupDepthGuard counts open grpSp
 * elements during an event pass and fails past max_group_depth.
 */
#include "shape_tree.hpp"

#include <algorithm>
#include <limits>
#include <set>
#include <span>
#include <string>

namespace zandrel {
namespace {

constexpr std::span<const std::string_view> shape_names(shape_walk_tags.data(), 5);
constexpr std::string_view alternate_content = shape_walk_tags[5];

// The first of the five shape starts at or after `from` in the slice.
std::optional<ShapeStart> next_shape_start_in(const TagIndex& index, std::size_t from, std::size_t slice_end) {
    // Takes the earliest hit across all five names. For example, p:sp found at 900 and p:pic at
    // 400 give p:pic at 400.
    std::optional<ShapeStart> first;
    for (std::string_view name : shape_names) {
        auto hit = index.find_tag_start(name, from, slice_end);
        if (hit && (!first || *hit < first->offset)) first = ShapeStart{*hit, name};
    }
    return first;
}

// The end of the alternate-content block a shape sits in, if it sits in one
// that has an end: the last block opening before the shape has no closing
// after it.
class AlternateContentBlocks {
public:
    // Holds the last block opening it looked up, together with that block's end, so repeated
    // questions about the same block search once.
    AlternateContentBlocks(const TagIndex& index, std::size_t slice_start, std::size_t slice_end)
        : index_(index), slice_start_(slice_start), slice_end_(slice_end) {}

    std::optional<std::size_t> enclosing_block_end(std::size_t shape_start) {
        auto last_open = index_.last_opening_before(alternate_content, slice_start_, shape_start);
        if (!last_open) return std::nullopt;
        auto last_close = index_.last_closing_before(alternate_content, slice_start_, shape_start);
        // A closing tag after the last opening means the shape lies outside every
        // alternate-content block.
        if (last_close && *last_close > *last_open) return std::nullopt;
        // Shapes after an unterminated block all ask about the same opening.
        if (last_block_ != last_open) {
            last_block_ = last_open;
            // The end may be absent when the block never closes. Then nullopt is returned, and the
            // shape is treated as if it were outside any block.
            last_block_end_ = index_.find_element_end(alternate_content, *last_open, slice_end_);
        }
        // Returns the end found earlier when this shape asks about the same block opening as the
        // previous one.
        return last_block_end_;
    }

private:
    const TagIndex& index_;
    std::size_t slice_start_;
    std::size_t slice_end_;
    std::optional<std::size_t> last_block_;
    std::optional<std::size_t> last_block_end_;
};

std::vector<ShapeBounds> shape_bounds_in(const TagIndex& index, std::size_t start, std::size_t end) {
    AlternateContentBlocks alternate_content_blocks(index, start, end);
    std::vector<ShapeBounds> shapes;
    std::size_t position = start;
    while (auto shape = next_shape_start_in(index, position, end)) {
        if (auto block_end = alternate_content_blocks.enclosing_block_end(shape->offset)) {
            // Jumping to the end of the block skips every shape inside it, so no shape from
            // alternate content is listed.
            position = *block_end;
            continue;
        }
        auto shape_end = index.find_element_end(shape->name, shape->offset, end);
        // A shape without an end stops the walk, so no shapes after it are listed.
        if (!shape_end) break;
        shapes.push_back({shape->offset, *shape_end, shape->name});
        // Resuming at the shape's end means shapes nested inside it are not listed separately.
        position = *shape_end;
    }
    return shapes;
}

// Where the children of a group begin: just past the group's own
// `p:grpSpPr` element, which is the first one in the group's text.
std::optional<std::size_t> group_children_start(std::string_view group) {
    // Takes the first p:grpSpPr in the text, which is the group's own when the group's properties
    // come before its children.
    auto properties = find_tag_start(group, 0, "p:grpSpPr");
    if (!properties) return std::nullopt;
    auto tag_end = find_start_tag_end(group, *properties);
    if (!tag_end) return std::nullopt;
    // tag_end points at the '>' of the start tag; a '/' before it marks a self-closing element,
    // and the children start right after the '>'.
    if (group[*tag_end - 1] == '/') return *tag_end + 1;
    constexpr std::string_view closing = "</p:grpSpPr>";
    // The first "</p:grpSpPr>" after the start tag is taken as the one that closes it.
    auto close = group.find(closing, *tag_end);
    if (close == std::string_view::npos) return std::nullopt;
    return close + closing.size();
}

}  // namespace

Status check_group_depth(std::size_t depth) {
    // A depth equal to max_group_depth is still allowed; only a depth beyond it fails.
    if (depth <= max_group_depth) return {};
    return ZandrelError::xml("shape tree nested deeper than " + std::to_string(max_group_depth) + " groups");
}

Status GroupDepthGuard::step(const XmlEvent& event) {
    // a self-closing group holds nothing to walk into
    if (event.kind == XmlEventKind::StartElement && event.local_name() == "grpSp")
        return check_group_depth(++open_groups_);
    // the reader matches end tags to start tags, so this end closes a group
    // (unless the caller skipped the start: never count below none)
    if (event.kind == XmlEventKind::EndElement && event.local_name() == "grpSp" && open_groups_ > 0)
        --open_groups_;
    // Events other than grpSp starts and ends leave the count unchanged and succeed.
    return {};
}

bool is_shape_element_name(std::string_view local_name) {
    return local_name == "sp" || local_name == "pic" || local_name == "cxnSp" || local_name == "grpSp" ||
           local_name == "graphicFrame";
}

// Accepts the same local names as `is_shape_element_name`.
bool is_shape_tree_shape(std::string_view local_name) { return is_shape_element_name(local_name); }

ShapeScanner::ShapeScanner(std::string_view text) : index_(text, shape_names) {}

std::optional<ShapeStart> ShapeScanner::next_shape_start(std::size_t from) {
    return next_shape_start_in(index_, from, index_.text().size());
}

std::optional<std::size_t> ShapeScanner::shape_end(const ShapeStart& start) {
    // A name outside the five has no entries in the index, so its end is found by scanning the
    // text itself.
    if (std::find(shape_names.begin(), shape_names.end(), start.name) == shape_names.end())
        return find_element_end(index_.text(), start.offset, start.name);
    return index_.find_element_end(start.name, start.offset, index_.text().size());
}

std::optional<ShapeBounds> ShapeScanner::next_shape(std::size_t from) {
    auto start = next_shape_start(from);
    if (!start) return std::nullopt;
    auto end = shape_end(*start);
    if (!end) return std::nullopt;
    return ShapeBounds{start->offset, *end, start->name};
}

std::optional<ShapeStart> find_next_shape_start(std::string_view slide, std::size_t start) {
    return ShapeScanner(slide).next_shape_start(start);
}

std::vector<ShapeBounds> extract_shape_bounds(std::string_view slide) {
    return shape_bounds_in(TagIndex(slide, shape_walk_tags), 0, slide.size());
}

std::vector<std::string_view> extract_shape_blocks(std::string_view slide) {
    return extract_shape_blocks(TagIndex(slide, shape_walk_tags), 0, slide.size());
}

std::vector<std::string_view> extract_shape_blocks(const TagIndex& index, std::size_t start, std::size_t end) {
    std::vector<std::string_view> blocks;
    for (const auto& shape : shape_bounds_in(index, start, end))
        blocks.push_back(index.text().substr(shape.start, shape.end - shape.start));
    return blocks;
}

std::uint64_t max_cnvpr_id(std::string_view slide) {
    constexpr std::string_view pattern = "<p:cNvPr";
    std::uint64_t largest = 0;
    // Every "<p:cNvPr" in the slide is counted, including those of shapes nested in groups; each
    // search resumes one character past the last hit.
    for (auto at = slide.find(pattern); at != std::string_view::npos; at = slide.find(pattern, at + 1)) {
        // a broken start tag holds no id worth trusting
        auto tag_end = find_start_tag_end(slide, at);
        if (!tag_end) continue;
        // The attribute is read from the start tag alone, up to and including its '>'.
        auto id = attribute_value(slide.substr(at, *tag_end + 1 - at), "id");
        if (!id) continue;
        // An id that does not parse is ignored; a slide without any parseable id gives 0.
        if (auto value = parse_u64_decimal(*id)) largest = std::max(largest, *value);
    }
    return largest;
}

Result<std::uint64_t> next_shape_id(std::string_view slide) {
    std::uint64_t largest = max_cnvpr_id(slide);
    // Adding one to the largest 64-bit value would wrap around, so this case is reported as an
    // error.
    if (largest == std::numeric_limits<std::uint64_t>::max())
        return ZandrelError::invalid_input("no shape id is left after " + std::to_string(largest));
    return largest + 1;
}

std::string with_unique_shape_ids(std::string_view shapes) {
    constexpr std::uint64_t largest_shape_id = std::numeric_limits<std::uint32_t>::max();
    struct IdValue {
        std::size_t offset = 0;
        std::size_t size = 0;
        bool kept = false;
    };
    std::vector<IdValue> values;
    std::set<std::uint64_t> kept;
    XmlStreamReader reader(shapes);
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == XmlEventKind::EndOfInput) break;
        if (!event->is_element_start() || event->local_name() != "cNvPr") continue;
        XmlAttributeIterator attributes = event->attribute_iterator();
        while (auto item = attributes.next()) {
            if (!*item || (*item)->key != "id") continue;
            const std::string_view raw = (*item)->raw_value;
            const auto id = parse_u64_decimal(raw);
            // Only the first id attribute of each cNvPr is read. The first occurrence of an id
            // from 2 to the 32-bit maximum is kept; repeats, 0, 1, ids that do not parse and ids
            // too large are marked for renumbering.
            const bool keep = id && *id >= 2 && *id <= largest_shape_id && kept.insert(*id).second;
            // The value's offset within shapes is stored so it can be spliced out later; the
            // reader's events come in text order, so the offsets rise.
            values.push_back({static_cast<std::size_t>(raw.data() - shapes.data()), raw.size(), keep});
            break;
        }
    }

    std::string unique;
    unique.reserve(shapes.size() + values.size());
    std::size_t copied = 0;
    // Fresh ids start at 2 and skip every kept id. For example, ids 2, 2, 5 keep 2 and 5, and the
    // second 2 becomes 3.
    std::uint64_t fresh = 1;
    for (const IdValue& value : values) {
        if (value.kept) continue;
        do ++fresh;
        while (kept.contains(fresh));
        // Copies the text between the previous replaced value and this one, then writes the fresh
        // id in place of the old value.
        unique.append(shapes.substr(copied, value.offset - copied));
        unique += std::to_string(fresh);
        copied = value.offset + value.size;
    }
    // The text after the last replaced value is copied as it stands.
    unique.append(shapes.substr(copied));
    return unique;
}

std::vector<ShapeBounds> direct_group_children(std::string_view group) {
    std::vector<ShapeBounds> children;
    auto first = group_children_start(group);
    // The last "</p:grpSp>" in the text is taken as the group's own end tag.
    std::size_t last_close = group.rfind("</p:grpSp>");
    if (!first || last_close == std::string_view::npos) return children;
    ShapeScanner scanner(group);
    std::size_t position = *first;
    while (auto child = scanner.next_shape(position)) {
        // A child that starts at or runs past that end tag ends the list.
        if (child->start >= last_close || child->end > last_close) break;
        children.push_back(*child);
        position = child->end;
    }
    return children;
}

std::optional<ShapeBounds> direct_group_child_bounds(std::string_view group, std::size_t child_index) {
    auto children = direct_group_children(group);
    if (child_index >= children.size()) return std::nullopt;
    return children[child_index];
}

Result<ShapeBounds> top_level_group_bounds(std::string_view slide, std::size_t group_index) {
    ShapeScanner scanner(slide);
    std::size_t groups_seen = 0;
    for (auto shape = scanner.next_shape(0); shape; shape = scanner.next_shape(shape->end))
        if (shape->name == "p:grpSp" && groups_seen++ == group_index) return *shape;
    return ZandrelError::invalid_input("group shape index " + std::to_string(group_index) + " was not found");
}

Result<ByteRange> nested_group_child_bounds(std::string_view slide, std::size_t group_index,
                                            std::size_t child_index) {
    ZANDREL_TRY(ShapeBounds group, top_level_group_bounds(slide, group_index));
    auto child = direct_group_child_bounds(slide.substr(group.start, group.end - group.start), child_index);
    if (!child)
        return ZandrelError::invalid_input("nested group child index " + std::to_string(child_index) +
                                           " was not found");
    if (child->name != "p:grpSp")
        return ZandrelError::invalid_input("nested group child index " + std::to_string(child_index) +
                                           " is not a group shape");
    // The child's offsets are relative to the group text, so the group's start is added to turn
    // them into slide offsets.
    return ByteRange{group.start + child->start, group.start + child->end};
}

}  // namespace zandrel
