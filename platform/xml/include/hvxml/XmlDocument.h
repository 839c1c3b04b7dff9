// A small XML document object model: load a file or a text, list elements by
// tag name, walk children, read texts and attributes, select nodes by path.
//
// Handles are cheap to copy. Every node handle keeps the tree it belongs to
// alive, so a node stays valid after its document was reloaded or destroyed.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace hvxml {

// What went wrong when a document could not be loaded. `errorCode` is 0 after
// a successful load.
struct ParseError {
    long errorCode = 0;
    std::string reason; // one sentence, no line end
    std::string url; // the path given to load(); empty for loadXML()
    long filepos = 0; // byte offset of the error in the input, from 0
    long line = 0; // line of the error, from 1 (0 when there is no text)
    long linepos = 0; // column of the error in that line, from 1
    std::string srcText; // the text of that line, without its line end
};

// Error codes of ParseError. Negative numbers, so that a log line shows an
// error at a glance; the exact values are this library's own.
enum ParseErrorCode : long {
    kFileNotFound = -100, // the file does not exist or cannot be opened
    kFileReadError = -101, // the file exists but could not be read
    kNoDocumentElement = -102, // empty input, or no element in it
    kMultipleRoots = -103, // more than one top-level element
    kBadTag = -110, // malformed tag or markup
    kBadProcessingInstruction = -111,
    kBadComment = -112,
    kBadCData = -113,
    kBadDoctype = -114,
    kBadText = -115,
    kBadStartTag = -116,
    kBadAttribute = -117,
    kBadEndTag = -118,
    kEndTagMismatch = -119,
    kOutOfMemory = -120,
    kInternalError = -121,
};

// Raised for a malformed selection path.
class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class NodeType {
    Null = 0,
    Element = 1,
    Text = 3,
    CData = 4,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    Declaration = 100, // the <?xml ...?> declaration
    Doctype = 101,
};

class NodeList;

class Node {
public:
    Node() = default;

    bool isNull() const { return node_ == nullptr; }
    explicit operator bool() const { return !isNull(); }

    NodeType nodeType() const;
    // Element name; "#text", "#cdata-section", "#comment", "#document" for
    // the other kinds; the target of a processing instruction.
    std::string nodeName() const;
    // Value of a text, CDATA, comment or processing-instruction node;
    // empty for elements and documents.
    std::string nodeValue() const;
    // The text of this node and its descendants (text and CDATA sections,
    // in document order), with leading and trailing white space removed.
    std::string text() const;
    // The text of this node's own text and CDATA children only, in order,
    // with leading and trailing white space removed: the elements inside it
    // add nothing. For a text, CDATA, comment or processing instruction its
    // value, as text() gives it. Costs the size of the node's own children,
    // however deep the tree below it is.
    std::string ownText() const;

    // Attributes of an element, in document order (name, value).
    std::vector<std::pair<std::string, std::string>> attributes() const;
    bool hasAttribute(const std::string& name) const;
    // The attribute's value, or "" when the element has no such attribute.
    std::string getAttribute(const std::string& name) const;

    Node parentNode() const;
    Node firstChild() const;
    Node nextSibling() const;
    // All children in order (elements, non-blank texts, CDATA, comments,
    // processing instructions). Texts that are only white space are not kept.
    NodeList childNodes() const;
    // Only the child elements, in order.
    NodeList childElements() const;
    // The first child element with this name (case-sensitive), or a null node.
    Node firstChildElement(const std::string& name) const;
    // Every descendant element with this name ("*" for any), in document order.
    NodeList getElementsByTagName(const std::string& name) const;
    // A path relative to this node, such as "ConfigLine/DistinctiveRings".
    // The first match in document order, or a null node. Throws XmlError for
    // a malformed path.
    Node selectSingleNode(const std::string& path) const;
    NodeList selectNodes(const std::string& path) const;

    // The same node of the same tree.
    friend bool operator==(const Node& a, const Node& b) { return a.node_ == b.node_; }

private:
    friend class Document;
    friend struct NodeAccess;
    Node(std::shared_ptr<const void> tree, const void* node) : tree_(std::move(tree)), node_(node) {}

    std::shared_ptr<const void> tree_;
    const void* node_ = nullptr;
};

class NodeList {
public:
    NodeList() = default;
    explicit NodeList(std::vector<Node> nodes) : nodes_(std::move(nodes)) {}

    std::size_t length() const { return nodes_.size(); }
    bool empty() const { return nodes_.empty(); }
    // The node at index i (from 0), or a null node past the end.
    Node item(std::size_t i) const { return i < nodes_.size() ? nodes_[i] : Node(); }
    std::vector<Node>::const_iterator begin() const { return nodes_.begin(); }
    std::vector<Node>::const_iterator end() const { return nodes_.end(); }

private:
    std::vector<Node> nodes_;
};

class Document {
public:
    Document();

    // Loads the file at this file-system path. On failure the document is
    // empty, the result is false and parseError() tells why.
    bool load(const std::string& path);
    // Loads a document from text.
    bool loadXML(const std::string& text);

    const ParseError& parseError() const { return error_; }

    // The document node itself (null when nothing is loaded).
    Node documentNode() const;
    // The top-level element, or a null node.
    Node documentElement() const;

    NodeList getElementsByTagName(const std::string& name) const;
    Node selectSingleNode(const std::string& path) const;
    NodeList selectNodes(const std::string& path) const;
    NodeList childNodes() const;

private:
    bool parse(std::string buffer, const std::string& url);

    std::shared_ptr<const void> tree_;
    ParseError error_;
};

} // namespace hvxml
