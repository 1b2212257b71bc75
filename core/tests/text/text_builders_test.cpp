/*
 * Tests the builders that turn caller text into DrawingML paragraph markup, and the rewrite of a
 * text body's content. replacement_paragraphs_xml returns the markup as a string and
 * write_replacement_paragraphs streams it into an XmlEventWriter, and each case checks that both
 * give the same result. The second test starts rewrite_text_body_content on a reader just inside a
 * text body. It checks that non-paragraph content is kept, the old paragraphs are dropped, and the
 * new text is written once before the end tag.
 */
#include <string>

#include <gtest/gtest.h>

#include "text_rewrite.hpp"
#include "text_test_support.hpp"

namespace zandrel {
namespace {

using testing::error_text;

TEST(TextBuilders, ParagraphsPerLineWithOnePlainRunEach) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Empty text still yields a paragraph holding one run with an empty text element, never a bare
    // paragraph.
    const std::string empty_run = "<a:r><a:t></a:t></a:r>";
    // Only "\n" splits paragraphs. "x\n" gives a second, empty paragraph, "\n\n" gives three, and
    // in "r\r\nn" the "\r" stays in the first run's text.
    for (const Case& c : {
             Case{"", "<a:p>" + empty_run + "</a:p>"},
             Case{"a<b", "<a:p><a:r><a:t>a&lt;b</a:t></a:r></a:p>"},
             Case{"one\ntwo", "<a:p><a:r><a:t>one</a:t></a:r></a:p><a:p><a:r><a:t>two</a:t></a:r></a:p>"},
             Case{"x\n", "<a:p><a:r><a:t>x</a:t></a:r></a:p><a:p>" + empty_run + "</a:p>"},
             Case{"\n\n", "<a:p>" + empty_run + "</a:p><a:p>" + empty_run + "</a:p><a:p>" + empty_run + "</a:p>"},
             Case{"r\r\nn", "<a:p><a:r><a:t>r\r</a:t></a:r></a:p><a:p><a:r><a:t>n</a:t></a:r></a:p>"},
         }) {
        auto xml = replacement_paragraphs_xml(c.text);
        ASSERT_TRUE(xml.ok()) << xml.error().display();
        EXPECT_EQ(*xml, c.expected) << c.text;
        XmlEventWriter writer;
        write_replacement_paragraphs(writer, c.text, DrawingmlTags());
        EXPECT_EQ(writer.buffer(), c.expected) << c.text;
    }
    XmlEventWriter writer;
    // Both quote kinds and the ampersand are escaped inside the run text.
    write_text_run(writer, "\"it's\" & more", DrawingmlTags());
    EXPECT_EQ(writer.buffer(), "<a:r><a:t>&quot;it&apos;s&quot; &amp; more</a:t></a:r>");
    // The string builder reports bad byte sequences as an error instead of escaping them.
    EXPECT_EQ(error_text(replacement_paragraphs_xml("bad \xC0\xAF")),
              "xml text decode error: paragraph text is not valid UTF-8");
}

TEST(TextBuilders, TextBodyContentKeepsEverythingButParagraphs) {
    const std::string body =
        "<p:txBody><a:bodyPr/><a:lstStyle><a:lvl1pPr/></a:lstStyle>\n<a:p><a:r><a:t>a</a:t></a:r></a:p>"
        "<a:p/><!-- kept --><a:p><a:pPr/></a:p></p:txBody><after/>";
    XmlStreamReader reader(body);
    XmlEventWriter writer;
    ASSERT_TRUE(reader.next().ok());  // the body's start tag, written by the caller
    writer.write_raw("<p:txBody>");
    auto dropped = rewrite_text_body_content(reader, writer, "new", DrawingmlTags());
    ASSERT_TRUE(dropped.ok()) << dropped.error().display();
    // Three paragraphs are dropped: the full one, the self-closing one and the one holding only
    // pPr.
    EXPECT_EQ(*dropped, 3u);
    // The newline and the comment between the old paragraphs are kept, and the new paragraph is
    // written just before the body's end tag.
    EXPECT_EQ(writer.buffer(),
              "<p:txBody><a:bodyPr/><a:lstStyle><a:lvl1pPr/></a:lstStyle>\n<!-- kept -->"
              "<a:p><a:r><a:t>new</a:t></a:r></a:p></p:txBody>");
    // the reader stops right after the body
    auto next = reader.next();
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(next->name, "after");
}

}  // namespace
}  // namespace zandrel
