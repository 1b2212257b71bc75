/*
 * Decides, on the first child event of a text container, whether to edit an existing properties
 * element or insert a new one. `step` does nothing while `pending_` is clear. Once set, it acts a
 * single time, on the container's first child or its end, and clears `pending_`. A matching first
 * child is read whole from `part_`, passed through `apply_text_property_changes` and written raw;
 * otherwise an empty element is built and edited the same way. `finish_properties_edit` returns
 * the part untouched unless a container was reached.
 */
#include "container_properties_writer.hpp"

#include "text_rewrite_stream.hpp"
#include "text_xml_helpers.hpp"

namespace zandrel {

Result<PropertiesStep> ContainerPropertiesWriter::step(XmlStreamReader& reader, const XmlEvent& event,
                                                       std::size_t depth, const XmlNamespaceScope& scope,
                                                       XmlEventWriter& writer,
                                                       const TextPropertyChangesBuilder& build) {
    if (!pending_) return PropertiesStep::Passed;
    // A start tag raises the open depth and an empty element does not, so each is compared as a
    // child at its own depth; an end tag has already dropped to one below the content depth.
    const bool child = (event.kind == XmlEventKind::StartElement && depth == content_depth_ + 1) ||
                       (event.kind == XmlEventKind::EmptyElement && depth == content_depth_);
    const bool container_end = event.kind == XmlEventKind::EndElement && depth + 1 == content_depth_;
    if (!child && !container_end) return PropertiesStep::Passed;
    // Only the first child is compared, so a properties element later in the container is not
    // found, and a new one goes before that first child.
    pending_ = false;

    if (child && event.local_name() == local_name_) {
        std::size_t end = event.offset + event.raw.size();
        if (event.kind == XmlEventKind::StartElement) {
            // For a start tag, the end offset comes from skipping to its close, so `markup` spans
            // the whole element.
            ZANDREL_TRY(end, skip_current_element(reader));
        }
        const std::string_view markup = part_.substr(event.offset, end - event.offset);
        ZANDREL_TRY(const std::string edited,
                    apply_text_property_changes(element_, markup, build(tags_inside(scope, event, depth))));
        writer.write_raw(edited);
        return PropertiesStep::Edited;
    }

    // named as the slide names DrawingML in the container, declared there if it must be
    const DrawingmlTags tags = DrawingmlTags::in_scope(scope, content_depth_);
    XmlEventWriter empty;
    tags.empty(empty, local_name_);
    ZANDREL_TRY(const std::string created,
                apply_text_property_changes(element_, empty.buffer(), build(tags.nested())));
    writer.write_raw(created);
    return PropertiesStep::Inserted;
}

SlideTextEdit finish_properties_edit(std::string_view part, XmlEventWriter& writer, std::uint64_t count,
                                     bool reached) {
    if (!reached) return SlideTextEdit{std::string(part), 0};
    return SlideTextEdit{writer.take_buffer(), count};
}

}  // namespace zandrel
