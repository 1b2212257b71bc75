/*
 * Checks a text-frame patch, turns it into changes to a shape's body properties, and applies them
 * while the slide streams through a writer. `check_patch` runs before any byte of the slide is
 * read. Events pass through `ShapeChooser`, and from the shape's first `txBody` on they are handed
 * to `ContainerPropertiesWriter`, which obtains the changes by calling `build` with its tags.
 */
#include "text_frame_formatting.hpp"

#include <algorithm>
#include <initializer_list>

#include "character_property_changes.hpp"
#include "container_properties_writer.hpp"
#include "text_rewrite_cursor.hpp"
#include "text_rewrite_stream.hpp"
#include "xml_chars.hpp"

namespace zandrel {
namespace {

// The caller's text first passes the check every written text passes, so no
// message below carries a character XML (or the error text) cannot hold.
Status check_allowed(std::string_view value, std::initializer_list<std::string_view> allowed,
                     std::string_view what) {
    // This runs before the membership test, so a value XML cannot hold fails with the text check's
    // message and is never copied into the "unsupported" message.
    ZANDREL_CHECK(check_xml_text(value));
    if (std::find(allowed.begin(), allowed.end(), value) != allowed.end()) return {};
    return ZandrelError::invalid_input("unsupported text frame " + std::string(what) + ": " + std::string(value));
}

Status check_patch(const TextFramePropertiesPatch& patch) {
    // `margins` is a map, so names are checked in key order, and a bad "bIns" is reported before a
    // bad "lIns".
    for (const auto& [name, value] : patch.margins)
        ZANDREL_CHECK(check_allowed(name, {"lIns", "rIns", "tIns", "bIns"}, "margin attribute"));
    // A value of none is not checked, because it only removes the attribute.
    if (patch.set_word_wrap && patch.word_wrap)
        ZANDREL_CHECK(check_allowed(*patch.word_wrap, {"none", "square"}, "word wrap value"));
    if (patch.set_vertical_anchor && patch.vertical_anchor) {
        ZANDREL_CHECK(
            check_allowed(*patch.vertical_anchor, {"t", "ctr", "b", "just", "dist"}, "vertical anchor value"));
    }
    if (patch.set_auto_size && patch.auto_size) {
        ZANDREL_CHECK(
            check_allowed(*patch.auto_size, {"normAutofit", "noAutofit", "spAutoFit"}, "auto-size value"));
    }
    return {};
}

TextPropertyChanges body_property_changes(const TextFramePropertiesPatch& patch, const DrawingmlTags& tags) {
    TextPropertyChanges changes;
    for (const auto& [name, value] : patch.margins) changes.attributes.push_back({name, std::to_string(value)});
    if (patch.set_word_wrap) changes.attributes.push_back({"wrap", patch.word_wrap});
    if (patch.set_vertical_anchor) changes.attributes.push_back({"anchor", patch.vertical_anchor});
    if (patch.set_auto_size) {
        if (patch.auto_size) {
            changes.children.push_back({*patch.auto_size, property_child_xml(tags, *patch.auto_size)});
        } else {
            // Clearing "normAutofit" empties its whole place in the order, so whichever of
            // noAutofit, normAutofit or spAutoFit the body holds is dropped.
            changes.cleared.push_back("normAutofit");
        }
    }
    return changes;
}

}  // namespace

Result<SlideTextEdit> set_text_frame_properties_in_slide(std::string_view slide, std::uint64_t shape_index,
                                                         const TextFramePropertiesPatch& patch) {
    ZANDREL_CHECK(check_patch(patch));
    // Each bool adds 0 or 1, so two margins with only word wrap set give 3.
    const std::uint64_t count = patch.margins.size() + patch.set_word_wrap + patch.set_vertical_anchor +
                                patch.set_auto_size;
    if (count == 0) return SlideTextEdit{std::string(slide), 0};

    XmlEventWriter writer(slide.size() + 128);
    XmlNamespaceScope scope;
    ShapeChooser chooser = ShapeChooser::nth_shape(shape_index);
    ContainerPropertiesWriter properties(slide, "bodyPr", TextPropertyElement::BodyProperties);
    bool body_seen = false;
    bool reached = false;
    const TextPropertyChangesBuilder build = [&](const DrawingmlTags& tags) {
        return body_property_changes(patch, tags);
    };
    ZANDREL_CHECK(stream_slide(slide, scope, [&](XmlStreamReader& reader, const XmlEvent& event,
                                                 std::size_t depth) -> Status {
        if (chooser.step(event, depth)) {
            if (!body_seen && event.kind == XmlEventKind::StartElement && event.local_name() == "txBody") {
                // the shape's first text body only
                body_seen = true;
                // The `txBody` start tag itself falls through and is written below; the properties
                // writer only sees the events after it.
                properties.open(depth);
            } else {
                ZANDREL_TRY(const PropertiesStep step,
                            properties.step(reader, event, depth, scope, writer, build));
                // Once the properties writer returns anything but Passed, the shape counts as
                // reached. An Edited event is left to that writer and is not written again here.
                reached = reached || step != PropertiesStep::Passed;
                if (step == PropertiesStep::Edited) return {};
            }
        }
        writer.write_event(event);
        return {};
    }));
    // Where no body properties were reached, the count passed on is 0.
    return finish_properties_edit(slide, writer, reached ? count : 0, reached);
}

}  // namespace zandrel
