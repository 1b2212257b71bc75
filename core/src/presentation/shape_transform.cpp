/*
 * Implements OwnTransformFinder, a state machine fed the events of one shape block, and
 * `extract_transform`, which runs it over the block. `on_event` tracks nesting depth and
 * dispatches by stage. Seeking looks for the properties element at level 2, InProperties looks for
 * the first xfrm at level 3, InTransform records the first off/ext/chOff/chExt directly inside the
 * transform, and Done ignores everything after. For a graphic frame the properties element is
 * p:xfrm itself, so the stage goes straight from Seeking to InTransform.
 */
#include "shape_transform.hpp"

#include "xml_tag_scan.hpp"

namespace zandrel {
namespace {

// Any other shape start, including p:sp, p:pic and p:cxnSp, uses p:spPr.
std::string_view properties_element(std::string_view block) {
    if (block.starts_with("<p:grpSp")) return "p:grpSpPr";
    if (block.starts_with("<p:graphicFrame")) return "p:xfrm";
    return "p:spPr";
}

// Keeps only the first match; the stored value is the raw start tag as a view into the block.
void remember_first(const XmlEvent& event, std::string_view local_name, std::optional<std::string_view>& tag) {
    if (!tag && event.local_name() == local_name) tag = event.raw;
}

}  // namespace

OwnTransformFinder::OwnTransformFinder(std::string_view block)
    : properties_name_(properties_element(block)), properties_hold_offsets_(properties_name_ == "p:xfrm") {}

void OwnTransformFinder::on_event(const XmlEvent& event) {
    if (stage_ == Stage::Done) return;
    // A start element raises depth_ and takes the new depth. An empty element sits one level
    // deeper without changing depth_. An end element takes the depth of the element it closes,
    // then lowers it. For example, "<p:sp><p:spPr>" gives levels 1 and 2, and "</p:spPr>" gives
    // level 2.
    std::size_t level = 0;  // 1 is the shape element itself
    switch (event.kind) {
        case XmlEventKind::StartElement: level = ++depth_; break;
        case XmlEventKind::EmptyElement: level = depth_ + 1; break;
        case XmlEventKind::EndElement: level = depth_--; break;
        // Text and other non-element events do not change the nesting.
        default: return;
    }
    switch (stage_) {
        case Stage::Seeking: seek_properties(event, level); break;
        case Stage::InProperties: read_properties(event, level); break;
        case Stage::InTransform: read_transform(event, level); break;
        case Stage::Done: break;
    }
}

void OwnTransformFinder::seek_properties(const XmlEvent& event, std::size_t level) {
    // The properties element is matched by its full prefixed name, unlike the DrawingML elements,
    // which are matched by local name.
    if (level != 2 || !event.is_element_start() || event.name != properties_name_) return;
    // A self-closing properties element holds no transform, so the search ends with only
    // properties_end set.
    if (event.kind == XmlEventKind::EmptyElement) {
        finish_properties(event);
        return;
    }
    if (properties_hold_offsets_) {
        // A graphic frame's p:xfrm is itself the transform at level 2, so its off and ext are
        // looked for at level 3.
        transform_level_ = 2;
        stage_ = Stage::InTransform;
    } else {
        stage_ = Stage::InProperties;
    }
}

void OwnTransformFinder::read_properties(const XmlEvent& event, std::size_t level) {
    // The properties element closing at level 2 ends the search, whether or not an xfrm was found
    // inside it.
    if (level == 2 && event.kind == XmlEventKind::EndElement) {
        finish_properties(event);
    } else if (level == 3 && event.is_element_start() && event.local_name() == "xfrm" && !transform_seen_) {
        // only the first xfrm counts; a self-closing one holds nothing
        transform_seen_ = true;
        if (event.kind == XmlEventKind::StartElement) {
            transform_level_ = 3;
            stage_ = Stage::InTransform;
        }
    }
}

void OwnTransformFinder::read_transform(const XmlEvent& event, std::size_t level) {
    // Only direct children of the transform count, so off/ext elements nested deeper are never
    // taken.
    if (level == transform_level_ + 1 && event.is_element_start()) {
        remember_first(event, "off", offset_tag_);
        remember_first(event, "ext", extent_tag_);
        remember_first(event, "chOff", result_.child_offset_tag);
        remember_first(event, "chExt", result_.child_extent_tag);
    } else if (level == transform_level_ && event.kind == XmlEventKind::EndElement) {
        // Both off and ext are needed for a transform; without them, transform stays absent while
        // any chOff/chExt found are still kept.
        if (offset_tag_ && extent_tag_)
            result_.transform = TransformSummary{attribute_i64(*offset_tag_, "x"), attribute_i64(*offset_tag_, "y"),
                                                 attribute_i64(*extent_tag_, "cx"), attribute_i64(*extent_tag_, "cy")};
        // A graphic frame's properties end together with its transform. Otherwise the search
        // returns to InProperties, where transform_seen_ makes it pass over any later xfrm.
        if (properties_hold_offsets_)
            finish_properties(event);
        else
            stage_ = Stage::InProperties;
    }
}

void OwnTransformFinder::finish_properties(const XmlEvent& event) {
    // properties_end is just past the closing or self-closing tag, counted from the start of the
    // block.
    result_.properties_end = event.offset + event.raw.size();
    stage_ = Stage::Done;
}

std::optional<TransformSummary> extract_transform(std::string_view block) {
    OwnTransformFinder own(block);
    XmlStreamReader reader(block);
    for (;;) {
        Result<XmlEvent> event = reader.next();
        // A reader error stops the pass like the end of input does; whatever was found so far is
        // still returned.
        if (!event || event->kind == XmlEventKind::EndOfInput) break;
        own.on_event(*event);
    }
    return own.result().transform;
}

}  // namespace zandrel
