/*
 * Table-driven check of is_xml_name on UTF-8 byte strings. Letters, underscore and colon may start
 * a name, including non-ASCII letters and U+10000. Digits, hyphen, period and the middle dot may
 * only follow. An empty string, quotes, markup characters, whitespace, cut or overlong UTF-8 and
 * U+FFFE make the whole string fail.
 */
#include <string>

#include <gtest/gtest.h>

#include "xml_names.hpp"

namespace zandrel {
namespace {

TEST(XmlNames, NameProduction) {
    struct Case {
        std::string text;
        bool is_name;
    };
    // A braced list of Case values deduces an initializer_list, so the table lives only as long as
    // the loop.
    for (const Case& c : {
             Case{"adj", true},
             Case{"adj1", true},
             Case{"_x", true},
             Case{"a:b", true},
             Case{"a-b.c", true},
             Case{"\xC3\xA9t\xC3\xA9", true},      // été
             Case{"x\xC2\xB7y", true},             // middle dot inside a name
             Case{"\xF0\x90\x80\x80", true},       // U+10000
             Case{"", false},
             Case{"1adj", false},
             Case{"-x", false},
             Case{".x", false},
             Case{"\xC2\xB7x", false},             // middle dot may not start a name
             Case{"a\"b", false},
             Case{"a'b", false},
             Case{"<x", false},
             Case{"a&b", false},
             Case{"a b", false},
             Case{"a\tb", false},
             Case{"a>b", false},
             Case{"a\xC3", false},                 // cut UTF-8
             Case{"\xC0\xAF", false},              // overlong
             Case{"a\xEF\xBF\xBE", false},         // U+FFFE
         })
        EXPECT_EQ(is_xml_name(c.text), c.is_name) << c.text;
}

}  // namespace
}  // namespace zandrel
