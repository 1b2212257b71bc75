/*
 * Builds new DrawingML text markup and streams a text body's paragraphs out in favour of it.
 * `write_text_run` and `write_replacement_paragraphs` emit through one `XmlEventWriter`.
 * `rewrite_text_body_content` drives an `XmlStreamReader` from just inside a body's start tag to
 * its end tag, dropping old paragraphs and writing the new ones last. `finish_slide_edit` then
 * picks the writer's buffer or the untouched input by the count.
 */
#include "text_rewrite.hpp"

#include <algorithm>

#include "package_reader.hpp"
#include "text_xml_helpers.hpp"

namespace zandrel {

// With a zero count the writer's buffer is left untaken and a copy of the input is returned, so an
// unchanged slide keeps its exact bytes.
SlideTextEdit finish_slide_edit(std::string_view part, XmlEventWriter& writer, std::uint64_t count) {
    if (count == 0) return SlideTextEdit{std::string(part), 0};
    return SlideTextEdit{writer.take_buffer(), count};
}

void write_text_run(XmlEventWriter& writer, std::string_view text, const DrawingmlTags& tags) {
    tags.open(writer, "r");
    tags.nested().open(writer, "t");
    writer.write_text(text);
    tags.close(writer, "t");
    tags.close(writer, "r");
}

// The paragraph is written before the npos check, so every call writes at least one. Example:
// "a\nb\n" gives three paragraphs with texts "a", "b" and "".
void write_replacement_paragraphs(XmlEventWriter& writer, std::string_view text, const DrawingmlTags& tags) {
    for (;;) {
        const std::size_t line_end = text.find('\n');
        tags.open(writer, "p");
        write_text_run(writer, text.substr(0, line_end), tags.nested());
        tags.close(writer, "p");
        if (line_end == std::string_view::npos) return;
        text.remove_prefix(line_end + 1);
    }
}

Result<std::string> replacement_paragraphs_xml(std::string_view text) {
    // Checked before any writing, so invalid text produces no partial markup.
    if (!is_valid_utf8(text)) return ZandrelError::xml_text("paragraph text is not valid UTF-8");
    XmlEventWriter writer;
    write_replacement_paragraphs(writer, text, DrawingmlTags());
    return writer.take_buffer();
}

Result<std::uint64_t> rewrite_text_body_content(XmlStreamReader& reader, XmlEventWriter& writer,
                                                std::string_view text, const DrawingmlTags& tags) {
    // The body's end tag brings the open depth one below this. Example: content depth 3, end tag
    // leaves depth 2, and 2 + 1 == 3 ends the loop.
    const std::size_t body_depth = reader.open_depth();
    std::uint64_t dropped = 0;
    for (;;) {
        ZANDREL_TRY(const XmlEvent event, reader.next());
        switch (event.kind) {
        case XmlEventKind::EndOfInput:
            return ZandrelError::xml_text("unexpected end of XML while rewriting text body");
        case XmlEventKind::StartElement:
            if (event.local_name() == "p") {
                // Consumes the paragraph's content and end tag, so none of it reaches the writer.
                ZANDREL_CHECK(skip_current_element(reader));
                ++dropped;
                continue;
            }
            break;
        case XmlEventKind::EmptyElement:
            if (event.local_name() == "p") {
                ++dropped;
                continue;
            }
            break;
        case XmlEventKind::EndElement:
            if (reader.open_depth() + 1 == body_depth) {
                write_replacement_paragraphs(writer, text, tags);
                writer.write_event(event);
                // At least 1 so that a body that held no paragraphs still counts as changed, and
                // `finish_slide_edit` keeps the written buffer.
                return std::max<std::uint64_t>(dropped, 1);
            }
            break;
        default:
            break;
        }
        writer.write_event(event);
    }
}

}  // namespace zandrel
