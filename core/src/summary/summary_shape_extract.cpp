#include "summary_shape_extract.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "byte_scan.hpp"
#include "shape_tree.hpp"
#include "summary_text_extract.hpp"
#include "xml_tag_scan.hpp"

namespace zandrel {
namespace {

using i64_limits = std::numeric_limits<std::int64_t>;

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? i64_limits::max() : i64_limits::min();
}

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? i64_limits::max() : i64_limits::min();
}

// The integer nearest to `value`, halves away from zero, clamped to the
// signed 64-bit range (a plain conversion of a larger double is undefined).
// Values are finite: products of two 64-bit integers stay far below the
// largest double.
std::int64_t nearest(double value) {
    double rounded = std::round(value);
    // 2^63 is exact in a double; every double below it converts safely
    if (rounded >= 9223372036854775808.0) return i64_limits::max();
    if (rounded <= -9223372036854775808.0) return i64_limits::min();
    return static_cast<std::int64_t>(rounded);
}

// One axis of the child-to-slide mapping: position and size.
std::pair<std::int64_t, std::int64_t> map_axis(std::int64_t position, std::int64_t size, std::int64_t offset,
                                               std::int64_t extent, std::int64_t child_offset,
                                               std::int64_t child_extent) {
    std::int64_t relative = saturating_sub(position, child_offset);
    if (child_extent == 0) return {saturating_add(offset, relative), size};
    auto ext = static_cast<double>(extent);
    auto child_ext = static_cast<double>(child_extent);
    std::int64_t mapped = nearest(ext * static_cast<double>(relative) / child_ext);
    return {saturating_add(offset, mapped), nearest(static_cast<double>(size) * ext / child_ext)};
}

bool contains(std::string_view text, std::string_view pattern) {
    return ::memmem(text.data(), text.size(), pattern.data(), pattern.size()) != nullptr;
}

std::string_view shape_kind(std::string_view block) {
    if (block.starts_with("<p:sp")) return "shape";
    if (block.starts_with("<p:pic")) return contains(block, "<a:videoFile") ? "movie" : "picture";
    if (block.starts_with("<p:graphicFrame")) return contains(block, "<p:oleObj") ? "ole_object" : "graphic_frame";
    if (block.starts_with("<p:grpSp")) return "group";
    if (block.starts_with("<p:cxnSp")) return "connector";
    return "unknown";
}

// `shape_kind(block) == "group"` without searching the block.
bool is_group_block(std::string_view block) { return block.starts_with("<p:grpSp"); }

std::optional<std::string> owned(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    return std::string(*value);
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) joined.push_back('\n');
        joined += lines[i];
    }
    return joined;
}

// The context a group hands its children: its place in slide coordinates
// and its child space, the child extent defaulting to its own extent.
std::optional<GroupContext> child_context(const std::optional<TransformSummary>& group_effective,
                                          const OwnTransform& own) {
    if (!group_effective) return std::nullopt;
    GroupContext context{group_effective->x, group_effective->y, group_effective->cx, group_effective->cy,
                         0, 0, group_effective->cx, group_effective->cy};
    if (own.child_offset_tag) {
        context.child_x = attribute_i64(*own.child_offset_tag, "x");
        context.child_y = attribute_i64(*own.child_offset_tag, "y");
    }
    if (own.child_extent_tag) {
        context.child_cx = attribute_i64(*own.child_extent_tag, "cx");
        context.child_cy = attribute_i64(*own.child_extent_tag, "cy");
    }
    return context;
}

// The direct children of a group: the shapes between the end of its own
// properties element and its last `</p:grpSp>`, alternate content skipped.
std::vector<std::string_view> group_child_blocks(std::string_view block, std::optional<std::size_t> properties_end,
                                                 const SlideIndex& index) {
    if (!properties_end) return {};
    std::size_t last_close = block.rfind("</p:grpSp>");
    if (last_close == std::string_view::npos) last_close = block.size();
    if (last_close <= *properties_end) return {};
    return index.shape_blocks(block.substr(*properties_end, last_close - *properties_end));
}

// What a streaming pass read of one shape block: the shape's own transform
// and, unless the reading routes a group's children, every paragraph list.
// A routing group reading hands the events of each child block it reads
// exactly to a reading of that child and keeps only the events between its
// children, so that a group whose children were all read so, and whose own
// events hold no paragraph markup, takes its lists from its children.
class ShapeBlockReading {
public:
    // `fallback_text` is the text of the pass that reads the block as this
    // reading does: the block itself, or the slide for a top-level block the
    // slide pass reads.
    ShapeBlockReading(std::string_view block, bool routes_children, std::string_view fallback_text)
        : block_(block),
          fallback_text_(fallback_text),
          routes_children_(routes_children && is_group_block(block)),
          own_(block) {}

    // An event of the pass with offsets counted from the block's start,
    // unless a child reading took it.
    void on_event(const XmlEvent& event, const SlideIndex& index) {
        own_.on_event(event);
        if (!routes_children_) {
            paragraphs_.on_event(event);
            return;
        }
        // between the children only markup of no paragraph role leaves the
        // lists as the children make them
        if (event.kind == XmlEventKind::StartElement || event.kind == XmlEventKind::EmptyElement ||
            event.kind == XmlEventKind::EndElement) {
            if (ParagraphEvent(event).tag() != ParagraphTag::Other) own_events_inert_ = false;
        }
        if (!child_blocks_ && own_.result().properties_end) {
            child_blocks_ = group_child_blocks(block_, own_.result().properties_end, index);
            children_.resize(child_blocks_->size());
        }
    }

    std::string_view block() const { return block_; }
    const OwnTransform& own() const { return own_.result(); }
    // The block's children, once the pass is past the group's properties.
    const std::optional<std::vector<std::string_view>>& child_blocks() const { return child_blocks_; }
    std::vector<std::unique_ptr<ShapeBlockReading>>& children() { return children_; }
    void mark_complete() { complete_ = true; }

    // Whether the group's lists are its children's, one after the other:
    // the whole block was read, every child exactly and whole, and nothing
    // else in it is paragraph markup.
    bool lists_come_from_children() const {
        if (!routes_children_ || !complete_ || !own_events_inert_) return false;
        if (!child_blocks_) return true;
        return std::all_of(children_.begin(), children_.end(),
                           [](const auto& child) { return child && child->complete_; });
    }

    // The paragraph lists; a routing reading reads them by a plain pass of
    // its own over the text it was read in.
    ParagraphLists take_lists(const SlideIndex& index);

private:
    std::string_view block_;
    std::string_view fallback_text_;
    bool routes_children_;
    bool complete_ = false;
    bool own_events_inert_ = true;
    OwnTransformFinder own_;
    ParagraphListCollector paragraphs_;
    std::optional<std::vector<std::string_view>> child_blocks_;
    std::vector<std::unique_ptr<ShapeBlockReading>> children_;  // one per child block, none where unread
};

using BlockReadings = std::vector<std::unique_ptr<ShapeBlockReading>>;

// One streaming pass over `text` for the readings of `blocks` (slices of the
// text, in order, none inside another) and, through routing readings, of
// their children: a block is read from an event starting where it starts
// until an event ends where it ends. A pass over the block alone fails at an
// event that runs past the block's end or closes an element opened before
// the block, so the block's events stop there too. A block whose start falls
// inside an event, or that the pass does not reach, is left unread. When the
// pass itself fails, the blocks it is inside keep what they read if they
// are `blocks`; children are dropped, as a pass over the child alone counts
// the depth of elements from the child and may read on. Every event also
// goes to `on_event`.
template <class OnEvent>
BlockReadings read_blocks(std::string_view text, std::span<const std::string_view> blocks, bool route_children,
                          const SlideIndex& index, OnEvent&& on_event) {
    struct Open {
        ShapeBlockReading* reading;
        std::size_t start;
        std::size_t end;
        std::size_t base_depth;
        std::size_t next_child = 0;  // the first child the pass has not come to
    };
    BlockReadings readings(blocks.size());
    auto offset_of = [&](std::string_view block) { return static_cast<std::size_t>(block.data() - text.data()); };
    std::vector<Open> open;
    std::size_t next = 0;  // the first block the pass has not come to
    XmlStreamReader reader(text);
    bool failed = false;
    for (;;) {
        const std::size_t depth_before = reader.open_depth();
        Result<XmlEvent> event = reader.next();
        if (!event) failed = true;
        if (!event || event->kind == XmlEventKind::EndOfInput) break;
        on_event(*event);
        const std::size_t at = event->offset;
        // a block begins at this event: a top-level one, or a child of the
        // innermost group being read (bounded like the groups themselves)
        auto begin = [&](std::unique_ptr<ShapeBlockReading>& slot, std::string_view block, bool top_level) {
            slot = std::make_unique<ShapeBlockReading>(block, route_children, top_level ? text : block);
            open.push_back({slot.get(), at, at + block.size(), depth_before});
        };
        if (open.empty()) {
            while (next < blocks.size() && offset_of(blocks[next]) < at) ++next;
            if (next < blocks.size() && offset_of(blocks[next]) == at) {
                begin(readings[next], blocks[next], true);
                ++next;
            }
        } else if (const auto& children = open.back().reading->child_blocks();
                   children && open.size() <= max_group_depth) {
            std::size_t& child = open.back().next_child;
            while (child < children->size() && offset_of((*children)[child]) < at) ++child;
            if (child < children->size() && offset_of((*children)[child]) == at) {
                // taken before `begin` moves the open blocks
                const std::size_t position = child++;
                begin(open.back().reading->children()[position], (*children)[position], false);
            }
        }
        const std::size_t event_end = at + event->raw.size();
        while (!open.empty() && (event_end > open.back().end || reader.open_depth() < open.back().base_depth))
            open.pop_back();
        if (open.empty()) continue;
        // offsets as a pass over the block counts them
        XmlEvent in_block = *event;
        in_block.offset -= open.back().start;
        open.back().reading->on_event(in_block, index);
        if (event_end == open.back().end) {
            open.back().reading->mark_complete();
            open.pop_back();
        }
    }
    // a child still open when the pass fails loses what it read, and with
    // it every open block inside it; its parent then cannot take lists from it
    if (failed && open.size() > 1) {
        for (auto& child : open[0].reading->children())
            if (child.get() == open[1].reading) child.reset();
    }
    return readings;
}

ParagraphLists ShapeBlockReading::take_lists(const SlideIndex& index) {
    if (!routes_children_) return paragraphs_.take();
    std::array<std::string_view, 1> self{block_};
    BlockReadings plain = read_blocks(fallback_text_, self, false, index, [](const XmlEvent&) {});
    if (!plain.front()) return {};
    return plain.front()->take_lists(index);
}

// One shape without its children, and what its children need.
struct ShapeLevel {
    ShapeSummary summary;
    std::vector<std::string_view> child_blocks;
    std::optional<GroupContext> child_context;
    BlockReadings child_readings;  // one per child block, none where unread
    bool lists_from_children = false;
};

// `reading` is the block's when a pass has read it already.
ShapeLevel summarize_shape_level(std::string_view block, const std::optional<GroupContext>& context,
                                 SlideIndex& index, std::unique_ptr<ShapeBlockReading> reading) {
    ShapeLevel level;
    ShapeSummary& shape = level.summary;
    std::string_view kind = shape_kind(block);
    shape.kind = kind;

    if (auto identity = element_start_tag(block, "p:cNvPr")) {
        shape.id = owned(attribute_value(*identity, "id"));
        shape.name = owned(attribute_value(*identity, "name"));
    }
    // searched through the whole block, so a group shows its child's placeholder
    if (auto placeholder = index.placeholder_tag(block)) {
        shape.is_placeholder = true;
        shape.placeholder_type = owned(attribute_value(*placeholder, "type"));
        shape.placeholder_idx = owned(attribute_value(*placeholder, "idx"));
    }

    if (!reading) {
        std::array<std::string_view, 1> self{block};
        reading = std::move(read_blocks(block, self, true, index, [](const XmlEvent&) {}).front());
        if (!reading) reading = std::make_unique<ShapeBlockReading>(block, false, block);
    }
    const OwnTransform& own = reading->own();
    level.lists_from_children = reading->lists_come_from_children();
    if (!level.lists_from_children) {
        ParagraphLists lists = reading->take_lists(index);
        shape.text = join_lines(lists.paragraphs);
        shape.paragraphs = std::move(lists.paragraphs);
        shape.paragraph_runs = std::move(lists.runs);
        shape.paragraph_line_breaks = std::move(lists.line_breaks);
        shape.paragraph_run_formatting = std::move(lists.formatting);
    }

    shape.tables = index.tables().extract_tables(block);
    shape.relationship_ids = index.relationship_ids(block);
    shape.has_chart = index.has_chart(block);
    shape.has_picture = kind == "picture";
    shape.has_group = kind == "group";
    shape.transform = own.transform;
    shape.effective_transform = effective_transform(shape.transform, context);

    if (kind == "group") {
        level.child_blocks = reading->child_blocks() ? *reading->child_blocks()
                                                     : group_child_blocks(block, own.properties_end, index);
        level.child_context = child_context(shape.effective_transform, own);
        if (reading->child_blocks()) level.child_readings = std::move(reading->children());
    }
    return level;
}

// A group's paragraph lists as its children's, one after the other.
void take_lists_from_children(ShapeSummary& group) {
    for (const ShapeSummary& child : group.children) {
        group.paragraphs.insert(group.paragraphs.end(), child.paragraphs.begin(), child.paragraphs.end());
        group.paragraph_runs.append(child.paragraph_runs);
        group.paragraph_line_breaks.append(child.paragraph_line_breaks);
        group.paragraph_run_formatting.append(child.paragraph_run_formatting);
    }
    group.text = join_lines(group.paragraphs);
}

// `read` holds, where it has an entry, the reading a pass made already of
// the block of the same position.
Result<std::vector<ShapeSummary>> summarize_blocks(std::span<const std::string_view> blocks,
                                                   const std::optional<GroupContext>& context, SlideIndex& index,
                                                   BlockReadings read = {}) {
    struct Task {
        std::string_view block;
        std::optional<GroupContext> context;
        std::size_t groups_around;  // the groups the block lies in
        ShapeSummary* target;
        std::unique_ptr<ShapeBlockReading> reading;
    };
    // Every vector of summaries is sized once, before pointers into it are
    // taken, and never resized after, so the pointers stay valid.
    std::vector<ShapeSummary> shapes(blocks.size());
    std::vector<Task> pending;
    // groups whose lists are their children's, parents before children
    std::vector<ShapeSummary*> composed;
    for (std::size_t i = blocks.size(); i-- > 0;)
        pending.push_back({blocks[i], context, 0, &shapes[i], i < read.size() ? std::move(read[i]) : nullptr});
    while (!pending.empty()) {
        Task task = std::move(pending.back());
        pending.pop_back();
        // refused before its summary is made, which would repeat all that
        // its descendants hold
        if (is_group_block(task.block)) ZANDREL_CHECK(check_group_depth(task.groups_around + 1));
        ShapeLevel level = summarize_shape_level(task.block, task.context, index, std::move(task.reading));
        *task.target = std::move(level.summary);
        if (level.lists_from_children) composed.push_back(task.target);
        auto& children = task.target->children;
        children.resize(level.child_blocks.size());
        for (std::size_t i = level.child_blocks.size(); i-- > 0;)
            pending.push_back({level.child_blocks[i], level.child_context, task.groups_around + 1, &children[i],
                               i < level.child_readings.size() ? std::move(level.child_readings[i]) : nullptr});
    }
    // children first, so that a group inside a group is complete when its
    // parent copies it
    for (auto group = composed.rbegin(); group != composed.rend(); ++group) take_lists_from_children(**group);
    return shapes;
}

// The top-level shape blocks of a slide's first shape tree.
std::vector<std::string_view> top_level_blocks(std::string_view slide_text, const SlideIndex& index) {
    constexpr std::string_view tree_close = "</p:spTree>";
    auto tree = index.shape_tree();
    if (!tree) return {};
    std::size_t tag_end = slide_text.find('>', tree->first);
    if (tag_end == std::string_view::npos) return {};
    std::size_t content_start = tag_end + 1;
    std::size_t content_end = tree->second - tree_close.size();
    if (content_end < content_start) return {};
    return index.shape_blocks(slide_text.substr(content_start, content_end - content_start));
}

}  // namespace

std::optional<TransformSummary> effective_transform(const std::optional<TransformSummary>& transform,
                                                    const std::optional<GroupContext>& context) {
    if (!transform || !context) return transform;
    auto [x, cx] = map_axis(transform->x, transform->cx, context->x, context->cx, context->child_x,
                            context->child_cx);
    auto [y, cy] = map_axis(transform->y, transform->cy, context->y, context->cy, context->child_y,
                            context->child_cy);
    return TransformSummary{x, y, cx, cy};
}

Result<ShapeSummary> summarize_shape_block(std::string_view block, const std::optional<GroupContext>& context) {
    SlideIndex index(block);
    std::array<std::string_view, 1> blocks{block};
    ZANDREL_TRY(std::vector<ShapeSummary> shapes, summarize_blocks(blocks, context, index));
    return std::move(shapes.front());
}

Result<std::vector<ShapeSummary>> extract_shapes(std::string_view slide_text, SlideIndex& index) {
    return summarize_blocks(top_level_blocks(slide_text, index), std::nullopt, index);
}

Result<SlideShapesAndText> extract_shapes_and_text(std::string_view slide_bytes, const LossyUtf8Text& text,
                                                   SlideIndex& index) {
    SlideShapesAndText slide;
    if (!text.is_bytes()) {
        ZANDREL_TRY(slide.shapes, extract_shapes(text.view(), index));
        slide.text = scan_slide_text(slide_bytes);
        return slide;
    }
    auto blocks = top_level_blocks(text.view(), index);
    SlideTextCollector texts(true);
    auto read = read_blocks(text.view(), blocks, true, index, [&](const XmlEvent& event) { texts.on_event(event); });
    ZANDREL_TRY(slide.shapes, summarize_blocks(blocks, std::nullopt, index, std::move(read)));
    slide.text = texts.take();
    return slide;
}

Result<std::vector<ShapeSummary>> extract_shapes(std::string_view slide_bytes) {
    LossyUtf8Text text(slide_bytes);
    SlideIndex index(text.view());
    return extract_shapes(text.view(), index);
}

namespace {

constexpr std::array<std::string_view, 9> slide_tags = {"p:sp",    "p:pic",    "p:graphicFrame",      "p:grpSp", "p:cxnSp",
                                                        "p:spTree", "mc:AlternateContent", "a:tbl",  "p:ph"};

}  // namespace

SlideIndex::SlideIndex(std::string_view slide) : slide_(slide), tags_(slide, slide_tags), tables_(tags_) {
    constexpr std::array<std::string_view, 3> id_names = {"embed=\"", "link=\"", "id=\""};
    // Both patterns hold a colon at a fixed place, so one sweep over the
    // colons finds them all; the byte after a colon rules most out at once
    // (every prefixed name in the markup has a colon), sixteen colons at a time.
    const char* data = slide.data();
    const std::size_t size = slide.size();
    for_each_byte_followed_by(slide, ':', "celi", [&](std::size_t colon) {
        const char next = data[colon + 1];
        const std::string_view after(data + colon + 1, size - colon - 1);
        if (next == 'c') {
            if (after.starts_with("chart")) charts_.push_back(colon);
            return;
        }
        if (colon == 0 || data[colon - 1] != 'r') return;
        for (std::string_view name : id_names) {
            if (!after.starts_with(name)) continue;
            std::size_t value_start = colon + 1 + name.size();
            std::size_t value_end = slide.find('"', value_start);
            if (value_end != std::string_view::npos) ids_.push_back({colon - 1, value_start, value_end});
        }
    });
}

std::pair<std::size_t, std::size_t> SlideIndex::bounds(std::string_view slice) const {
    auto start = static_cast<std::size_t>(slice.data() - slide_.data());
    return {start, start + slice.size()};
}

std::vector<std::string_view> SlideIndex::shape_blocks(std::string_view slice) const {
    auto [start, end] = bounds(slice);
    return extract_shape_blocks(tags_, start, end);
}

std::optional<std::pair<std::size_t, std::size_t>> SlideIndex::shape_tree() const {
    auto start = tags_.find_tag_start("p:spTree", 0, slide_.size());
    if (!start) return std::nullopt;
    auto end = tags_.find_element_end("p:spTree", *start, slide_.size());
    if (!end) return std::nullopt;
    return std::pair{*start, *end};
}

std::optional<std::string_view> SlideIndex::placeholder_tag(std::string_view block) const {
    auto [start, end] = bounds(block);
    auto first = tags_.find_tag_start("p:ph", start, end);
    if (!first) return std::nullopt;
    std::size_t tag_end = slide_.find('>', *first);
    if (tag_end == std::string_view::npos || tag_end >= end) return std::nullopt;
    return slide_.substr(*first, tag_end + 1 - *first);
}

bool SlideIndex::has_chart(std::string_view block) const {
    auto [start, end] = bounds(block);
    auto first = std::lower_bound(charts_.begin(), charts_.end(), start);
    return first != charts_.end() && *first + 6 <= end;
}

std::vector<std::string> SlideIndex::relationship_ids(std::string_view block) const {
    auto [start, end] = bounds(block);
    auto first = std::lower_bound(ids_.begin(), ids_.end(), start,
                                  [](const IdValue& id, std::size_t at) { return id.pattern_start < at; });
    // A value whose closing quote lies past the block is cut off there, and
    // so is every later value of its kind: a scan of the block stops both.
    std::vector<std::string_view> values;
    for (; first != ids_.end() && first->pattern_start < end; ++first)
        if (first->value_end < end)
            values.push_back(slide_.substr(first->value_start, first->value_end - first->value_start));
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return {values.begin(), values.end()};
}

}  // namespace zandrel
