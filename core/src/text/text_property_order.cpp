/*
 * Holds the child order of the three DrawingML text-property types and works out where a child
 * goes among existing ones. Each order is a list of places, and a place is one name or a choice of
 * names separated by spaces. `slot_index` maps a name to its place, and placement and the place
 * check compare names only through those places. Names the order lacks get no place and are passed
 * over.
 */
#include "text_property_order.hpp"

#include <algorithm>
#include <string>

namespace zandrel {
namespace {

// One place of the order: a single element, or the elements of a choice
// separated by spaces.
using Slot = std::string_view;

// CT_TextCharacterProperties
constexpr Slot run_property_slots[] = {
    "ln",
    "noFill solidFill gradFill blipFill pattFill grpFill",
    "effectLst effectDag",
    "highlight",
    "uLnTx uLn",
    "uFillTx uFill",
    "latin",
    "ea",
    "cs",
    "sym",
    "hlinkClick",
    "hlinkMouseOver",
    "rtl",
    "extLst",
};

// CT_TextParagraphProperties
constexpr Slot paragraph_property_slots[] = {
    "lnSpc",
    "spcBef",
    "spcAft",
    "buClrTx buClr",
    "buSzTx buSzPct buSzPts",
    "buFontTx buFont",
    "buNone buAutoNum buChar buBlip",
    "tabLst",
    "defRPr",
    "extLst",
};

// CT_TextBodyProperties
constexpr Slot body_property_slots[] = {
    "prstTxWarp",
    "noAutofit normAutofit spAutoFit",
    "scene3d",
    "sp3d flatTx",
    "extLst",
};

std::span<const Slot> slots_of(TextPropertyElement element) {
    switch (element) {
        case TextPropertyElement::RunProperties: return run_property_slots;
        case TextPropertyElement::ParagraphProperties: return paragraph_property_slots;
        case TextPropertyElement::BodyProperties: return body_property_slots;
    }
    // Reached only for a value outside the enum. The empty list gives every name no place.
    return {};
}

std::string_view element_name(TextPropertyElement element) {
    switch (element) {
        case TextPropertyElement::RunProperties: return "a:rPr";
        case TextPropertyElement::ParagraphProperties: return "a:pPr";
        case TextPropertyElement::BodyProperties: return "a:bodyPr";
    }
    return {};
}

std::optional<std::size_t> slot_index(std::span<const Slot> slots, std::string_view name) {
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        for (std::string_view members = slots[slot]; !members.empty();) {
            // `find` gives npos for the last member, which `min` turns into the string's end.
            // Removing `end + 1` capped at the size then empties `members` and ends the loop.
            const std::size_t end = std::min(members.find(' '), members.size());
            // For example, "gradFill" in the run order does not match slot 0 "ln" but is found in
            // slot 1, so 1 is returned.
            if (members.substr(0, end) == name) return slot;
            members.remove_prefix(std::min(end + 1, members.size()));
        }
    }
    return std::nullopt;
}

}  // namespace

Result<TextPropertyPlacement> place_text_property_child(
    TextPropertyElement element, std::string_view new_child,
    std::span<const std::string_view> existing_children) {
    const std::span<const Slot> slots = slots_of(element);
    const auto new_slot = slot_index(slots, new_child);
    if (!new_slot) {
        return ZandrelError::invalid_input(std::string(element_name(element)) + " has no child named '" +
                                           std::string(new_child) + "'");
    }
    // Past every known child that precedes the new one, even where the file
    // has them out of order, so no such child ends up after it.
    std::size_t earliest = 0;
    for (std::size_t i = 0; i < existing_children.size(); ++i) {
        const auto slot = slot_index(slots, existing_children[i]);
        if (!slot) continue;
        // The first child in document order that holds the same place is chosen, even if later
        // children share that place.
        if (*slot == *new_slot) return TextPropertyPlacement{TextPropertyPlacement::Action::Replace, i};
        if (*slot < *new_slot) earliest = i + 1;
    }
    // For example, take existing `latin` then `ln` (out of order) and a new `solidFill` in place
    // 1. `ln` at index 1 is in place 0, so `earliest` is 2. No child follows, so the result is
    // Append at 2, and `latin` stays before the new child.
    for (std::size_t i = earliest; i < existing_children.size(); ++i) {
        const auto slot = slot_index(slots, existing_children[i]);
        if (slot && *slot > *new_slot) return TextPropertyPlacement{TextPropertyPlacement::Action::InsertBefore, i};
    }
    return TextPropertyPlacement{TextPropertyPlacement::Action::Append, existing_children.size()};
}

bool holds_text_property_place(TextPropertyElement element, std::string_view name, std::string_view child) {
    const std::span<const Slot> slots = slots_of(element);
    const auto place = slot_index(slots, name);
    // A child with no place gives nullopt, which never equals a found place, so an unknown name on
    // either side gives false.
    return place && place == slot_index(slots, child);
}

std::optional<TextPropertyElement> text_property_element_named(std::string_view local_name) {
    if (local_name == "rPr" || local_name == "defRPr" || local_name == "endParaRPr")
        return TextPropertyElement::RunProperties;
    if (local_name == "pPr") return TextPropertyElement::ParagraphProperties;
    if (local_name == "bodyPr") return TextPropertyElement::BodyProperties;
    return std::nullopt;
}

}  // namespace zandrel
