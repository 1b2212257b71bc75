// The namespace declarations in force while a part streams, so that markup
// written into the part can name its elements with the prefixes the part
// itself binds there.
//
// Depths are those of the reader (`open_depth`): the content of an element
// whose start tag leaves the reader at depth d lies at depth d. Declarations
// are kept only for elements that carry some, and read from the raw
// attribute text already in the events, so following a part costs a search
// of each start tag's attributes for "xmlns". Malformed attributes are
// skipped, as every attribute walk here does.
//
// Not thread-safe; one per pass. Holds views into the part, which must
// outlive it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xml_tokenizer.hpp"

namespace zandrel {

class XmlNamespaceScope {
public:
    // For every event read, with the reader's open depth after it. An empty
    // element's declarations count for its own content, which is asked for
    // when it is expanded into a start and an end tag.
    void step(const XmlEvent& event, std::size_t depth);

    // The prefix ("" for the default namespace) that names one of `uris` (the
    // forms of one namespace) in the content at `content_depth` of the
    // element open there (for an end tag or an empty element: the reader's
    // depth after it plus one). `preferred` when it is bound to one of them
    // there, else the innermost prefix bound to one and not redeclared
    // further in; none when no prefix is. Valid for the element the last
    // step left open at that depth, or closed by it.
    std::optional<std::string_view> prefix_for(std::span<const std::string_view> uris, std::size_t content_depth,
                                               std::string_view preferred) const;

private:
    struct Binding {
        std::size_t depth;        // content depth of the declaring element
        std::string_view prefix;  // "" for xmlns="..."
        std::string uri;          // unescaped; "" undeclares
    };

    // Bindings of elements outside the scope asked for are left until an
    // element at their depth starts again.
    void forget_from(std::size_t depth);

    // Outermost first, in declaration order within an element.
    std::vector<Binding> bindings_;
};

}  // namespace zandrel
