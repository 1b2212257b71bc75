#include "shape_geometry_edit.hpp"

#include <array>
#include <string>

#include "shape_tree.hpp"
#include "text_xml_helpers.hpp"

namespace zandrel {
namespace {

bool is_shape_tag(const XmlEvent& event, XmlEventKind kind) {
    return event.kind == kind && is_shape_element_name(event.local_name());
}

// Rewrites the first `off` and the first `ext` of the chosen shape's own
// `xfrm`. The caller says, event by event, whether the event belongs to the
// chosen shape itself (not to a shape nested in it).
class TransformRewriter {
public:
    explicit TransformRewriter(const ShapeGeometry& geometry)
        : x_(std::to_string(geometry.x)),
          y_(std::to_string(geometry.y)),
          cx_(std::to_string(geometry.cx)),
          cy_(std::to_string(geometry.cy)) {}

    // True when the event was written anew; false leaves it to the caller.
    bool take(const XmlEvent& event, bool in_target_itself, XmlEventWriter& writer) {
        if (!in_target_itself) return false;
        const std::string_view name = event.local_name();
        if (name == "xfrm") {
            if (event.kind == XmlEventKind::StartElement) in_transform_ = true;
            if (event.kind == XmlEventKind::EndElement) in_transform_ = false;
            return false;
        }
        if (!in_transform_ || !event.is_element_start()) return false;
        if (name == "off" && !offset_done_) {
            const std::array<XmlAttributePatch, 2> pairs{{{"x", x_}, {"y", y_}}};
            writer.write_rebuilt(event, rewrite_event_attributes(event, pairs));
            offset_done_ = true;
            return true;
        }
        if (name == "ext" && !extent_done_) {
            const std::array<XmlAttributePatch, 2> pairs{{{"cx", cx_}, {"cy", cy_}}};
            writer.write_rebuilt(event, rewrite_event_attributes(event, pairs));
            extent_done_ = true;
            return true;
        }
        return false;
    }

    std::uint64_t count() const { return offset_done_ || extent_done_ ? 1 : 0; }

private:
    std::string x_, y_, cx_, cy_;
    bool in_transform_ = false;
    bool offset_done_ = false;
    bool extent_done_ = false;
};

}  // namespace

Result<SlideTextEdit> set_shape_geometry_at_index_in_slide(std::string_view slide, std::uint64_t shape_index,
                                                           const ShapeGeometry& geometry) {
    XmlStreamReader reader(slide);
    XmlEventWriter writer(slide.size() + 64);
    TransformRewriter transform(geometry);
    std::uint64_t outermost = 0;  // outermost shapes met so far
    std::size_t shape_depth = 0;  // shape elements open around the stream
    bool in_target = false;
    for (;;) {
        ZANDREL_TRY(const XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) break;
        if (is_shape_tag(event, XmlEventKind::StartElement)) {
            if (shape_depth == 0) in_target = outermost++ == shape_index;
            ++shape_depth;
        } else if (is_shape_tag(event, XmlEventKind::EndElement) && shape_depth > 0) {
            if (--shape_depth == 0) in_target = false;
        }
        if (!transform.take(event, in_target && shape_depth == 1, writer)) writer.write_event(event);
    }
    return finish_slide_edit(slide, writer, transform.count());
}

Result<SlideTextEdit> set_group_shape_child_geometry_in_slide(std::string_view slide, std::uint64_t group_index,
                                                              std::uint64_t child_index,
                                                              const ShapeGeometry& geometry) {
    XmlStreamReader reader(slide);
    XmlEventWriter writer(slide.size() + 64);
    TransformRewriter transform(geometry);
    std::uint64_t groups = 0;      // grpSp start tags met so far
    std::size_t group_level = 0;   // groups open inside the target group, itself included
    std::uint64_t children = 0;    // children of the target group met so far
    std::size_t child_depth = 0;   // shape elements open inside the current child, itself included
    bool in_target_child = false;
    for (;;) {
        ZANDREL_TRY(const XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) break;
        const bool group_start = event.kind == XmlEventKind::StartElement && event.local_name() == "grpSp";
        if (group_start && groups++ == group_index) {
            group_level = 1;
            children = 0;
        } else if (group_level > 0) {
            // shapes nested in a child (a picture in an OLE frame's fallback) are part of that child
            if (child_depth > 0) {
                if (is_shape_tag(event, XmlEventKind::StartElement)) ++child_depth;
                if (is_shape_tag(event, XmlEventKind::EndElement) && --child_depth == 0) in_target_child = false;
            } else if (group_start) {
                ++group_level;
            } else if (event.kind == XmlEventKind::EndElement && event.local_name() == "grpSp") {
                --group_level;
            } else if (group_level == 1 && is_shape_tag(event, XmlEventKind::StartElement)) {
                child_depth = 1;
                in_target_child = children++ == child_index;
            }
        }
        const bool in_child_itself = in_target_child && child_depth == 1;
        if (!transform.take(event, in_child_itself, writer)) writer.write_event(event);
    }
    return finish_slide_edit(slide, writer, transform.count());
}

}  // namespace zandrel
