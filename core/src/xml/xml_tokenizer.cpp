/*
 * Splits XML text into a stream of events: text runs, start, empty and end elements, comments,
 * CDATA, document types, declarations, processing instructions and references, and also reads a
 * start tag's attribute list and resolves references in text. `BasicXmlReader::next` looks at the
 * byte at `position_`: "<" goes to `read_markup`, which picks an end tag, a "<!" construct, a "<?"
 * construct or a start tag; "&" goes to `read_reference`; anything else is a text run. The reader
 * keeps `position_`, a stack `open_names_` of unclosed element names that each end tag must match,
 * and `failure_`, which once set is returned by every later call. `XmlAttributeIterator` walks the
 * attribute slice of a start tag event and remembers the keys it has seen in order to report
 * duplicates.
 */
#include "xml_tokenizer.hpp"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "byte_scan.hpp"
#include "xml_chars.hpp"

namespace zandrel {
namespace {

// Only the four XML separator bytes count; other Unicode spaces are ordinary bytes here.
bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Appended to every reader error, so each failure points at the "<" or "&" that began the bad
// construct.
std::string offset_suffix(std::size_t offset) { return " at offset " + std::to_string(offset); }

enum class PrefixMatch { Yes, Truncated, No };

// Distinguishes markup cut off by the end of input from markup that is wrong.
PrefixMatch match_prefix(std::string_view rest, std::string_view prefix) {
    // When `rest` is shorter than the prefix, it can only be a cut-off copy of it. For example,
    // "<!-" against "<!--" gives Truncated, while "<!x" gives No.
    if (rest.size() >= prefix.size()) return rest.starts_with(prefix) ? PrefixMatch::Yes : PrefixMatch::No;
    return prefix.starts_with(rest) ? PrefixMatch::Truncated : PrefixMatch::No;
}

// Names are taken as written, whatever their bytes (parts in other encodings
// must still stream through), except that a quote would make a rebuilt tag
// read back differently. A table: every start tag's name is read byte by byte.
constexpr auto name_chars = [] {
    // Every byte is allowed by default, including those at 0x80 and above, so only the listed
    // separators end a name.
    std::array<bool, 256> table{};
    table.fill(true);
    for (unsigned char c : std::string_view(" \t\n\r/><\"'")) table[c] = false;
    return table;
}();

bool is_name_char(char c) { return name_chars[static_cast<unsigned char>(c)]; }

// The bytes that end a stretch of a start tag outside quoted values: its
// end, a quote opening a value, or a "<" that breaks it.
bool is_tag_stop(char c) { return c == '>' || c == '<' || c == '"' || c == '\''; }

// Offset of the ">" that ends a start tag, or of a "<" that breaks it, from
// `from` on, skipping quoted values (a value may hold either); `size` when
// the input ends first, inside a value or not. Start tags are most of a
// part's bytes, so sixteen bytes are tested at once where the processor
// allows, every quote and stop of a block taken from the same masks; nothing
// past `size` is read.
inline std::size_t find_tag_end(const char* data, std::size_t from, std::size_t size) {
    // Zero outside a value; otherwise the quote byte that will close the current value.
    char quote = 0;  // the quote of the value being skipped
#if defined(__SSE2__)
    const __m128i gt = _mm_set1_epi8('>');
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i double_quote = _mm_set1_epi8('"');
    const __m128i single_quote = _mm_set1_epi8('\'');
    // Only whole 16-byte blocks are read here. The scalar loop below finishes the tail and keeps
    // the quote state carried over from the last block.
    for (; from + 16 <= size; from += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const auto ends = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, gt), _mm_cmpeq_epi8(block, lt))));
        const auto doubles = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, double_quote)));
        const auto singles = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, single_quote)));
        // One bit per byte of the block that is ">", "<" or a quote. Bits are cleared as the scan
        // passes them.
        unsigned ahead = ends | doubles | singles;  // stops of the block not passed yet
        for (;;) {
            // Inside a value only the matching quote matters, so a ">" or the other quote within
            // it is passed over.
            const unsigned wanted = quote == 0 ? ahead : ahead & (quote == '"' ? doubles : singles);
            if (wanted == 0) break;
            // Isolates the lowest set bit: for example, wanted 0b10100 gives 0b100.
            const unsigned bit = wanted & -wanted;
            // Clears that bit and every bit below it, so the next round looks further on. For
            // example, ahead 0b10110 with bit 0b100 becomes 0b10000.
            ahead &= ~(bit | (bit - 1));
            if (quote != 0) {
                quote = 0;
            } else if (ends & bit) {
                // The bit's index is the stop's offset within the block.
                return from + static_cast<std::size_t>(std::countr_zero(bit));
            } else {
                // A quote outside a value opens one, and that same quote byte will close it.
                quote = (doubles & bit) ? '"' : '\'';
            }
        }
    }
#endif
    for (; from < size; ++from) {
        const char c = data[from];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '>' || c == '<') {
            return from;
        } else if (c == '"' || c == '\'') {
            quote = c;
        }
    }
    // `size` means no stop was found; callers check for it before reading `data[p]`.
    return size;
}

// A reference name runs until ";" ends it or until a byte that cannot be part of one (markup,
// quotes, whitespace) cuts it short.
bool is_reference_name_char(char c) {
    switch (c) {
    case ';': case '<': case '&': case '>': case '"': case '\'':
    case ' ': case '\t': case '\n': case '\r':
        return false;
    default:
        return true;
    }
}

// The XML Char ranges: the C0 controls other than tab, LF and CR are excluded, as are the
// surrogates and U+FFFE and U+FFFF.
bool is_xml_char(std::uint32_t code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

}  // namespace

// ---- attributes -------------------------------------------------------------

bool XmlAttributeIterator::seen_before(std::string_view key) {
    // The first keys are checked in the fixed inline array and the rest in the overflow vector. A
    // new key is recorded where the next free slot is, and `seen_count_` counts every key
    // recorded.
    for (std::size_t i = 0; i < seen_count_ && i < seen_inline_.size(); ++i)
        if (seen_inline_[i] == key) return true;
    for (std::string_view seen : seen_overflow_)
        if (seen == key) return true;
    if (seen_count_ < seen_inline_.size())
        seen_inline_[seen_count_] = key;
    else
        seen_overflow_.push_back(key);
    ++seen_count_;
    return false;
}

std::optional<Result<XmlAttribute>> XmlAttributeIterator::next() {
    const std::size_t size = text_.size();
    std::size_t p = position_;
    while (p < size && is_xml_space(text_[p])) ++p;
    if (p >= size) {
        position_ = p;
        return std::nullopt;
    }
    // After a malformed entry, carry on at the next whitespace outside quotes.
    auto resync = [&](std::size_t from) {
        while (from < size && !is_xml_space(text_[from])) {
            char c = text_[from];
            if (c == '"' || c == '\'') {
                // A quote with no partner skips to the end, so the next call reports no more
                // attributes.
                std::size_t close = text_.find(c, from + 1);
                from = close == std::string_view::npos ? size : close + 1;
            } else {
                ++from;
            }
        }
        position_ = from;
    };

    const std::size_t key_start = p;
    bool invalid_key = false;  // a quote, "<" or ">" in it
    for (; p < size && !is_xml_space(text_[p]) && text_[p] != '='; ++p) invalid_key |= is_tag_stop(text_[p]);
    const std::string_view key = text_.substr(key_start, p - key_start);
    // This happens when an entry starts with "=". For example, ` ="x" b="1"` reports the nameless
    // entry, resyncs past "x", and then reads b.
    if (key.empty()) {
        resync(p + 1);
        return Result<XmlAttribute>(ZandrelError::xml("attribute without a name"));
    }
    if (invalid_key) {
        // a quote in the key opened a quoted section for the tag scanner too;
        // skipping from the key's start pairs the quotes the same way
        resync(key_start);
        return Result<XmlAttribute>(ZandrelError::xml("invalid attribute name " + std::string(key)));
    }
    while (p < size && is_xml_space(text_[p])) ++p;
    // `position_` stops at the next token, so it is read as a new key. For example, `a b="1"`
    // reports a without a value and then yields b.
    if (p >= size || text_[p] != '=') {
        position_ = p;
        return Result<XmlAttribute>(ZandrelError::xml("attribute " + std::string(key) + " has no value"));
    }
    ++p;
    while (p < size && is_xml_space(text_[p])) ++p;
    if (p >= size || (text_[p] != '"' && text_[p] != '\'')) {
        resync(p);
        return Result<XmlAttribute>(
            ZandrelError::xml("attribute " + std::string(key) + " value is not quoted"));
    }
    const char quote = text_[p];
    // `find_byte` gives `size` when the quote is absent, hence the `>= size` test.
    const std::size_t close = find_byte(text_.data(), p + 1, size, quote);
    if (close >= size) {
        position_ = size;
        return Result<XmlAttribute>(
            ZandrelError::xml("attribute " + std::string(key) + " value has no closing quote"));
    }
    // The position advances before the duplicate check, so a duplicate error still moves past its
    // value.
    position_ = close + 1;
    if (seen_before(key))
        return Result<XmlAttribute>(ZandrelError::xml("duplicate attribute " + std::string(key)));
    // The value is kept raw, without resolving references; the quote byte is returned so a rebuilt
    // tag can use the same one.
    return Result<XmlAttribute>(XmlAttribute{key, text_.substr(p + 1, close - p - 1), quote});
}

// ---- reader -----------------------------------------------------------------

std::string_view trim_xml_space(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_xml_space(text[begin])) ++begin;
    while (end > begin && is_xml_space(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}


// Events other than text pass through unchanged; text made only of whitespace yields nothing.
std::optional<XmlEvent> trim_text_event(const XmlEvent& event) {
    if (event.kind != XmlEventKind::Text) return event;
    const std::string_view trimmed = trim_xml_space(event.content);
    if (trimmed.empty()) return std::nullopt;
    XmlEvent out = event;
    // The offset follows the trimmed start. For example, content "  hi " at offset 10 becomes "hi"
    // at offset 12.
    out.offset += static_cast<std::size_t>(trimmed.data() - event.content.data());
    out.raw = trimmed;
    out.content = trimmed;
    return out;
}

template <XmlTextMode Mode>
ZandrelError BasicXmlReader<Mode>::fail(std::string message) {
    // Storing the error makes the reader stop for good: `next` returns it on every later call.
    failure_ = ZandrelError::xml(std::move(message));
    return *failure_;
}

template <XmlTextMode Mode>
Result<XmlEvent> BasicXmlReader<Mode>::next() {
    if (failure_) return *failure_;
    const std::size_t size = text_.size();
    const char* data = text_.data();
    // The loop only repeats in trimming mode, when a whitespace-only run was dropped.
    while (position_ < size) {
        const char c = data[position_];
        if (c == '<') return read_markup();
        if (c == '&') return read_reference();
        const std::size_t start = position_;
        // The inner search bounds the outer one, so the run ends at whichever of "<" or "&" comes
        // first. For "ab&c<d" from 0, "<" is at 4 and "&" at 2, so the run ends at 2.
        const std::size_t end = find_byte(data, start, find_byte(data, start, size, '<'), '&');
        position_ = end;
        const std::string_view piece = text_.substr(start, end - start);
        XmlEvent event;
        event.kind = XmlEventKind::Text;
        event.raw = piece;
        event.content = piece;
        event.offset = start;
        if constexpr (Mode == XmlTextMode::Trimming) {
            std::optional<XmlEvent> trimmed = trim_text_event(event);
            if (!trimmed) continue;
            return *trimmed;
        }
        return event;
    }
    // At the end of input a default event at offset `size` is returned, and `position_` does not
    // move, so later calls return it again.
    XmlEvent end;
    end.offset = size;
    return end;
}

template <XmlTextMode Mode>
Result<XmlEvent> BasicXmlReader<Mode>::read_markup() {
    const std::size_t start = position_;
    // A "<" as the last byte has no second byte to dispatch on.
    if (start + 1 >= text_.size())
        return fail("unexpected end of input inside markup" + offset_suffix(start));
    switch (text_[start + 1]) {
    case '/': return read_end_tag(start);
    case '!': return read_bang(start);
    case '?': return read_question(start);
    default: return read_start_tag(start);
    }
}

template <XmlTextMode Mode>
Result<XmlEvent> BasicXmlReader<Mode>::read_start_tag(std::size_t start) {
    const std::size_t size = text_.size();
    const char* data = text_.data();
    const std::size_t name_start = start + 1;
    std::size_t p = name_start;
    while (p < size && is_name_char(data[p])) ++p;
    const std::size_t name_end = p;
    // The name ran to the end of the text, so no ">" can follow.
    if (p >= size) return fail("unexpected end of input inside start tag" + offset_suffix(start));
    const char after_name = data[p];
    if (after_name == '<') return fail("unexpected '<' inside tag" + offset_suffix(start));
    // An empty name is reported as missing. Since `is_name_char` rejects only whitespace, "/",
    // ">", "<" and quotes, the only other stop that can follow the name is a quote, which the next
    // check rejects: `<a"x">` is an invalid name.
    if (name_end == name_start && (is_xml_space(after_name) || after_name == '>' || after_name == '/'))
        return fail("missing element name" + offset_suffix(start));
    if (!(is_xml_space(after_name) || after_name == '>' || after_name == '/'))
        return fail("invalid element name" + offset_suffix(start));
    // Find the closing ">" outside quoted values; a "<" outside quotes means
    // the tag was never closed.
    p = find_tag_end(data, p, size);
    if (p >= size) return fail("unexpected end of input inside start tag" + offset_suffix(start));
    if (data[p] == '<') return fail("unexpected '<' inside tag" + offset_suffix(start));
    // The depth limit is checked for empty elements too, although only non-empty ones are pushed.
    if (open_names_.size() >= max_xml_element_depth)
        return fail("elements nested deeper than " + std::to_string(max_xml_element_depth) + " levels" +
                    offset_suffix(start));
    const std::size_t gt = p;
    // A "/" right before ">" marks an empty element. Quoted values were skipped, so in `<a b="/">`
    // the byte before ">" is the quote.
    const bool empty = data[gt - 1] == '/';
    const std::size_t body_end = empty ? gt - 1 : gt;

    XmlEvent event;
    event.kind = empty ? XmlEventKind::EmptyElement : XmlEventKind::StartElement;
    event.raw = text_.substr(start, gt + 1 - start);
    event.name = text_.substr(name_start, name_end - name_start);
    // The slice starts right after the name, leading whitespace included, and stops before a
    // trailing "/".
    event.attributes = text_.substr(name_end, body_end - name_end);
    event.offset = start;
    position_ = gt + 1;
    // Empty elements get no end tag, so only start tags go on the stack that `read_end_tag`
    // checks.
    if (!empty) open_names_.push_back(event.name);
    return event;
}

template <XmlTextMode Mode>
Result<XmlEvent> BasicXmlReader<Mode>::read_end_tag(std::size_t start) {
    const std::size_t name_start = start + 2;
    // end tags are short: an inline scan beats a library call
    const std::size_t gt = find_byte(text_.data(), name_start, text_.size(), '>');
    if (gt >= text_.size()) return fail("unexpected end of input inside end tag" + offset_suffix(start));
    std::size_t name_end = gt;
    while (name_end > name_start && is_xml_space(text_[name_end - 1])) --name_end;
    const std::string_view name = text_.substr(name_start, name_end - name_start);
    if (name.empty() || is_xml_space(name.front()))
        return fail("missing element name" + offset_suffix(start));
    if (open_names_.empty())
        return fail("unmatched end tag </" + std::string(name) + ">" + offset_suffix(start));
    // Only the innermost open element may be closed, which keeps start and end tags properly
    // nested.
    if (open_names_.back() != name)
        return fail("mismatched end tag: expected </" + std::string(open_names_.back()) + ">, found </" +
                    std::string(name) + ">" + offset_suffix(start));
    open_names_.pop_back();
    XmlEvent event;
    event.kind = XmlEventKind::EndElement;
    event.raw = text_.substr(start, gt + 1 - start);
    event.name = name;
    event.offset = start;
    position_ = gt + 1;
    return event;
}

template <XmlTextMode Mode>
Result<XmlEvent> BasicXmlReader<Mode>::read_bang(std::size_t start) {
    const std::string_view rest = text_.substr(start);
    XmlEvent event;
    event.offset = start;
    auto delimited = [&](std::size_t open_size, std::string_view close, XmlEventKind kind,
                         const char* what) -> Result<XmlEvent> {
        // The search begins after the opener, so "<!-->" does not close itself; it needs a later
        // "-->".
        const std::size_t end = text_.find(close, start + open_size);
        if (end == std::string_view::npos)
            return fail(std::string("unexpected end of input inside ") + what + offset_suffix(start));
        event.kind = kind;
        event.content = text_.substr(start + open_size, end - start - open_size);
        event.raw = text_.substr(start, end + close.size() - start);
        position_ = end + close.size();
        return event;
    };

    // All three openers are tried before reporting truncation, so "<!-" at the end of input is
    // reported as cut off rather than unknown.
    const PrefixMatch comment = match_prefix(rest, "<!--");
    if (comment == PrefixMatch::Yes) return delimited(4, "-->", XmlEventKind::Comment, "comment");
    const PrefixMatch cdata = match_prefix(rest, "<![CDATA[");
    if (cdata == PrefixMatch::Yes) return delimited(9, "]]>", XmlEventKind::CData, "CDATA section");
    const PrefixMatch doctype = match_prefix(rest, "<!DOCTYPE");
    if (doctype == PrefixMatch::Yes) {
        // Skip the name, identifiers and internal subset without interpreting
        // them: only quotes and brackets decide where the declaration ends.
        const std::size_t size = text_.size();
        // Nine is the length of "<!DOCTYPE". It must be followed by whitespace, so "<!DOCTYPEX" is
        // unknown markup.
        std::size_t p = start + 9;
        if (p < size && !is_xml_space(text_[p])) return fail("unknown markup" + offset_suffix(start));
        while (p < size && is_xml_space(text_[p])) ++p;
        const std::size_t content_start = p;
        // A ">" ends the declaration only outside quotes and outside the bracketed internal
        // subset.
        std::size_t bracket_depth = 0;
        for (;;) {
            if (p >= size) return fail("unexpected end of input inside document type" + offset_suffix(start));
            const char c = text_[p];
            if (c == '"' || c == '\'') {
                const std::size_t close = text_.find(c, p + 1);
                if (close == std::string_view::npos)
                    return fail("unexpected end of input inside document type" + offset_suffix(start));
                p = close + 1;
                continue;
            }
            if (c == '[') ++bracket_depth;
            // A "]" with no matching "[" is ignored rather than letting the depth wrap around.
            if (c == ']' && bracket_depth > 0) --bracket_depth;
            if (c == '>' && bracket_depth == 0) break;
            ++p;
        }
        event.kind = XmlEventKind::DocType;
        // The content leaves out the keyword, the whitespace after it and the final ">".
        event.content = text_.substr(content_start, p - content_start);
        event.raw = text_.substr(start, p + 1 - start);
        position_ = p + 1;
        return event;
    }
    if (comment == PrefixMatch::Truncated || cdata == PrefixMatch::Truncated ||
        doctype == PrefixMatch::Truncated)
        return fail("unexpected end of input inside markup" + offset_suffix(start));
    return fail("unknown markup" + offset_suffix(start));
}

template <XmlTextMode Mode>
Result<XmlEvent> BasicXmlReader<Mode>::read_question(std::size_t start) {
    // The search starts after "<?", so in "<?>" the "?" of the opener cannot close it.
    const std::size_t end = text_.find("?>", start + 2);
    if (end == std::string_view::npos)
        return fail("unexpected end of input inside processing instruction" + offset_suffix(start));
    XmlEvent event;
    event.content = text_.substr(start + 2, end - start - 2);
    // Only a target of exactly "xml", case-sensitive, makes a declaration: "<?xml-stylesheet
    // ...?>" is a processing instruction.
    const bool declaration = event.content.starts_with("xml") &&
                             (event.content.size() == 3 || is_xml_space(event.content[3]));
    event.kind = declaration ? XmlEventKind::Declaration : XmlEventKind::ProcessingInstruction;
    event.raw = text_.substr(start, end + 2 - start);
    event.offset = start;
    position_ = end + 2;
    return event;
}

template <XmlTextMode Mode>
Result<XmlEvent> BasicXmlReader<Mode>::read_reference() {
    const std::size_t start = position_;
    const std::size_t size = text_.size();
    std::size_t p = start + 1;
    while (p < size && is_reference_name_char(text_[p])) ++p;
    if (p >= size) return fail("unexpected end of input inside reference" + offset_suffix(start));
    // The reference must end with ";" and have a non-empty name. So "&;" is invalid, and "&a b;"
    // is invalid because the space stops the name.
    if (text_[p] != ';' || p == start + 1) return fail("invalid reference" + offset_suffix(start));
    XmlEvent event;
    event.name = text_.substr(start + 1, p - start - 1);
    // Character references are only classified here; decoding them is left to
    // `decode_char_reference`.
    event.kind = event.name.front() == '#' ? XmlEventKind::CharReference : XmlEventKind::EntityReference;
    event.raw = text_.substr(start, p + 1 - start);
    event.offset = start;
    position_ = p + 1;
    return event;
}

// The member templates are defined in this file, so these two instantiations are the only modes
// callers can link against.
template class BasicXmlReader<XmlTextMode::Streaming>;
template class BasicXmlReader<XmlTextMode::Trimming>;

// ---- references and text ----------------------------------------------------

std::optional<char> predefined_entity(std::string_view name) {
    // Only the five predefined entities resolve; any other name gives nothing.
    if (name == "lt") return '<';
    if (name == "gt") return '>';
    if (name == "amp") return '&';
    if (name == "quot") return '"';
    if (name == "apos") return '\'';
    return std::nullopt;
}

std::optional<std::string> decode_char_reference(std::string_view name) {
    if (name.size() < 2 || name[0] != '#') return std::nullopt;
    // Only a lowercase "x" marks hex. "#X41" fails because "X" is not a decimal digit.
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return std::nullopt;
    std::uint32_t code = 0;
    for (char c : digits) {
        std::uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else return std::nullopt;
        // For example, "#x41" gives 4, then 4*16+1 = 65, which is "A".
        code = code * (hex ? 16 : 10) + digit;
        // The bound holds before each multiply, so code*16+15 stays far below the 32-bit limit.
        if (code > 0x10FFFF) return std::nullopt;  // also keeps the next step from overflowing
    }
    // Values outside the XML Char ranges are refused even when they are valid code points, such as
    // U+0 or a surrogate.
    if (!is_xml_char(code)) return std::nullopt;
    std::string out;
    append_utf8(out, code);
    return out;
}

Result<std::string> unescape_xml(std::string_view raw) {
    std::string out;
    // The output is never longer than the input, because each reference is longer than the UTF-8
    // it produces.
    out.reserve(raw.size());
    std::size_t p = 0;
    while (p < raw.size()) {
        const std::size_t amp = raw.find('&', p);
        if (amp == std::string_view::npos) {
            out.append(raw.substr(p));
            break;
        }
        out.append(raw.substr(p, amp - p));
        // The search for ";" is not bounded by whitespace, so "&a b;" gives the name "a b" and
        // fails as an unknown entity.
        const std::size_t semicolon = raw.find(';', amp + 1);
        if (semicolon == std::string_view::npos)
            return ZandrelError::xml_text("unterminated reference in " + std::string(raw));
        const std::string_view name = raw.substr(amp + 1, semicolon - amp - 1);
        // An empty name, as in "&;", fails this test and falls through to the unknown-entity
        // error.
        if (!name.empty() && name[0] == '#') {
            std::optional<std::string> character = decode_char_reference(name);
            if (!character)
                return ZandrelError::xml_text("invalid character reference &" + std::string(name) + ";");
            out.append(*character);
        } else if (std::optional<char> character = predefined_entity(name)) {
            out.push_back(*character);
        } else {
            return ZandrelError::xml_text("unknown entity reference &" + std::string(name) + ";");
        }
        p = semicolon + 1;
    }
    return out;
}

}  // namespace zandrel
