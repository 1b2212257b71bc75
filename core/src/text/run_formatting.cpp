/*
 * Streams a slide once, numbering every `r` start tag. For each run listed in a map of edits, it
 * arms `ContainerPropertiesWriter` so that run's `rPr` is edited or created. The single-run
 * setters wrap their change in a one-entry map with count 1. The batch setter first checks every
 * patch's text, merges the patches per run index, then builds one builder per run. The total count
 * adds each reached run's count.
 */
#include "run_formatting.hpp"

#include <map>

#include "character_property_changes.hpp"
#include "container_properties_writer.hpp"
#include "text_rewrite_stream.hpp"
#include "xml_chars.hpp"

namespace zandrel {
namespace {

struct RunEdit {
    TextPropertyChangesBuilder build;
    std::uint64_t count = 0;
};

// Gives the run properties of every run numbered in `edits` (every `r` start
// tag of the slide, from 0) its changes, in one pass.
Result<SlideTextEdit> edit_run_properties(std::string_view slide, const std::map<std::uint64_t, RunEdit>& edits) {
    // The output is sized to the slide plus 64 bytes of headroom per edited run.
    XmlEventWriter writer(slide.size() + 64 * edits.size());
    XmlNamespaceScope scope;
    ContainerPropertiesWriter properties(slide, "rPr", TextPropertyElement::RunProperties);
    // Points into `edits`, which outlives the stream. While it is set, one run's properties are
    // being decided.
    const RunEdit* target = nullptr;
    std::size_t target_depth = 0;  // the target run's content depth
    std::uint64_t runs = 0;
    std::uint64_t count = 0;
    bool reached = false;
    ZANDREL_CHECK(stream_slide(slide, scope, [&](XmlStreamReader& reader, const XmlEvent& event,
                                                 std::size_t depth) -> Status {
        // While a target run is open, every event, its end tag included, goes through `step`
        // before anything else.
        if (target) {
            ZANDREL_TRY(const PropertiesStep step,
                        properties.step(reader, event, depth, scope, writer, target->build));
            if (step != PropertiesStep::Passed) {
                count += target->count;
                reached = true;
            }
            // The run's end tag leaves the depth one below its content depth. For example, a start
            // tag leaving depth 5 is closed by the end tag leaving depth 4.
            if (event.kind == XmlEventKind::EndElement && depth + 1 == target_depth) target = nullptr;
            // `Edited` means the whole `rPr` was consumed and written, so this event is not
            // written again.
            if (step == PropertiesStep::Edited) return {};
        }
        // Only the local name is compared, so runs under any prefix are numbered.
        if (event.kind == XmlEventKind::StartElement && event.local_name() == "r") {
            // runs inside a target would be numbered too, but never chosen
            const auto found = edits.find(runs++);
            // Since the writer tracks one container at a time, a listed run nested in the open
            // target is counted but never opened.
            if (!target && found != edits.end()) {
                target = &found->second;
                target_depth = depth;
                properties.open(depth);
            }
        }
        writer.write_event(event);
        return {};
    }));
    return finish_properties_edit(slide, writer, count, reached);
}

Result<SlideTextEdit> edit_one_run(std::string_view slide, std::uint64_t run_index,
                                   TextPropertyChangesBuilder build) {
    // The count is 1 whatever the builder changes, so a run that is reached counts 1.
    return edit_run_properties(slide, {{run_index, RunEdit{std::move(build), 1}}});
}

// Only the six run members are copied; `fill_type` and `language_id` stay untouched.
ParagraphFontPatch as_character_patch(const TextRunFormattingPatch& patch) {
    ParagraphFontPatch character;
    character.bold = patch.bold;
    character.italic = patch.italic;
    character.underline = patch.underline;
    character.size = patch.size;
    character.name = patch.name;
    character.color = patch.color;
    return character;
}

// A later patch's set members override the earlier ones'.
void merge_into(TextRunFormattingPatch& merged, const TextRunFormattingPatch& later) {
    // Only set members override, and an inner none counts as set, so a later patch can clear a
    // value an earlier one set.
    if (later.bold) merged.bold = later.bold;
    if (later.italic) merged.italic = later.italic;
    if (later.underline) merged.underline = later.underline;
    if (later.size) merged.size = later.size;
    if (later.name) merged.name = later.name;
    if (later.color) merged.color = later.color;
}

}  // namespace

std::uint64_t TextRunFormattingPatch::set_count() const {
    return std::uint64_t{bold.has_value()} + italic.has_value() + underline.has_value() + size.has_value() +
           name.has_value() + color.has_value();
}

Result<SlideTextEdit> set_text_run_optional_attribute_at_index_in_slide(std::string_view slide,
                                                                        std::uint64_t run_index,
                                                                        std::string_view attribute,
                                                                        std::optional<std::string_view> value) {
    if (value) ZANDREL_CHECK(check_xml_text(*value));
    const std::optional<std::string> text = value ? std::optional<std::string>(*value) : std::nullopt;
    // An attribute-only change writes no child markup, so the tags are ignored.
    return edit_one_run(slide, run_index, [&](const DrawingmlTags&) {
        return TextPropertyChanges{.attributes = {{attribute, text}}};
    });
}

Result<SlideTextEdit> set_text_run_underline_at_index_in_slide(std::string_view slide, std::uint64_t run_index,
                                                               std::optional<bool> underline) {
    std::optional<std::string_view> value;
    // An unset underline leaves `value` empty, which removes `u`.
    if (underline) value = *underline ? "sng" : "none";
    return set_text_run_optional_attribute_at_index_in_slide(slide, run_index, "u", value);
}

Result<SlideTextEdit> set_text_run_font_name_at_index_in_slide(std::string_view slide, std::uint64_t run_index,
                                                               std::optional<std::string_view> name) {
    ParagraphFontPatch patch;
    patch.name = name ? std::optional<std::string>(*name) : std::nullopt;
    // The name is checked before reading; a none name skips nothing and only drops the `latin`
    // child.
    ZANDREL_CHECK(check_character_patch_text(patch));
    return edit_one_run(slide, run_index,
                        [&](const DrawingmlTags& tags) { return character_property_changes(patch, tags); });
}

Result<SlideTextEdit> set_text_run_formatting_batch_in_slide(
    std::string_view slide, const std::vector<std::pair<std::uint64_t, TextRunFormattingPatch>>& patches) {
    std::map<std::uint64_t, TextRunFormattingPatch> merged;
    for (const auto& [run_index, patch] : patches) {
        // Every patch is checked, including those a later patch overrides.
        ZANDREL_CHECK(check_character_patch_text(as_character_patch(patch)));
        // The first patch for an index is stored as is; later ones are merged into it in list
        // order.
        const auto [place, first] = merged.try_emplace(run_index, patch);
        if (!first) merge_into(place->second, patch);
    }
    std::map<std::uint64_t, RunEdit> edits;
    for (const auto& [run_index, patch] : merged) {
        // The converted patch is captured by value, so each builder owns its data after this loop
        // ends.
        edits.emplace(run_index, RunEdit{[character = as_character_patch(patch)](const DrawingmlTags& tags) {
                                             return character_property_changes(character, tags);
                                         },
                                         patch.set_count()});
    }
    return edit_run_properties(slide, edits);
}

}  // namespace zandrel
