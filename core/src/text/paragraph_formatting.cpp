/*
 * Resolves paragraph-property patches and streams one slide through them. The public functions
 * check caller text, convert spacing to integer text and compute the count before anything is
 * read. They then hand a builder lambda to `edit_paragraph_properties`, which picks the shape with
 * `ShapeChooser` and the paragraph with `ElementCursor`. `ContainerPropertiesWriter` then edits or
 * inserts that paragraph's `pPr`. The builder runs only when the paragraph is reached, with tags
 * for the prefix in force there.
 */
#include "paragraph_formatting.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "character_property_changes.hpp"
#include "container_properties_writer.hpp"
#include "text_rewrite_cursor.hpp"
#include "text_rewrite_stream.hpp"
#include "xml_chars.hpp"

namespace zandrel {
namespace {

// The paragraph properties of one paragraph of one shape get the changes
// `build` makes; `count` is what reaching the paragraph counts.
Result<SlideTextEdit> edit_paragraph_properties(std::string_view slide, std::uint64_t shape_index,
                                                std::uint64_t paragraph_index, std::uint64_t count,
                                                const TextPropertyChangesBuilder& build) {
    XmlEventWriter writer(slide.size() + 128);
    XmlNamespaceScope scope;
    ShapeChooser chooser = ShapeChooser::nth_shape(shape_index);
    ElementCursor paragraph("p", paragraph_index);
    ContainerPropertiesWriter properties(slide, "pPr", TextPropertyElement::ParagraphProperties);
    bool reached = false;
    ZANDREL_CHECK(stream_slide(slide, scope, [&](XmlStreamReader& reader, const XmlEvent& event,
                                                 std::size_t depth) -> Status {
        // Events outside the chosen shape skip the paragraph cursor and are copied unchanged
        // below.
        if (chooser.step(event, depth)) {
            const ElementMark mark = paragraph.step(event, depth);
            if (mark == ElementMark::Start) {
                // Arms the writer at the paragraph's start tag, so the paragraph's first child
                // element or its end tag decides between editing `pPr` and inserting one.
                properties.open(depth);
            } else if (mark == ElementMark::Inside || mark == ElementMark::End) {
                // `build` is called inside `step` only at the deciding event, with DrawingML tags
                // resolved at the paragraph's content depth.
                ZANDREL_TRY(const PropertiesStep step,
                            properties.step(reader, event, depth, scope, writer, build));
                // Both `Inserted` and `Edited` mark the paragraph reached. Later `Passed` events
                // never reset the flag.
                reached = reached || step != PropertiesStep::Passed;
                // On `Edited` the writer has already read the whole `pPr` from the reader and
                // written it, so writing this event again would duplicate its start tag.
                if (step == PropertiesStep::Edited) return {};
            }
        }
        writer.write_event(event);
        return {};
    }));
    // When the paragraph is never reached, the count is forced to 0 and the slide comes back as it
    // was.
    return finish_properties_edit(slide, writer, reached ? count : 0, reached);
}

// A value rounded to the nearest integer, halves away from zero, as decimal
// text; none when it is not finite or past the 64-bit range.
std::optional<std::string> rounded_text(double value) {
    // `std::round` rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double rounded = std::round(value);
    // -2^63 fits in int64 but 2^63 does not, hence the asymmetric bounds. For example, 1e19 or NaN
    // gives none instead of an overflowing cast.
    if (!std::isfinite(rounded) || rounded < -0x1p63 || rounded >= 0x1p63) return std::nullopt;
    return std::to_string(static_cast<std::int64_t>(rounded));
}

// One spacing member, resolved before the slide is read.
struct SpacingChange {
    std::string_view local_name;  // lnSpc, spcBef, spcAft
    std::string_view value_name;  // spcPts or spcPct; empty for clear
    std::string value;
};

// Turns one patch member into the child name, the value element name and the integer text. Any
// conversion error therefore surfaces before the slide is read. An absent member gives none, which
// the caller skips without counting.
Result<std::optional<SpacingChange>> spacing_change(std::string_view local_name,
                                                    const std::optional<ParagraphSpacingValue>& member) {
    if (!member) return std::optional<SpacingChange>();
    return std::visit(
        [&](const auto& value) -> Result<std::optional<SpacingChange>> {
            using Kind = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Kind, SpacingClear>) {
                // An empty value name is the marker that later makes the builder remove this child
                // instead of writing one.
                return std::optional<SpacingChange>(SpacingChange{local_name, {}, {}});
            } else if constexpr (std::is_same_v<Kind, SpacingEmu>) {
                // hundredths of a point
                // every 64-bit value divided by 127 rounds within range
                const auto text = rounded_text(static_cast<double>(value.value) / 127.0);
                // Example: 12700 EMU divided by 127 is 100, so one point is written as val 100.
                return std::optional<SpacingChange>(SpacingChange{local_name, "spcPts", *text});
            } else {
                // thousandths of a percent
                const auto text = rounded_text(value.value * 100000.0);
                if (!text) {
                    return ZandrelError::invalid_input("paragraph spacing multiple out of range: " +
                                                       std::to_string(value.value));
                }
                return std::optional<SpacingChange>(SpacingChange{local_name, "spcPct", *text});
            }
        },
        member->alternatives);
}

}  // namespace

// Starting from a 64-bit value makes the bool additions 64-bit. A member set to an inner none (a
// removal) still counts 1, so the range is 0 to 8.
std::uint64_t ParagraphFontPatch::set_count() const {
    return std::uint64_t{bold.has_value()} + italic.has_value() + underline.has_value() + size.has_value() +
           name.has_value() + color.has_value() + fill_type.has_value() + language_id.has_value();
}

Result<SlideTextEdit> set_shape_paragraph_properties_in_slide(std::string_view slide, std::uint64_t shape_index,
                                                              std::uint64_t paragraph_index,
                                                              const std::optional<std::optional<std::string>>& alignment,
                                                              bool set_level, std::uint64_t level,
                                                              const ParagraphSpacingPatch& spacing) {
    // Only an alignment set to a value has caller text to check; setting it to none writes no
    // value.
    if (alignment && *alignment) ZANDREL_CHECK(check_xml_text(**alignment));
    std::vector<SpacingChange> spacing_changes;
    // An alignment set to none counts as well, and `set_level` adds 1 or 0.
    std::uint64_t count = std::uint64_t{alignment.has_value()} + set_level;
    // The members are converted in the fixed order lnSpc, spcBef, spcAft, and the first failing
    // one stops the call before the slide is read.
    for (const auto& [name, member] : {std::pair{"lnSpc", &spacing.line_spacing},
                                       std::pair{"spcBef", &spacing.space_before},
                                       std::pair{"spcAft", &spacing.space_after}}) {
        ZANDREL_TRY(const std::optional<SpacingChange> change, spacing_change(name, *member));
        if (!change) continue;
        spacing_changes.push_back(*change);
        ++count;
    }
    // The lambda captures by reference. That holds because it is only invoked during the
    // `edit_paragraph_properties` call below, while these locals are alive.
    const auto build = [&](const DrawingmlTags& tags) {
        TextPropertyChanges changes;
        // An inner nullopt alignment removes `algn` rather than writing it.
        if (alignment) changes.attributes.push_back({"algn", *alignment});
        if (set_level) {
            // level 0 is the default, written as no attribute at all
            changes.attributes.push_back(
                {"lvl", level == 0 ? std::nullopt : std::optional<std::string>(std::to_string(level))});
        }
        for (const SpacingChange& change : spacing_changes) {
            if (change.value_name.empty()) {
                // A cleared spacing names a `pPr` child to drop; no new markup goes in its place.
                changes.cleared.push_back(change.local_name);
            } else {
                const std::string value = attribute_xml("val", change.value);
                // The child is keyed by its spacing name, so it replaces an existing one or is
                // inserted in order. Its markup is built from the value element name and the `val`
                // attribute, using the tags in force at the paragraph.
                changes.children.push_back({change.local_name, wrapping_property_child_xml(
                                                                   tags, change.local_name, change.value_name, value)});
            }
        }
        return changes;
    };
    return edit_paragraph_properties(slide, shape_index, paragraph_index, count, build);
}

Result<SlideTextEdit> set_shape_paragraph_font_properties_in_slide(std::string_view slide,
                                                                   std::uint64_t shape_index,
                                                                   std::uint64_t paragraph_index,
                                                                   const ParagraphFontPatch& patch) {
    // Text is checked before reading, so invalid input leaves the slide untouched.
    ZANDREL_CHECK(check_character_patch_text(patch));
    const auto build = [&](const DrawingmlTags& tags) {
        // the paragraph's default run properties, edited or created in their place
        TextPropertyChanges changes;
        // `defRPr` carries a nested change set applied inside it. Its markup uses `tags.nested()`,
        // since it sits inside a `pPr` that may carry the declaration itself.
        changes.children.push_back({"defRPr", property_child_xml(tags, "defRPr"),
                                    std::make_shared<const TextPropertyChanges>(
                                        character_property_changes(patch, tags.nested()))});
        return changes;
    };
    // The count is the number of members set, even when the paragraph ends up with only empty
    // elements created.
    return edit_paragraph_properties(slide, shape_index, paragraph_index, patch.set_count(), build);
}

}  // namespace zandrel
