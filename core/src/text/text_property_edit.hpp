// A formatting change to one text-property element (`a:rPr`, `a:defRPr`,
// `a:endParaRPr`, `a:pPr` or `a:bodyPr`), given as its markup from start tag
// to end tag, or self-closing: attributes set or removed, and children put in
// their place in the element's child order (see text_property_order.hpp),
// edited or dropped.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"
#include "text_property_order.hpp"

namespace zandrel {

struct TextPropertyAttribute {
    std::string_view key;
    std::optional<std::string> value;  // none removes the attribute
};

struct TextPropertyChanges;

struct TextPropertyChild {
    std::string_view local_name;  // e.g. "solidFill"
    std::string markup;           // the whole element, well-formed, written as given
    // Set for a child that is itself a text-property element (the default
    // run properties of a paragraph): the first child in its place is edited
    // with these changes instead of replaced, and where there is none,
    // `markup` is edited with them and goes in.
    std::shared_ptr<const TextPropertyChanges> edit = nullptr;
};

struct TextPropertyChanges {
    // As for `rewrite_event_optional_attributes`: a value sets, none removes.
    std::vector<TextPropertyAttribute> attributes = {};
    // Each takes its place: the first child there is replaced (or edited) and
    // any other child there dropped; with none there it goes in where the
    // order says.
    std::vector<TextPropertyChild> children = {};
    // Places emptied: every child in the place of each of these names is
    // dropped. Applied before `children`.
    std::vector<std::string_view> cleared = {};
};

// The element with the changes applied; everything else (other children,
// whitespace, comments, text after the element) is kept byte for byte. A
// dropped child goes with the whitespace before it. A self-closing element
// that gains a child gets an end tag. A new child goes right after the child
// before it, so whitespace before the next child stays with that child.
// Errors: InvalidInput "text properties markup does not start with an
// element" when `markup` does not begin with a start tag, the texts of
// `place_text_property_child` for a child or cleared name outside the order,
// and "'<name>' is not a text properties element" for an edited child of
// another name; XmlText "unexpected end of XML in text properties" when the
// markup ends inside the element; Xml with the reader's message on other
// malformed markup.
Result<std::string> apply_text_property_changes(TextPropertyElement element, std::string_view markup,
                                                const TextPropertyChanges& changes);

}  // namespace zandrel
