// Which parts of a package are slides, and the order the presentation shows
// them in; the name tests and natural sort order of numbered part names.
// Reads only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "package_reader.hpp"
#include "result.hpp"
#include "zip_reader.hpp"

namespace zandrel {

// "ppt/slides/slide" + one or more ASCII digits + ".xml", nothing else.
bool is_slide_part(std::string_view name);
// "ppt/slideLayouts/slideLayout" + one or more ASCII digits + ".xml".
bool is_slide_layout_part(std::string_view name);

// The number of a name "ppt/slides/slide{n}.xml" whose n is an unsigned
// 64-bit decimal (optional "+", leading zeros allowed, no overflow).
std::optional<std::uint64_t> slide_number(std::string_view name);

// One piece of a natural sort key: a run of non-digits (std::string) or the
// value of a run of ASCII digits (0 when it does not fit in 64 bits). Text
// sorts before any number, texts byte-wise, numbers by value; keys compare
// piece by piece, a proper prefix first.
using NaturalChunk = std::variant<std::string, std::uint64_t>;
using NaturalKey = std::vector<NaturalChunk>;

NaturalKey natural_key(std::string_view name);

// The names sorted by `natural_key`, stable (slide2 before slide10).
std::vector<std::string> in_natural_order(std::vector<std::string> names);

// The slide parts in presentation order: the order of the presentation's
// slide list when it names exactly the slide parts that exist (each once);
// otherwise every slide part in natural name order (stable, so equal keys
// keep central-directory order). The presentation's relationship part is
// read as `reading` says: an operation that edits the slide it finds this way
// reads it strictly, so a damaged part cannot send the edit to another slide.
// Errors:
//   Zip when an entry cannot be opened (every entry is opened once), or when
//     ppt/presentation.xml exists but cannot be opened;
//   Io when ppt/presentation.xml cannot be read or decoded (`decode_part_text`:
//     "stream did not contain valid UTF-8" or "... UTF-16"), or when its
//     relationship part cannot be read or decoded;
//   Xml when ppt/presentation.xml is malformed, or (strictly) its
//     relationship part.
Result<std::vector<std::string>> slide_parts(const ZipReader& archive, PartReading reading);

// Element `index` of `slide_parts`; none at or past the end. Errors as
// `slide_parts`.
Result<std::optional<std::string>> slide_part_at_index(const ZipReader& archive, std::uint64_t index,
                                                       PartReading reading);

// A slide an edit rewrites: its part name and text.
struct SlideText {
    std::string part;
    std::string text;
};

// The slide at `index` in presentation order, read strictly as an edit
// needs it. Errors: those of `slide_parts` and `read_archive_text`;
// InvalidInput "slide index {index} was not found" or "slide part {name} was
// not found".
Result<SlideText> read_slide_at_index(const ZipReader& archive, std::uint64_t index);

// The unescaped values of every attribute longer than two characters ending
// in ":id" of every element of local name `element` (any prefix), in document
// order ("" for a value that does not unescape). Xml with the reader's
// message when the part is malformed.
Result<std::vector<std::string>> listed_relationship_ids(std::string_view xml, std::string_view element);

// `listed_relationship_ids` of the `sldId` elements.
Result<std::vector<std::string>> slide_relationship_ids_in_presentation(std::string_view presentation_xml);

}  // namespace zandrel
