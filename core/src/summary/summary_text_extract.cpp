/*
 * Gathers text from XML event streams. One gatherer scans a whole slide for text-element contents
 * and can also note whether transition and timing elements occur. Others build per-paragraph lists
 * of paragraph texts, run texts, line-break positions and run formatting values. Each XmlEvent is
 * wrapped in a ParagraphEvent, which classifies the element name once and decodes the character
 * content at most once, so several collectors can share one wrapped event. Collectors take events
 * in document order and keep partial state between them; the lists are only complete when `take`
 * moves them out.
 */
#include "summary_text_extract.hpp"

#include <utility>

#include "package_reader.hpp"
#include "text_xml_helpers.hpp"
#include "xml_chars.hpp"
#include "xml_tag_scan.hpp"

namespace zandrel {
namespace {

// The role of an element by its qualified name, without finding the whole
// local name: the roles' local names are one or two characters long.
ParagraphTag paragraph_tag(std::string_view name) {
    const std::size_t size = name.size();
    if (size == 0) return ParagraphTag::Other;
    // A one-letter local name decides by its last byte. For example, "a:p" has size 3 and ':' at
    // index 1, so it is Paragraph, and a bare "t" is Text; "a:b" has a one-letter local name but
    // is Other.
    if (size == 1 || name[size - 2] == ':') {
        switch (name.back()) {
            case 'p': return ParagraphTag::Paragraph;
            case 'r': return ParagraphTag::Run;
            case 't': return ParagraphTag::Text;
            default: return ParagraphTag::Other;
        }
    }
    // "a:br" has ':' just before "br" and is a Break; "a:abbr" ends in "br" but has 'b' there, so
    // it is Other.
    if (name.ends_with("br") && (size == 2 || name[size - 3] == ':')) return ParagraphTag::Break;
    return ParagraphTag::Other;
}

// Whether the local name of `name` is `local`, told from the end of the
// name: most names are shorter than the probed ones or end in another
// byte, and fail at once.
bool has_local_name(std::string_view name, std::string_view local) {
    if (name.size() < local.size() || name.back() != local.back()) return false;
    // The byte before the match must be the prefix colon. "p:transition" matches "transition", but
    // "a:xt" does not match "t", because 'x' stands at index 2.
    return name.ends_with(local) && (name.size() == local.size() || name[name.size() - local.size() - 1] == ':');
}

bool is_text_element_name(std::string_view name) { return has_local_name(name, "t"); }

// Only these six spellings count. Any other value, for example "yes" or an empty string, gives no
// value rather than false.
std::optional<bool> switch_value(const std::optional<std::string_view>& value) {
    if (!value) return std::nullopt;
    if (*value == "1" || *value == "true" || *value == "on") return true;
    if (*value == "0" || *value == "false" || *value == "off") return false;
    return std::nullopt;
}

// Any value other than "none", the empty string included, reads as underlined.
std::optional<bool> underline_value(const std::optional<std::string_view>& value) {
    if (!value) return std::nullopt;
    return *value != "none";
}

// The attribute's decimal text as written; no unit conversion happens here.
std::optional<std::int64_t> font_size_value(const std::optional<std::string_view>& value) {
    if (!value) return std::nullopt;
    return parse_i64_decimal(*value);
}

std::optional<std::string> owned_value(const std::optional<std::string_view>& value) {
    if (!value) return std::nullopt;
    return std::string(*value);
}

// With `probe_elements` false, as in `extract_text_runs`, only the texts are gathered and the two
// flags stay as the collector starts them.
SlideTextScan scan_text_elements(std::string_view xml, bool probe_elements) {
    SlideTextCollector collector(probe_elements);
    for_each_xml_event<XmlTextMode::Streaming>(xml, [&](const XmlEvent& event) { collector.on_event(event); });
    return collector.take();
}

// The order fixes each value's index in the run-value arrays: `take` reads b, i and u as values 0
// to 2, sz as 3, and the latin typeface as 4.
constexpr std::array<RunValueSource, 5> shape_run_sources = {{
    {"rPr", "b"},
    {"rPr", "i"},
    {"rPr", "u"},
    {"rPr", "sz"},
    {"latin", "typeface"},
}};

}  // namespace

// Only ill-formed bytes are decoded into an owned copy; well-formed bytes are kept only as the
// stored view.
LossyUtf8Text::LossyUtf8Text(std::string_view bytes) : bytes_(bytes) {
    if (!is_valid_utf8(bytes)) decoded_ = decode_utf8_lossy(bytes);
}

std::vector<std::string> extract_text_runs(std::string_view xml) {
    return scan_text_elements(xml, false).texts;
}

SlideTextScan scan_slide_text(std::string_view xml) { return scan_text_elements(xml, true); }

void SlideTextCollector::on_event(const XmlEvent& event) {
    switch (event.kind) {
        case XmlEventKind::StartElement:
        case XmlEventKind::EmptyElement:
            if (probe_elements_) {
                if (has_local_name(event.name, "transition")) scan_.has_transition = true;
                if (has_local_name(event.name, "timing")) scan_.has_timing = true;
            }
            // a self-closing text element holds nothing
            if (event.kind == XmlEventKind::StartElement && is_text_element_name(event.name)) {
                in_text_ = true;
                // Clearing at each start also drops text left by an earlier text element that
                // never saw its end.
                collected_.clear();
            }
            break;
        case XmlEventKind::EndElement:
            if (is_text_element_name(event.name)) {
                // trimmed once, as a whole: the spaces around a reference are text
                const std::string_view trimmed = trim_xml_space(collected_);
                // An empty or all-whitespace text adds no entry. A text that trimming left
                // unchanged is moved rather than copied.
                if (!trimmed.empty())
                    scan_.texts.push_back(trimmed.size() == collected_.size() ? std::move(collected_)
                                                                              : std::string(trimmed));
                collected_.clear();
                in_text_ = false;
            }
            break;
        case XmlEventKind::Text:
        case XmlEventKind::CData:
        case XmlEventKind::EntityReference:
        case XmlEventKind::CharReference:
            // Character data outside a text element, such as whitespace between tags, is ignored.
            if (in_text_) {
                ParagraphEvent piece(event);
                if (auto text = piece.content()) collected_ += *text;
            }
            break;
        default:
            break;
    }
}

// Only element events are classified by name; character events skip the lookup.
ParagraphEvent::ParagraphEvent(const XmlEvent& event) : event_(event) {
    if (event.kind == XmlEventKind::StartElement || event.kind == XmlEventKind::EmptyElement ||
        event.kind == XmlEventKind::EndElement)
        tag_ = paragraph_tag(event.name);
}

// Decoded on the first call and cached. Later calls, including those from other collectors handed
// the same event, return the stored result.
std::optional<std::string_view> ParagraphEvent::content() {
    if (decoded_) return content_;
    decoded_ = true;
    // CDATA is character data like any other (some writers put every run's
    // text in a CDATA section)
    if (event_.kind == XmlEventKind::Text || event_.kind == XmlEventKind::CData) {
        std::string_view piece = event_.content;
        // only line-end normalisation would change a piece, so most pieces
        // are their own content and need no copy
        if (!piece.empty() && piece.find('\r') == std::string_view::npos) {
            // An ill-formed piece yields no content, so the collectors skip it.
            if (is_valid_utf8(piece)) content_ = piece;
            return content_;
        }
        // An empty piece or one holding a carriage return is decoded into the owned
        // `decoded_text_`, and `content_` then views that string.
        decoded_text_ = xml_text_content(event_);
    } else if (event_.is_reference()) {
        decoded_text_ = xml_reference_content(event_);
    }
    if (decoded_text_) content_ = *decoded_text_;
    return content_;
}

void ParagraphTextCollector::on_event(ParagraphEvent& event) {
    using K = XmlEventKind;
    using T = ParagraphTag;
    // Events that the paragraph list reports as handled by its boundary step go no further.
    if (list_.step(event)) return;
    if (event.is(K::StartElement, T::Text)) {
        if (list_.in_paragraph) in_text_ = true;
    } else if (event.is(K::EndElement, T::Text)) {
        in_text_ = false;
    } else if (event.opens(T::Break)) {
        // A line break becomes U+000B inside the current paragraph's text.
        if (list_.in_paragraph) list_.add('\v');
    } else if (list_.in_paragraph && in_text_) {
        // Character content counts only inside a text element of an open paragraph.
        if (auto text = event.content()) list_.add_all(*text);
    }
}

std::vector<std::string> ParagraphTextCollector::take() {
    // Splits the flat character list at the paragraph ends into one string per paragraph.
    const ParagraphItems<char> characters = list_.take();
    std::vector<std::string> paragraphs;
    paragraphs.reserve(characters.paragraph_count());
    for (std::size_t i = 0; i < characters.paragraph_count(); ++i) {
        const std::span<const char> text = characters.paragraph(i);
        paragraphs.emplace_back(text.begin(), text.end());
    }
    return paragraphs;
}

void RunTextCollector::on_event(ParagraphEvent& event) {
    using K = XmlEventKind;
    using T = ParagraphTag;
    if (list_.step(event)) return;
    if (event.is(K::StartElement, T::Text)) {
        if (list_.in_paragraph) {
            in_text_ = true;
            collected_.clear();
        }
    } else if (event.is(K::EndElement, T::Text)) {
        // Each text element that gathered content becomes one run entry; empty text elements add
        // none.
        if (!collected_.empty()) list_.add(std::move(collected_));
        collected_.clear();
        in_text_ = false;
    } else if (list_.in_paragraph && in_text_) {
        if (auto text = event.content()) collected_ += *text;
    }
}

template <std::size_t N>
void RunListCollector<N>::on_event(ParagraphEvent& event) {
    using K = XmlEventKind;
    using T = ParagraphTag;
    // A start of an element with no role feeds the remembered run values, and only while a run is
    // open. End tags and character events of that kind fall through to the checks below.
    if (event.tag() == T::Other) {
        // run properties and fonts are the only other elements that count
        if (event.event().is_element_start()) {
            if (in_run_) remember_values(event.event());
            return;
        }
    }
    if (event.is(K::StartElement, T::Paragraph)) {
        in_paragraph_ = true;
        // `run_count_` counts the runs with text so far in this paragraph, and breaks record it as
        // their position.
        run_count_ = 0;
        line_breaks_.items.resize(breaks_begin_);
        // drop what an unfinished paragraph before this one stored
        values_.resize(paragraph_begin_);
    } else if (event.is(K::EmptyElement, T::Paragraph)) {
        // an empty paragraph ahead of whatever the open one has stored
        line_breaks_.ends.push_back(breaks_begin_);
        paragraph_ends_.push_back(paragraph_begin_);
    } else if (event.is(K::EndElement, T::Paragraph)) {
        // An end tag with no open paragraph records nothing.
        if (!in_paragraph_) return;
        // Commits the paragraph: the break and value lists up to here belong to it, and the next
        // paragraph starts from these sizes.
        breaks_begin_ = line_breaks_.items.size();
        line_breaks_.ends.push_back(breaks_begin_);
        paragraph_begin_ = values_.size();
        paragraph_ends_.push_back(paragraph_begin_);
        in_paragraph_ = false;
    } else if (event.is(K::StartElement, T::Run)) {
        if (!in_paragraph_) return;
        in_run_ = true;
        run_has_text_ = false;
        // Properties belong to the run they appear in, so each run starts with no remembered
        // values.
        remembered_.fill(std::nullopt);
    } else if (event.is(K::EndElement, T::Run)) {
        // Only runs whose text gained content are counted. For example, run A with text, then
        // empty run B, then a break, stores 1 for that break.
        if (in_run_ && run_has_text_) ++run_count_;
        in_run_ = false;
        remembered_.fill(std::nullopt);
    } else if (event.is(K::StartElement, T::Text)) {
        if (!in_run_) return;
        in_text_ = true;
        text_has_content_ = false;
    } else if (event.is(K::EndElement, T::Text)) {
        // one entry per text element that received content, so the values
        // stay aligned with the runs the break positions count
        if (in_text_ && text_has_content_) values_.push_back(remembered_);
        in_text_ = false;
    } else if (event.opens(T::Break)) {
        // The break's position is the count of text-bearing runs before it in the paragraph.
        if (in_paragraph_) line_breaks_.items.push_back(run_count_);
    } else if (event.event().is_element_start()) {
        if (in_run_) remember_values(event.event());
    } else if (in_run_ && in_text_ && event.content()) {
        run_has_text_ = true;
        text_has_content_ = true;
    }
}

template <std::size_t N>
void RunListCollector<N>::remember_values(const XmlEvent& element) {
    std::string_view local = element.local_name();
    // Marks each source whose element matches this local name and clears its old value, so a later
    // matching element in the same run replaces the values instead of merging with them. With the
    // shape sources, `rPr` marks four of them.
    std::array<bool, N> wanted{};
    std::size_t missing = 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (local != sources_[i].element) continue;
        wanted[i] = true;
        remembered_[i] = std::nullopt;
        ++missing;
    }
    if (missing == 0) return;
    // `drawingml_attribute` for every wanted name in one walk over the
    // attributes (run properties are asked for four of them), which ends
    // once each has its first occurrence
    XmlAttributeIterator attributes = element.attribute_iterator();
    do {
        auto item = attributes.next();
        if (!item) break;
        // An item that holds no attribute is skipped and the walk goes on; the walk stops early
        // once the attributes run out.
        if (!*item) continue;
        std::string_view key = xml_local_name((*item)->key);
        for (std::size_t i = 0; i < N; ++i) {
            if (!wanted[i] || key != sources_[i].attribute) continue;
            std::string_view raw = (*item)->raw_value;
            // An ill-formed UTF-8 value is kept as an empty view, so the attribute still counts as
            // present. For `u`, that reads as underlined.
            remembered_[i] = is_valid_utf8(raw) ? raw : std::string_view();
            // Only the first occurrence of each wanted name is taken.
            wanted[i] = false;
            --missing;
        }
    } while (missing > 0);
}

// The two sizes used in this file: one source for a single attribute query and five for shape
// runs.
template class RunListCollector<1>;
template class RunListCollector<5>;

std::vector<std::string> extract_paragraph_texts(std::string_view text) {
    ParagraphTextCollector collector;
    for_each_xml_event<XmlTextMode::Streaming>(text, [&](const XmlEvent& event) {
        ParagraphEvent paragraph_event(event);
        collector.on_event(paragraph_event);
    });
    return collector.take();
}

std::vector<std::vector<std::optional<std::string>>> extract_paragraph_run_text_attribute(
    std::string_view text, std::string_view local_name) {
    // One source, the named attribute of `rPr`. `take_values(0, owned_value)` copies value 0 of
    // each run into owned strings, grouped by paragraph.
    RunListCollector<1> collector(std::array<RunValueSource, 1>{{{"rPr", local_name}}});
    for_each_xml_event<XmlTextMode::Streaming>(text, [&](const XmlEvent& event) {
        ParagraphEvent paragraph_event(event);
        collector.on_event(paragraph_event);
    });
    return collector.take_values(0, owned_value);
}

// The run-value collector reads the five shape sources, in the order that `take` expects.
ParagraphListCollector::ParagraphListCollector() : run_lists_(shape_run_sources) {}

void ParagraphListCollector::on_event(const XmlEvent& event) {
    ParagraphEvent paragraph_event(event);
    // Most events are elements of no paragraph role; of those only starts
    // matter, and only to the run values (run properties, fonts).
    if (paragraph_event.tag() == ParagraphTag::Other && !event.is_reference() && event.kind != XmlEventKind::Text &&
        event.kind != XmlEventKind::CData) {
        if (event.is_element_start()) run_lists_.on_event(paragraph_event);
        return;
    }
    // The same wrapped event goes to all three collectors, so its content is decoded once and
    // shared.
    paragraphs_.on_event(paragraph_event);
    runs_.on_event(paragraph_event);
    run_lists_.on_event(paragraph_event);
}

ParagraphLists ParagraphListCollector::take() {
    ParagraphLists lists;
    lists.paragraphs = paragraphs_.take();
    lists.runs = runs_.take();
    lists.line_breaks = run_lists_.take_line_breaks();
    // Turns each run's five raw values into typed fields: switch values for the first two,
    // underline for the third, a decimal for the size, and the typeface copied out.
    lists.formatting = run_lists_.take_runs([](const auto& values) {
        return RunFormatting{switch_value(values[0]), switch_value(values[1]), underline_value(values[2]),
                             font_size_value(values[3]), owned_value(values[4])};
    });
    return lists;
}

}  // namespace zandrel
