// Comments, CDATA sections and processing instructions of a text: the
// stretches where tag-like text is not markup, so a text scan that searches
// for tags must not take a hit inside one. They are found by one walk from
// the front, as a reader meets them ("<!--" to "-->", "<![CDATA[" to "]]>",
// "<?" to "?>"); one without its end runs to the end of the text.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace zandrel {

class XmlHiddenSections {
public:
    // Linear in the text; the text need not outlive the sections.
    explicit XmlHiddenSections(std::string_view text);

    // The offset of the "<" that opens the section holding `offset`, none
    // when `offset` lies outside every section.
    std::optional<std::size_t> section_start(std::size_t offset) const;
    bool hides(std::size_t offset) const { return section_start(offset).has_value(); }

private:
    struct Section {
        std::size_t start = 0;
        std::size_t end = 0;  // just past its closing text
    };
    std::vector<Section> sections_;  // in order, apart
};

}  // namespace zandrel
