// Where a new child goes among the children of a DrawingML text-property
// element: `a:rPr` (and `a:defRPr`, `a:endParaRPr`, which share its type),
// `a:pPr` and `a:bodyPr`. Their children follow a fixed order, and some
// places in it hold one element out of a choice (a fill is one of noFill,
// solidFill, gradFill, ...), so a formatting edit must put a new child in
// its place and let it take the place of one already there.
//
// Names are local names (no prefix). Children the order does not know (other
// namespaces, later extensions) keep their place: a new child never goes
// before a known child that precedes it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "result.hpp"

namespace zandrel {

enum class TextPropertyElement { RunProperties, ParagraphProperties, BodyProperties };

struct TextPropertyPlacement {
    enum class Action {
        InsertBefore,  // insert before existing child `index`
        Replace,       // existing child `index` holds the same place: replace it
        Append,        // after all existing children (`index` is their count)
    };
    Action action;
    std::size_t index;

    bool operator==(const TextPropertyPlacement&) const = default;
};

// Where a new child named `new_child` goes among `existing_children` (local
// names, in document order). A child in the same place (same name, or
// another element of the same choice) is replaced, the first if several
// are. Otherwise the new child goes right before the first known child that
// follows it in the order and comes after every known child that precedes
// it, or at the end.
// Fails with "invalid input: <element> has no child named '<name>'" when the
// order of `element` has no such child.
Result<TextPropertyPlacement> place_text_property_child(
    TextPropertyElement element, std::string_view new_child,
    std::span<const std::string_view> existing_children);

// Whether `child` holds the place of `name` in the order of `element`: the
// same name, or another element of the same choice. False when the order
// knows either of them not.
bool holds_text_property_place(TextPropertyElement element, std::string_view name, std::string_view child);

// The element type of a text-property element by its local name: `rPr`,
// `defRPr` and `endParaRPr` are run properties, `pPr` paragraph and
// `bodyPr` body properties; nullopt for any other name.
std::optional<TextPropertyElement> text_property_element_named(std::string_view local_name);

}  // namespace zandrel
