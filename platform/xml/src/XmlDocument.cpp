// The document object model over pugixml. A loaded tree is held by a shared
// pointer; node handles carry a copy of it and the address of their node.
#include <hvxml/XmlDocument.h>

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace hvxml {

// The one place that converts between the opaque pointer in a Node and a pugixml handle, which
// keeps pugixml types out of the public header. Node names it as a friend so that it can reach the
// private members and constructor.
struct NodeAccess {
    static pugi::xml_node pugiNode(const Node& n) {
        // The const_cast is needed because pugixml handles take a mutable pointer; the code here
        // only reads through them. A null node_ gives an empty handle, on which pugixml calls
        // return empty results, so most Node methods need no null check of their own.
        return pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(n.node_)));
    }
    static Node make(const std::shared_ptr<const void>& tree, pugi::xml_node n) {
        // A null result drops the tree pointer too, so an empty handle does not keep a tree in
        // memory.
        if (!n) {
            return Node();
        }
        return Node(tree, n.internal_object());
    }
    static const std::shared_ptr<const void>& tree(const Node& n) { return n.tree_; }
};

namespace {

// The default options drop comments, processing instructions, the declaration and the doctype, so
// each is switched on here. White-space-only texts stay dropped because no option asks for them,
// and other texts keep their outer spaces until trimmed() removes them.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration | pugi::parse_doctype;

// Exactly the four characters XML counts as white space. Unlike std::isspace this does not depend
// on the locale and accepts negative char values, so bytes of UTF-8 sequences are left alone.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trimmed(const std::string& s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && isBlank(s[b])) {
        ++b;
    }
    while (e > b && isBlank(s[e - 1])) {
        --e;
    }
    return s.substr(b, e - b);
}

// The next node of a pre-order walk below `root`, or a null node at the end.
pugi::xml_node nextInWalk(pugi::xml_node n, pugi::xml_node root) {
    // Children come first, then siblings, then the siblings of the nearest ancestor that has one.
    // In <r><a><b/></a><c/></r> the walk from r gives a, b, c: at b it climbs to a and steps to c.
    // Links are followed instead of recursing, so deep trees use no extra stack.
    if (n.first_child()) {
        return n.first_child();
    }
    // Stopping at root keeps the walk from running on into the siblings of root. It also ends the
    // walk at once for a root without children.
    while (n && n != root) {
        if (n.next_sibling()) {
            return n.next_sibling();
        }
        n = n.parent();
    }
    return pugi::xml_node();
}

NodeList elementsByTagName(const std::shared_ptr<const void>& tree, pugi::xml_node root, const std::string& name) {
    std::vector<Node> out;
    if (!root) {
        return NodeList();
    }
    const bool any = name == "*";
    // Starting at the node after root leaves root itself out, so only descendants can match.
    for (pugi::xml_node n = nextInWalk(root, root); n; n = nextInWalk(n, root)) {
        if (n.type() == pugi::node_element && (any || name == n.name())) {
            out.push_back(NodeAccess::make(tree, n));
        }
    }
    return NodeList(std::move(out));
}

// Turns pugixml's exception into XmlError, so callers need to know only the library's own type.
// The message carries the path, since a caller may try many.
pugi::xpath_query compilePath(const std::string& path) {
    try {
        return pugi::xpath_query(path.c_str());
    } catch (const pugi::xpath_exception& e) {
        throw XmlError("Invalid selection path '" + path + "': " + e.what());
    }
}

Node selectOne(const std::shared_ptr<const void>& tree, pugi::xml_node ctx, const std::string& path) {
    if (!ctx) {
        return Node();
    }
    const pugi::xpath_query q = compilePath(path);
    try {
        // Attribute results are not nodes of this model; the first node wins.
        for (const pugi::xpath_node& xn : ctx.select_nodes(q)) {
            if (xn.node()) {
                return NodeAccess::make(tree, xn.node());
            }
        }
    } catch (const pugi::xpath_exception& e) {
        // A path can compile and still fail here: "count(a)" is valid XPath but yields a number,
        // not a node set.
        throw XmlError("Invalid selection path '" + path + "': " + e.what());
    }
    return Node();
}

NodeList selectMany(const std::shared_ptr<const void>& tree, pugi::xml_node ctx, const std::string& path) {
    if (!ctx) {
        return NodeList();
    }
    const pugi::xpath_query q = compilePath(path);
    std::vector<Node> out;
    try {
        pugi::xpath_node_set set = ctx.select_nodes(q);
        // pugixml does not promise any order for a node set, and a reverse axis such as ancestor::
        // may deliver it backwards. Sorting puts the nodes into document order.
        set.sort();
        for (const pugi::xpath_node& xn : set) {
            // An attribute match such as "@id" has no node() and is left out, so the list can be
            // shorter than the XPath result.
            if (xn.node()) {
                out.push_back(NodeAccess::make(tree, xn.node()));
            }
        }
    } catch (const pugi::xpath_exception& e) {
        throw XmlError("Invalid selection path '" + path + "': " + e.what());
    }
    return NodeList(std::move(out));
}

// Looks at direct children only. A null node has no first child and so gives an empty list.
NodeList children(const std::shared_ptr<const void>& tree, pugi::xml_node n, bool elementsOnly) {
    std::vector<Node> out;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (!elementsOnly || c.type() == pugi::node_element) {
            out.push_back(NodeAccess::make(tree, c));
        }
    }
    return NodeList(std::move(out));
}

struct StatusText {
    pugi::xml_parse_status status;
    long code;
    const char* reason;
};

// Maps parser states to this library's codes and sentences. parse() searches it from start to end
// and falls back to kInternalError with pugixml's own description for a state that is not listed,
// so a new entry needs no other change.
constexpr StatusText kStatusTexts[] = {
    {pugi::status_file_not_found, kFileNotFound, "The file was not found."},
    {pugi::status_io_error, kFileReadError, "The file could not be read."},
    {pugi::status_out_of_memory, kOutOfMemory, "Not enough memory to load the document."},
    {pugi::status_internal_error, kInternalError, "Internal parser error."},
    {pugi::status_unrecognized_tag, kBadTag, "A tag could not be recognised."},
    {pugi::status_bad_pi, kBadProcessingInstruction, "Malformed declaration or processing instruction."},
    {pugi::status_bad_comment, kBadComment, "Malformed comment."},
    {pugi::status_bad_cdata, kBadCData, "Malformed CDATA section."},
    {pugi::status_bad_doctype, kBadDoctype, "Malformed document type declaration."},
    {pugi::status_bad_pcdata, kBadText, "Malformed text."},
    {pugi::status_bad_start_element, kBadStartTag, "Malformed start tag."},
    {pugi::status_bad_attribute, kBadAttribute, "Malformed attribute."},
    {pugi::status_bad_end_element, kBadEndTag, "Malformed end tag."},
    {pugi::status_end_element_mismatch, kEndTagMismatch,
     "End tag does not match the start tag, or a tag was not closed."},
    {pugi::status_no_document_element, kNoDocumentElement, "The document has no top-level element."},
};

// Fills position, line, column and source line of an error at `offset`.
void locate(ParseError& err, const std::string& buffer, std::size_t offset) {
    // Clamped so that the iterator and substring arithmetic below stays inside the buffer. An
    // offset equal to the size is allowed and marks an error at the end of the input.
    offset = std::min(offset, buffer.size());
    err.filepos = static_cast<long>(offset);
    if (buffer.empty()) {
        err.line = 0;
        err.linepos = 0;
        err.srcText.clear();
        return;
    }
    // The search starts one before the offset, so an error on a line feed belongs to the line that
    // it ends. Offset 0 is handled apart because 0 - 1 would wrap round and search the whole
    // buffer. For "<a>\n<b" and offset 5 the line feed is at 3, so lineStart is 4, line is 2,
    // linepos is 2 and srcText is "<b".
    const std::size_t lineStart = offset == 0 ? 0 : [&] {
        const std::size_t nl = buffer.rfind('\n', offset - 1);
        return nl == std::string::npos ? 0 : nl + 1;
    }();
    err.line = 1 +
        static_cast<long>(std::count(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(lineStart), '\n'));
    err.linepos = static_cast<long>(offset - lineStart) + 1;
    std::size_t lineEnd = buffer.find('\n', lineStart);
    if (lineEnd == std::string::npos) {
        lineEnd = buffer.size();
    }
    // Windows line ends leave a carriage return before the line feed; it is cut from the shown
    // text only, and linepos is unaffected.
    if (lineEnd > lineStart && buffer[lineEnd - 1] == '\r') {
        --lineEnd;
    }
    err.srcText = buffer.substr(lineStart, lineEnd - lineStart);
}

} // namespace

// ---- Node ----------------------------------------------------------------

NodeType Node::nodeType() const {
    // There is no default label, so a compiler can warn when a pugixml node type is not handled. A
    // null handle has type node_null and ends up as NodeType::Null.
    switch (NodeAccess::pugiNode(*this).type()) {
    case pugi::node_element: return NodeType::Element;
    case pugi::node_pcdata: return NodeType::Text;
    case pugi::node_cdata: return NodeType::CData;
    case pugi::node_pi: return NodeType::ProcessingInstruction;
    case pugi::node_comment: return NodeType::Comment;
    case pugi::node_document: return NodeType::Document;
    case pugi::node_declaration: return NodeType::Declaration;
    case pugi::node_doctype: return NodeType::Doctype;
    case pugi::node_null: break;
    }
    return NodeType::Null;
}

std::string Node::nodeName() const {
    const pugi::xml_node n = NodeAccess::pugiNode(*this);
    switch (n.type()) {
    case pugi::node_element:
    case pugi::node_pi:
    case pugi::node_declaration: return n.name();
    case pugi::node_pcdata: return "#text";
    case pugi::node_cdata: return "#cdata-section";
    case pugi::node_comment: return "#comment";
    case pugi::node_document: return "#document";
    case pugi::node_doctype: return "#doctype";
    case pugi::node_null: break;
    }
    return std::string();
}

std::string Node::nodeValue() const {
    const pugi::xml_node n = NodeAccess::pugiNode(*this);
    switch (n.type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi:
    case pugi::node_doctype: return n.value();
    default: break;
    }
    return std::string();
}

namespace {

// The text of a node: its own value for a text, comment or instruction node,
// else the text nodes under it (only its own children unless the whole
// subtree is asked for), trimmed.
std::string CollectText(const pugi::xml_node n, bool wholeSubtree) {
    // Trimming happens once, after joining, so spaces between the pieces survive. For <a> x
    // <b>y</b></a> the whole subtree gives " x y", trimmed to "x y", while the node's own children
    // give just "x".
    if (!n) {
        return std::string();
    }
    switch (n.type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi: return trimmed(n.value());
    default: break;
    }
    std::string out;
    auto take = [&out](const pugi::xml_node d) {
        // Comments and processing instructions below the node add nothing, although their own
        // value is returned when they are the starting node.
        if (d.type() == pugi::node_pcdata || d.type() == pugi::node_cdata) {
            out += d.value();
        }
    };
    if (wholeSubtree) {
        for (pugi::xml_node d = nextInWalk(n, n); d; d = nextInWalk(d, n)) take(d);
    } else {
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) take(c);
    }
    return trimmed(out);
}

} // namespace

std::string Node::text() const { return CollectText(NodeAccess::pugiNode(*this), true); }

std::string Node::ownText() const { return CollectText(NodeAccess::pugiNode(*this), false); }

std::vector<std::pair<std::string, std::string>> Node::attributes() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const pugi::xml_attribute a : NodeAccess::pugiNode(*this).attributes()) {
        out.emplace_back(a.name(), a.value());
    }
    return out;
}

bool Node::hasAttribute(const std::string& name) const {
    return static_cast<bool>(NodeAccess::pugiNode(*this).attribute(name.c_str()));
}

std::string Node::getAttribute(const std::string& name) const {
    // A missing attribute is an empty handle whose value() is "", so this cannot tell a missing
    // attribute from an empty one; hasAttribute() can.
    return NodeAccess::pugiNode(*this).attribute(name.c_str()).value();
}

Node Node::parentNode() const { return NodeAccess::make(tree_, NodeAccess::pugiNode(*this).parent()); }

Node Node::firstChild() const { return NodeAccess::make(tree_, NodeAccess::pugiNode(*this).first_child()); }

Node Node::nextSibling() const { return NodeAccess::make(tree_, NodeAccess::pugiNode(*this).next_sibling()); }

NodeList Node::childNodes() const { return children(tree_, NodeAccess::pugiNode(*this), false); }

NodeList Node::childElements() const { return children(tree_, NodeAccess::pugiNode(*this), true); }

Node Node::firstChildElement(const std::string& name) const {
    return NodeAccess::make(tree_, NodeAccess::pugiNode(*this).child(name.c_str()));
}

NodeList Node::getElementsByTagName(const std::string& name) const {
    return elementsByTagName(tree_, NodeAccess::pugiNode(*this), name);
}

Node Node::selectSingleNode(const std::string& path) const {
    return selectOne(tree_, NodeAccess::pugiNode(*this), path);
}

NodeList Node::selectNodes(const std::string& path) const {
    return selectMany(tree_, NodeAccess::pugiNode(*this), path);
}

// ---- Document ------------------------------------------------------------

Document::Document() = default;

bool Document::load(const std::string& path) {
    // The old tree and error are cleared here as well as in parse(), because the early returns
    // below never reach parse(). Node handles taken earlier hold their own share of the old tree
    // and stay usable.
    tree_.reset();
    error_ = ParseError();
    error_.url = path;
    std::error_code ec;
    // With an error_code, exists() returns false instead of throwing when the path cannot be
    // examined, so that case is reported as not found too.
    if (!std::filesystem::exists(path, ec)) {
        error_.errorCode = kFileNotFound;
        error_.reason = "The file was not found.";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    if (in) {
        content << in.rdbuf();
    }
    // A directory can be opened as a stream on some platforms, with the read yielding nothing, so
    // it is tested for explicitly. An empty file passes this check, since copying no characters
    // marks content and not in as failed; parse() then reports the missing top-level element.
    if (!in || in.bad() || std::filesystem::is_directory(path, ec)) {
        error_.errorCode = kFileReadError;
        error_.reason = "The file could not be read.";
        return false;
    }
    return parse(content.str(), path);
}

bool Document::loadXML(const std::string& text) { return parse(text, std::string()); }

bool Document::parse(std::string buffer, const std::string& url) {
    tree_.reset();
    error_ = ParseError();
    error_.url = url;
    auto doc = std::make_shared<pugi::xml_document>();
    // load_buffer parses a private copy, so buffer keeps its original bytes and locate() can still
    // cut the source line out of it.
    const pugi::xml_parse_result r = doc->load_buffer(buffer.data(), buffer.size(), kParseOptions);
    if (r.status != pugi::status_ok) {
        error_.errorCode = kInternalError;
        error_.reason = r.description();
        for (const StatusText& s : kStatusTexts) {
            if (s.status == r.status) {
                error_.errorCode = s.code;
                error_.reason = s.reason;
            }
        }
        locate(error_, buffer, r.offset < 0 ? 0 : static_cast<std::size_t>(r.offset));
        return false;
    }
    // The parser takes several top-level elements; a document has only one.
    pugi::xml_node first;
    // Comments, processing instructions, the declaration and the doctype may stand beside the
    // top-level element, so only elements count.
    for (pugi::xml_node c = doc->first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) {
            continue;
        }
        if (!first) {
            first = c;
            continue;
        }
        error_.errorCode = kMultipleRoots;
        error_.reason = "Only one top-level element is allowed.";
        // The node's offset is that of its name; the error points at its '<'.
        const std::ptrdiff_t at = c.offset_debug();
        // For "<a/><b/>" the name b is at offset 5, so the error is placed at 4, which is column
        // 5. offset_debug() returns a negative number when it knows no position, and then the
        // start of the input is used.
        locate(error_, buffer, at < 1 ? 0 : static_cast<std::size_t>(at - 1));
        return false;
    }
    // Set only after every check has passed, so a failed load leaves the document empty. The
    // pointer shares ownership with doc, so the last Node or Document holding it destroys the
    // whole xml_document.
    tree_ = std::shared_ptr<const void>(doc, doc.get());
    return true;
}

Node Document::documentNode() const {
    if (!tree_) {
        return Node();
    }
    // The cast must name the exact type that parse() stored, as a void pointer carries no type to
    // check against.
    const auto* doc = static_cast<const pugi::xml_document*>(tree_.get());
    return NodeAccess::make(tree_, *doc);
}

Node Document::documentElement() const {
    if (!tree_) {
        return Node();
    }
    const auto* doc = static_cast<const pugi::xml_document*>(tree_.get());
    return NodeAccess::make(tree_, doc->document_element());
}

NodeList Document::getElementsByTagName(const std::string& name) const {
    // With nothing loaded, documentNode() is a null node, so this and the calls below return empty
    // results without a check here.
    return documentNode().getElementsByTagName(name);
}

Node Document::selectSingleNode(const std::string& path) const { return documentNode().selectSingleNode(path); }

NodeList Document::selectNodes(const std::string& path) const { return documentNode().selectNodes(path); }

NodeList Document::childNodes() const { return documentNode().childNodes(); }

} // namespace hvxml
