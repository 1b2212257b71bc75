// Flat paragraph lists of the summaries as lists of lists, the form the
// records are written in, so tests can state them paragraph by paragraph.
#pragma once

#include <vector>

#include "paragraph_items.hpp"

namespace zandrel::testing {

template <class Item>
std::vector<std::vector<Item>> nested(const ParagraphItems<Item>& lists) {
    std::vector<std::vector<Item>> paragraphs;
    for (std::size_t i = 0; i < lists.paragraph_count(); ++i) {
        const auto items = lists.paragraph(i);
        paragraphs.emplace_back(items.begin(), items.end());
    }
    return paragraphs;
}

// One member of every run, paragraph by paragraph.
template <class Value>
std::vector<std::vector<Value>> nested(const ParagraphItems<RunFormatting>& lists, Value RunFormatting::*member) {
    std::vector<std::vector<Value>> paragraphs;
    for (std::size_t i = 0; i < lists.paragraph_count(); ++i) {
        auto& values = paragraphs.emplace_back();
        for (const RunFormatting& run : lists.paragraph(i)) values.push_back(run.*member);
    }
    return paragraphs;
}

template <class Item>
ParagraphItems<Item> flat(const std::vector<std::vector<Item>>& paragraphs) {
    ParagraphItems<Item> lists;
    for (const auto& items : paragraphs) {
        lists.items.insert(lists.items.end(), items.begin(), items.end());
        lists.ends.push_back(lists.items.size());
    }
    return lists;
}

}  // namespace zandrel::testing
