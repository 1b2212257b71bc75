// Lists a shape summary keeps per paragraph, stored flat: the items of every
// paragraph one after the other and where each paragraph's items end, so
// that a shape's lists cost a few allocations however many paragraphs it
// holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zandrel {

template <class Item>
struct ParagraphItems {
    std::vector<Item> items;
    std::vector<std::size_t> ends;  // per paragraph, where its items end in `items`

    std::size_t paragraph_count() const { return ends.size(); }
    std::span<const Item> paragraph(std::size_t index) const {
        const std::size_t begin = index == 0 ? 0 : ends[index - 1];
        return std::span<const Item>(items).subspan(begin, ends[index] - begin);
    }
    // `other`'s paragraphs after these.
    void append(const ParagraphItems& other) {
        const std::size_t base = items.size();
        items.insert(items.end(), other.items.begin(), other.items.end());
        for (const std::size_t end : other.ends) ends.push_back(base + end);
    }

    bool operator==(const ParagraphItems&) const = default;
};

// The formatting of one text-bearing run as its properties write it.
struct RunFormatting {
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<std::int64_t> font_size;
    std::optional<std::string> font_name;

    bool operator==(const RunFormatting&) const = default;
};

}  // namespace zandrel
