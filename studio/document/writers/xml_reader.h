#pragma once
// The XML reader of drawings from outside. Entities never reach outside the text: internal <!ENTITY>
// values of at most 512 characters without "&" are honoured, numeric references decoded, and all
// expansion together is capped, so a nested-entity bomb costs nothing. Strict reading refuses any
// fault; tolerant reading keeps what it can (unclosed elements close at the end, stray closing tags
// are passed over, unquoted or bare attributes are taken as written, "svg:" prefixes dropped).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::writers {

struct XmlNode {
  enum class Kind { element, comment, text } kind = Kind::element;
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // decoded
  std::vector<std::unique_ptr<XmlNode>> children;
  std::size_t start = 0, end = 0;  // the whole node in the source
  std::size_t open_end = 0;        // end of the opening tag
  std::string text;                // decoded text of text nodes (CDATA as written)

  std::string_view attribute(std::string_view key) const;
  bool has(std::string_view key) const;
};

inline constexpr std::size_t kMaxXmlEntityExpansion = 4'000'000;  // characters
inline constexpr std::size_t kMaxXmlEntityValue = 512;             // characters
inline constexpr std::size_t kMaxXmlElements = 250'000;
inline constexpr int kMaxXmlDepth = 256;

struct XmlReadResult {
  std::unique_ptr<XmlNode> root;  // the first element; none on a fault
  std::string error;              // one sentence
  bool ok() const { return root != nullptr; }
};

// Strict faults give "This file is not a readable SVG drawing."; in both modes more than
// kMaxXmlElements elements, kMaxXmlEntityExpansion characters of entity text or kMaxXmlDepth levels
// give their own sentence.
XmlReadResult read_xml(std::string_view text, bool tolerant);

}  // namespace corvane::writers
