// Each formatting edit on the first run, paragraph or text body of every
// corpus slide: the result must read as XML and the edited element's
// children must stand in the schema's order.
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "paragraph_formatting.hpp"
#include "run_formatting.hpp"
#include "test_support.hpp"
#include "text_frame_formatting.hpp"
#include "text_xml_helpers.hpp"

namespace zandrel {
namespace {

// The child sequences of CT_TextCharacterProperties, CT_TextParagraphProperties
// and CT_TextBodyProperties, one entry per place (a choice lists its members).
using Sequence = std::vector<std::vector<std::string_view>>;
const Sequence character_sequence = {
    {"ln"}, {"noFill", "solidFill", "gradFill", "blipFill", "pattFill", "grpFill"}, {"effectLst", "effectDag"},
    {"highlight"}, {"uLnTx", "uLn"}, {"uFillTx", "uFill"}, {"latin"}, {"ea"}, {"cs"}, {"sym"}, {"hlinkClick"},
    {"hlinkMouseOver"}, {"rtl"}, {"extLst"},
};
const Sequence paragraph_sequence = {
    {"lnSpc"}, {"spcBef"}, {"spcAft"}, {"buClrTx", "buClr"}, {"buSzTx", "buSzPct", "buSzPts"},
    {"buFontTx", "buFont"}, {"buNone", "buAutoNum", "buChar", "buBlip"}, {"tabLst"}, {"defRPr"}, {"extLst"},
};
const Sequence body_sequence = {
    {"prstTxWarp"}, {"noAutofit", "normAutofit", "spAutoFit"}, {"scene3d"}, {"sp3d", "flatTx"}, {"extLst"},
};

struct Element {
    std::string name;                   // qualified
    std::vector<std::string> children;  // qualified names of the direct children
};

// The element reached by taking, for each name of `path`, the first start tag
// of that local name inside the element reached so far (the last one may be
// self-closing when `empty_last`); nullopt when there is none.
std::optional<Element> element_at(std::string_view xml, const std::vector<std::string_view>& path,
                                  bool empty_last = true) {
    XmlStreamReader reader(xml);
    std::size_t step = 0;
    std::size_t inside_depth = 0;  // the depth at which the element of `step - 1` closes
    std::optional<Element> found;
    std::size_t found_depth = 0;
    for (;;) {
        auto event = reader.next();
        if (!event.ok() || event->kind == XmlEventKind::EndOfInput) return std::nullopt;
        const std::size_t depth = reader.open_depth();
        if (found) {
            if (event->kind == XmlEventKind::EndElement && depth + 1 == found_depth) return found;
            const bool direct = (event->kind == XmlEventKind::StartElement && depth == found_depth + 1) ||
                                (event->kind == XmlEventKind::EmptyElement && depth == found_depth);
            if (direct) found->children.emplace_back(event->name);
            continue;
        }
        if (step > 0 && event->kind == XmlEventKind::EndElement && depth < inside_depth) return std::nullopt;
        const bool last = step + 1 == path.size();
        const bool matches = event->local_name() == path[step] &&
                             (event->kind == XmlEventKind::StartElement ||
                              (last && empty_last && event->kind == XmlEventKind::EmptyElement));
        if (!matches) continue;
        if (!last) {
            ++step;
            inside_depth = depth;
            continue;
        }
        found = Element{std::string(event->name), {}};
        if (event->kind == XmlEventKind::EmptyElement) return found;
        found_depth = depth;
    }
}

std::optional<std::size_t> place_in(const Sequence& sequence, std::string_view local_name) {
    for (std::size_t place = 0; place < sequence.size(); ++place)
        if (std::ranges::find(sequence[place], local_name) != sequence[place].end()) return place;
    return std::nullopt;
}

std::string_view prefix_of(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

// Known children in strictly increasing places (one per place), each with
// the parent's prefix, and every one of `required` there.
void expect_schema_children(const Element& element, const Sequence& sequence,
                            const std::vector<std::string_view>& required, const std::string& where) {
    std::optional<std::size_t> previous;
    for (const std::string& child : element.children) {
        const auto place = place_in(sequence, xml_local_name(child));
        if (!place) continue;
        EXPECT_TRUE(!previous || *place > *previous) << where << ": " << child << " out of order in " << element.name;
        EXPECT_EQ(prefix_of(child), prefix_of(element.name)) << where << ": " << child;
        previous = place;
    }
    for (std::string_view name : required) {
        EXPECT_TRUE(std::ranges::any_of(element.children,
                                        [&](const std::string& child) { return xml_local_name(child) == name; }))
            << where << ": no " << name << " in " << element.name;
    }
}

struct Tally {
    std::size_t edited = 0;
    std::size_t untouched = 0;
};

// Checks one edit's result: readable; when it counted, the element at `path`
// in schema order with `required`; otherwise the slide as it came.
void check_edit(const Result<SlideTextEdit>& result, const std::string& slide, std::uint64_t expected_count,
                const std::vector<std::string_view>& path, const Sequence& sequence,
                const std::vector<std::string_view>& required, const std::string& where, Tally& tally) {
    ASSERT_TRUE(result.ok()) << where << ": " << result.error().display();
    if (result->count == 0) {
        EXPECT_EQ(result->xml, slide) << where;
        // the container of the element must be missing, else the edit missed it
        EXPECT_FALSE(element_at(slide, std::vector(path.begin(), path.end() - 1), false)) << where << ": target missed";
        ++tally.untouched;
        return;
    }
    ++tally.edited;
    EXPECT_EQ(result->count, expected_count) << where;
    EXPECT_TRUE(identity_rewrite(result->xml).ok()) << where;
    const auto element = element_at(result->xml, path);
    ASSERT_TRUE(element) << where << ": edited element not found";
    expect_schema_children(*element, sequence, required, where);
}

TEST(FormattingCorpus, EditsKeepSchemaOrderOnEverySlide) {
    ZANDREL_REQUIRE_CORPUS();
    TextRunFormattingPatch run_patch;
    run_patch.bold = true;
    run_patch.size = 2000 * 127;
    run_patch.name = "Arial";
    run_patch.color = "1F4E79";

    ParagraphSpacingPatch spacing;
    spacing.line_spacing = ParagraphSpacingValue{SpacingMultiple{1.2}};
    spacing.space_before = ParagraphSpacingValue{SpacingEmu{76200}};
    spacing.space_after = ParagraphSpacingValue{SpacingEmu{38100}};

    ParagraphFontPatch font_patch;
    font_patch.italic = true;
    font_patch.name = "Georgia";
    font_patch.color = "C00000";

    TextFramePropertiesPatch frame_patch;
    frame_patch.margins = {{"lIns", 45720}, {"tIns", 0}};
    frame_patch.set_word_wrap = true;
    frame_patch.word_wrap = "square";
    frame_patch.set_auto_size = true;
    frame_patch.auto_size = "normAutofit";

    Tally runs, paragraphs, fonts, frames;
    const std::size_t slides = testing::for_each_corpus_slide(
        [&](const std::filesystem::path& deck, const std::string& part, const std::string& slide) {
            const std::string where = deck.filename().string() + " " + part;
            check_edit(set_text_run_formatting_batch_in_slide(slide, {{0, run_patch}}), slide, 4, {"r", "rPr"},
                       character_sequence, {"solidFill", "latin"}, where + " run", runs);
            check_edit(set_shape_paragraph_properties_in_slide(slide, 0, 0, std::optional<std::string>("ctr"), true, 1,
                                                               spacing),
                       slide, 5, {"sp", "p", "pPr"}, paragraph_sequence, {"lnSpc", "spcBef", "spcAft"},
                       where + " paragraph", paragraphs);
            check_edit(set_shape_paragraph_font_properties_in_slide(slide, 0, 0, font_patch), slide, 3,
                       {"sp", "p", "pPr", "defRPr"}, character_sequence, {"solidFill", "latin"},
                       where + " paragraph font", fonts);
            check_edit(set_text_frame_properties_in_slide(slide, 0, frame_patch), slide, 4, {"sp", "txBody", "bodyPr"},
                       body_sequence, {"normAutofit"}, where + " text frame", frames);
        });
    EXPECT_GT(slides, 100u);
    // most slides have text: the edits must have reached most of them
    for (const Tally* tally : {&runs, &paragraphs, &fonts, &frames}) EXPECT_GT(tally->edited, slides / 2);
    std::cout << slides << " slides; edited runs " << runs.edited << ", paragraphs " << paragraphs.edited
              << ", paragraph fonts " << fonts.edited << ", text frames " << frames.edited << "\n";
}

}  // namespace
}  // namespace zandrel
