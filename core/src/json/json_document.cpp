#include "json_document.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

namespace zandrel {
namespace {

// Feeds the text to nlohmann's lexer and counts the bytes it has taken. The
// lexer takes each byte once; when a SAX callback fires it has taken exactly
// the token, except after a number, which it ends by taking one byte more.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, std::size_t* taken) : at_(at), taken_(taken) {}

    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++at_;
        ++*taken_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

private:
    const char* at_;
    std::size_t* taken_;
};

// nlohmann's description of an error without its exception-name lead and
// its own position, which the caller words as the other messages do.
std::string description_of(std::string_view what) {
    if (what.starts_with("[json.exception.")) {
        if (std::size_t end = what.find("] "); end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    if (what.starts_with("parse error")) {
        if (std::size_t colon = what.find(": "); colon != std::string_view::npos) what.remove_prefix(colon + 2);
    }
    return std::string(what);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Builds the tree from the SAX events. Containers being filled are kept on
// a stack of pointers: each is the last item of the one below it, and
// nothing is added to a container while one inside it is open, so the
// pointers stay valid.
class TreeBuilder {
public:
    using Json = nlohmann::json;

    TreeBuilder(std::string_view text, const std::size_t& taken) : text_(text), taken_(taken) {}

    bool null() { return add(scalar(JsonKind::Null, last_taken())); }
    bool boolean(bool value) {
        JsonNode node = scalar(JsonKind::Boolean, last_taken());
        node.boolean = value;
        return add(std::move(node));
    }
    bool number_integer(Json::number_integer_t value) {
        if (value >= 0) return number_unsigned(static_cast<std::uint64_t>(value));
        JsonNode node = scalar(JsonKind::NegativeInteger, number_end());
        node.negative = value;
        return add(std::move(node));
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        JsonNode node = scalar(JsonKind::Unsigned, number_end());
        node.unsigned_value = value;
        return add(std::move(node));
    }
    bool number_float(Json::number_float_t value, const Json::string_t&) {
        JsonNode node = scalar(JsonKind::Float, number_end());
        node.number = value;
        return add(std::move(node));
    }
    bool string(Json::string_t& value) {
        JsonNode node = scalar(JsonKind::String, last_taken());
        node.text = std::move(value);
        return add(std::move(node));
    }
    bool binary(Json::binary_t&) { return true; }  // only binary formats have these

    bool start_object(std::size_t) { return open(JsonKind::Object); }
    bool key(Json::string_t& name) {
        open_.back()->keys.push_back({std::move(name), last_taken()});
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(JsonKind::Array); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t bytes_read, const std::string&, const nlohmann::detail::exception& error) {
        // `bytes_read` counts the byte that failed, or one past the end
        error_ = json_error_at(text_, std::max<std::size_t>(bytes_read, 1) - 1, description_of(error.what()));
        return false;
    }

    Result<JsonDocument> finish(bool parsed) && {
        // every callback that stops the parser leaves its error
        if (!parsed) return std::move(*error_);
        return JsonDocument{text_, std::move(root_)};
    }

private:
    std::size_t last_taken() const { return std::max<std::size_t>(taken_, 1) - 1; }

    // A number's last digit: the last byte taken, unless that is the byte
    // after the number (JSON numbers end in a digit, and the byte after a
    // number in well-formed text is never one).
    std::size_t number_end() const {
        std::size_t last = last_taken();
        return is_digit(text_[last]) ? last : last - 1;
    }

    static JsonNode scalar(JsonKind kind, std::size_t offset) {
        JsonNode node;
        node.kind = kind;
        node.offset = offset;
        return node;
    }

    JsonNode* add(JsonNode node) {
        if (open_.empty()) {
            root_ = std::move(node);
            return &root_;
        }
        open_.back()->items.push_back(std::move(node));
        return &open_.back()->items.back();
    }

    bool open(JsonKind kind) {
        if (open_.size() == max_json_depth) {
            error_ = json_error_at(text_, last_taken(), "recursion limit exceeded");
            return false;
        }
        open_.push_back(add(scalar(kind, last_taken())));
        return true;
    }

    bool close() {
        open_.back()->offset = last_taken();
        open_.pop_back();
        return true;
    }

    std::string_view text_;
    const std::size_t& taken_;
    JsonNode root_;
    std::vector<JsonNode*> open_;
    std::optional<ZandrelError> error_;
};

}  // namespace

Result<JsonDocument> parse_json_document(std::string_view text) {
    std::size_t taken = 0;
    TreeBuilder builder(text, taken);
    CountingIterator first(text.data(), &taken);
    CountingIterator last(text.data() + text.size(), &taken);
    const bool parsed = nlohmann::json::sax_parse(first, last, &builder);
    return std::move(builder).finish(parsed);
}

ZandrelError json_error_at(std::string_view text, std::size_t offset, std::string message) {
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    message += " at line " + std::to_string(line) + " column " + std::to_string(offset - line_start + 1);
    return ZandrelError::invalid_input(std::move(message));
}

}  // namespace zandrel
