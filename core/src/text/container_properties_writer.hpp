// Edits the properties element of one container while a slide streams: the
// `rPr` of a run, the `pPr` of a paragraph, the `bodyPr` of a text body. The
// schema puts that element first in its container, so the container's first
// child element decides: when it is the properties element, it is read to
// its end and written with the changes; otherwise, and at the container's
// end tag when it has no child element, a new properties element with the
// changes goes right before it. Later children are left alone.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "drawingml_tags.hpp"
#include "result.hpp"
#include "text_rewrite.hpp"
#include "text_property_edit.hpp"
#include "xml_event_writer.hpp"
#include "xml_namespace_scope.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {

// The changes for a properties element; `child_tags` name the DrawingML
// elements written as its children.
using TextPropertyChangesBuilder = std::function<TextPropertyChanges(const DrawingmlTags& child_tags)>;

// What a `step` did with the event it was given.
enum class PropertiesStep {
    Passed,    // nothing: the caller writes the event
    Inserted,  // new properties written before the event: the caller writes the event
    Edited,    // the event was the properties element, written edited: the caller writes nothing
};

class ContainerPropertiesWriter {
public:
    // `part` is the slide being streamed; `local_name` the properties
    // element's ("rPr", "pPr", "bodyPr"), of type `element`.
    ContainerPropertiesWriter(std::string_view part, std::string_view local_name, TextPropertyElement element)
        : part_(part), local_name_(local_name), element_(element) {}

    // At the container's start tag; its content lies at `content_depth` (the
    // reader's depth after the tag).
    void open(std::size_t content_depth) {
        content_depth_ = content_depth;
        pending_ = true;
    }

    // For each event inside the open container, its end tag included, before
    // the caller writes it; `depth` is the reader's depth after the event and
    // `scope` has followed it. At the deciding event, writes the edited or
    // new properties element (read to its end when it was the event).
    // Errors: Xml for malformed XML, XmlText "unexpected end of XML while
    // skipping element" when the part ends inside the properties element.
    Result<PropertiesStep> step(XmlStreamReader& reader, const XmlEvent& event, std::size_t depth,
                      const XmlNamespaceScope& scope, XmlEventWriter& writer,
                      const TextPropertyChangesBuilder& build);

private:
    std::string_view part_;
    std::string_view local_name_;
    TextPropertyElement element_;
    std::size_t content_depth_ = 0;
    bool pending_ = false;
};

// The end of a formatting edit: the written part whenever a target was
// reached, even with count 0 (a patch that sets nothing still gives a
// container without properties an empty properties element), else the part
// as it came.
SlideTextEdit finish_properties_edit(std::string_view part, XmlEventWriter& writer, std::uint64_t count,
                                     bool reached);

}  // namespace zandrel
