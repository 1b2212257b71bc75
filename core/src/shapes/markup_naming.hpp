// New shape markup is written with the prefixes `p` (PresentationML) and `a`
// (DrawingML). Where it goes into a slide, those prefixes must name the same
// namespaces as the slide's own markup around it. Nearly every slide binds
// both at its root and nowhere else, and the markup goes in as it is; a
// slide that binds DrawingML to another prefix (or as the default namespace)
// gets the markup's DrawingML elements renamed to that prefix, and one that
// binds it nowhere there gets a declaration on each outermost DrawingML
// element of the markup. The shape tree and its groups are found by their
// `p:` names, so `p` itself has to be the slide's PresentationML prefix.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace zandrel {

inline constexpr std::string_view presentationml_namespace =
    "http://schemas.openxmlformats.org/presentationml/2006/main";
inline constexpr std::string_view presentationml_strict_namespace = "http://purl.oclc.org/ooxml/presentationml/main";

// InvalidInput "shapes can only be added where the slide names PresentationML
// with the prefix p" unless the slide's root element is named with `p`.
// Cheap: looks at the root start tag only.
Status check_presentationml_prefix(std::string_view slide);

class MarkupNaming {
public:
    // The naming for markup inserted at `offset` of `slide`, a place between
    // two pieces of markup in an element's content. Reads the slide as events
    // up to there unless the root declares `p` and `a` as PresentationML and
    // DrawingML and no later text declares either prefix. Errors:
    //   the InvalidInput of `check_presentationml_prefix` when `p` does not
    //     name PresentationML (either form) at `offset`;
    //   Xml from the reader for a slide malformed before `offset`, and Xml
    //     "offset {offset} lies inside markup" when no event starts there.
    static Result<MarkupNaming> at(std::string_view slide, std::size_t offset);

    // Whether the markup goes in unchanged.
    bool is_plain() const { return drawingml_prefix_ == "a" && !declared_namespace_; }

    // `markup` (written with `p` and `a`, well-formed and complete) named for
    // its place. Xml from the reader when it is not well-formed.
    Result<std::string> apply(std::string_view markup) const;

private:
    MarkupNaming() = default;

    std::string drawingml_prefix_ = "a";                    // "" for the default namespace
    std::optional<std::string_view> declared_namespace_;  // declared as `a` where set
};

}  // namespace zandrel
