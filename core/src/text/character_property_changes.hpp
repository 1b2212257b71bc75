// What character formatting changes in a run-properties element (a run's
// `rPr`, a paragraph's `defRPr`), and the small child elements the
// formatting edits write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "drawingml_tags.hpp"
#include "paragraph_formatting.hpp"
#include "result.hpp"
#include "text_property_edit.hpp"

namespace zandrel {

// The attribute text of a flag (`on` or `off`), none for none: "1"/"0" for b
// and i, "sng"/"none" for u.
std::optional<std::string> flag_value(std::optional<bool> flag, std::string_view on, std::string_view off);

// The `sz` text of a size in EMU: hundredths of a point, truncated; none for
// none.
std::optional<std::string> font_size_value(std::optional<std::int64_t> size);

// ` key="value"`, the value escaped: one attribute for the builders below.
std::string attribute_xml(std::string_view key, std::string_view value);

// <x:name attributes/>, named by `tags`; `attributes` as
// `XmlElementBuilder::attribute_text` builds them.
std::string property_child_xml(const DrawingmlTags& tags, std::string_view local_name,
                               std::string_view attributes = {});

// <x:name><x:inner inner_attributes/></x:name>, named by `tags`.
std::string wrapping_property_child_xml(const DrawingmlTags& tags, std::string_view local_name,
                                        std::string_view inner_name, std::string_view inner_attributes);

// The patch's caller text (name, colour, fill type, language) checked by
// `check_xml_text`, with its errors.
Status check_character_patch_text(const ParagraphFontPatch& patch);

// Attributes b, i, u, sz, lang for the members set, in that order; the fill
// (a colour with a value wins: a solid fill of it; else a fill type of
// "solid" an empty solid fill, "background" a no-fill; any other set colour
// or fill type only empties the fill place); the `latin` of the name (a
// name of none only empties its place). `tags` name the new children.
TextPropertyChanges character_property_changes(const ParagraphFontPatch& patch, const DrawingmlTags& tags);

}  // namespace zandrel
