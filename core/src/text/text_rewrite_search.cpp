/*
 * Rewrites text in a part or slide by streaming its XML events and copying every event it does not
 * change. replace_text_nodes collects the decoded text of a text element into a DecodedTextStretch
 * until some event is refused, hands that stretch to write_replaced, then writes the refused
 * event. replace_text_run_at_index_in_slide numbers the text pieces inside text elements and
 * writes the replacement in place of the chosen piece. Both functions hand the writer and a count
 * to finish_slide_edit.
 */
#include "text_rewrite_search.hpp"

#include <string>

#include "text_character_data.hpp"
#include "text_rewrite_cursor.hpp"
#include "xml_chars.hpp"

namespace zandrel {
namespace {

// Writes the stretch back: as read when its text holds no occurrence,
// otherwise its text with every occurrence replaced, as character data in
// which text that needed no escaping keeps its bytes. `rewritten` is the
// caller's buffer, reused from stretch to stretch.
std::uint64_t write_replaced(const DecodedTextStretch& stretch, std::string_view search,
                             std::string_view escaped_replacement, std::string& rewritten,
                             XmlEventWriter& writer) {
    const std::string_view text = stretch.text();
    // The stretch is searched in its decoded form, but it is written back raw when nothing
    // matches, so its entities, references and CDATA keep their original bytes.
    std::size_t at = text.find(search);
    if (at == std::string_view::npos) {
        writer.write_raw(stretch.raw());
        return 0;
    }
    rewritten.clear();
    std::uint64_t count = 0;
    std::size_t from = 0;
    // `from` moves past the whole occurrence, so matches never overlap: searching "aa" in "aaa"
    // finds 0, resumes at 2, finds nothing, count 1.
    for (; at != std::string_view::npos; at = text.find(search, from)) {
        append_character_data(rewritten, text.substr(from, at - from));
        rewritten.append(escaped_replacement);
        from = at + search.size();
        ++count;
    }
    // The text after the last occurrence is also written as character data; replacing "&" by "and"
    // in "R&D" gives "R", "and", "D".
    append_character_data(rewritten, text.substr(from));
    writer.write_raw(rewritten);
    return count;
}

}  // namespace

Result<SlideTextEdit> replace_text_nodes(std::string_view part, std::string_view search,
                                         std::string_view replacement) {
    ZANDREL_CHECK(check_xml_text(search));
    ZANDREL_CHECK(check_xml_text(replacement));
    // An empty search returns before the loop, with a copy of the part and a count of 0.
    if (search.empty()) return SlideTextEdit{std::string(part), 0};

    // The replacement is escaped once here and reused for every stretch.
    const std::string escaped_replacement = escape_xml(replacement);
    XmlStreamReader reader(part);
    // The writer is given the part's size plus an eighth: an 800-byte part gives 900.
    XmlEventWriter writer(part.size() + part.size() / 8);
    DecodedTextStretch stretch(part);
    std::string rewritten;
    bool inside_text = false;
    std::uint64_t count = 0;
    for (;;) {
        ZANDREL_TRY(const XmlEvent event, reader.next());
        // The stretch only takes events while a text element is open; an event it takes is kept in
        // the stretch rather than written now.
        if (inside_text) {
            ZANDREL_TRY(const bool taken, stretch.take(event));
            if (taken) continue;
        }
        // a comment, an unknown entity or the end tag ends the stretch, so
        // matching never crosses markup
        if (!stretch.empty()) {
            // The stretch is flushed before the refused event is written, so the output keeps the
            // input's order.
            count += write_replaced(stretch, search, escaped_replacement, rewritten, writer);
            stretch.clear();
        }
        // The end of input is checked only after the flush, so a stretch still open at the end is
        // written.
        if (event.kind == XmlEventKind::EndOfInput) break;
        // A start tag of a text element opens it and its end tag closes it; any other kind of tag
        // of that element sets the flag to false.
        if (is_text_element_tag(event)) inside_text = event.kind == XmlEventKind::StartElement;
        writer.write_event(event);
    }
    return finish_slide_edit(part, writer, count);
}

Result<SlideTextEdit> replace_text_run_at_index_in_slide(std::string_view slide,
                                                         std::uint64_t run_index,
                                                         std::string_view replacement) {
    ZANDREL_CHECK(check_xml_text(replacement));
    XmlStreamReader reader(slide);
    XmlEventWriter writer(slide.size() + replacement.size() + 16);
    bool inside_text = false;
    std::uint64_t piece = 0;
    std::uint64_t count = 0;
    for (;;) {
        ZANDREL_TRY(const XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) break;
        if (is_text_element_tag(event)) inside_text = event.kind == XmlEventKind::StartElement;
        // The post-increment compares the old value, so run_index 0 is the first piece; pieces
        // outside text elements are never numbered.
        if (inside_text && is_text_piece(event) && piece++ == run_index) {
            writer.write_text(replacement);
            count = 1;
            continue;
        }
        writer.write_event(event);
    }
    return finish_slide_edit(slide, writer, count);
}

}  // namespace zandrel
