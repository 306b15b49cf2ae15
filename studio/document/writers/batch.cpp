/*
 * Turns pasted CSV text into name, date and photo rows, and builds the file names, summary sheet
 * and status line of a batch run. read_batch_rows picks a separator and column layout from the
 * first non-blank line, then splits every later line with split_cells and trims each cell with
 * clean_cell. batch_slug and batch_entry_name name each row's files, and batch_summary_csv and
 * batch_status report the BatchOutcome results once the rows are built. The helpers keep no state
 * between calls.
 */
#include "studio/document/writers/batch.h"

#include <algorithm>
#include <cctype>

#include "studio/document/model/text_util.h"

namespace corvane::writers {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char keeps bytes above 0x7F from reaching std::tolower as negative
  // values.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool one_of(std::string_view cell, std::initializer_list<std::string_view> words) {
  // Matching is whole-cell after trimming and lowercasing, so " Name " is a name header but "Full
  // name" is not.
  const std::string value = lower(model::trim_whitespace(cell));
  return std::find(words.begin(), words.end(), value) != words.end();
}

bool is_name_header(std::string_view cell) {
  return one_of(cell, {"name", "names", "text", "line", "title", "first line", "person"});
}
bool is_date_header(std::string_view cell) {
  return one_of(cell, {"date", "dates", "year", "when", "second line", "subtitle"});
}
bool is_photo_header(std::string_view cell) {
  return one_of(cell, {"photo", "photos", "image", "picture", "file", "filename", "file name"});
}

// Cells of one line by CSV quoting ("" inside quotes is a quote); no separator: the line is one cell.
std::vector<std::string> split_cells(std::string_view line, char separator) {
  // Starts with one empty cell, so an empty line still yields one empty cell and a line without
  // separators yields exactly one.
  std::vector<std::string> cells(1);
  if (separator == 0) {
    cells[0] = std::string(line);
    return cells;
  }
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes a doubled quote adds one quote and skips its partner; a single quote only
      // ends quoting, and later characters keep adding to the same cell.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back() += c;
      }
    } else if (c == '"' && model::trim_whitespace(cells.back()).empty()) {
      cells.back().clear();
      quoted = true;
    } else if (c == separator) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

std::string clean_cell(std::string_view cell) {
  return std::string(model::first_characters(model::trim_whitespace(cell), kBatchMaxCell));
}

// A UTF-8 character of a slug: ASCII letters and digits, and every non-ASCII character (letters and
// marks of other scripts) kept; everything else separates words.
bool slug_byte(unsigned char c) { return std::isalnum(c) || c >= 0x80; }

std::string csv_cell(std::string_view cell) {
  std::string value(cell);
  // The apostrophe goes in before the quoting test, so "=a,b" is written as "'=a,b" wrapped in
  // quotes.
  if (!value.empty() && (value[0] == '=' || value[0] == '+' || value[0] == '-' || value[0] == '@' ||
                         value[0] == '\t' || value[0] == '\r'))
    value.insert(value.begin(), '\'');
  if (value.find_first_of("\",\r\n") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

BatchRows read_batch_rows(std::string_view text) {
  BatchRows result;
  // The size limit is checked before any parsing, so an oversized file yields no rows at all.
  if (text.size() > kBatchMaxBytes) {
    result.error = "That file is larger than 2 MB.";
    return result;
  }
  // The byte-order mark is removed before the first line is found, so it cannot hide a header
  // word.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string_view> lines = model::split_lines(text);
  auto first = std::find_if(lines.begin(), lines.end(),
                            [](std::string_view line) { return !model::trim_whitespace(line).empty(); });
  if (first == lines.end()) return result;
  char separator = 0;
  // A tab anywhere in the first line wins outright; a comma or semicolon is chosen only when that
  // split gives more than one cell and one of them is a name header. Otherwise the separator stays
  // 0 and each whole line is the name: "Anna,2020" without a header row is one name.
  if (first->find('\t') != std::string_view::npos) {
    separator = '\t';
  } else {
    for (char candidate : {',', ';'}) {
      const auto cells = split_cells(*first, candidate);
      if (cells.size() > 1 && std::any_of(cells.begin(), cells.end(), [](const std::string& c) { return is_name_header(c); })) {
        separator = candidate;
        break;
      }
    }
  }
  int name_column = 0, date_column = -1, photo_column = -1;
  // Tab-separated text without a header reads as name, date, photo in that order.
  if (separator == '\t') {
    date_column = 1;
    photo_column = 2;
  }
  const auto header = split_cells(*first, separator);
  const bool has_header = std::any_of(header.begin(), header.end(), [](const std::string& c) { return is_name_header(c); });
  if (has_header) {
    // A header replaces those defaults; scanning from the last column to the first lets the
    // leftmost matching column win, so "name,title" keeps column 0 as the name.
    date_column = photo_column = -1;
    for (std::size_t c = header.size(); c-- > 0;) {
      if (is_name_header(header[c])) name_column = static_cast<int>(c);
      if (is_date_header(header[c])) date_column = static_cast<int>(c);
      if (is_photo_header(header[c])) photo_column = static_cast<int>(c);
    }
  }
  // The first non-blank line is data when it is not a header; blank lines before it are never
  // read.
  for (auto line = has_header ? first + 1 : first; line != lines.end(); ++line) {
    const auto cells = split_cells(*line, separator);
    // A column of -1, or one past this line's cell count, gives an empty cell.
    auto cell = [&](int column) {
      return column >= 0 && column < static_cast<int>(cells.size()) ? clean_cell(cells[column]) : std::string{};
    };
    BatchRow row{cell(name_column), cell(date_column), cell(photo_column)};
    // Nameless rows are skipped without counting; only named rows past kBatchMaxRows go into
    // dropped.
    if (row.name.empty()) continue;
    if (result.rows.size() == kBatchMaxRows) {
      ++result.dropped;
      continue;
    }
    result.rows.push_back(std::move(row));
  }
  return result;
}

std::string batch_row_text(const BatchRow& row, bool one_line) {
  if (row.date.empty()) return row.name;
  return row.name + (one_line ? " " : "\n") + row.date;
}

std::string batch_slug(std::string_view name) {
  std::string slug;
  bool pending_dash = false;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < name.size();) {
    const auto lead = static_cast<unsigned char>(name[i]);
    // Sequence length comes from the lead byte: 110xxxxx gives two, 1110xxxx three, 11110xxx four.
    // Continuation or invalid bytes count as one and are treated as separators below, and a
    // sequence cut off by the end of the text is shortened to what remains.
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
    const std::string_view character = name.substr(i, std::min(length, name.size() - i));
    i += character.size();
    if (!slug_byte(lead) || (lead >= 0x80 && length == 1)) {
      pending_dash = !slug.empty();
      continue;
    }
    // Each kept character counts one toward the 40-character limit, and a pending dash counts one
    // more. Leading separators leave no dash, and a trailing one is never written. Example: "Anna
    // Maria!" gives "anna-maria".
    const std::size_t needed = pending_dash ? 2 : 1;
    if (characters + needed > 40) break;
    if (pending_dash) slug += '-';
    pending_dash = false;
    slug += lead < 0x80 ? std::string(1, static_cast<char>(std::tolower(lead))) : std::string(character);
    characters += needed;
  }
  return slug.empty() ? "row" : slug;
}

std::string batch_entry_name(std::size_t row_number, std::size_t row_count, std::string_view slug,
                             std::string_view extension) {
  // Example: row 7 of 150 gives width 3 and "007-anna/anna.svg" for extension "svg"; with 9 rows
  // the same row is "07-anna/anna.svg".
  const std::size_t width = std::max<std::size_t>(2, std::to_string(row_count).size());
  std::string number = std::to_string(row_number);
  if (number.size() < width) number.insert(0, width - number.size(), '0');
  return number + "-" + std::string(slug) + "/" + std::string(slug) + "." + std::string(extension);
}

std::string batch_summary_csv(const std::vector<BatchOutcome>& outcomes) {
  std::string out = "\xEF\xBB\xBFrow,name,date,photo,result\r\n";
  for (std::size_t k = 0; k < outcomes.size(); ++k) {
    const BatchOutcome& o = outcomes[k];
    // The row column is the 1-based position in outcomes, not the line number in the pasted text.
    out += std::to_string(k + 1) + "," + csv_cell(o.row.name) + "," + csv_cell(o.row.date) + "," +
           csv_cell(o.row.photo) + "," + csv_cell(o.result) + "\r\n";
  }
  return out;
}

std::string batch_status(std::string_view file, const std::vector<BatchOutcome>& outcomes) {
  // Only the exact result "made" counts as built; any other string is a skip reason.
  const auto made = std::count_if(outcomes.begin(), outcomes.end(), [](const BatchOutcome& o) { return o.result == "made"; });
  if (made == 0) {
    auto failed = std::find_if(outcomes.begin(), outcomes.end(), [](const BatchOutcome& o) { return o.result != "made"; });
    // With no outcomes at all, the fixed sentence is used as the reason.
    return "No row could be built: " + (failed != outcomes.end() ? failed->result : std::string("This row could not be built."));
  }
  std::string status = "Saved " + std::string(file) + ": " + std::to_string(made) + " of " +
                       std::to_string(outcomes.size()) + " rows";
  // Example: 10 outcomes with 7 made give "Saved x.zip: 7 of 10 rows, 3 skipped (see
  // summary.csv)".
  const auto skipped = static_cast<long>(outcomes.size()) - made;
  if (skipped > 0) status += ", " + std::to_string(skipped) + " skipped (see summary.csv)";
  return status;
}

}  // namespace corvane::writers
