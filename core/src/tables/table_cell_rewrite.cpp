// Replacing the texts of table cells while the slide streams through.
#include "table_cells.hpp"

#include "text_xml_helpers.hpp"
#include "xml_chars.hpp"

namespace zandrel {
namespace {

// `local` in the namespace of the element named `qualified`, by its prefix.
std::string named_like(std::string_view qualified, std::string_view local) {
    // Keeps the prefix of `qualified` so new elements share its namespace: "a:endParaRPr" with
    // "rPr" gives "a:rPr", and an unprefixed "tc" gives plain "rPr".
    const std::size_t colon = qualified.rfind(':');
    if (colon == std::string_view::npos) return std::string(local);
    return std::string(qualified.substr(0, colon + 1)).append(local);
}

// The start tag of a start or self-closing element as read.
void write_start_tag(XmlEventWriter& writer, const XmlEvent& event) {
    // Always written in open form, even for a self-closing event, so callers can add children and
    // the end tag after it.
    writer.write_raw("<");
    writer.write_raw(event.name);
    writer.write_raw(event.attributes);
    writer.write_raw(">");
}

// The depth of the element an event starts or ends, the root being 1.
std::size_t element_depth(const XmlEvent& event, const XmlStreamReader& reader) {
    // A start element is already counted in the reader's open depth when it is seen, and a
    // self-closing one never is, hence the +1 for it.
    return event.kind == XmlEventKind::StartElement ? reader.open_depth() : reader.open_depth() + 1;
}

// Sums the replacement texts for the writer's initial capacity; escaping can still grow the output
// past it.
std::size_t total_text_size(const std::map<TableCellAddress, std::string>& texts) {
    std::size_t size = 0;
    for (const auto& [address, text] : texts) size += text.size();
    return size;
}

// Streams the slide once, echoing every event except those it writes itself. Tables, rows and
// cells are counted in document order to match addresses in `texts_`. Inside a target cell, the
// first text element gets the escaped text and later ones are emptied. A cell lacking a body,
// paragraph or text element gets the missing piece inserted just before the matching end tag.
class CellTextRewrite {
public:
    CellTextRewrite(std::string_view slide, const std::map<TableCellAddress, std::string>& texts)
        : slide_(slide), texts_(texts), reader_(slide), writer_(slide.size() + total_text_size(texts) + 64) {}

    Result<SlideTextEdit> run() {
        for (;;) {
            ZANDREL_TRY(const XmlEvent event, reader_.next());
            if (event.kind == XmlEventKind::EndOfInput) break;
            bool handled = false;
            if (event.is_element_start()) {
                ZANDREL_TRY(handled, on_element_start(event));
            } else if (event.kind == XmlEventKind::EndElement) {
                // End tags are never claimed. `on_element_end` may write missing content first,
                // and the end tag itself is written after it, so inserted content lands inside the
                // element being closed.
                on_element_end(event);
            }
            if (!handled) writer_.write_event(event);
        }
        return finish_slide_edit(slide_, writer_, cells_written_);
    }

private:
    // Counts tables, rows and cells; inside a target cell, writes what the
    // event becomes and says so. Only tables and rows holding a target are
    // opened, so rows and cells are counted there alone.
    Result<bool> on_element_start(const XmlEvent& event) {
        const std::string_view local = event.local_name();
        const std::size_t depth = element_depth(event, reader_);
        const bool open = event.kind == XmlEventKind::StartElement;
        // Inside a target cell nothing is counted, so a table nested in it does not shift the
        // table numbers.
        if (cell_depth_ > 0) return in_cell_start(event, local, depth);
        if (local == "tbl") {
            // Every `tbl` outside a target cell takes a number, even a self-closing one or one
            // with no target.
            const std::uint64_t table = tables_++;
            if (open && holds_target(TableCellAddress{table, 0, 0}, false)) {
                table_ = table;
                table_depth_ = depth;
                rows_ = 0;
            }
        } else if (local == "tr" && table_depth_ > 0 && row_depth_ == 0) {
            // Rows are counted only inside an open target table and while no target row is open.
            const std::uint64_t row = rows_++;
            if (open && holds_target(TableCellAddress{table_, row, 0}, true)) {
                row_ = row;
                row_depth_ = depth;
                cells_ = 0;
            }
        } else if (local == "tc" && row_depth_ > 0) {
            // `cells_` counts every `tc` of the row, whatever it holds, so the lookup uses the
            // cell's position in the row.
            const auto target = texts_.find(TableCellAddress{table_, row_, cells_++});
            if (target == texts_.end()) return false;
            // The text is escaped once here and reused by every write for this cell.
            cell_ = TargetCell{escape_xml(target->second)};
            if (open) {
                // An open cell is echoed as is and then handled event by event until its end.
                cell_depth_ = depth;
                return false;
            }
            // a self-closing cell: opened, given a body, closed
            write_start_tag(writer_, event);
            write_body(event.name);
            writer_.write_end(event.name);
            // `write_body` always writes a run, so a self-closing target always counts as one
            // written cell.
            cells_written_ += cell_.written ? 1 : 0;
            return true;
        }
        return false;
    }

    // Whether the map names a cell of `first`'s table (and of its row when
    // `same_row`) at or after `first`.
    bool holds_target(const TableCellAddress& first, bool same_row) const {
        // Takes the first key not less than `first` and checks that it is still in the same table,
        // and in the same row when asked. A table or row holding no target is never entered, so
        // its rows and cells are never counted.
        const auto next = texts_.lower_bound(first);
        return next != texts_.end() && next->first.table == first.table && (!same_row || next->first.row == first.row);
    }

    void on_element_end(const XmlEvent& event) {
        const std::string_view local = event.local_name();
        // The ending element has already left the reader's stack, so its depth is one more than
        // the open depth.
        const std::size_t depth = reader_.open_depth() + 1;
        if (cell_depth_ > 0) {
            // The first paragraph closing with no text element: its run goes in before `</p>`.
            if (depth == cell_depth_ + 2 && local == "p" && cell_.in_first_paragraph) {
                cell_.in_first_paragraph = false;
                if (!cell_.written) write_run(event.name, {});
            } else if (depth == cell_depth_ + 1 && local == "txBody" && !cell_.written) {
                // The body closing with no text written anywhere, for example with no paragraph at
                // all: a paragraph goes in before the body's end tag.
                write_paragraph(event.name);
            } else if (depth == cell_depth_ && !cell_.written && !cell_.body_seen) {
                // The cell closing with no body at all: a whole body goes in before `</tc>`.
                write_body(event.name);
            }
            // These checks run innermost first, so once one has written the text, the outer ones
            // find `written` set and add nothing.
            if (depth == cell_depth_) {
                cells_written_ += cell_.written ? 1 : 0;
                cell_depth_ = 0;
            }
        }
        // A depth is at least 1, so these never match while no target row or table is open (depth
        // 0).
        if (depth == row_depth_) row_depth_ = 0;
        if (depth == table_depth_) table_depth_ = 0;
    }

    Result<bool> in_cell_start(const XmlEvent& event, std::string_view local, std::size_t depth) {
        const bool open = event.kind == XmlEventKind::StartElement;
        // Text elements are handled at any depth, even after the text is written, because later
        // ones must be emptied.
        if (local == "t") return text_element(event, open);
        // Once the text is in place, the rest of the cell streams through unchanged.
        if (cell_.written) return false;
        if (depth == cell_depth_ + 1 && local == "txBody") {
            cell_.body_seen = true;
            // A self-closing body is expanded into a full one that holds the text.
            if (open) return false;
            write_start_tag(writer_, event);
            write_body_content(event.name);
            writer_.write_end(event.name);
            return true;
        }
        // Marks a cell whose body is missing; `write_body` sets `written`, so the cell's end adds
        // no second body.
        if (depth == cell_depth_ + 1 && local == "tcPr" && !cell_.body_seen) {
            // the body comes before the cell's properties
            write_body(event.name);
            return false;
        }
        // Only the body's first paragraph is taken over. `paragraphs` counts each one, so later
        // paragraphs stream through with their text elements emptied.
        if (depth == cell_depth_ + 2 && local == "p" && cell_.paragraphs++ == 0) {
            if (open) {
                cell_.in_first_paragraph = true;
                return false;
            }
            write_start_tag(writer_, event);
            write_run(event.name, {});
            writer_.write_end(event.name);
            return true;
        }
        // The first paragraph has no text yet, so the text run must come before the paragraph's
        // end mark; it is written here rather than at `</p>`.
        if (local == "endParaRPr" && cell_.in_first_paragraph) return run_before_end_mark(event, open);
        return false;
    }

    // The first text element gets the text, later ones lose theirs.
    Result<bool> text_element(const XmlEvent& event, bool open) {
        // A self-closing `t` met after the text was written stays as it is; the first one is
        // reopened to hold the text.
        if (!open) {
            if (cell_.written) return false;
            write_start_tag(writer_, event);
        } else {
            writer_.write_event(event);
            // The old content is skipped, and the end tag is written anew below.
            ZANDREL_CHECK(skip_current_element(reader_));
        }
        if (!cell_.written) writer_.write_raw(cell_.escaped);
        cell_.written = true;
        writer_.write_end(event.name);
        return true;
    }

    // A run formatted like the paragraph's end mark, then the end mark.
    Result<bool> run_before_end_mark(const XmlEvent& event, bool open) {
        std::string_view element = event.raw;
        std::string_view children;
        if (open) {
            // `end` is an offset into the slide, so `element` covers the whole end mark as read.
            // `children` drops the start tag and everything from the last `<`, which is the
            // closing tag.
            ZANDREL_TRY(const std::size_t end, skip_current_element(reader_));
            element = slide_.substr(event.offset, end - event.offset);
            const std::string_view inner = element.substr(event.raw.size());
            children = inner.substr(0, inner.rfind('<'));
        }
        // The run's properties copy the end mark's attributes and children under an `rPr` name
        // with the same prefix: `<a:endParaRPr b="1"/>` gives `<a:rPr b="1"/>`.
        const std::string properties = named_like(event.name, "rPr");
        std::string run_properties = "<";
        run_properties.append(properties).append(event.attributes);
        if (children.empty())
            run_properties.append("/>");
        else
            run_properties.append(">").append(children).append("</").append(properties).append(">");
        write_run(event.name, run_properties);
        // The end mark follows unchanged, so it stays last in the paragraph.
        writer_.write_raw(element);
        return true;
    }

    // A run named like `sibling`, with `properties` before its text.
    void write_run(std::string_view sibling, std::string_view properties) {
        // The run and its text element take the sibling's prefix; `properties` is raw markup,
        // empty for a plain run.
        const std::string run = named_like(sibling, "r");
        const std::string text = named_like(sibling, "t");
        writer_.write_start(XmlElementBuilder(run));
        writer_.write_raw(properties);
        writer_.write_start(XmlElementBuilder(text));
        writer_.write_raw(cell_.escaped);
        writer_.write_end(text);
        writer_.write_end(run);
        // Setting `written` here is what keeps the end handlers from adding a second copy.
        cell_.written = true;
    }

    void write_paragraph(std::string_view sibling) {
        const std::string paragraph = named_like(sibling, "p");
        writer_.write_start(XmlElementBuilder(paragraph));
        write_run(sibling, {});
        writer_.write_end(paragraph);
    }

    // A minimal body: empty `bodyPr` and `lstStyle`, then one paragraph holding the text.
    void write_body_content(std::string_view sibling) {
        writer_.write_empty(XmlElementBuilder(named_like(sibling, "bodyPr")));
        writer_.write_empty(XmlElementBuilder(named_like(sibling, "lstStyle")));
        write_paragraph(sibling);
    }

    void write_body(std::string_view sibling) {
        const std::string body = named_like(sibling, "txBody");
        writer_.write_start(XmlElementBuilder(body));
        write_body_content(sibling);
        writer_.write_end(body);
    }

    // What is known of the target cell being streamed; fresh at each one.
    struct TargetCell {
        std::string escaped;
        // Set for a `txBody` directly under the cell, so a later `tcPr` or the cell's end adds no
        // second body.
        bool body_seen = false;
        // Paragraphs seen two levels below the cell; only the first is taken over.
        std::uint64_t paragraphs = 0;
        // True only between the first paragraph's start tag and its end.
        bool in_first_paragraph = false;
        // True once the text has been written anywhere in the cell; every later insertion checks
        // it.
        bool written = false;
    };

    std::string_view slide_;
    const std::map<TableCellAddress, std::string>& texts_;
    XmlStreamReader reader_;
    XmlEventWriter writer_;

    // Running counts: tables in the slide, rows of the open target table, cells of the open target
    // row.
    std::uint64_t tables_ = 0, rows_ = 0, cells_ = 0;
    // numbers of the open target table and row
    std::uint64_t table_ = 0, row_ = 0;
    // depths of the open target table, row and cell, else 0
    std::size_t table_depth_ = 0, row_depth_ = 0, cell_depth_ = 0;
    TargetCell cell_;
    // Cells that received their text, the count handed to `finish_slide_edit`.
    std::uint64_t cells_written_ = 0;
};

}  // namespace

Result<SlideTextEdit> replace_table_cell_text_in_slide(std::string_view slide, std::uint64_t table_index,
                                                       std::uint64_t row_index, std::uint64_t col_index,
                                                       std::string_view replacement) {
    // One cell as a map of one entry, so both entry points share the same stream.
    return replace_table_cell_texts_in_slide(
        slide, {{TableCellAddress{table_index, row_index, col_index}, std::string(replacement)}});
}

Result<SlideTextEdit> replace_table_cell_texts_in_slide(std::string_view slide,
                                                        const std::map<TableCellAddress, std::string>& cells) {
    // Every text is checked before the slide is read, so an invalid one fails before any edit is
    // made.
    for (const auto& [address, text] : cells) ZANDREL_CHECK(check_xml_text(text));
    return CellTextRewrite(slide, cells).run();
}

}  // namespace zandrel
