// New markup written with `p` and `a` takes the slide's own names for
// PresentationML and DrawingML where it goes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "markup_naming.hpp"
#include "shape_test_support.hpp"

namespace zandrel {
namespace {

// Transitional and Strict namespace URIs for PresentationML and DrawingML; the cases bind prefixes
// to these so each flavour is checked against the same insertion markup.
const std::string pml = "http://schemas.openxmlformats.org/presentationml/2006/main";
const std::string dml = "http://schemas.openxmlformats.org/drawingml/2006/main";
const std::string strict_pml = "http://purl.oclc.org/ooxml/presentationml/main";
const std::string strict_dml = "http://purl.oclc.org/ooxml/drawingml/main";

// Every case passes this fragment to apply. The text "a:b &lt;a:c" looks like prefixed names, so
// renaming has to act on element tags and leave the text alone.
const std::string markup =
    "<p:sp><p:spPr><a:xfrm><a:off x=\"1\" y=\"2\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
    "</p:spPr><p:txBody><a:bodyPr/><a:p><a:r><a:t>a:b &lt;a:c</a:t></a:r></a:p></p:txBody></p:sp>";

// Expected output when DrawingML is reached through another prefix. Each "<a:" start tag and
// "</a:" end tag becomes "<prefix:" or "</prefix:", or a bare "<" or "</" for the default
// namespace. For example, renamed("d") gives "<d:off" and "</d:xfrm>", while the "p:" tags and the
// text inside a:t stay unchanged.
std::string renamed(std::string_view prefix) {
    std::string out;
    const std::string open = prefix.empty() ? "<" : "<" + std::string(prefix) + ":";
    const std::string close = prefix.empty() ? "</" : "</" + std::string(prefix) + ":";
    for (std::size_t i = 0; i < markup.size(); ++i) {
        if (markup.compare(i, 3, "<a:") == 0) {
            out += open;
            // Adding 2 here plus the loop's own increment skips all three matched characters. The
            // 4-character branch below likewise skips 3 plus 1.
            i += 2;
        } else if (markup.compare(i, 4, "</a:") == 0) {
            out += close;
            i += 3;
        } else {
            out += markup[i];
        }
    }
    return out;
}

// Expected output when no prefix in scope names DrawingML. The a: prefix is kept, and each a:
// element whose parent is a p: element gets its own xmlns:a declaration. Descendants such as a:off
// inherit it and get none.
std::string declared(const std::string& uri) {
    const std::string d = " xmlns:a=\"" + uri + "\"";
    return "<p:sp><p:spPr><a:xfrm" + d + "><a:off x=\"1\" y=\"2\"/></a:xfrm><a:prstGeom" + d +
           " prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr" + d + "/><a:p" + d +
           "><a:r><a:t>a:b &lt;a:c</a:t></a:r></a:p></p:txBody></p:sp>";
}

// A slide with the root attributes given and `tree_content` in its tree; "@"
// marks where markup goes.
std::string slide(std::string_view root_attributes, std::string_view tree_content = "@",
                  std::string_view tree_attributes = "") {
    // tree_attributes is appended right after "<p:spTree" with no separator, so a non-empty value
    // must begin with a space.
    return testing::xml_decl + "<p:sld " + std::string(root_attributes) + "><p:cSld><p:spTree" +
           std::string(tree_attributes) + "><p:nvGrpSpPr/><p:grpSpPr/>" + std::string(tree_content) +
           "</p:spTree></p:cSld></p:sld>";
}

std::string binds(std::string_view prefix, std::string_view uri) {
    // The trailing space lets several bindings be concatenated into one root attribute list. An
    // empty prefix yields a plain xmlns declaration, which makes that namespace the default.
    return (prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix)) + "=\"" + std::string(uri) + "\" ";
}

TEST(MarkupNaming, TakesTheSlidesPrefixesWhereTheMarkupGoes) {
    struct Case {
        std::string name;
        std::string marked_slide;
        std::string expected;
    };
    // This sibling binds a to an unrelated URI. Its declaration covers only its own element, so
    // the insertion point written after it still sees the root's binding of a.
    const std::string other_shape = "<p:sp xmlns:a=\"urn:other\"><a:x/></p:sp>";
    const std::vector<Case> cases = {
        {"p and a at the root", slide(binds("a", dml) + binds("p", pml)), markup},
        {"Strict p and a at the root", slide(binds("a", strict_dml) + binds("p", strict_pml)), markup},
        {"a sibling's declaration is out of scope", slide(binds("a", dml) + binds("p", pml), other_shape + "@"),
         markup},
        {"DrawingML bound to d", slide(binds("d", dml) + binds("p", pml)), renamed("d")},
        {"DrawingML as the default namespace", slide(binds("", dml) + binds("p", pml)), renamed("")},
        {"a taken for another namespace further in",
         slide(binds("a", dml) + binds("d", dml) + binds("p", pml), "@", " xmlns:a=\"urn:other\""), renamed("d")},
        {"DrawingML bound nowhere", slide(binds("p", pml)), declared(dml)},
        {"DrawingML bound nowhere in a Strict slide", slide(binds("p", strict_pml)), declared(strict_dml)},
    };
    // The '@' marker is removed from the slide, and its former position becomes the byte offset
    // passed to MarkupNaming::at. That offset then points at the place in the unmarked text where
    // markup would go.
    for (const Case& c : cases) {
        std::string text = c.marked_slide;
        const std::size_t offset = text.find('@');
        text.erase(offset, 1);
        auto naming = MarkupNaming::at(text, offset);
        ASSERT_TRUE(naming.ok()) << c.name << ": " << naming.error().display();
        // is_plain must be true exactly when apply returns the markup unchanged. That holds for
        // the three cases whose expected value is the fragment itself.
        EXPECT_EQ(naming->is_plain(), c.expected == markup) << c.name;
        auto named = naming->apply(markup);
        ASSERT_TRUE(named.ok()) << c.name << ": " << named.error().display();
        EXPECT_EQ(*named, c.expected) << c.name;
    }
}

TEST(MarkupNaming, RefusesSlidesThatDoNotNamePresentationMlWithP) {
    const std::string message =
        "invalid input: shapes can only be added where the slide names PresentationML with the prefix p";
    const std::string default_namespace = testing::xml_decl + "<sld " + binds("", pml) + binds("a", dml) +
                                          "><cSld><spTree><nvGrpSpPr/><grpSpPr/></spTree></cSld></sld>";
    // PresentationML as the default namespace is refused, even though DrawingML is bound to a at
    // the root.
    auto refused = check_presentationml_prefix(default_namespace);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().display(), message);
    // A byte order mark, an XML declaration and a comment holding "<x>" may all come before the
    // root, and p:sld is then accepted.
    EXPECT_TRUE(check_presentationml_prefix("\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- <x> --><p:sld/>").ok());

    // Two slides refused where markup would go: one where the root binds p to another URI, and one
    // where spTree rebinds p. Both give the same message as the root check.
    for (const std::string& marked : {slide(binds("p", "urn:other") + binds("a", dml)),
                                      slide(binds("p", pml) + binds("a", dml), "@", " xmlns:p=\"urn:other\"")}) {
        std::string text = marked;
        const std::size_t offset = text.find('@');
        text.erase(offset, 1);
        auto naming = MarkupNaming::at(text, offset);
        ASSERT_FALSE(naming.ok()) << marked;
        EXPECT_EQ(naming.error().display(), message);
    }
}

}  // namespace
}  // namespace zandrel
