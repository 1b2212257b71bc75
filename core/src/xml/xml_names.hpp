// XML names: what may stand as an element or attribute name, or as a value
// that must be one (a guide name a formula refers to).
#pragma once

#include <string_view>

namespace zandrel {

// True when `text` is UTF-8 matching the XML 1.0 (fifth edition) `Name`
// production: a NameStartChar followed by NameChars. The empty text, a
// leading digit, "-" or ".", and any quote, "<", "&" or space make it false,
// so a name never needs escaping inside an attribute value.
bool is_xml_name(std::string_view text);

}  // namespace zandrel
