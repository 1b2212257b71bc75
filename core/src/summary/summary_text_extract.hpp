// The text of slides and shapes as the summaries read it: trimmed text
// elements of a whole part, and the paragraph-level lists of one shape
// (paragraph texts, run texts, line-break positions, per-run values).
//
// Elements are recognised by local name: a paragraph is `p`, a run `r`, a
// text element `t`, a line break `br`. A text-bearing run is a run whose text
// element received some content from a text piece or a reference; field
// runs and other holders of text elements are not runs, but their text
// counts for paragraph texts and run texts. A CDATA section is a text piece
// like any other. Nothing here fails: a parse error
// ends a pass quietly and the lists hold what was collected before it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "paragraph_items.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {

// Part bytes as UTF-8 text for the scanners: the bytes themselves when they
// are well-formed, otherwise a copy with every ill-formed sequence replaced
// by U+FFFD. The bytes must outlive it.
class LossyUtf8Text {
public:
    explicit LossyUtf8Text(std::string_view bytes);
    std::string_view view() const { return decoded_ ? std::string_view(*decoded_) : bytes_; }
    // Whether the view is the bytes themselves (they are well-formed).
    bool is_bytes() const { return !decoded_; }

private:
    std::string_view bytes_;
    std::optional<std::string> decoded_;
};

// Feeds every event of `text` to `on_event` until the end of input or the
// first parse error.
template <XmlTextMode Mode, class OnEvent>
void for_each_xml_event(std::string_view text, OnEvent&& on_event) {
    BasicXmlReader<Mode> reader(text);
    for (;;) {
        Result<XmlEvent> event = reader.next();
        if (!event || event->kind == XmlEventKind::EndOfInput) return;
        on_event(*event);
    }
}

// The text elements of a part (an element named `t` or ending in ":t"),
// each with its pieces joined and then trimmed of leading and trailing XML
// whitespace as a whole (so "a &amp; b" keeps its spaces), empty ones dropped.
std::vector<std::string> extract_text_runs(std::string_view xml);

// `extract_text_runs` of a slide together with whether it has an element of
// local name `transition` or `timing`, all from one trimming pass.
struct SlideTextScan {
    std::vector<std::string> texts;
    bool has_transition = false;
    bool has_timing = false;
};
SlideTextScan scan_slide_text(std::string_view xml);

// `scan_slide_text` (or, without the probes, `extract_text_runs`) as a
// collector of the events of a streaming pass.
class SlideTextCollector {
public:
    explicit SlideTextCollector(bool probe_elements) : probe_elements_(probe_elements) {}
    void on_event(const XmlEvent& event);
    SlideTextScan take() { return std::move(scan_); }

private:
    bool probe_elements_;
    bool in_text_ = false;
    std::string collected_;
    SlideTextScan scan_;
};

// One text per paragraph: its text pieces and references joined, each line
// break as U+000B; a self-closing paragraph gives "".
std::vector<std::string> extract_paragraph_texts(std::string_view text);

// Per paragraph, per text-bearing run, the raw value of the attribute of
// local name `local_name` on the run's properties (`rPr`); none where the
// attribute is missing.
std::vector<std::vector<std::optional<std::string>>> extract_paragraph_run_text_attribute(
    std::string_view text, std::string_view local_name);

enum class ParagraphTag : std::uint8_t { Other, Paragraph, Run, Text, Break };

// One event as the paragraph collectors see it: its role, found once, and
// the text it contributes, decoded at most once however many
// ask.
class ParagraphEvent {
public:
    explicit ParagraphEvent(const XmlEvent& event);

    const XmlEvent& event() const { return event_; }
    ParagraphTag tag() const { return tag_; }
    bool is(XmlEventKind kind, ParagraphTag tag) const { return event_.kind == kind && tag_ == tag; }
    // Start or self-closing element of that role.
    bool opens(ParagraphTag tag) const { return event_.is_element_start() && tag_ == tag; }
    // The text of a text piece (text or CDATA) or reference
    // (`xml_text_content`, `xml_reference_content`); none for other events
    // and for pieces without content (empty, or not UTF-8). A view into the
    // event's text where that is the content already (no carriage return),
    // otherwise into this object.
    std::optional<std::string_view> content();

private:
    const XmlEvent& event_;
    ParagraphTag tag_ = ParagraphTag::Other;
    bool decoded_ = false;
    std::optional<std::string_view> content_;
    std::optional<std::string> decoded_text_;
};

// The bookkeeping the paragraph collectors share, items per paragraph kept
// flat: a paragraph start drops what an unfinished one held, a self-closing
// paragraph adds an empty entry, a paragraph end stores the items added since
// its start. The open paragraph's items lie past the last stored end.
template <class Item>
class FlatParagraphList {
public:
    // True when the event was a paragraph boundary and has been handled.
    bool step(ParagraphEvent& event) {
        using K = XmlEventKind;
        if (event.is(K::StartElement, ParagraphTag::Paragraph)) {
            drop_open_items();
            in_paragraph = true;
        } else if (event.is(K::EmptyElement, ParagraphTag::Paragraph)) {
            lists_.ends.push_back(open_begin_);
        } else if (event.is(K::EndElement, ParagraphTag::Paragraph)) {
            if (in_paragraph) {
                open_begin_ = lists_.items.size();
                lists_.ends.push_back(open_begin_);
            }
            drop_open_items();
            in_paragraph = false;
        } else {
            return false;
        }
        return true;
    }
    // Items of the open paragraph.
    void add(Item item) { lists_.items.push_back(std::move(item)); }
    template <class Items>
    void add_all(const Items& items) {
        lists_.items.insert(lists_.items.end(), items.begin(), items.end());
    }
    ParagraphItems<Item> take() {
        drop_open_items();
        return std::move(lists_);
    }

    bool in_paragraph = false;

private:
    void drop_open_items() {
        lists_.items.erase(lists_.items.begin() + static_cast<std::ptrdiff_t>(open_begin_), lists_.items.end());
    }

    ParagraphItems<Item> lists_;
    std::size_t open_begin_ = 0;
};

// `extract_paragraph_texts` as a collector: a paragraph's text is its
// characters as the list's items.
class ParagraphTextCollector {
public:
    void on_event(ParagraphEvent& event);
    std::vector<std::string> take();

private:
    FlatParagraphList<char> list_;
    bool in_text_ = false;
};

// Per paragraph, the non-empty text elements.
class RunTextCollector {
public:
    void on_event(ParagraphEvent& event);
    ParagraphItems<std::string> take() { return list_.take(); }

private:
    FlatParagraphList<std::string> list_;
    bool in_text_ = false;
    std::string collected_;
};

// A value remembered per run: attribute `attribute` (by local name) of the
// element of local name `element` met inside the run.
struct RunValueSource {
    std::string_view element;
    std::string_view attribute;
};

// Per paragraph, the line-break positions (text-bearing runs before each
// break) and, per text-bearing run, the value of each source. Values are
// views into the text the events come from until they are taken.
template <std::size_t N>
class RunListCollector {
public:
    using Value = std::optional<std::string_view>;

    explicit RunListCollector(std::array<RunValueSource, N> sources) : sources_(sources) {}
    void on_event(ParagraphEvent& event);
    ParagraphItems<std::uint64_t> take_line_breaks() {
        line_breaks_.items.resize(breaks_begin_);
        return std::move(line_breaks_);
    }
    // Per paragraph, per text-bearing run, `convert` of the values of all
    // sources together.
    template <class Convert>
    auto take_runs(Convert convert) {
        ParagraphItems<decltype(convert(std::array<Value, N>{}))> runs;
        runs.items.reserve(paragraph_begin_);
        for (std::size_t i = 0; i < paragraph_begin_; ++i) runs.items.push_back(convert(values_[i]));
        runs.ends = std::move(paragraph_ends_);
        return runs;
    }
    // Per paragraph, per text-bearing run, `convert(value)` of the source's
    // value.
    template <class Convert>
    auto take_values(std::size_t source, Convert convert) const {
        std::vector<std::vector<decltype(convert(Value()))>> paragraphs;
        paragraphs.reserve(paragraph_ends_.size());
        std::size_t begin = 0;
        for (std::size_t end : paragraph_ends_) {
            auto& converted = paragraphs.emplace_back();
            converted.reserve(end - begin);
            for (std::size_t i = begin; i < end; ++i) converted.push_back(convert(values_[i][source]));
            begin = end;
        }
        return paragraphs;
    }

private:
    // Remembers the values a start of an element of no paragraph role gives
    // inside a run.
    void remember_values(const XmlEvent& element);

    std::array<RunValueSource, N> sources_;
    bool in_paragraph_ = false;
    bool in_run_ = false;
    bool in_text_ = false;
    bool run_has_text_ = false;
    bool text_has_content_ = false;
    std::uint64_t run_count_ = 0;
    // the open paragraph's break positions lie past `breaks_begin_`
    ParagraphItems<std::uint64_t> line_breaks_;
    std::size_t breaks_begin_ = 0;
    std::array<Value, N> remembered_{};
    // The values of every stored run, all sources together, in one list cut
    // into paragraphs by `paragraph_ends_`, so a paragraph costs no list of
    // its own until the values are taken; runs of an unfinished paragraph
    // lie past the last end and are never taken.
    std::vector<std::array<Value, N>> values_;
    std::vector<std::size_t> paragraph_ends_;
    std::size_t paragraph_begin_ = 0;
};

// Every paragraph-level list of a shape summary.
struct ParagraphLists {
    std::vector<std::string> paragraphs;
    ParagraphItems<std::string> runs;
    ParagraphItems<std::uint64_t> line_breaks;
    ParagraphItems<RunFormatting> formatting;
};

// Collects `ParagraphLists` from the events of one streaming pass, so the
// caller can feed the same events to collectors of its own. The text the
// events come from must outlive the collector.
class ParagraphListCollector {
public:
    ParagraphListCollector();
    void on_event(const XmlEvent& event);
    ParagraphLists take();

private:
    ParagraphTextCollector paragraphs_;
    RunTextCollector runs_;
    RunListCollector<5> run_lists_;
};

}  // namespace zandrel
