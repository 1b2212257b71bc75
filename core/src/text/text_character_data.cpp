/*
 * Gathers character data from a stream of XML events into one decoded stretch, and writes text
 * back as character data. `take` checks each text or CDATA piece for UTF-8. `append_piece` keeps a
 * lone piece as a view into the part, and switches to the reused buffer only when a second piece,
 * a carriage return or a reference arrives. `append_character_data` escapes only what a reader
 * would change.
 */
#include "text_character_data.hpp"

#include <optional>

#include "xml_chars.hpp"

namespace zandrel {
namespace {

// Gives the index within `text` of the byte that starts the first invalid sequence; ASCII bytes
// are stepped over without decoding.
std::optional<std::size_t> first_invalid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Step step = decode_utf8_step(text, i);
        if (!step.valid) return i;
        i += step.length;
    }
    return std::nullopt;
}

}  // namespace

Result<bool> DecodedTextStretch::take(const XmlEvent& event) {
    switch (event.kind) {
    case XmlEventKind::Text:
    case XmlEventKind::CData: {
        const std::string_view content = event.content;
        if (std::optional<std::size_t> bad = first_invalid_utf8(content)) {
            // The piece is a view into the part, so its distance from the part's start turns an
            // index in the piece into a part offset: a bad byte 3 into a piece at part byte 100 is
            // reported at 103.
            const auto at = static_cast<std::size_t>(content.data() - part_.data()) + *bad;
            return ZandrelError::xml_text("text is not valid UTF-8 at byte " + std::to_string(at));
        }
        append_piece(content);
        break;
    }
    case XmlEventKind::EntityReference:
    case XmlEventKind::CharReference: {
        // a character is at most four bytes, so no buffer is needed
        char character[4];
        std::size_t length = 1;
        if (std::optional<char> entity = predefined_entity(event.name)) {
            character[0] = *entity;
        } else if (std::optional<std::string> decoded = decode_char_reference(event.name)) {
            length = decoded->copy(character, sizeof character);
        } else {
            return false;
        }
        // Until now the text may live only as a view into the part, so it is copied into the
        // buffer before the character goes after it.
        if (!buffered_) {
            decoded_.assign(plain_);
            buffered_ = true;
        }
        decoded_.append(character, length);
        break;
    }
    default:
        return false;
    }
    if (pieces_++ == 0) begin_ = event.offset;
    end_ = event.offset + event.raw.size();
    return true;
}

void DecodedTextStretch::append_piece(std::string_view content) {
    const bool has_carriage_return = content.find('\r') != std::string_view::npos;
    if (pieces_ == 0 && !has_carriage_return) {
        plain_ = content;
        return;
    }
    if (!buffered_) {
        decoded_.assign(plain_);
        buffered_ = true;
    }
    if (has_carriage_return)
        append_with_line_feeds(decoded_, content);
    else
        decoded_.append(content);
}

void DecodedTextStretch::clear() {
    pieces_ = 0;
    plain_ = {};
    buffered_ = false;
    decoded_.clear();
}

void append_character_data(std::string& out, std::string_view text) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char* reference;
        if (c == '&') {
            reference = "&amp;";
        } else if (c == '<') {
            reference = "&lt;";
        } else if (c == '\r') {
            reference = "&#13;";
        } else if (c == '>') {
            // The text before the '>' is flushed first, so the "]]" check sees it together with
            // whatever `out` already ended with. With `out` ending in "a]" and `text` being "]>",
            // `out` becomes "a]]" and the '>' is written as "&gt;". Otherwise `from` stays on the
            // '>' and it goes out with the next span.
            out.append(text.substr(from, i - from));
            from = i;
            if (!out.ends_with("]]")) continue;
            reference = "&gt;";
        } else {
            continue;
        }
        out.append(text.substr(from, i - from));
        out.append(reference);
        from = i + 1;
    }
    out.append(text.substr(from));
}

}  // namespace zandrel
