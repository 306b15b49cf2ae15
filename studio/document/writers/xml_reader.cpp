/*
 * Reads XML text into a tree of XmlNode elements, text and comments, in strict or tolerant mode.
 * read_xml builds one Parser, which walks the text with a single position. The prolog loop skips
 * declarations, comments and the doctype, collecting internal entities, then parse_element and
 * parse_content recurse through the root element. Strict reading stops at the first fault with one
 * sentence and no root; tolerant reading goes on past unclosed elements, unquoted values and
 * mismatched closing tags. Entity expansion, nesting depth and, when tolerant, the element count
 * are capped, each with its own sentence.
 */
#include "studio/document/writers/xml_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

namespace corvane::writers {

// The first attribute with that key wins; an absent key and an empty value both give an empty
// view, which has() tells apart.
std::string_view XmlNode::attribute(std::string_view key) const {
  for (const auto& [k, v] : attributes)
    if (k == key) return v;
  return {};
}

bool XmlNode::has(std::string_view key) const {
  return std::any_of(attributes.begin(), attributes.end(), [&](const auto& a) { return a.first == key; });
}

namespace {

constexpr char kNotReadable[] = "This file is not a readable SVG drawing.";
constexpr char kTooManyElements[] = "The file has more than 250,000 elements.";
constexpr char kEntitiesTooLong[] = "The file's entities expand to more than 4,000,000 characters.";
constexpr char kTooDeep[] = "The drawing is nested more than 256 levels deep.";

void append_utf8(std::string& out, unsigned long code) {
  // Zero, surrogates and values past U+10FFFF become U+FFFD. For example, 0x20AC takes three
  // bytes: 0xE2, 0x82, 0xAC.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool is_name_char(char c) {
  // Any byte from 0x80 up counts, so multi-byte UTF-8 names are read whole.
  return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '-' || c == '_' || c == '.' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

class Parser {
 public:
  Parser(std::string_view text, bool tolerant) : s_(text), tolerant_(tolerant) {}

  XmlReadResult parse_document() {
    XmlReadResult result;
    while (pos_ < s_.size()) {
      skip_space();
      // Before the root, strict reading fails on anything but space and markup, while tolerant
      // reading skips to the next '<'. Empty or whitespace-only text ends the loop and fails
      // below.
      if (starts("<?")) skip_past("?>");
      else if (starts("<!--")) skip_past("-->");
      else if (starts("<!DOCTYPE") || starts("<!doctype")) read_doctype();
      else if (starts("<")) break;
      else if (tolerant_ && pos_ < s_.size()) skip_to('<');
      else if (pos_ < s_.size()) return fail(result);
    }
    if (pos_ >= s_.size()) return fail(result);
    result.root = parse_element(0);
    // Reading stops after the root element; whatever follows it is not read.
    if (!result.root || !error_.empty()) return fail(result);
    return result;
  }

 private:
  // Any failure drops the partial tree; a failure with no specific sentence gets the generic one.
  XmlReadResult fail(XmlReadResult& result) {
    result.root.reset();
    result.error = error_.empty() ? kNotReadable : error_;
    return std::move(result);
  }
  // A fault that strict reading refuses; tolerant reading goes on.
  bool fault() {
    // Only the first error sentence is kept.
    if (!tolerant_ && error_.empty()) error_ = kNotReadable;
    return !tolerant_;
  }
  bool starts(std::string_view token) const { return s_.substr(pos_).starts_with(token); }
  void skip_space() {
    while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
  }
  void skip_past(std::string_view token) {
    std::size_t at = s_.find(token, pos_);
    pos_ = at == std::string_view::npos ? s_.size() : at + token.size();
  }
  void skip_to(char c) {
    std::size_t at = s_.find(c, pos_);
    pos_ = at == std::string_view::npos ? s_.size() : at;
  }
  std::string read_name() {
    std::size_t begin = pos_;
    while (pos_ < s_.size() && is_name_char(s_[pos_])) ++pos_;
    return std::string(s_.substr(begin, pos_ - begin));
  }
  std::string element_name() {
    std::string name = read_name();
    // Tolerant reading drops an svg: prefix, on closing tags too, so <svg:path> is read as path.
    if (tolerant_ && name.starts_with("svg:")) name.erase(0, 4);
    return name;
  }

  // The internal subset's general entities; external ones (SYSTEM, PUBLIC) and parameter entities are
  // never resolved.
  void read_doctype() {
    // Skips "<!DOCTYPE". Square brackets are counted so a '>' inside the internal subset does not
    // end the doctype.
    pos_ += 9;
    int depth = 0;
    while (pos_ < s_.size()) {
      if (starts("<!ENTITY")) {
        read_entity();
        continue;
      }
      const char c = s_[pos_++];
      if (c == '[') ++depth;
      else if (c == ']') --depth;
      else if (c == '>' && depth <= 0) return;
    }
  }
  void read_entity() {
    // Skips "<!ENTITY". A parameter entity's '%' is read past so its name is found, but it is not
    // stored; an external entity has no quoted value and stores nothing.
    pos_ += 8;
    skip_space();
    const bool parameter = pos_ < s_.size() && s_[pos_] == '%';
    if (parameter) ++pos_;
    skip_space();
    std::string name = read_name();
    skip_space();
    if (pos_ < s_.size() && (s_[pos_] == '"' || s_[pos_] == '\'')) {
      const char quote = s_[pos_++];
      std::size_t close = s_.find(quote, pos_);
      if (close == std::string_view::npos) close = s_.size();
      std::string_view value = s_.substr(pos_, close - pos_);
      // A value is kept only when it has no '&' of its own, so expansion is one level deep; the
      // first definition of a name wins and over-long values are dropped.
      if (!parameter && !name.empty() && value.size() <= kMaxXmlEntityValue &&
          value.find('&') == std::string_view::npos && !entities_.contains(name))
        entities_.emplace(std::move(name), std::string(value));
      pos_ = std::min(s_.size(), close + 1);
    }
    skip_to('>');
    if (pos_ < s_.size()) ++pos_;
  }

  std::string decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '&') {
        out += text[i];
        continue;
      }
      std::size_t semi = text.find(';', i);
      // A '&' with no ';' within 64 characters is kept as a literal, and the text after it is
      // copied as usual.
      if (semi == std::string_view::npos || semi - i > 64) {
        out += '&';
        continue;
      }
      std::string_view name = text.substr(i + 1, semi - i - 1);
      if (name == "amp") out += '&';
      else if (name == "lt") out += '<';
      else if (name == "gt") out += '>';
      else if (name == "quot") out += '"';
      else if (name == "apos") out += '\'';
      else if (name.size() > 1 && name[0] == '#') {
        unsigned long code = 0;
        const bool hex = name[1] == 'x' || name[1] == 'X';
        std::string_view digits = name.substr(hex ? 2 : 1);
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        if (ec != std::errc{} || p != digits.data() + digits.size()) {
          out += '&';
          continue;
        }
        append_utf8(out, code);
      } else if (auto found = entities_.find(std::string(name)); found != entities_.end()) {
        // The total counts every expansion in the document, so many small references add up to the
        // limit too.
        expanded_ += found->second.size();
        if (expanded_ > kMaxXmlEntityExpansion) {
          error_ = kEntitiesTooLong;
          return out;
        }
        out += found->second;
      } else {
        // An unknown name keeps its '&' and carries on, so "&nbsp;" stays as written.
        out += '&';
        continue;
      }
      i = semi;
    }
    return out;
  }

  // Attributes up to the end of the opening tag; false when the element also ends there ("/>" or the
  // end of the text).
  bool read_attributes(XmlNode& node) {
    // Strict reading fails on a key without '=', an unquoted value or an unclosed quote. Tolerant
    // reading keeps a bare key with an empty value, skips a stray character, reads an unquoted
    // value up to space or '>', and lets an unclosed quote run to the end.
    for (;;) {
      skip_space();
      if (pos_ >= s_.size()) {
        fault();
        return false;
      }
      if (starts("/>")) {
        pos_ += 2;
        return false;
      }
      if (s_[pos_] == '>') {
        ++pos_;
        return true;
      }
      std::string key = read_name();
      skip_space();
      if (key.empty() || pos_ >= s_.size() || s_[pos_] != '=') {
        if (fault()) return false;
        if (key.empty()) ++pos_;  // a stray character
        else node.attributes.emplace_back(std::move(key), "");
        continue;
      }
      ++pos_;
      skip_space();
      if (pos_ < s_.size() && (s_[pos_] == '"' || s_[pos_] == '\'')) {
        const char quote = s_[pos_++];
        std::size_t close = s_.find(quote, pos_);
        if (close == std::string_view::npos && fault()) return false;
        if (close == std::string_view::npos) close = s_.size();
        node.attributes.emplace_back(std::move(key), decode(s_.substr(pos_, close - pos_)));
        pos_ = std::min(s_.size(), close + 1);
        continue;
      }
      if (fault()) return false;
      std::size_t begin = pos_;
      while (pos_ < s_.size() && !is_space(s_[pos_]) && s_[pos_] != '>') ++pos_;
      node.attributes.emplace_back(std::move(key), decode(s_.substr(begin, pos_ - begin)));
    }
  }

  std::unique_ptr<XmlNode> text_node(std::size_t begin, std::size_t stop, std::string text) {
    auto node = std::make_unique<XmlNode>();
    node->kind = XmlNode::Kind::text;
    node->start = begin;
    node->end = stop;
    node->text = std::move(text);
    return node;
  }

  // A closing tag; true when it closes `node` (or, read tolerantly, an element further out, which
  // `pending_close_` then names).
  bool read_closing(XmlNode& node) {
    pos_ += 2;
    std::string closing = element_name();
    skip_space();
    const bool well_formed = closing == node.name && pos_ < s_.size() && s_[pos_] == '>';
    // In strict mode a wrong name or a missing '>' sets the error and returns true, which
    // parse_content turns into failure through error_.
    if (!well_formed && fault()) return true;
    skip_to('>');
    if (pos_ < s_.size()) ++pos_;
    if (closing == node.name) return true;
    // Tolerant example, <svg><g><path></g></svg>: path meets </g> and names g here, so path ends.
    // g's content loop then sees the pending name and returns, g's parse_element clears it, and
    // svg goes on to read </svg>.
    if (std::find(open_.begin(), open_.end(), closing) != open_.end()) {
      pending_close_ = std::move(closing);
      return true;
    }
    return false;  // a stray closing tag
  }

  std::unique_ptr<XmlNode> parse_element(int depth) {
    // Strict reading gives the generic sentence for depth; only tolerant reading counts elements.
    if (depth > kMaxXmlDepth) {
      error_ = tolerant_ ? kTooDeep : kNotReadable;
      return nullptr;
    }
    if (tolerant_ && ++elements_ > kMaxXmlElements) {
      error_ = kTooManyElements;
      return nullptr;
    }
    auto node = std::make_unique<XmlNode>();
    node->start = pos_;
    ++pos_;  // '<'
    node->name = element_name();
    // A nameless element, as from "<!X" or "< ", fails strict reading; tolerant reading keeps it
    // with an empty name.
    if (node->name.empty()) {
      fault();
      if (!tolerant_) return nullptr;
    }
    const bool has_content = read_attributes(*node);
    // start is at '<', open_end just past the opening tag and end past the closing tag; for "/>"
    // end equals open_end.
    node->open_end = pos_;
    if (!error_.empty()) return nullptr;
    if (!has_content) {
      node->end = pos_;
      return node;
    }
    open_.push_back(node->name);
    const bool closed = parse_content(*node, depth);
    open_.pop_back();
    if (!closed || !error_.empty()) return nullptr;
    node->end = pos_;
    if (pending_close_ == node->name) pending_close_.clear();
    return node;
  }

  // The element's children up to its closing tag; false on a fault strict reading refuses.
  bool parse_content(XmlNode& node, int depth) {
    for (;;) {
      if (!pending_close_.empty()) return true;
      // Running out of text closes every open element when tolerant and fails when strict.
      if (pos_ >= s_.size()) return !fault();
      if (starts("</")) {
        if (read_closing(node)) return error_.empty();
        continue;
      }
      const std::size_t begin = pos_;
      if (starts("<!--")) {
        auto comment = std::make_unique<XmlNode>();
        comment->kind = XmlNode::Kind::comment;
        comment->start = pos_;
        skip_past("-->");
        comment->end = pos_;
        node.children.push_back(std::move(comment));
      } else if (starts("<![CDATA[")) {
        std::size_t close = s_.find("]]>", pos_);
        std::size_t stop = close == std::string_view::npos ? s_.size() : close;
        // CDATA text is kept undecoded; an unterminated section runs to the end of the text.
        std::string text(s_.substr(pos_ + 9, stop - std::min(stop, pos_ + 9)));
        pos_ = close == std::string_view::npos ? s_.size() : close + 3;
        node.children.push_back(text_node(begin, pos_, std::move(text)));
      } else if (starts("<?")) {
        skip_past("?>");
      } else if (tolerant_ && starts("<!")) {
        // Other declarations inside content are skipped when tolerant; strict reading treats them
        // as a nameless element and fails.
        skip_past(">");
      } else if (s_[pos_] == '<') {
        auto child = parse_element(depth + 1);
        if (!child) return false;
        node.children.push_back(std::move(child));
      } else {
        skip_to('<');
        // Character data is decoded, so an entity that passes the expansion limit stops reading
        // here.
        node.children.push_back(text_node(begin, pos_, decode(s_.substr(begin, pos_ - begin))));
        if (!error_.empty()) return false;
      }
    }
  }

  // A view, so the text must outlive the parser, which read_xml keeps by parsing within one call.
  std::string_view s_;
  bool tolerant_;
  std::size_t pos_ = 0;
  std::string error_;
  std::map<std::string, std::string, std::less<>> entities_;
  // Characters added by entity expansion so far, across the whole document.
  std::size_t expanded_ = 0;
  std::size_t elements_ = 0;
  std::vector<std::string> open_;  // names of the elements being read, outermost first
  std::string pending_close_;      // a closing tag met inside elements it does not close
};

}  // namespace

XmlReadResult read_xml(std::string_view text, bool tolerant) { return Parser(text, tolerant).parse_document(); }

}  // namespace corvane::writers
