/*
 * Finds the hidden sections of a text in one walk from the front. The walk keeps the next opening
 * of each kind, takes the earliest, and jumps past that section's closing. Because of this jump,
 * any opening inside a section is never taken as a section. The sections come out sorted and
 * apart, which lets `section_start` use a binary search.
 */
#include "xml_hidden_sections.hpp"

#include <algorithm>
#include <array>
#include <iterator>

namespace zandrel {

XmlHiddenSections::XmlHiddenSections(std::string_view text) {
    struct Kind {
        std::string_view opening;
        std::string_view closing;
        // Starts as a search of the whole text and is searched again only when a section has
        // passed over it.
        std::size_t next = std::string_view::npos;  // next opening at or after the walk's position
    };
    std::array<Kind, 3> kinds = {Kind{"<!--", "-->"}, Kind{"<![CDATA[", "]]>"}, Kind{"<?", "?>"}};
    for (Kind& kind : kinds) kind.next = text.find(kind.opening);
    std::size_t position = 0;
    for (;;) {
        // an opening passed over inside an earlier section is searched again
        // from the position, so every stretch is searched once per kind
        for (Kind& kind : kinds)
            if (kind.next != std::string_view::npos && kind.next < position)
                kind.next = text.find(kind.opening, position);
        const Kind& first = *std::min_element(kinds.begin(), kinds.end(),
                                              [](const Kind& a, const Kind& b) { return a.next < b.next; });
        // Stops once no kind has an opening left.
        if (first.next == std::string_view::npos) return;
        const std::size_t closing = text.find(first.closing, first.next + first.opening.size());
        // For "<!-- a --><?x?>" the comment gives [0, 10) and the walk resumes at 10. A section
        // without its closing runs to the end, and no later search finds anything after it.
        position = closing == std::string_view::npos ? text.size() : closing + first.closing.size();
        sections_.push_back({first.next, position});
    }
}

std::optional<std::size_t> XmlHiddenSections::section_start(std::size_t offset) const {
    // Finds the first section that starts after `offset`; the one before it is the only one that
    // could hold `offset`.
    auto after = std::upper_bound(sections_.begin(), sections_.end(), offset,
                                  [](std::size_t value, const Section& section) { return value < section.start; });
    if (after == sections_.begin()) return std::nullopt;
    const Section& section = *std::prev(after);
    // The end is exclusive, so for the section [5, 12) offset 11 gives 5 and offset 12 gives none.
    if (offset >= section.end) return std::nullopt;
    return section.start;
}

}  // namespace zandrel
