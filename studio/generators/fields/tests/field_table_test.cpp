/*
 * Checks the field-table helpers against a small Record and a ten-entry table with one field of
 * each FieldType. The same table drives write_record, read_record, form_json, lockable_keys,
 * kept_keys and field_descriptions. Each test compares the JSON produced with exact text, so the
 * order of keys and the number formats are part of what is tested. Reads go through `read`, which
 * always starts from a default Record, so each expectation shows what survives from that base.
 */
#include "studio/generators/fields/field_table.h"

#include <gtest/gtest.h>

#include <array>

namespace corvane::fields {
namespace {

// Kind is not a plain member reference; the table reaches it only through kind_at and parse_at,
// which tests function accessors.
enum class Kind { plain, fancy };
std::string_view kind_id(Kind k) { return k == Kind::fancy ? "fancy" : "plain"; }
std::optional<Kind> parse_kind(std::string_view id) {
  if (id == "plain") return Kind::plain;
  if (id == "fancy") return Kind::fancy;
  return std::nullopt;
}

struct Sheet {
  int count = 1;
};

// A small record with a field of every type.
struct Record {
  std::string name = "Untitled";
  double width = 100;
  int rows = 2;
  std::optional<double> hole;
  std::optional<double> kerf;
  double height = 0;
  bool lid = true;
  Kind kind = Kind::plain;
  std::string mark = "cut";
  Sheet sheet;
};

std::string_view kind_at(const Record& r) { return kind_id(r.kind); }
// Leaves the record unchanged and returns false for an unknown id. A read of "odd" therefore keeps
// the base kind "plain".
bool parse_at(Record& r, std::string_view v) {
  const auto k = parse_kind(v);
  if (k) r.kind = *k;
  return k.has_value();
}

// The second choice carries a third value, which its description must show as "title".
constexpr std::array<Choice, 2> kMarks{{{"cut", "Cut"}, {"score", "Score", "Scored lines"}}};
constexpr std::array<Choice, 2> kRows{{{"1", "One"}, {"2", "Two"}}};

// The table order is the written key order. "sheet.count" is written nested, as
// "sheet":{"count":…}.
const std::array<Field<Record>, 10> kTable{{
    {.key = "name", .type = FieldType::text, .access = {.text = &ref<Record, &Record::name>}, .hi = 5,
     .randomise = RandomiseRule::named},
    {.key = "width", .access = {.number = &ref<Record, &Record::width>}, .lo = 10, .hi = 500, .section = "size",
     .label = "Width", .unit = "mm", .step = 1, .help = "Outside width."},
    {.key = "rows", .type = FieldType::integer, .access = {.integer = &ref<Record, &Record::rows>}, .lo = 1, .hi = 2,
     .choices = kRows, .section = "size", .label = "Rows"},
    {.key = "hole", .type = FieldType::automatic, .access = {.optional = &ref<Record, &Record::hole>}, .lo = 1, .hi = 50,
     .section = "size", .label = "Hole", .unit = "mm", .step = 0.5,
     .shown = [](const Record& r) { return r.lid; }},
    {.key = "kerf", .type = FieldType::optional_number, .access = {.optional = &ref<Record, &Record::kerf>}, .lo = 0,
     .hi = 5, .randomise = RandomiseRule::kept},
    {.key = "height", .type = FieldType::zero_or_number, .access = {.number = &ref<Record, &Record::height>}, .lo = 10,
     .hi = 300, .section = "size", .label = "Height", .unit = "%", .step = 1},
    {.key = "lid", .type = FieldType::flag, .access = {.flag = &ref<Record, &Record::lid>}, .section = "size",
     .label = "Lid", .label_for = [](const Record& r) { return r.kind == Kind::fancy ? std::string_view("Top") : std::string_view(); }},
    {.key = "kind", .type = FieldType::choice, .access = {.id = &kind_at, .parse = &parse_at}},
    {.key = "mark", .type = FieldType::choice, .access = {.text = &ref<Record, &Record::mark>}, .choices = kMarks,
     .section = "size", .label = "Mark"},
    {.key = "sheet.count", .type = FieldType::integer, .access = {.integer = &ref<Record, &Record::sheet, &Sheet::count>},
     .lo = 1, .hi = 20, .randomise = RandomiseRule::kept},
}};

Record read(const char* json) { return read_record<Record>(kTable, Record{}, Json::parse(json)); }

TEST(FieldTable, WritesEveryFieldInTableOrderAndLeavesUnsetOptionalsOut) {
  // The optionals hole and kerf are unset in a default Record, so neither key appears.
  EXPECT_EQ(write_record<Record>(kTable, Record{}).dump(),
            R"({"name":"Untitled","width":100.0,"rows":2,"height":0.0,"lid":true,"kind":"plain","mark":"cut","sheet":{"count":1}})");
}

TEST(FieldTable, ReadsEachTypeClampedAndKeepsTheBaseForWrongValues) {
  struct Case {
    const char* json;
    const char* written;  // the record read, as stored
  };
  // Case one: width 5000 clamps to 500, rows 1.6 becomes 2, and the name is cut to 5 characters,
  // not bytes. Case two: every value of the wrong type keeps the base value. Case three: hole 70
  // clamps to 50, kerf 0 is kept, height -4 becomes 0, and count 40 clamps to 20. Case four: hole
  // 0 leaves the automatic field unset, and height 4 rises to its minimum of 10. Case five: a
  // non-object keeps the whole base.
  const Case cases[] = {
      {R"({"width":5000,"rows":1.6,"name":"Långa namn"})",
       R"({"name":"Långa","width":500.0,"rows":2,"height":0.0,"lid":true,"kind":"plain","mark":"cut","sheet":{"count":1}})"},
      {R"({"width":"wide","rows":null,"lid":1,"kind":"odd","mark":"engrave","sheet":3})",
       R"({"name":"Untitled","width":100.0,"rows":2,"height":0.0,"lid":true,"kind":"plain","mark":"cut","sheet":{"count":1}})"},
      {R"({"hole":70,"kerf":0,"height":-4,"kind":"fancy","mark":"score","sheet":{"count":40}})",
       R"({"name":"Untitled","width":100.0,"rows":2,"hole":50.0,"kerf":0.0,"height":0.0,"lid":true,"kind":"fancy","mark":"score","sheet":{"count":20}})"},
      {R"({"hole":0,"kerf":null,"height":4})",
       R"({"name":"Untitled","width":100.0,"rows":2,"height":10.0,"lid":true,"kind":"plain","mark":"cut","sheet":{"count":1}})"},
      {R"([1,2])",
       R"({"name":"Untitled","width":100.0,"rows":2,"height":0.0,"lid":true,"kind":"plain","mark":"cut","sheet":{"count":1}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(write_record<Record>(kTable, read(c.json)).dump(), c.written) << c.json;
  Record with_hole;
  with_hole.hole = 5;
  // A null clears an optional that the base had set.
  EXPECT_FALSE(read_record<Record>(kTable, with_hole, Json::parse(R"({"hole":null})")).hole);
}

TEST(FieldTable, FormLockableKeptAndDescriptionsComeFromTheTable) {
  Record r;
  r.lid = false;
  r.kind = Kind::fancy;
  // hole is hidden because its `shown` rule needs lid, and the label of lid becomes "Top" for a
  // fancy kind.
  EXPECT_EQ(form_json<Record>(kTable, r).dump(), R"({"hidden":["hole"],"labels":{"lid":"Top"}})");
  // The fields with a randomise rule (name, kerf, sheet.count) and the automatic hole are not
  // listed.
  EXPECT_EQ(lockable_keys<Record>(kTable), (std::vector<std::string>{"width", "rows", "height", "lid", "kind", "mark"}));
  // The kept key for "sheet.count" is its first segment, "sheet".
  EXPECT_EQ(kept_keys<Record>(kTable), (std::vector<std::string>{"kerf", "sheet"}));
  const Json described = field_descriptions<Record>(kTable);
  // Only the six fields with a section are described, so kind is absent.
  ASSERT_EQ(described.size(), 6u);
  EXPECT_EQ(described[0].dump(),
            R"({"key":"width","section":"size","label":"Width","kind":"length","min":10.0,"max":500.0,"step":1.0,"help":"Outside width."})");
  EXPECT_EQ(described[1].dump(),
            R"({"key":"rows","section":"size","label":"Rows","kind":"choice","options":[{"value":"1","label":"One"},{"value":"2","label":"Two"}],"numeric":true})");
  EXPECT_EQ(described[2]["automatic"], true);
  // With a "%" unit, height is described as "number", while width in mm is described as "length".
  EXPECT_EQ(described[3]["kind"], "number");
  EXPECT_EQ(described[3]["unit"], "%");
  EXPECT_EQ(described[4].dump(), R"({"key":"lid","section":"size","label":"Lid","kind":"flag"})");
  EXPECT_EQ(described[5]["options"][1].dump(), R"({"value":"score","label":"Score","title":"Scored lines"})");
}

}  // namespace
}  // namespace corvane::fields
