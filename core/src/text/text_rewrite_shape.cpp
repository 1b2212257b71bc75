/*
 * Implements slide-level edits of one shape's text as callbacks run by stream_slide. In each
 * callback, a ShapeChooser decides whether the event lies in the chosen shape, and anything
 * outside it is copied unchanged. Inside the shape, ElementCursor locates the paragraph or run.
 * TextTargetWriter then replaces or drops text, or ParagraphTailHold holds back a paragraph's tail
 * so new markup goes before it. stream_slide updates XmlNamespaceScope before each callback, so
 * tags_inside can pick the slide's own prefixes for new markup. Counts gathered in the captured
 * state go to finish_slide_edit together with the writer.
 */
#include "text_rewrite_shape.hpp"

#include "text_rewrite_cursor.hpp"
#include "text_rewrite_stream.hpp"
#include "xml_chars.hpp"

namespace zandrel {
namespace {

// The run is written with tags.nested(), the tags for content one level inside the new paragraph.
void write_appended_paragraph(XmlEventWriter& writer, std::string_view text, const DrawingmlTags& tags) {
    tags.open(writer, "p");
    write_text_run(writer, text, tags.nested());
    tags.close(writer, "p");
}

// Matches by local name only, so any prefix counts; a self-closing tag is not an EndElement and
// never matches.
bool is_end_of(const XmlEvent& event, std::string_view local_name) {
    return event.kind == XmlEventKind::EndElement && event.local_name() == local_name;
}

Result<SlideTextEdit> set_chosen_shape_text(std::string_view slide, ShapeChooser chooser,
                                            std::string_view replacement) {
    ZANDREL_CHECK(check_xml_text(replacement));
    XmlEventWriter writer(slide.size() + replacement.size() + 64);
    XmlNamespaceScope scope;
    std::uint64_t count = 0;
    ZANDREL_CHECK(stream_slide(slide, scope, [&](XmlStreamReader& reader, const XmlEvent& event,
                                                 std::size_t depth) -> Status {
        // The chooser is stepped on every event, before anything else, so its tracking of the tree
        // stays in step with the stream.
        const bool in_shape = chooser.step(event, depth);
        writer.write_event(event);
        if (in_shape && event.kind == XmlEventKind::StartElement && event.local_name() == "txBody") {
            // The txBody start tag is already written; the shared reader and writer are passed on,
            // so the body's content can be read and replaced directly, and the body's replacement
            // count is added to the total.
            ZANDREL_TRY(const std::uint64_t replaced,
                        rewrite_text_body_content(reader, writer, replacement,
                                                  tags_inside(scope, event, depth)));
            count += replaced;
        }
        return {};
    }));
    return finish_slide_edit(slide, writer, count);
}

// The paragraph setter; `group_rules` adds what the group-child variant does
// on top: filling an empty text element, and appending a paragraph when the
// index is one past the last.
Result<SlideTextEdit> set_chosen_paragraph_text(std::string_view slide, ShapeChooser chooser,
                                                std::uint64_t paragraph_index,
                                                std::string_view replacement, bool group_rules) {
    ZANDREL_CHECK(check_xml_text(replacement));
    XmlEventWriter writer(slide.size() + replacement.size() + 64);
    ElementCursor paragraph("p", paragraph_index);
    // Emptied references are not counted in this variant; the group-child run setter counts them.
    // Filling empty text elements is enabled only under the group rules.
    TextTargetWriter target(replacement, {.count_dropped_references = false,
                                          .fill_empty_elements = group_rules});
    XmlNamespaceScope scope;
    std::uint64_t appended = 0;
    ZANDREL_CHECK(stream_slide(slide, scope, [&](XmlStreamReader&, const XmlEvent& event,
                                                 std::size_t depth) -> Status {
        // Events outside the chosen shape never reach the paragraph cursor, so paragraphs are
        // numbered within that shape alone.
        if (!chooser.step(event, depth)) {
            writer.write_event(event);
            return {};
        }
        if (paragraph.step(event, depth) == ElementMark::Inside) {
            // An event the target takes is consumed; an event it leaves falls through and is
            // written unchanged.
            if (target.take(event, writer)) return {};
        } else if (group_rules && is_end_of(event, "txBody") && paragraph.count() == paragraph_index) {
            // For an end tag, tags_inside adds one to the depth, which gives the depth of content
            // inside txBody.
            write_appended_paragraph(writer, replacement, tags_inside(scope, event, depth));
            ++appended;
        }
        writer.write_event(event);
        return {};
    }));
    // The result is the pieces the target counted plus at most one appended paragraph per matching
    // txBody end.
    return finish_slide_edit(slide, writer, target.count() + appended);
}

}  // namespace

Result<SlideTextEdit> set_shape_text_at_index_in_slide(std::string_view slide,
                                                       std::uint64_t shape_index,
                                                       std::string_view replacement) {
    return set_chosen_shape_text(slide, ShapeChooser::nth_shape(shape_index), replacement);
}

Result<SlideTextEdit> set_shape_paragraph_text_at_index_in_slide(std::string_view slide,
                                                                 std::uint64_t shape_index,
                                                                 std::uint64_t paragraph_index,
                                                                 std::string_view replacement) {
    return set_chosen_paragraph_text(slide, ShapeChooser::nth_shape(shape_index), paragraph_index,
                                     replacement, false);
}

Result<SlideTextEdit> append_shape_paragraph_text_in_slide(std::string_view slide,
                                                           std::uint64_t shape_index,
                                                           std::string_view text) {
    ZANDREL_CHECK(check_xml_text(text));
    XmlEventWriter writer(slide.size() + text.size() + 64);
    ShapeChooser chooser = ShapeChooser::nth_shape(shape_index);
    XmlNamespaceScope scope;
    std::uint64_t count = 0;
    ZANDREL_CHECK(stream_slide(slide, scope, [&](XmlStreamReader&, const XmlEvent& event,
                                                 std::size_t depth) -> Status {
        // The new paragraph is written before the txBody end tag, which is written below, so it
        // becomes the body's last child.
        if (chooser.step(event, depth) && is_end_of(event, "txBody")) {
            write_appended_paragraph(writer, text, tags_inside(scope, event, depth));
            ++count;
        }
        writer.write_event(event);
        return {};
    }));
    return finish_slide_edit(slide, writer, count);
}

Result<SlideTextEdit> append_shape_text_run_in_slide(std::string_view slide,
                                                     std::uint64_t shape_index,
                                                     std::uint64_t paragraph_index,
                                                     std::string_view text) {
    ZANDREL_CHECK(check_xml_text(text));
    XmlEventWriter writer(slide.size() + text.size() + 64);
    ShapeChooser chooser = ShapeChooser::nth_shape(shape_index);
    ElementCursor paragraph("p", paragraph_index);
    // Held events are the paragraph's trailing part, such as endParaRPr; holding them lets the new
    // run be written ahead of them.
    ParagraphTailHold hold(slide);
    XmlNamespaceScope scope;
    std::uint64_t count = 0;
    ZANDREL_CHECK(stream_slide(slide, scope, [&](XmlStreamReader&, const XmlEvent& event,
                                                 std::size_t depth) -> Status {
        if (chooser.step(event, depth)) {
            const ElementMark mark = paragraph.step(event, depth);
            // An event the hold keeps is not written now; it is written later by release.
            if (mark == ElementMark::Inside &&
                hold.offer(event, depth, paragraph.content_depth(), writer))
                return {};
            if (mark == ElementMark::End) {
                // At the paragraph's end the new run is written first, then the held tail, and
                // only then the end tag below.
                write_text_run(writer, text, tags_inside(scope, event, depth));
                hold.release(event.offset, writer);
                ++count;
            }
        }
        writer.write_event(event);
        return {};
    }));
    return finish_slide_edit(slide, writer, count);
}

Result<SlideTextEdit> insert_shape_paragraph_line_break_in_slide(std::string_view slide,
                                                                 std::uint64_t shape_index,
                                                                 std::uint64_t paragraph_index,
                                                                 std::uint64_t run_slot) {
    XmlEventWriter writer(slide.size() + 64);
    ShapeChooser chooser = ShapeChooser::nth_shape(shape_index);
    // The third argument makes the cursor also number self-closing paragraphs, reported as
    // ElementMark::Empty.
    ElementCursor paragraph("p", paragraph_index, true);
    ParagraphTailHold hold(slide);
    XmlNamespaceScope scope;
    std::uint64_t runs = 0;
    bool placed = false;
    // Returning this error from the callback ends the stream, and the whole call fails.
    const auto out_of_range = [] { return ZandrelError::invalid_input("run slot out of range"); };
    const auto write_break = [&](std::size_t paragraph_content_depth) {
        // `placed` stops any later slot or the paragraph end from writing a second break.
        DrawingmlTags::in_scope(scope, paragraph_content_depth).empty(writer, "br");
        placed = true;
    };
    ZANDREL_CHECK(stream_slide(slide, scope, [&](XmlStreamReader&, const XmlEvent& event,
                                                 std::size_t depth) -> Status {
        if (!chooser.step(event, depth)) {
            writer.write_event(event);
            return {};
        }
        switch (paragraph.step(event, depth)) {
        case ElementMark::Empty:
            // A self-closing paragraph has no runs, so slot 0 is the only valid one.
            if (run_slot != 0) return out_of_range();
            // the end tag repeats the start tag's own qualified name, prefix and all
            writer.write_raw("<");
            writer.write_raw(event.name);
            writer.write_raw(event.attributes);
            writer.write_raw(">");
            // An empty tag does not raise the open depth, so its content lies one level deeper.
            write_break(depth + 1);
            writer.write_end(event.name);
            // The original self-closing event is not written; the expansion stands in its place.
            return {};
        case ElementMark::End:
            // With 2 runs, slot 2 puts the break at the end; slot 3 fails.
            if (!placed && run_slot != runs) return out_of_range();
            // The break goes ahead of the held tail, which release writes after it.
            if (!placed) write_break(depth + 1);
            hold.release(event.offset, writer);
            break;
        case ElementMark::Inside:
            if (hold.offer(event, depth, paragraph.content_depth(), writer)) return {};
            // Self-closing runs count as well; the break is written before the run's own start,
            // which is written below.
            if (event.is_element_start() && event.local_name() == "r") {
                // the break is the run's sibling: the run's own declarations do not reach it
                if (!placed && runs == run_slot) write_break(paragraph.content_depth());
                ++runs;
            }
            break;
        default:
            break;
        }
        writer.write_event(event);
        return {};
    }));
    // A shape or paragraph that is never found leaves `placed` false, giving count 0 without an
    // error.
    return finish_slide_edit(slide, writer, placed ? 1 : 0);
}

Result<SlideTextEdit> set_group_shape_child_text_in_slide(std::string_view slide,
                                                          std::uint64_t group_index,
                                                          std::uint64_t child_index,
                                                          std::string_view replacement) {
    return set_chosen_shape_text(slide, ShapeChooser::group_child(group_index, child_index),
                                 replacement);
}

Result<SlideTextEdit> set_group_shape_child_paragraph_text_in_slide(
    std::string_view slide, std::uint64_t group_index, std::uint64_t child_index,
    std::uint64_t paragraph_index, std::string_view replacement) {
    return set_chosen_paragraph_text(slide, ShapeChooser::group_child(group_index, child_index),
                                     paragraph_index, replacement, true);
}

Result<SlideTextEdit> set_group_shape_child_run_text_in_slide(
    std::string_view slide, std::uint64_t group_index, std::uint64_t child_index,
    std::uint64_t paragraph_index, std::uint64_t run_index, std::string_view replacement) {
    ZANDREL_CHECK(check_xml_text(replacement));
    XmlEventWriter writer(slide.size() + replacement.size() + 64);
    ShapeChooser chooser = ShapeChooser::group_child(group_index, child_index);
    ElementCursor paragraph("p", paragraph_index);
    ElementCursor run("r", run_index);
    ParagraphTailHold hold(slide);
    // Unlike the paragraph setter, dropped references are counted here, one each.
    TextTargetWriter target(replacement, {.count_dropped_references = true,
                                          .fill_empty_elements = true});
    XmlNamespaceScope scope;
    std::uint64_t appended = 0;
    ZANDREL_CHECK(stream_slide(slide, scope, [&](XmlStreamReader&, const XmlEvent& event,
                                                 std::size_t depth) -> Status {
        if (!chooser.step(event, depth)) {
            writer.write_event(event);
            return {};
        }
        // The paragraph cursor sees only events in the chosen shape.
        const ElementMark mark = paragraph.step(event, depth);
        if (mark == ElementMark::End) {
            // one past the last run appends a run
            if (run.count() == run_index) {
                write_text_run(writer, replacement, tags_inside(scope, event, depth));
                ++appended;
            }
            // The held tail is released after any appended run, so the new run comes before it.
            hold.release(event.offset, writer);
        } else if (mark == ElementMark::Inside) {
            if (hold.offer(event, depth, paragraph.content_depth(), writer)) return {};
            // The run cursor is stepped only inside the chosen paragraph, so runs are numbered
            // within it alone.
            if (run.step(event, depth) == ElementMark::Inside && target.take(event, writer))
                return {};
        }
        writer.write_event(event);
        return {};
    }));
    return finish_slide_edit(slide, writer, target.count() + appended);
}

}  // namespace zandrel
