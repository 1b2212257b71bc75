// The text of a text element as a reader of the part sees it, gathered while
// the part streams: consecutive text pieces, CDATA sections and references
// decoded and joined, together with the bytes they were read from, so that a
// rewrite can search the text and still leave it byte for byte.
//
// Not thread-safe; one per pass. Its buffer is reused from stretch to
// stretch, so a pass allocates only while stretches grow longer than any
// before.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "result.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {

class DecodedTextStretch {
public:
    // `part` is the text the events are read from; it must outlive this.
    explicit DecodedTextStretch(std::string_view part) : part_(part) {}

    // Adds the event to the stretch when it is character data: a text piece,
    // a CDATA section, or a reference to one of the five predefined entities
    // or to an XML character. False for every other event, and for other
    // references (they stand for text no reader without a DTD knows), which
    // the caller treats like markup. Line ends of pieces are read as a parser
    // reads them (CR LF and a lone CR as LF).
    // XmlText "text is not valid UTF-8 at byte {offset}" (offset in the part)
    // for a piece that is not UTF-8.
    Result<bool> take(const XmlEvent& event);

    bool empty() const { return pieces_ == 0; }
    // The decoded text; a view into the part while that is the same text.
    std::string_view text() const { return buffered_ ? std::string_view(decoded_) : plain_; }
    // The bytes of the part the stretch was read from.
    std::string_view raw() const { return part_.substr(begin_, end_ - begin_); }

    // Starts the next stretch.
    void clear();

private:
    void append_piece(std::string_view content);

    std::string_view part_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t pieces_ = 0;
    // a single piece without carriage returns is its own text and is not copied
    std::string_view plain_;
    bool buffered_ = false;
    std::string decoded_;
};

// `text` as character data that reads back as exactly `text`: "&" and "<"
// as references, ">" as one where it would close "]]", carriage returns as
// "&#13;" (a reader would turn them into line feeds); everything else as it
// is, so text that needed no escaping keeps its bytes. `out` is appended to
// and what it already ends with counts for the "]]" check.
void append_character_data(std::string& out, std::string_view text);

}  // namespace zandrel
