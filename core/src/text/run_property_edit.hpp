// A formatting change to one run-properties element (`a:rPr`, `a:defRPr` or
// `a:endParaRPr`), given as its markup from start tag to end tag, or
// self-closing: attributes set or removed, and new children put in their
// place in the child order (see text_property_order.hpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"
#include "text_xml_helpers.hpp"

namespace zandrel {

struct RunPropertyChild {
    std::string_view local_name;  // e.g. "solidFill"
    std::string_view markup;      // the whole element, well-formed, written as given
};

struct RunPropertyChanges {
    // As for `rewrite_event_optional_attributes`: a value sets, none removes.
    std::vector<XmlOptionalAttributePatch> attributes;
    // Each replaces the child in its place or goes in where the order says.
    std::vector<RunPropertyChild> children;
};

// The element with the changes applied; everything else (other children,
// whitespace, comments, text after the element) is kept byte for byte. A
// self-closing element that gains a child gets an end tag. A new child goes
// right after the child before it, so whitespace before the next child
// stays with that child.
// Errors: InvalidInput "run properties markup does not start with an
// element" when `element` does not begin with a start tag, and the texts of
// `place_text_property_child` for a child outside the order; XmlText
// "unexpected end of XML in run properties" when the markup ends inside the
// element; Xml with the reader's message on other malformed markup.
Result<std::string> apply_run_property_changes(std::string_view element,
                                               const RunPropertyChanges& changes);

}  // namespace zandrel
