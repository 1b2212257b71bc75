// The pull tokenizer: every event kind in both text modes, the exact error
// messages, attribute iteration, unescaping, and every truncation of a sample.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "text_xml_helpers.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {
namespace {

// Renders one event as a short string for comparison. Element events show as kind(name)[raw
// attribute text], and references show by their name as written, so a character reference keeps
// its '#' form, such as "#x41". Other kinds show their content.
std::string describe(const XmlEvent& event) {
    auto with = [](const char* tag, std::string_view value) {
        return std::string(tag) + "(" + std::string(value) + ")";
    };
    switch (event.kind) {
    case XmlEventKind::StartElement: return with("start", event.name) + "[" + std::string(event.attributes) + "]";
    case XmlEventKind::EmptyElement: return with("empty", event.name) + "[" + std::string(event.attributes) + "]";
    case XmlEventKind::EndElement: return with("end", event.name);
    case XmlEventKind::Text: return with("text", event.content);
    case XmlEventKind::CData: return with("cdata", event.content);
    case XmlEventKind::Comment: return with("comment", event.content);
    case XmlEventKind::Declaration: return with("decl", event.content);
    case XmlEventKind::ProcessingInstruction: return with("pi", event.content);
    case XmlEventKind::DocType: return with("doctype", event.content);
    case XmlEventKind::EntityReference: return with("entity", event.name);
    case XmlEventKind::CharReference: return with("char", event.name);
    case XmlEventKind::EndOfInput: return "eof";
    }
    return "?";
}

// Every event up to end of input, or up to and including the error, which is
// described as "error: {detail}". Also checks that each event's raw bytes lie
// where its offset says.
template <XmlTextMode Mode>
std::vector<std::string> read_all(std::string_view text) {
    BasicXmlReader<Mode> reader(text);
    std::vector<std::string> events;
    for (;;) {
        Result<XmlEvent> event = reader.next();
        if (!event) {
            // Every tokenizer error must have kind Xml, and the first error ends the list.
            EXPECT_EQ(event.error().kind, ErrorKind::Xml);
            events.push_back("error: " + event.error().detail);
            return events;
        }
        // End of input is not listed, so empty input gives an empty list.
        if (event->kind == XmlEventKind::EndOfInput) return events;
        EXPECT_EQ(text.substr(event->offset, event->raw.size()), event->raw);
        // The pointer check requires raw to be a view into the input itself, not a copy with equal
        // bytes.
        EXPECT_EQ(event->raw.data(), text.data() + event->offset);
        events.push_back(describe(*event));
    }
}

using namespace std::string_literals;
using namespace std::string_view_literals;

struct EventCase {
    std::string_view input;
    std::vector<std::string> streaming;
    std::vector<std::string> trimming;  // empty: same as streaming
};

// Trimming drops whitespace-only text and trims the ends of other text, so " a " becomes "a",
// while streaming keeps "\r\n" and the spaces. "<?xml " gives decl, but "xml-stylesheet", whose
// target only starts with xml, is a pi. The doctype keeps its internal subset, including a quoted
// "]>". Unknown entities such as &custom; come out as events, and names like "1a" and "a=b" pass
// through.
TEST(XmlTokenizer, EventsOfEveryKindInBothModes) {
    const std::vector<EventCase> cases = {
        {"<a>x</a>", {"start(a)[]", "text(x)", "end(a)"}, {}},
        {"<p:sp x=\"1\" y='2'/>", {"empty(p:sp)[ x=\"1\" y='2']"}, {}},
        {"<a/>", {"empty(a)[]"}, {}},
        {"<a x=\"a>b/\">z</a>", {"start(a)[ x=\"a>b/\"]", "text(z)", "end(a)"}, {}},
        {"<a x='/'/>", {"empty(a)[ x='/']"}, {}},
        {"<a\n\tx=\"1\"\n/>", {"empty(a)[\n\tx=\"1\"\n]"}, {}},
        {"<a></a \n>", {"start(a)[]", "end(a)"}, {}},
        {"<a> <b/>\n</a>",
         {"start(a)[]", "text( )", "empty(b)[]", "text(\n)", "end(a)"},
         {"start(a)[]", "empty(b)[]", "end(a)"}},
        {"<t> a &amp; b </t>",
         {"start(t)[]", "text( a )", "entity(amp)", "text( b )", "end(t)"},
         {"start(t)[]", "text(a)", "entity(amp)", "text(b)", "end(t)"}},
        {"<t>&#65;&#x41;&lt;&custom;</t>",
         {"start(t)[]", "char(#65)", "char(#x41)", "entity(lt)", "entity(custom)", "end(t)"}, {}},
        {"<t><![CDATA[ <x>&amp; ]]></t>", {"start(t)[]", "cdata( <x>&amp; )", "end(t)"}, {}},
        {"<!-- a -- b --><a/>", {"comment( a -- b )", "empty(a)[]"}, {}},
        {"<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<a/>",
         {"decl(xml version=\"1.0\" standalone=\"yes\")", "text(\r\n)", "empty(a)[]"},
         {"decl(xml version=\"1.0\" standalone=\"yes\")", "empty(a)[]"}},
        {"<?mso-application progid=\"x\"?><?xml-stylesheet a?>",
         {"pi(mso-application progid=\"x\")", "pi(xml-stylesheet a)"}, {}},
        {"<!DOCTYPE r [<!ENTITY e \"]>\"> <!ELEMENT r ANY>]><r>&e;</r>",
         {"doctype(r [<!ENTITY e \"]>\"> <!ELEMENT r ANY>])", "start(r)[]", "entity(e)", "end(r)"}, {}},
        {"<!DOCTYPE html>", {"doctype(html)"}, {}},
        {"text outside", {"text(text outside)"}, {}},
        {"<\xC3\xA9:x_1.b-c/>", {"empty(\xC3\xA9:x_1.b-c)[]"}, {}},
        {"<1a/><a=b/>", {"empty(1a)[]", "empty(a=b)[]"}, {}},
        // a part in UTF-16 reads to the end as odd names and text
        {"\xFF\xFE<\0r\0 \0v\0=\0'\0'\0>\0<\0/\0r\0>\0"sv,
         {"text(\xFF\xFE)", "start(\0r\0)[ \0v\0=\0'\0'\0]"s, "text(\0)"s, "start(\0)[/\0r\0]"s,
          "text(\0)"s},
         {}},
        // attribute text is not validated here: the iterator reports it
        {"<a/b>", {"start(a)[/b]"}, {}},
        {"a > b", {"text(a > b)"}, {}},
        {"", {}, {}},
        {"   ", {"text(   )"}, {"eof-only"}},
        // open elements at the end are reported by open_depth, not as errors
        {"<a><b>", {"start(a)[]", "start(b)[]"}, {}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(read_all<XmlTextMode::Streaming>(c.input), c.streaming);
        std::vector<std::string> trimming = c.trimming.empty() ? c.streaming : c.trimming;
        // A trimming list of only "eof-only" stands for no events at all, because an empty list
        // already means "same as streaming".
        if (trimming == std::vector<std::string>{"eof-only"}) trimming.clear();
        EXPECT_EQ(read_all<XmlTextMode::Trimming>(c.input), trimming);
    }
}

// Trimming shortens the raw view to "word", and the offset moves with it to 6: the 'w' after
// "<t>", the newline and two spaces.
TEST(XmlTokenizer, TrimmedTextKeepsItsOffsetIntoTheInput) {
    const std::string_view text = "<t>\n  word  </t>";
    XmlTrimmingReader reader(text);
    ASSERT_TRUE(reader.next());
    Result<XmlEvent> piece = reader.next();
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->raw, "word");
    EXPECT_EQ(piece->offset, 6u);
}

// End of input with "a" still open is an ordinary event, not an error. open_depth reports the one
// unclosed element, and further calls keep returning EndOfInput.
TEST(XmlTokenizer, ReportsEndOfInputWithElementsOpen) {
    XmlStreamReader reader("<a><b></b>");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(reader.next());
    Result<XmlEvent> end = reader.next();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->kind, XmlEventKind::EndOfInput);
    EXPECT_EQ(reader.open_depth(), 1u);
    Result<XmlEvent> again = reader.next();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kind, XmlEventKind::EndOfInput);
}

struct ErrorCase {
    const char* input;
    const char* message;
};

// Offsets point at the '<' or '&' that starts the offending markup, even when the fault is found
// later, as in "<a x=\"1\" <b>". End tags must equal the open name byte for byte, so "</A>" and
// "</a b>" are mismatches. "&amp b" and "& b" fail as invalid references, and the opening dashes
// of "<!-->" never close the comment. Both modes give the same messages.
TEST(XmlTokenizer, MalformedMarkupGivesExactMessagesInBothModes) {
    const std::vector<ErrorCase> cases = {
        {"<p:spTree><p:sp></p:spTree>",
         "mismatched end tag: expected </p:sp>, found </p:spTree> at offset 16"},
        {"<a>x</a></b>", "unmatched end tag </b> at offset 8"},
        {"</a>", "unmatched end tag </a> at offset 0"},
        {"<a></A>", "mismatched end tag: expected </a>, found </A> at offset 3"},
        {"<a></a b>", "mismatched end tag: expected </a>, found </a b> at offset 3"},
        {"<>", "missing element name at offset 0"},
        {"< a/>", "missing element name at offset 0"},
        {"<a></>", "missing element name at offset 3"},
        {"<a></ a>", "missing element name at offset 3"},
        {"<a x=\"1\" <b>", "unexpected '<' inside tag at offset 0"},
        {"<a<b>", "unexpected '<' inside tag at offset 0"},
        {"<a\"b\"/>", "invalid element name at offset 0"},
        {"<r><a'b/></r>", "invalid element name at offset 3"},
        {"<!ELEMENT a>", "unknown markup at offset 0"},
        {"<!DOCTYPEx>", "unknown markup at offset 0"},
        {"<a>&amp b</a>", "invalid reference at offset 3"},
        {"<a>&;</a>", "invalid reference at offset 3"},
        {"<a>& b</a>", "invalid reference at offset 3"},
        {"<a", "unexpected end of input inside start tag at offset 0"},
        {"<a x=\"1>", "unexpected end of input inside start tag at offset 0"},
        {"<a></a", "unexpected end of input inside end tag at offset 3"},
        {"x<!-- c ->", "unexpected end of input inside comment at offset 1"},
        {"<!-->", "unexpected end of input inside comment at offset 0"},
        {"<![CDATA[x]]", "unexpected end of input inside CDATA section at offset 0"},
        {"<?xml version='1.0'", "unexpected end of input inside processing instruction at offset 0"},
        {"<!DOCTYPE r [<!ENTITY e '>'>", "unexpected end of input inside document type at offset 0"},
        {"<a/><", "unexpected end of input inside markup at offset 4"},
        {"<![CDA", "unexpected end of input inside markup at offset 0"},
        {"<a>&am", "unexpected end of input inside reference at offset 3"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.input);
        std::vector<std::string> streaming = read_all<XmlTextMode::Streaming>(c.input);
        ASSERT_FALSE(streaming.empty());
        EXPECT_EQ(streaming.back(), std::string("error: ") + c.message);
        std::vector<std::string> trimming = read_all<XmlTextMode::Trimming>(c.input);
        ASSERT_FALSE(trimming.empty());
        EXPECT_EQ(trimming.back(), std::string("error: ") + c.message);
    }
}

// A start tag is scanned sixteen bytes at a time: here its quotes, the
// markup its values hold, and its end fall on every side of a block boundary.
TEST(XmlTokenizer, QuotedValuesHoldMarkupWhereverBlocksDivideTheTag) {
    // Each round lengthens the first attribute name by one byte, shifting every later quote, '>'
    // and '<' by one. Over 40 rounds each lands at every position of a sixteen-byte block at least
    // twice. `unclosed` ends inside a single-quoted value holding '>' and '"'. `broken` closes its
    // value and then meets '<' before any '>'.
    const std::string long_value(40, '>');
    for (std::size_t shift = 0; shift < 40; ++shift) {
        SCOPED_TRACE(shift);
        const std::string name = "k" + std::string(shift, 'x');
        const std::string attributes = " " + name + "=\"a>b<c'd\" e='f>\"g<' h=\"\" i='" + long_value + "'";
        const std::vector<std::string> events = {"empty(r)[" + attributes + "]", "start(s)[]", "text(t)", "end(s)"};
        const std::string unclosed = "<r " + name + "='a>\"b" + long_value;
        const std::string broken = "<r " + name + "=\"a>\" " + std::string(40, 'y') + "<s/>";
        // Both reader instantiations decay to function pointers of one type, so one loop runs both
        // modes.
        for (const auto& read : {read_all<XmlTextMode::Streaming>, read_all<XmlTextMode::Trimming>}) {
            EXPECT_EQ(read("<r" + attributes + "/><s>t</s>"), events);
            EXPECT_EQ(read(unclosed).back(), "error: unexpected end of input inside start tag at offset 0");
            EXPECT_EQ(read(broken).back(), "error: unexpected '<' inside tag at offset 0");
        }
    }
}

// The mismatch error is sticky: later calls repeat it instead of reading on to "<c/>".
TEST(XmlTokenizer, AnErrorIsRepeatedOnEveryLaterCall) {
    XmlStreamReader reader("<a></b><c/>");
    ASSERT_TRUE(reader.next());
    for (int i = 0; i < 3; ++i) {
        Result<XmlEvent> event = reader.next();
        ASSERT_FALSE(event);
        EXPECT_EQ(event.error().detail, "mismatched end tag: expected </a>, found </b> at offset 3");
    }
}

// `open` start tags, then `innermost`, then the end tags.
std::string nested_elements(std::size_t open, std::string_view innermost) {
    // Each "<a:b>" is five bytes long, so the innermost text starts at offset 5 * open.
    std::string text;
    for (std::size_t i = 0; i < open; ++i) text += "<a:b>";
    text += innermost;
    for (std::size_t i = 0; i < open; ++i) text += "</a:b>";
    return text;
}

// With 9999 wrappers the innermost element sits at level 10000, the limit itself. In the third
// innermost text the first element closes before the self-closing one opens, so that one also
// stays at 10000. identity_rewrite must then give back the text byte for byte.
TEST(XmlTokenizer, NestingUpToTheLimitNeedsNoRecursion) {
    // The nesting counts below and the expected message in the next test are written for this
    // value.
    ASSERT_EQ(max_xml_element_depth, 10000u);
    // the innermost level holds an element, a self-closing one, or one after
    // another (a closed element makes room again)
    for (std::string_view innermost : {"<a:b>x</a:b>", "<a:b/>", "<a:b></a:b><a:b/>"}) {
        SCOPED_TRACE(innermost);
        const std::string text = nested_elements(max_xml_element_depth - 1, innermost);
        Result<std::string> copy = identity_rewrite(text);
        ASSERT_TRUE(copy) << copy.error().display();
        EXPECT_EQ(*copy, text);
    }
}

TEST(XmlTokenizer, NestingPastTheLimitIsRefusedInBothModes) {
    // the element that would open level 10001 starts at offset 5 * 10000
    const std::string message = "error: elements nested deeper than 10000 levels at offset 50000";
    for (std::string_view innermost : {"<a:b>x</a:b>", "<a:b/>"}) {
        SCOPED_TRACE(innermost);
        const std::string text = nested_elements(max_xml_element_depth, innermost);
        // Streaming gives 10000 start events and then the error, 10001 entries in all. Trimming
        // must give the same list, and identity_rewrite must fail on the same input.
        std::vector<std::string> streaming = read_all<XmlTextMode::Streaming>(text);
        EXPECT_EQ(streaming.size(), max_xml_element_depth + 1);
        EXPECT_EQ(streaming.back(), message);
        EXPECT_EQ(read_all<XmlTextMode::Trimming>(text), streaming);
        EXPECT_FALSE(identity_rewrite(text));
    }
}

// Every prefix of a sample with every kind of markup, each in a buffer of its
// exact size: the reader must stop with end of input or an error, keep its
// views inside the prefix, and a prefix it accepts must round-trip.
TEST(XmlTokenizer, EveryTruncationEndsCleanly) {
    const std::string sample =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<!DOCTYPE r [<!ENTITY e 'v>'>]><?pi data?>"
        "<p:sld xmlns:a=\"urn:a\" xmlns:p='urn:p'><!-- note -->"
        "<p:sp><a:t>Fish &amp; chips &#x263A; &#169;</a:t><a:off x=\"1\" y=\"2\"/>"
        "<![CDATA[raw <b> & ]]]></p:sp >\n</p:sld>";
    std::size_t accepted = 0;
    for (std::size_t cut = 0; cut <= sample.size(); ++cut) {
        SCOPED_TRACE(cut);
        // The buffer holds exactly cut bytes, so a read past the prefix leaves the allocation
        // instead of landing on later sample bytes.
        auto buffer = std::make_unique<char[]>(cut);
        std::copy(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(cut), buffer.get());
        const std::string_view prefix(buffer.get(), cut);
        for (const std::vector<std::string>& events :
             {read_all<XmlTextMode::Streaming>(prefix), read_all<XmlTextMode::Trimming>(prefix)}) {
            // Every complete part of the sample is well formed, so the only error a cut may cause
            // is running out of input inside some markup.
            if (!events.empty() && events.back().starts_with("error: ")) {
                EXPECT_TRUE(events.back().starts_with("error: unexpected end of input inside "))
                    << events.back();
            }
        }
        if (Result<std::string> copy = identity_rewrite(prefix)) {
            ++accepted;
            std::string expected(prefix);
            // The rewrite writes "</p:sp >" without its space. "</p:sp" is six bytes long, so the
            // space sits at spaced + 6.
            if (const std::size_t spaced = expected.find("</p:sp >"); spaced != std::string::npos)
                expected.erase(spaced + 6, 1);
            EXPECT_EQ(*copy, expected);
        }
    }
    EXPECT_GT(accepted, 20u);  // the cuts that fall into text
}

struct AttributeCase {
    const char* text;
    std::vector<std::string> entries;  // key=value|quote, or "error: ..."
};

// Each entry prints the key, the raw value and the quote character. An error is reported for one
// attribute and the iterator goes on with the next, except where the rest cannot be split, as
// after an unclosed quote or after the name x'. Values stay undecoded, a prefixed key like r:id is
// kept whole, and a name starting with a digit, such as 1x, passes.
TEST(XmlTokenizer, AttributeIteratorReportsMalformedEntriesAndContinues) {
    const std::vector<AttributeCase> cases = {
        {"", {}},
        {" x=\"1\" r:id='rId2'", {"x=1|\"", "r:id=rId2|'"}},
        {"\n x = \"a b\"\ty=\"\"", {"x=a b|\"", "y=|\""}},
        {" a=\"1\" a=\"2\" b=\"3\"", {"a=1|\"", "error: duplicate attribute a", "b=3|\""}},
        {" a b=\"2\"", {"error: attribute a has no value", "b=2|\""}},
        {" a=1 b=\"2\"", {"error: attribute a value is not quoted", "b=2|\""}},
        {" a='x\"y' =\"v\" c='3'", {"a=x\"y|'", "error: attribute without a name", "c=3|'"}},
        {" a=\"1", {"error: attribute a value has no closing quote"}},
        {" a=", {"error: attribute a value is not quoted"}},
        {" a=\"&amp;&lt;\"", {"a=&amp;&lt;|\""}},
        {" a\"b\"=\"1\" c=\"2\"", {"error: invalid attribute name a\"b\"", "c=2|\""}},
        {" a<b='1' c='2'", {"error: invalid attribute name a<b", "c=2|'"}},
        {" 1x='1' /b", {"1x=1|'", "error: attribute /b has no value"}},
        {" x'='1'", {"error: invalid attribute name x'"}},
    };
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE(c.text);
        XmlAttributeIterator attributes(c.text);
        std::vector<std::string> entries;
        while (std::optional<Result<XmlAttribute>> item = attributes.next()) {
            if (!*item) {
                EXPECT_EQ(item->error().kind, ErrorKind::Xml);
                entries.push_back("error: " + item->error().detail);
            } else {
                entries.push_back(std::string((*item)->key) + "=" + std::string((*item)->raw_value) + "|" +
                                  (*item)->quote);
            }
        }
        EXPECT_EQ(entries, c.entries);
    }
}

// The two repeats come after all 40 keys: the first matches an early key and the second the last
// one. The check must therefore cover every earlier key, not only the newest.
TEST(XmlTokenizer, DuplicateCheckCoversManyAttributes) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += " k" + std::to_string(i) + "=\"v\"";
    text += " k3=\"again\" k39=\"again\"";
    XmlAttributeIterator attributes(text);
    std::vector<std::string> errors;
    int good = 0;
    while (std::optional<Result<XmlAttribute>> item = attributes.next())
        *item ? ++good : (errors.push_back(item->error().detail), 0);
    EXPECT_EQ(good, 40);
    EXPECT_EQ(errors, (std::vector<std::string>{"duplicate attribute k3", "duplicate attribute k39"}));
}

// local_name drops the prefix through the ':' and is the whole name when there is no prefix. An
// empty element event also counts as an element start.
TEST(XmlTokenizer, ElementNamesAndLocalNames) {
    XmlStreamReader reader("<p:cNvPr id=\"2\"/><sp/>");
    Result<XmlEvent> first = reader.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "p:cNvPr");
    EXPECT_EQ(first->local_name(), "cNvPr");
    EXPECT_TRUE(first->is_element_start());
    Result<XmlEvent> second = reader.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->local_name(), "sp");
}

struct UnescapeCase {
    const char* raw;
    const char* expected;  // or the XmlText message
    bool ok;
};

// unescape_xml resolves the five predefined entities and decimal or lowercase-x hex references
// into UTF-8, decoding only once, so "&amp;lt;" gives "&lt;". Each of these fails with kind
// XmlText: unknown entities, the code point 0, surrogates, values past U+10FFFF, numbers that
// overflow, an uppercase X, empty or non-digit references, and an '&' with no ';'.
TEST(XmlTokenizer, UnescapeResolvesPredefinedEntitiesAndCharacterReferences) {
    const std::vector<UnescapeCase> cases = {
        {"plain", "plain", true},
        {"", "", true},
        {"&lt;a&gt; &amp;&amp; &quot;&apos;", "<a> && \"'", true},
        {"&#65;&#x42;&#x43;", "ABC", true},
        {"&#xe9;&#233;&#x1F600;", "\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80", true},
        {"&amp;lt;", "&lt;", true},
        {"&nbsp;", "unknown entity reference &nbsp;", false},
        {"&#0;", "invalid character reference &#0;", false},
        {"&#xD800;", "invalid character reference &#xD800;", false},
        {"&#x110000;", "invalid character reference &#x110000;", false},
        {"&#99999999999999999999;", "invalid character reference &#99999999999999999999;", false},
        {"&#X41;", "invalid character reference &#X41;", false},
        {"&#;", "invalid character reference &#;", false},
        {"&#x;", "invalid character reference &#x;", false},
        {"&#12a;", "invalid character reference &#12a;", false},
        {"a & b", "unterminated reference in a & b", false},
    };
    for (const UnescapeCase& c : cases) {
        SCOPED_TRACE(c.raw);
        Result<std::string> value = unescape_xml(c.raw);
        ASSERT_EQ(value.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*value, c.expected);
        } else {
            EXPECT_EQ(value.error().kind, ErrorKind::XmlText);
            EXPECT_EQ(value.error().detail, c.expected);
        }
    }
}

}  // namespace
}  // namespace zandrel
