// Checks on markup the library writes: that it reads to its end with every
// element closed, and which elements lie at one depth.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "xml_tokenizer.hpp"

namespace zandrel::testing {

inline void expect_well_formed(std::string_view xml) {
    XmlStreamReader reader(xml);
    for (;;) {
        auto event = reader.next();
        ASSERT_TRUE(event.ok()) << event.error().display() << "\n" << xml;
        if (event->kind == XmlEventKind::EndOfInput) break;
    }
    EXPECT_EQ(reader.open_depth(), 0u) << xml;
}

// The names of the elements that start with `depth` elements open around
// them (0: the root, 1: its children), in document order.
inline std::vector<std::string> element_names_at_depth(std::string_view xml, std::size_t depth) {
    std::vector<std::string> names;
    XmlStreamReader reader(xml);
    for (;;) {
        const std::size_t open = reader.open_depth();
        auto event = reader.next();
        if (!event.ok() || event->kind == XmlEventKind::EndOfInput) return names;
        if (event->is_element_start() && open == depth) names.emplace_back(event->name);
    }
}

}  // namespace zandrel::testing
