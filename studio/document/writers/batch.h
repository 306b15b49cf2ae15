#pragma once
// Batch personalisation: the list of names read from CSV text, the file names of each row's files,
// "summary.csv" and the dialog's result line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::writers {

inline constexpr std::size_t kBatchMaxBytes = 2 * 1024 * 1024;
inline constexpr std::size_t kBatchMaxRows = 200;
inline constexpr std::size_t kBatchMaxCell = 160;  // characters

struct BatchRow {
  std::string name;
  std::string date;
  std::string photo;
};

struct BatchRows {
  std::vector<BatchRow> rows;
  int dropped = 0;                   // rows past the 200 kept
  std::optional<std::string> error;  // "That file is larger than 2 MB."
};

// Reads pasted or loaded CSV text: a byte-order mark is dropped, the separator found from the first
// non-empty line (tab, ",", ";" or none), a header row recognised by its column names, rows without a
// name skipped, cells trimmed and cut to 160 characters.
BatchRows read_batch_rows(std::string_view text);

// The name, then the date on a new line (after a space for one-line fields).
std::string batch_row_text(const BatchRow& row, bool one_line);

// The name's letters, marks and digits joined by "-", at most 40 characters; "row" when empty.
std::string batch_slug(std::string_view name);

// "<NN>-<slug>/<slug>.<ext>" with NN zero-padded to two digits and to the width of the row count.
std::string batch_entry_name(std::size_t row_number, std::size_t row_count, std::string_view slug,
                             std::string_view extension);

struct BatchOutcome {
  BatchRow row;
  std::string result;  // "made" or the reason the row was skipped
};

// UTF-8 with a byte-order mark and CRLF line ends: "row,name,date,photo,result" and one line per row.
// Cells are quoted when they hold a quote, comma or line break; a cell that a spreadsheet would run as
// a formula (starting with =, +, -, @, tab or carriage return) gets a leading apostrophe.
std::string batch_summary_csv(const std::vector<BatchOutcome>& outcomes);

// "Saved <file>: <made> of <rows> rows[, <k> skipped (see summary.csv)]", or
// "No row could be built: <first reason>" when nothing was made.
std::string batch_status(std::string_view file, const std::vector<BatchOutcome>& outcomes);

}  // namespace corvane::writers
