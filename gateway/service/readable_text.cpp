// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/readable_text.h"

#include "common/ascii_case.h"
#include "gateway/service/page_charset.h"
#include "gateway/service/readable_builder.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace {

// Parses a page with libxml2 and turns its tree into laid-out text, along with the places of its
// links and pre blocks. readablePage converts the body, settles the base address and has a Walker
// write the title before walking the tree. For each element kindOf picks a Kind, enter feeds the
// builder and may hand back a frame, and leave closes that frame after its children. Recorded
// places are the builder's size at those moments, so they are offsets into the finished text.
enum class Kind { Skip, Inline, Block, Heading, ListItem, Break, Pre, Table, Row, Cell, Image, Input, Link };

std::string_view nameOf(const xmlNode* node)
{
    return node->name ? reinterpret_cast<const char*>(node->name) : "";
}

bool isElement(const xmlNode* node, std::string_view name)
{
    return node->type == XML_ELEMENT_NODE && nameOf(node) == name;
}

// An absent attribute gives nullopt, while one present without a value gives an empty string.
// xmlGetProp returns a copy that belongs to the caller, hence the xmlFree once the string has its
// own.
std::optional<std::string> attribute(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return std::nullopt;
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

Kind kindOf(xmlNode* node)
{
    static const std::unordered_map<std::string_view, Kind> kinds = {
        {"head", Kind::Skip}, {"script", Kind::Skip}, {"style", Kind::Skip}, {"noscript", Kind::Skip},
        {"template", Kind::Skip}, {"svg", Kind::Skip}, {"iframe", Kind::Skip}, {"object", Kind::Skip},
        {"embed", Kind::Skip}, {"title", Kind::Skip}, {"datalist", Kind::Skip}, {"select", Kind::Skip},
        {"h1", Kind::Heading}, {"h2", Kind::Heading}, {"h3", Kind::Heading}, {"h4", Kind::Heading},
        {"h5", Kind::Heading}, {"h6", Kind::Heading}, {"li", Kind::ListItem}, {"br", Kind::Break},
        {"hr", Kind::Break}, {"pre", Kind::Pre}, {"listing", Kind::Pre}, {"xmp", Kind::Pre},
        {"plaintext", Kind::Pre}, {"table", Kind::Table}, {"tr", Kind::Row}, {"td", Kind::Cell},
        {"th", Kind::Cell}, {"img", Kind::Image}, {"input", Kind::Input}, {"a", Kind::Link},
        {"p", Kind::Block}, {"div", Kind::Block}, {"blockquote", Kind::Block}, {"ul", Kind::Block},
        {"ol", Kind::Block}, {"dl", Kind::Block}, {"dt", Kind::Block}, {"dd", Kind::Block},
        {"menu", Kind::Block}, {"dir", Kind::Block}, {"section", Kind::Block}, {"article", Kind::Block},
        {"header", Kind::Block}, {"footer", Kind::Block}, {"nav", Kind::Block}, {"aside", Kind::Block},
        {"main", Kind::Block}, {"figure", Kind::Block}, {"figcaption", Kind::Block}, {"form", Kind::Block},
        {"fieldset", Kind::Block}, {"legend", Kind::Block}, {"address", Kind::Block}, {"center", Kind::Block},
        {"details", Kind::Block}, {"summary", Kind::Block}, {"caption", Kind::Block}, {"body", Kind::Block},
        {"hgroup", Kind::Block}, {"textarea", Kind::Block}, {"option", Kind::Block}, {"frameset", Kind::Block},
        {"frame", Kind::Block}, {"noframes", Kind::Block}};
    // Tested before the table of names, so a hidden element is dropped with all it holds, whatever
    // its name.
    if (xmlHasProp(node, reinterpret_cast<const xmlChar*>("hidden")))
        return Kind::Skip;
    const auto found = kinds.find(nameOf(node));
    // An element not listed counts as inline: its text is kept and runs on in the current line.
    return found == kinds.end() ? Kind::Inline : found->second;
}

// The next node after `node` in document order, not below it, within `root`'s subtree.
xmlNode* nextOutside(xmlNode* node, const xmlNode* root)
{
    // Climbs until an ancestor has a next sibling. Stopping at root keeps the search from running
    // on into root's own siblings.
    while (node && node != root && !node->next)
        node = node->parent;
    return node && node != root ? node->next : nullptr;
}

// The next node in document order within `root`'s subtree.
xmlNode* nextInside(xmlNode* node, const xmlNode* root)
{
    return node->children ? node->children : nextOutside(node, root);
}

// A table that holds another table lays out a page, so its cells are blocks, not columns.
bool holdsTable(xmlNode* table)
{
    // Starts at the children, since a search from the table itself would find that table at once.
    for (xmlNode* n = table->children; n; n = nextInside(n, table))
        if (isElement(n, "table"))
            return true;
    return false;
}

xmlNode* firstElement(xmlNode* root, std::string_view name)
{
    for (xmlNode* n = root; n; n = nextInside(n, root))
        if (isElement(n, name))
            return n;
    return nullptr;
}

// Holds the state of one pass over one page. finish moves the results out, so a Walker serves a
// single page.
class Walker {
public:
    Walker(AirCharset air, std::string base) : out_(air, kReadableTextCap), base_(std::move(base)) {}

    void title(xmlNode* title)
    {
        for (xmlNode* n = title->children; n; n = nextInside(n, title))
            if (n->type == XML_TEXT_NODE && n->content)
                out_.text(reinterpret_cast<const char*>(n->content));
        out_.lineBreak();
    }

    void walk(xmlNode* root);

    ReadablePage finish() { return {out_.finish(), std::move(links_), std::move(pre_)}; }

private:
    // One open element on the walk's stack. What enter decided is kept here so that leave undoes
    // exactly that.
    struct Frame {
        Frame(xmlNode* n, Kind k) : node(n), nextChild(n->children), kind(k) {}

        xmlNode* node;
        xmlNode* nextChild;
        Kind kind;
        bool dataTable = false;
        std::size_t linkStart = 0;
        std::optional<std::string> address;
    };

    std::optional<Frame> enter(xmlNode* node);
    void leave(Frame& frame);
    // Inside a cell of a data table a block only parts words with a blank, which keeps the whole
    // row on one line.
    void blockBreak() { dataCells_ > 0 ? out_.blank() : out_.lineBreak(); }
    bool inDataTable() const { return !dataTables_.empty() && dataTables_.back(); }

    ReadableBuilder out_;
    std::string base_;
    std::vector<ReadablePage::Link> links_;
    std::vector<TextSpan> pre_;
    std::size_t preStart_ = 0;
    // One entry per open table, the innermost last; Row and Cell go by that last entry.
    std::vector<bool> dataTables_;
    int dataCells_ = 0;
    // Counts open pre elements, so nested ones are recorded as a single span, from the outermost
    // start to its end.
    int pres_ = 0;
};

void Walker::walk(xmlNode* root)
{
    std::vector<Frame> stack;
    // The root is pushed without enter, so neither its name nor a hidden attribute on it is looked
    // at.
    stack.emplace_back(root, Kind::Block);
    while (!stack.empty()) {
        if (!stack.back().nextChild) {
            leave(stack.back());
            stack.pop_back();
            continue;
        }
        xmlNode* child = stack.back().nextChild;
        // Moved on before the push below, because push_back may relocate the frames, and so that
        // the walk resumes at the next sibling.
        stack.back().nextChild = child->next;
        if (auto frame = enter(child))
            stack.push_back(std::move(*frame));
    }
}

// nullopt means the node is finished: its children are not visited and leave is not called for it.
// Whatever a case counts up or pushes must therefore go with a returned frame.
std::optional<Walker::Frame> Walker::enter(xmlNode* node)
{
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        if (node->content) {
            const char* text = reinterpret_cast<const char*>(node->content);
            pres_ > 0 ? out_.preText(text) : out_.text(text);
        }
        return std::nullopt;
    }
    if (node->type != XML_ELEMENT_NODE)
        return std::nullopt;  // comments, processing instructions

    Frame frame(node, kindOf(node));
    switch (frame.kind) {
    case Kind::Skip:
        return std::nullopt;
    case Kind::Inline:
        break;
    case Kind::Block:
        blockBreak();
        break;
    case Kind::Heading:
        dataCells_ > 0 ? out_.blank() : out_.emptyLine();
        break;
    case Kind::ListItem:
        blockBreak();
        if (dataCells_ == 0)
            out_.linePrefix("- ");
        break;
    case Kind::Break:
        blockBreak();
        return std::nullopt;
    case Kind::Pre:
        blockBreak();
        // Taken while the break before the pre is still pending, so the CR that ends the preceding
        // line falls inside the span but that line's own bytes do not.
        if (pres_++ == 0)
            preStart_ = out_.size();
        out_.preStarted();
        break;
    case Kind::Table:
        // Decided once per table, on entry. An outer table that holds another is never a data
        // table, so its rows and cells break lines like blocks.
        frame.dataTable = !holdsTable(node);
        dataTables_.push_back(frame.dataTable);
        blockBreak();
        break;
    case Kind::Row:
        inDataTable() ? out_.rowStarted() : blockBreak();
        break;
    case Kind::Cell:
        if (inDataTable()) {
            out_.cellStarted();
            ++dataCells_;
        } else {
            blockBreak();
        }
        // Remembers whether this cell raised dataCells_, so that leave lowers it only then.
        frame.dataTable = inDataTable();
        break;
    case Kind::Image:
        // An image shows as its alt text in brackets; a missing or blank alt writes nothing, not
        // even "[]".
        if (auto alt = attribute(node, "alt"); alt && alt->find_first_not_of(" \t\r\n\f") != std::string::npos) {
            out_.text("[");
            out_.text(*alt);
            out_.text("]");
        }
        return std::nullopt;
    case Kind::Input: {
        const std::string type = asciiLowerCased(attribute(node, "type").value_or("text"));
        const auto value = attribute(node, "value");
        // Only buttons with a label are shown: type "submit" with value "Send" gives "[Send]". A
        // missing type counts as "text" and shows nothing.
        if ((type == "submit" || type == "button" || type == "reset") && value &&
            value->find_first_not_of(" \t\r\n\f") != std::string::npos) {
            out_.text("[");
            out_.text(*value);
            out_.text("]");
        }
        return std::nullopt;
    }
    case Kind::Link:
        // Without an href, or when linkAddress gives no address, the text is still written but no
        // link is recorded.
        if (auto href = attribute(node, "href"))
            frame.address = linkAddress(base_, *href);
        frame.linkStart = out_.size();
        break;
    }
    return frame;
}

void Walker::leave(Frame& frame)
{
    switch (frame.kind) {
    case Kind::Pre:
        // A pre that wrote nothing, being empty or past the cap, leaves no span.
        if (--pres_ == 0 && out_.size() > preStart_)
            pre_.push_back({preStart_, out_.size()});
        out_.preEnded();
        blockBreak();
        break;
    case Kind::Table:
        dataTables_.pop_back();
        blockBreak();
        break;
    case Kind::Cell:
        if (frame.dataTable)
            --dataCells_;
        else
            blockBreak();
        break;
    case Kind::Link:
        // Entered at size 120 with a blank pending, a link around "News" ends at 125 and is
        // recorded there. One that wrote nothing is left out, as a number would have no text to
        // follow.
        if (frame.address && out_.size() > frame.linkStart)
            links_.push_back({out_.size(), std::move(*frame.address)});
        break;
    case Kind::Block:
    case Kind::Heading:
    case Kind::ListItem:
    case Kind::Row:
        blockBreak();
        break;
    default:
        break;
    }
}

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

std::unique_ptr<xmlDoc, DocFree> parsedPage(const std::string& utf8)
{
    // libxml2's global set-up runs once, even when several threads parse their first page
    // together.
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    // HUGE lifts the 256-level nesting limit, past which the parse would stop and lose the rest of
    // the page; the bytes read are capped, and nothing here recurses, so depth costs no stack.
    constexpr int kOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                             HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT | XML_PARSE_HUGE;
    if (utf8.empty())
        return nullptr;
    // The text is UTF-8 already, so the encoding is named here and IGNORE_ENC keeps a charset
    // declared in the page from being applied on top.
    return std::unique_ptr<xmlDoc, DocFree>(
        htmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8", kOptions));
}

}  // namespace

ReadablePage readablePage(std::string_view body, const WebAddress& address, std::string_view contentType,
                          AirCharset air)
{
    // The cap applies to the raw bytes, before conversion, so the parser may meet a page cut off
    // in the middle of a tag; RECOVER keeps what came before.
    const auto doc = parsedPage(pageAsUtf8(body.substr(0, kReadableTextCap), contentType));
    std::string base = addressText(address);
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root)
        return {};
    xmlNode* head = firstElement(root, "head");
    if (xmlNode* baseTag = head ? firstElement(head, "base") : nullptr) {
        // A base href may itself be relative, so it is resolved against the page's address. If
        // that fails, the page's address stays the base.
        if (auto href = attribute(baseTag, "href"))
            base = linkAddress(base, *href).value_or(base);
    }
    Walker walker(air, base);
    // The walk skips head and title, so the title is written here, first, to stand on a line above
    // the body.
    if (xmlNode* title = head ? firstElement(head, "title") : nullptr)
        walker.title(title);
    walker.walk(root);
    return walker.finish();
}
