// The transform a shape element carries itself: where its own properties put
// it (`a:off`, `a:ext`) and, for a group, the child space it lays its
// children out in (`a:chOff`, `a:chExt`). Summaries report it; grouping
// existing shapes encloses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "xml_tokenizer.hpp"

namespace zandrel {

// Offset and extent in EMU.
struct TransformSummary {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t cx = 0;
    std::int64_t cy = 0;

    bool operator==(const TransformSummary&) const = default;
};

// What the shape's own properties say about its placement.
struct OwnTransform {
    std::optional<TransformSummary> transform;
    std::optional<std::string_view> child_offset_tag;  // chOff start tag
    std::optional<std::string_view> child_extent_tag;  // chExt start tag
    std::optional<std::size_t> properties_end;         // just past the properties element
};

// Finds the own transform by following the element nesting of the shape
// block's events: the properties element (`p:spPr`, `p:grpSpPr` for a group,
// `p:xfrm` for a graphic frame) is a direct child of the shape element, its
// `xfrm` a direct child of that. A child shape's or an embedded picture's
// properties sit deeper and are never taken. The DrawingML elements are
// matched by local name, so a slide that binds DrawingML to another prefix
// (or makes it the default namespace) reads the same. Feed it every event of
// a pass over the block, offsets counted from the block's start.
class OwnTransformFinder {
public:
    // `block` starts with the shape's start tag ("<p:grpSp", ...).
    explicit OwnTransformFinder(std::string_view block);

    void on_event(const XmlEvent& event);
    const OwnTransform& result() const { return result_; }

private:
    enum class Stage { Seeking, InProperties, InTransform, Done };

    void seek_properties(const XmlEvent& event, std::size_t level);
    void read_properties(const XmlEvent& event, std::size_t level);
    void read_transform(const XmlEvent& event, std::size_t level);
    void finish_properties(const XmlEvent& event);

    std::string_view properties_name_;
    bool properties_hold_offsets_;
    Stage stage_ = Stage::Seeking;
    std::size_t depth_ = 0;
    std::size_t transform_level_ = 0;
    bool transform_seen_ = false;
    std::optional<std::string_view> offset_tag_;
    std::optional<std::string_view> extent_tag_;
    OwnTransform result_;
};

// `a:off` and `a:ext` of the shape's own transform (see `OwnTransformFinder`),
// values by `attribute_i64`. Absent when the properties element, its
// transform, the offset or the extent is missing.
std::optional<TransformSummary> extract_transform(std::string_view block);

}  // namespace zandrel
