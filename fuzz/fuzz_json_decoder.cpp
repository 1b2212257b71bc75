// Fuzzes the typed JSON decoder with a nested record: a list of tagged
// records holding optionals, maps, lists and bounded integers.
//
// Properties: no input crashes; the tree accepts exactly what nlohmann's own
// parser accepts, except nesting beyond the limit; every refusal is
// InvalidInput and ends with a position inside the text (or one past it).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "json_decoder.hpp"

namespace {

using namespace zandrel;

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

struct Spacing {
    std::optional<double> value;
    std::int64_t points = 0;
    static constexpr auto fields = field_table(field("value", &Spacing::value),
                                               bounded_field("points", &Spacing::points, -1000, 1000, "points"));
};
struct Move {
    static constexpr std::string_view tag = "move";
    std::uint64_t slide_index = 0;
    std::vector<std::int64_t> offsets;
    static constexpr auto fields =
        field_table(field("slide_index", &Move::slide_index), defaulted_field("offsets", &Move::offsets));
};
struct Format {
    static constexpr std::string_view tag = "format";
    std::optional<std::string> name;
    bool bold = false;
    std::map<std::string, Spacing, std::less<>> spacing;
    static constexpr auto fields = field_table(required_field("name", &Format::name), defaulted_field("bold", &Format::bold),
                                               defaulted_field("spacing", &Format::spacing));
};
struct Edit {
    static constexpr std::string_view tag_key = "type";
    std::variant<Move, Format> alternatives;
};

// "... at line L column C" with L and C naming a byte of the text or the
// place just past its end.
bool positioned_within(std::string_view message, std::string_view text) {
    const std::size_t at = message.rfind(" at line ");
    const std::size_t column_at = message.rfind(" column ");
    if (at == std::string_view::npos || column_at == std::string_view::npos || column_at < at) return false;
    const std::size_t line = std::strtoull(std::string(message.substr(at + 9)).c_str(), nullptr, 10);
    const std::size_t column = std::strtoull(std::string(message.substr(column_at + 8)).c_str(), nullptr, 10);
    std::size_t line_start = 0;
    for (std::size_t l = 1; l < line; ++l) {
        line_start = text.find('\n', line_start);
        if (line_start == std::string_view::npos) return false;
        ++line_start;
    }
    const std::size_t line_end = std::min(text.find('\n', line_start), text.size());
    return line >= 1 && column >= 1 && line_start + column - 1 <= line_end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    Result<JsonDocument> document = parse_json_document(text);
    const bool accepted = nlohmann::json::accept(text);
    if (document)
        require(accepted, "the tree accepts only JSON");
    else
        require(!accepted || document.error().detail.starts_with("recursion limit exceeded"),
                "the tree refuses only what is not JSON or too deep");

    Result<std::vector<Edit>> edits = decode_json<std::vector<Edit>>(text);
    if (!edits) {
        require(edits.error().kind == ErrorKind::InvalidInput, "refusals are invalid input");
        require(positioned_within(edits.error().detail, text), "refusals name a place in the text");
    }
    return 0;
}
