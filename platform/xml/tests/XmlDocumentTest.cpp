/*
 * Checks the XML document class by parsing small inline documents and comparing what its node
 * handles return. The parameterised suites feed a table of cases through one test body, and the
 * table's label becomes the test's name. Most inputs go in as strings through loadXML; the file
 * test writes real files into a temporary folder and reads them with load. A failed parse is
 * reported by a false result plus the document's parseError, while a malformed path throws.
 */
#include <hvxml/XmlDocument.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using hvxml::Document;
using hvxml::Node;
using hvxml::NodeType;

// Owns a folder with a unique name for the lifetime of one test. The destructor deletes the folder
// with everything in it, so paths handed out must not be used after the object is gone.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "hvxmlXXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why it gets the string's own
        // writable buffer and not a constant.
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports failure without a filesystem exception, which must not
        // leave a destructor.
        std::filesystem::remove_all(path_, ec);
    }
    std::string write(const std::string& name, const std::string& content) const {
        const std::string p = (std::filesystem::path(path_) / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when the path is returned. Binary mode keeps line endings as given,
        // which byte offsets in parse errors depend on.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    // Builds the name without creating anything, so it can also name a file that must not exist.
    std::string path(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

private:
    std::string path_;
};

std::vector<std::string> channelNames(const Document& doc) {
    std::vector<std::string> names;
    for (const Node& ch : doc.getElementsByTagName("Channel")) {
        // Takes only a direct child, so an outer Channel is not given the Name of a Channel nested
        // inside it. A Channel without a Name would add an empty string, because a null node's
        // text is empty.
        names.push_back(ch.firstChildElement("Name").text());
    }
    return names;
}

// ---- Elements by tag name ---------------------------------------------------

struct TagCase {
    const char* label;
    const char* xml;
    std::vector<std::string> names;
};

class ChannelListing : public ::testing::TestWithParam<TagCase> {};

TEST_P(ChannelListing, ListsEveryChannelInDocumentOrder) {
    Document doc;
    ASSERT_TRUE(doc.loadXML(GetParam().xml)) << doc.parseError().reason;
    EXPECT_EQ(channelNames(doc), GetParam().names);
}

// In nestedAnywhere the third Channel in the input lies inside the second, and the expected order
// a, b, c, d shows that a parent comes before its descendants and these before the next sibling.
// The root itself is also found, and names that differ only in case are not.
INSTANTIATE_TEST_SUITE_P(
    Xml, ChannelListing,
    ::testing::Values(
        TagCase{"flat",
                "<Config><Channel><Name>dxxxB1C1</Name></Channel><Channel><Name>dxxxB1C2</Name></Channel></Config>",
                {"dxxxB1C1", "dxxxB1C2"}},
        TagCase{"nestedAnywhere",
                "<Config><Boards><Board><Channel><Name>a</Name></Channel></Board></Boards>"
                "<Channel><Name>b</Name><Extra><Channel><Name>c</Name></Channel></Extra></Channel>"
                "<Channel><Name>d</Name></Channel></Config>",
                {"a", "b", "c", "d"}},
        TagCase{"rootIsChannel", "<Channel><Name>only</Name></Channel>", {"only"}},
        TagCase{"caseSensitive", "<Config><channel><Name>x</Name></channel><CHANNEL/></Config>", {}},
        TagCase{"noneAtAll", "<Config><Board/></Config>", {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(XmlElements, FirstChildOfANameWinsAndMissingChildIsNull) {
    Document doc;
    ASSERT_TRUE(doc.loadXML("<Channel><Name> first </Name><Script>s.hvs</Script><Name>second</Name>"
                            "<ConfigFile>a.xml</ConfigFile><ConfigFile>b.xml</ConfigFile></Channel>"));
    const Node ch = doc.documentElement();
    EXPECT_EQ(ch.firstChildElement("Name").text(), "first");
    const Node missing = ch.firstChildElement("NetworkIf");
    // A missing child is a null node that can still be queried: its text is empty and its own
    // lookups give null again. Callers can therefore chain lookups without testing each step.
    EXPECT_TRUE(missing.isNull());
    EXPECT_EQ(missing.text(), "");
    EXPECT_TRUE(missing.firstChildElement("Any").isNull());
    std::vector<std::string> files;
    for (const Node& f : ch.getElementsByTagName("ConfigFile")) {
        files.push_back(f.text());
    }
    EXPECT_EQ(files, (std::vector<std::string>{"a.xml", "b.xml"}));
}

// ---- Text ------------------------------------------------------------------

struct TextCase {
    const char* label;
    const char* xml;
    // Both expected texts are trimmed at the two ends only, after the pieces are joined.
    const char* text; // of the element and everything inside it
    const char* ownText; // of the element's own text children
};

class ElementText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ElementText, ConcatenatesDescendantsOrOwnTextAndTrimsTheEnds) {
    Document doc;
    ASSERT_TRUE(doc.loadXML(GetParam().xml)) << doc.parseError().reason;
    EXPECT_EQ(doc.documentElement().text(), GetParam().text);
    EXPECT_EQ(doc.documentElement().ownText(), GetParam().ownText);
}

// In mixedDescendants the pieces " one ", "two", "three", " four" and " " join to "one twothree
// four" after trimming: no separator is put between elements, and the comment adds nothing. The
// own text leaves out b and its content, giving "one two". The UTF-8 literals are split after \xb8
// because the letters "be" that follow are hex digits and would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Xml, ElementText,
    ::testing::Values(
        TextCase{"plain", "<a>dxxxB1C1</a>", "dxxxB1C1", "dxxxB1C1"},
        TextCase{"surroundingBlanks", "<a>\r\n\t  two words  \n</a>", "two words", "two words"},
        TextCase{"entities", "<a> x &amp; y &lt;z&gt; &quot;q&quot; &apos;&#65;&#x42;</a>", "x & y <z> \"q\" 'AB",
                 "x & y <z> \"q\" 'AB"},
        TextCase{"cdataKeepsMarkup", "<a><![CDATA[ if a<b & c then ]]></a>", "if a<b & c then", "if a<b & c then"},
        TextCase{"mixedDescendants", "<a> one <![CDATA[two]]><b>three<c> four</c></b><!-- no --> </a>",
                 "one twothree four", "one two"},
        TextCase{"nestedElementsAddNothingToTheOwnText",
                 "<Name>dxxxB1C1<Channel><Name>dxxxB1C2</Name></Channel> </Name>", "dxxxB1C1dxxxB1C2", "dxxxB1C1"},
        TextCase{"onlyElementsInside", "<a><b>x</b></a>", "x", ""}, TextCase{"empty", "<a></a>", "", ""},
        TextCase{"selfClosed", "<a/>", "", ""},
        TextCase{"utf8PassesThrough",
                 "<a>K\xc3\xb8"
                 "benhavn</a>",
                 "K\xc3\xb8"
                 "benhavn",
                 "K\xc3\xb8"
                 "benhavn"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Paths and children ------------------------------------------------------

TEST(XmlPaths, DistinctiveRingsThroughAPathAndChildrenInOrder) {
    Document doc;
    ASSERT_TRUE(doc.loadXML("<?xml version=\"1.0\"?>\n"
                            "<ConfigLine>\n"
                            "  <DistinctiveRings>\n"
                            "    <DistinctiveRing><Name>R1</Name><Id>1</Id>\n"
                            "      <Cadence><On>80</On><OnDev>10</OnDev><Off>40</Off><OffDev>10</OffDev></Cadence>\n"
                            "      <Cadence><On>20</On><OnDev>5</OnDev><Off>400</Off><OffDev>50</OffDev></Cadence>\n"
                            "    </DistinctiveRing>\n"
                            "    <!-- second one -->\n"
                            "    <DistinctiveRing><Name>R2</Name><Id>7</Id></DistinctiveRing>\n"
                            "  </DistinctiveRings>\n"
                            "</ConfigLine>\n"));
    // The document is the context node here, so the path has to begin with the root element's
    // name.
    const Node list = doc.selectSingleNode("ConfigLine/DistinctiveRings");
    ASSERT_FALSE(list.isNull());
    EXPECT_EQ(list.nodeName(), "DistinctiveRings");

    // White space between elements is not a child; the comment is.
    std::vector<std::string> kinds;
    for (const Node& c : list.childNodes()) {
        kinds.push_back(c.nodeName());
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"DistinctiveRing", "#comment", "DistinctiveRing"}));
    EXPECT_EQ(list.childNodes().item(1).nodeType(), NodeType::Comment);
    EXPECT_EQ(list.childNodes().item(1).nodeValue(), " second one ");
    // Three children occupy indexes 0 to 2; an index past the end gives a null node, not an
    // exception.
    EXPECT_TRUE(list.childNodes().item(3).isNull());

    // Unlike childNodes, this leaves out the comment, so the count drops from three to two.
    const hvxml::NodeList rings = list.childElements();
    ASSERT_EQ(rings.length(), 2u);
    const Node r1 = rings.item(0);
    EXPECT_EQ(r1.firstChildElement("Id").text(), "1");
    std::vector<std::string> periods;
    for (const Node& cad : r1.getElementsByTagName("Cadence")) {
        periods.push_back(cad.selectSingleNode("On").text() + "+" + cad.selectSingleNode("Off").text());
    }
    EXPECT_EQ(periods, (std::vector<std::string>{"80+40", "20+400"}));
    // The two handles were reached by different routes, so equality means the same node in the
    // tree.
    EXPECT_EQ(r1.parentNode(), list);

    EXPECT_TRUE(doc.selectSingleNode("ConfigLine/Missing").isNull());
    EXPECT_TRUE(doc.selectSingleNode("DistinctiveRings").isNull()) << "a path starts at the context node";
    // Each step follows every match of the step before it, so both rings contribute their Name.
    EXPECT_EQ(doc.selectNodes("ConfigLine/DistinctiveRings/DistinctiveRing/Name").length(), 2u);
    // A path that cannot be parsed throws, whereas a valid path that matches nothing gives a null
    // node.
    EXPECT_THROW(doc.selectSingleNode("ConfigLine/["), hvxml::XmlError);
}

TEST(XmlAttributes, ReadsAttributesInOrder) {
    Document doc;
    ASSERT_TRUE(doc.loadXML("<Board id=\"1\" kind='d&amp;t'><Channel/></Board>"));
    const Node b = doc.documentElement();
    EXPECT_TRUE(b.hasAttribute("id"));
    EXPECT_EQ(b.getAttribute("kind"), "d&t");
    EXPECT_FALSE(b.hasAttribute("ID"));
    // A missing attribute reads as an empty string, so hasAttribute is the call to use when
    // presence matters.
    EXPECT_EQ(b.getAttribute("missing"), "");
    const auto attrs = b.attributes();
    ASSERT_EQ(attrs.size(), 2u);
    EXPECT_EQ(attrs[0].first, "id");
    EXPECT_EQ(attrs[1].second, "d&t");
}

TEST(XmlHandles, NodesOutliveTheirDocumentAndAReload) {
    // Declared outside the block so that it is still alive once the document has been destroyed.
    Node kept;
    {
        Document doc;
        ASSERT_TRUE(doc.loadXML("<a><b>kept</b></a>"));
        kept = doc.documentElement().firstChildElement("b");
        // The second load replaces the document's tree while the handle still refers to a node of
        // the first one.
        ASSERT_TRUE(doc.loadXML("<c/>"));
        EXPECT_EQ(doc.documentElement().nodeName(), "c");
    }
    EXPECT_EQ(kept.text(), "kept");
    // The parent is still reachable too, so holding one node must keep more than that node alive.
    EXPECT_EQ(kept.parentNode().nodeName(), "a");
}

// ---- Parse errors ---------------------------------------------------------------

struct ErrorCase {
    const char* label;
    const char* xml;
    long code;
    // Counted from 1; 0 together with a linepos of 0 when the input is empty.
    long line;
    long linepos;
    // The whole source line of the error, with its indentation but without the line ending.
    const char* srcText;
};

class ParseErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ParseErrors, ReportCodeAndPosition) {
    const ErrorCase& c = GetParam();
    Document doc;
    EXPECT_FALSE(doc.loadXML(c.xml));
    const hvxml::ParseError& e = doc.parseError();
    EXPECT_EQ(e.errorCode, c.code);
    EXPECT_FALSE(e.reason.empty());
    EXPECT_EQ(e.line, c.line);
    EXPECT_EQ(e.linepos, c.linepos);
    EXPECT_EQ(e.srcText, c.srcText);
    // A failed parse leaves an empty document, not the part read before the error.
    EXPECT_TRUE(doc.documentElement().isNull());
    EXPECT_TRUE(doc.getElementsByTagName("Channel").empty());
}

// For mismatchedEndTag, column 5 of "  </Chanel>" is the first letter of the tag name, after two
// blanks and "</". For crlfLines, column 13 is the ">" standing where the attribute value should
// begin, and the carriage return is not part of the source text. unclosedAtEnd points at the last
// of its 17 characters, and onlyBlanks at the start of the line after the newline.
INSTANTIATE_TEST_SUITE_P(
    Xml, ParseErrors,
    ::testing::Values(ErrorCase{"mismatchedEndTag", "<Config>\n  <Channel>\n  </Chanel>\n</Config>\n",
                                hvxml::kEndTagMismatch, 3, 5, "  </Chanel>"},
                      ErrorCase{"crlfLines", "<Config>\r\n  <Channel>\r\n    <Name x=></Name>\r\n</Config>\r\n",
                                hvxml::kBadAttribute, 3, 13, "    <Name x=></Name>"},
                      ErrorCase{"unclosedAtEnd", "<Config><Channel>", hvxml::kEndTagMismatch, 1, 17,
                                "<Config><Channel>"},
                      ErrorCase{"empty", "", hvxml::kNoDocumentElement, 0, 0, ""},
                      ErrorCase{"onlyBlanks", "  \n", hvxml::kNoDocumentElement, 2, 1, ""},
                      ErrorCase{"twoRoots", "<a/>\n<b/>", hvxml::kMultipleRoots, 2, 1, "<b/>"}),
    [](const auto& info) { return std::string(info.param.label); });

// One document is used for all the loads, so each step also checks that the result of the step
// before has been replaced.
TEST(XmlFiles, LoadsAFileAndReportsFileErrors) {
    TempDir dir;
    Document doc;
    const std::string good = dir.write("Config.xml", "<Config><Channel><Name>dxxxB1C1</Name></Channel></Config>\r\n");
    ASSERT_TRUE(doc.load(good));
    EXPECT_EQ(channelNames(doc), (std::vector<std::string>{"dxxxB1C1"}));
    EXPECT_EQ(doc.parseError().errorCode, 0);

    const std::string missing = dir.path("Nope.xml");
    EXPECT_FALSE(doc.load(missing));
    EXPECT_EQ(doc.parseError().errorCode, hvxml::kFileNotFound);
    EXPECT_EQ(doc.parseError().url, missing);
    EXPECT_TRUE(doc.documentElement().isNull()) << "a failed load leaves no earlier tree behind";

    const std::string empty = dir.write("Empty.xml", "");
    EXPECT_FALSE(doc.load(empty));
    // An existing file with no content counts as a document without a root, not as a file error.
    EXPECT_EQ(doc.parseError().errorCode, hvxml::kNoDocumentElement);
    EXPECT_EQ(doc.parseError().url, empty);

    const std::string bad = dir.write("Bad.xml", "<Config>\n<Channel></Config>");
    EXPECT_FALSE(doc.load(bad));
    EXPECT_EQ(doc.parseError().url, bad);
    EXPECT_EQ(doc.parseError().line, 2);
    // The offset counts from 0 over the whole file: 8 characters of "<Config>", 1 newline and 9 of
    // "<Channel>" put "</" at 18 and 19, so 20 is the first letter of the mismatched end tag's
    // name.
    EXPECT_EQ(doc.parseError().filepos, 20);
}

} // namespace
