/*
 * Checks the grid nester and its helpers. cell_size must follow the sheet area, never fall below 1
 * and keep the grid within kMaxGridCells. nest_parts is checked for exact placements, oversize
 * sheets, allowed turns, id order, holes, parts without area, its stop token, its progress steps
 * and invalid or too large input. OccupancyGrid is checked on row runs, and ProgressThrottle on
 * its sending interval. The last group sends nest_job requests through a JobChannel on a
 * one-thread pool, where only the newest request answers.
 */
#include "studio/fabrication/nesting/nesting.h"

#include <gtest/gtest.h>

#include "studio/document/geometry/shapes.h"
#include "studio/fabrication/nesting/nest_job.h"

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

namespace corvane::nesting {
namespace {

// With no angles given, the part is expected to stay at 0 degrees, as
// AnglesAreDistinctAndDefaultToZero checks.
NestPart rect_part(std::string id, double w, double h, std::vector<double> angles = {}) {
  return {std::move(id), {geometry::rectangle(0, 0, w, h)}, {}, std::move(angles)};
}

// Returns a pointer into result, valid only while that result lives, or nullptr when no sheet
// holds the id.
const NestItem* find_item(const NestResult& result, const std::string& id) {
  for (const NestSheet& sheet : result.sheets)
    for (const NestItem& item : sheet.items)
      if (item.id == id) return &item;
  return nullptr;
}

// Uses EXPECT rather than ASSERT: a status other than ok fails the test with its message, yet the
// result is still returned for the checks that follow.
NestResult nested(const std::vector<NestPart>& parts, const NestSpec& settings) {
  NestOutcome outcome = nest_parts(parts, settings);
  EXPECT_EQ(outcome.status, NestStatus::ok) << outcome.message;
  return outcome.result;
}

TEST(CellSize, FollowsSheetAreaNeverBelowOneAndBoundsTheGrid) {
  struct Case {
    NestSpec settings;
    double cell;
  } cases[] = {
      {{600, 400, 5, 0, {}}, 1},
      {{1300, 900, 5, 0, {}}, 1.7103},
      {{100, 100, 0, 0, {}}, 1},
      {{600, 400, 5, 0, 2.5}, 2.5},
  };
  for (const Case& c : cases) EXPECT_NEAR(cell_size(c.settings), c.cell, 1e-4) << c.settings.w << " x " << c.settings.h;
  // A given cell that would make a grid beyond the limit is raised; a huge sheet stays bounded too.
  for (NestSpec settings : {NestSpec{600, 400, 0, 0, 0.001}, NestSpec{1e7, 1e7, 0, 0, {}}}) {
    double cell = cell_size(settings);
    EXPECT_LE((settings.w / cell) * (settings.h / cell), double(kMaxGridCells));
  }
}

TEST(NestParts, TwoRectanglesLandSideBySideTwoMillimetresApart) {
  // Sheet 300 x 70 with a 5 mm margin and no gap. The second part starts at 107.75 = 5.75 + 100 +
  // 2, so 2 mm lie between the two parts.
  NestResult result = nested({rect_part("0000", 100, 50), rect_part("0001", 100, 50)}, {300, 70, 5, 0, {}});
  ASSERT_EQ(result.sheets.size(), 1u);
  ASSERT_EQ(result.sheets[0].items.size(), 2u);
  const NestItem& first = result.sheets[0].items[0];
  const NestItem& second = result.sheets[0].items[1];
  EXPECT_EQ(first.id, "0000");
  EXPECT_DOUBLE_EQ(first.x, 5.75);
  EXPECT_DOUBLE_EQ(first.y, 5.75);
  EXPECT_DOUBLE_EQ(second.x, 107.75);
  EXPECT_DOUBLE_EQ(second.y, 5.75);
}

TEST(NestParts, PartTooBigForTheGridGetsAnOversizeSheetAfterTheNormalOnes) {
  // Inside its 5 mm margins the 210 x 60 sheet is exactly 200 x 50, yet the 200 x 50 part is
  // reported too big for the grid. Its oversize sheet is the part plus both margins, with the part
  // at (5, 5).
  NestResult result = nested({rect_part("0000", 200, 50), rect_part("0001", 20, 20)}, {210, 60, 5, 0, {}});
  ASSERT_EQ(result.tooBig, std::vector<std::string>{"0000"});
  ASSERT_EQ(result.sheets.size(), 2u);
  EXPECT_FALSE(result.sheets[0].oversize);
  const NestSheet& big = result.sheets[1];
  EXPECT_TRUE(big.oversize);
  EXPECT_DOUBLE_EQ(big.w, 210);
  EXPECT_DOUBLE_EQ(big.h, 60);
  ASSERT_EQ(big.items.size(), 1u);
  EXPECT_DOUBLE_EQ(big.items[0].x, 5);
  EXPECT_DOUBLE_EQ(big.items[0].y, 5);
}

TEST(NestParts, OversizeSheetUsesOnlyAnAllowedTurn) {
  // Tall part: 90 degrees would give the same box area, 0 wins ties; with only [90, 180] allowed the
  // sheet is laid out turned.
  for (auto [angles, expected_w] : std::vector<std::pair<std::vector<double>, double>>{{{0, 90}, 60}, {{90, 180}, 510}}) {
    // On a 300 x 300 sheet the 500 mm side never fits. The oversize width is 50 + 10 = 60 upright,
    // or 500 + 10 = 510 when only turned angles are allowed.
    NestResult result = nested({rect_part("0000", 50, 500, angles)}, {300, 300, 5, 0, {}});
    ASSERT_EQ(result.tooBig.size(), 1u);
    EXPECT_DOUBLE_EQ(result.sheets.back().w, expected_w);
    const NestItem& item = result.sheets.back().items[0];
    // The turned part's box starts at the margin.
    Point corner = turn_point({0, 0}, item.angle), far = turn_point({50, 500}, item.angle);
    // turn_point may move the box away from the origin, so the smaller of the two turned corners
    // plus the item's offset must equal the margin.
    EXPECT_DOUBLE_EQ(std::min(corner.x, far.x) + item.x, 5);
    EXPECT_DOUBLE_EQ(std::min(corner.y, far.y) + item.y, 5);
  }
}

TEST(NestParts, EqualSizesArePlacedInNumericIdOrder) {
  // 0001 is the larger part (40 x 40) and comes first. The two 30 x 30 parts follow with 0002
  // before 0010, by value and not by text.
  NestResult result = nested({rect_part("0010", 30, 30), rect_part("0002", 30, 30), rect_part("0001", 40, 40)},
                             {600, 400, 5, 0, {}});
  ASSERT_EQ(result.sheets.size(), 1u);
  std::vector<std::string> order;
  for (const NestItem& item : result.sheets[0].items) order.push_back(item.id);
  EXPECT_EQ(order, (std::vector<std::string>{"0001", "0002", "0010"}));
}

TEST(NaturalLess, ComparesDigitRunsByValue) {
  EXPECT_TRUE(natural_less("0002", "0010"));
  EXPECT_TRUE(natural_less("a9", "a10"));
  EXPECT_FALSE(natural_less("a10", "a9"));
  // A shorter string that is a prefix of the other sorts first.
  EXPECT_TRUE(natural_less("b", "b1"));
}

TEST(NestParts, AnglesAreDistinctAndDefaultToZero) {
  NestSpec settings{600, 400, 5, 0, {}};
  NestResult plain = nested({rect_part("0000", 40, 10)}, settings);
  EXPECT_EQ(plain.sheets[0].items[0].angle, 0);
  // A sheet only 40 wide inside its margins: the part must stand upright.
  NestResult upright = nested({rect_part("0000", 60, 10, {0, 0, 90})}, {50, 100, 2, 0, {}});
  ASSERT_TRUE(upright.tooBig.empty());
  EXPECT_EQ(upright.sheets[0].items[0].angle, 90);
}

TEST(NestParts, AHoleOfThePartTakesASmallPart) {
  // Frame 100 x 100 with a 60 x 60 hole; the hole shrinks by the growth but still takes 30 x 30.
  NestPart frame{"0000", {geometry::rectangle(0, 0, 100, 100)}, {geometry::rectangle(20, 20, 60, 60)}, {}};
  // Inside 5 mm margins the sheet is 110 mm across, and 100 + 2 + 30 does not fit, so a single
  // sheet is only possible through the hole.
  NestResult result = nested({frame, rect_part("0001", 30, 30)}, {120, 120, 5, 2, {}});
  ASSERT_EQ(result.sheets.size(), 1u) << "the small part should land inside the hole";
  const NestItem* small = find_item(result, "0001");
  ASSERT_NE(small, nullptr);
  EXPECT_GT(small->x, 25);
  EXPECT_LT(small->x + 30, 95);
}

TEST(NestParts, NestedBlanksAreSolidNotHoles) {
  // The same rings as blanks of one part (no holes of its own): the inner ring is a separate blank,
  // so nothing may be placed on it and the small part needs a second sheet.
  NestPart blanks{"0000", {geometry::rectangle(0, 0, 100, 100), geometry::rectangle(20, 20, 60, 60)}, {}, {}};
  // The same rings, but the inner one is a second outline, so both are solid and the small part
  // can go nowhere but a new sheet.
  NestResult result = nested({blanks, rect_part("0001", 30, 30)}, {120, 120, 5, 2, {}});
  EXPECT_EQ(result.sheets.size(), 2u);
}

TEST(NestParts, PartWithoutAreaIsReportedNotDropped) {
  // A ring of two points encloses no area, and a part with no rings has nothing to place. Both
  // land in result.empty in input order, not in tooBig.
  NestPart line{"0001", {{{0, 0}, {10, 0}}}, {}, {}};
  NestPart nothing{"0002", {}, {}, {}};
  NestResult result = nested({rect_part("0000", 10, 10), line, nothing}, {100, 100, 5, 0, {}});
  EXPECT_TRUE(result.tooBig.empty());
  EXPECT_EQ(result.empty, (std::vector<std::string>{"0001", "0002"}));
  EXPECT_EQ(find_item(result, "0001"), nullptr);
}

TEST(NestParts, StopsWhenItsTokenIsStopped) {
  std::stop_source source;
  std::vector<NestPart> parts;
  for (int i = 0; i < 50; ++i) parts.push_back(rect_part(std::to_string(i), 20, 20));
  int calls = 0;
  NestOutcome outcome = nest_parts(
      parts, {600, 400, 5, 0, {}},
      [&](int done, int) {
        ++calls;
        // Progress reports done 0 to 10 before the stop, 11 calls in all. The outcome is then
        // cancelled with no sheets, not a partial layout.
        if (done == 10) source.request_stop();
      },
      source.get_token());
  EXPECT_EQ(outcome.status, NestStatus::cancelled);
  EXPECT_EQ(calls, 11);
  EXPECT_TRUE(outcome.result.sheets.empty());
}

TEST(NestParts, ProgressCountsRasterisingAndPlacing) {
  std::vector<int> seen;
  nest_parts({rect_part("a", 10, 10), rect_part("b", 10, 10)}, {100, 100, 5, 0, {}},
             [&](int done, int total) {
               // Two parts give four steps: one to rasterise and one to place each part. Progress
               // is reported before each step, so 0 to 3 are seen and 4 never is.
               EXPECT_EQ(total, 4);
               seen.push_back(done);
             });
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
}

TEST(NestParts, RejectsNonFiniteSheetAndBoundsSheetCount) {
  // A NaN width is rejected before any work is done.
  EXPECT_EQ(nest_parts({rect_part("a", 10, 10)}, {NAN, 100, 5, 0, {}}).status, NestStatus::invalid);
  // A grid of 4 million cells for each of many sheet-filling parts would need gigabytes.
  std::vector<NestPart> parts;
  // Each 1990 mm part needs a sheet of its own, and at a 1 mm cell each sheet is a 2000 x 2000
  // grid of 4 million cells, so 40 of them must be refused with a message.
  for (int i = 0; i < 40; ++i) parts.push_back(rect_part(std::to_string(i), 1990, 1990));
  NestOutcome outcome = nest_parts(parts, {2000, 2000, 0, 0, 1});
  EXPECT_EQ(outcome.status, NestStatus::too_large);
  EXPECT_FALSE(outcome.message.empty());
}

TEST(OccupancyGrid, FindSkipsBlockedRunsAndPlaceKeepsRunsExact) {
  // The grid is 10 cells wide and 3 tall. Row runs are inclusive pairs of columns: {0, 3} covers
  // the 4 cells of a cw 4 raster.
  OccupancyGrid grid(10, 3);
  PartRaster block;
  block.cw = 4;
  block.ch = 1;
  block.rows = {{{0, 3}}};
  // Blocks columns 3 to 6 of row 1, leaving free runs of 3 cells on either side.
  grid.place(block, {3, 1});
  EXPECT_EQ(grid.free_run(0, 1), 3u);
  EXPECT_EQ(grid.free_run(7, 1), 3u);
  EXPECT_EQ(grid.free_run(3, 1), 0u);
  PartRaster tall;
  tall.cw = 3;
  tall.ch = 2;
  tall.rows = {{{0, 2}}, {{0, 2}}};
  // The 3 x 2 raster fits at once in columns 0 to 2 of rows 0 and 1.
  auto found = grid.find(tall);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->x, 0);
  EXPECT_EQ(found->y, 0);
  PartRaster wide = tall;
  wide.cw = 4;
  wide.rows = {{{0, 3}}, {{0, 3}}};
  // Any two neighbouring rows of a 3 row grid include row 1, whose longest free run is 3 cells,
  // too short for 4.
  EXPECT_FALSE(grid.find(wide)) << "every pair of rows holds row 1, blocked at 3..6";
  grid.place(tall, *found);
  found = grid.find(tall);
  ASSERT_TRUE(found);  // jumps past both blocks in one row
  // With columns 0 to 2 and 3 to 6 of row 1 blocked, the first free 3 x 2 spot starts at column 7,
  // covering columns 7 to 9.
  EXPECT_EQ(found->x, 7);
  EXPECT_EQ(found->y, 0);
}

TEST(ProgressThrottle, SendsAtMostOnePerInterval) {
  auto now = std::chrono::steady_clock::time_point{};
  std::vector<double> sent;
  // The clock is injected, so the test sets time by hand. The throttle sends done divided by
  // total.
  ProgressThrottle throttle([&](double f) { sent.push_back(f); }, [&] { return now; });
  throttle(0, 10);
  now += std::chrono::milliseconds(79);
  throttle(1, 10);
  now += std::chrono::milliseconds(1);
  throttle(2, 10);
  // The call at 0 ms is sent and the one at 79 ms is dropped. At 80 ms the next one passes,
  // sending 2 / 10 = 0.2.
  EXPECT_EQ(sent, (std::vector<double>{0, 0.2}));
}

}  // namespace
}  // namespace corvane::nesting

namespace corvane::nesting {
namespace {

TEST(NestJob, NewerRequestStopsTheOlderAndOnlyTheNewestAnswers) {
  // A single worker makes the small request wait behind the big one, so it can only answer once
  // the big search has been stopped.
  workers::ThreadPool pool(1);
  std::mutex mutex;
  std::condition_variable done;
  std::vector<workers::JobAnswer> answers;
  workers::JobChannel channel(pool, [&](workers::JobAnswer answer) {
    std::lock_guard lock(mutex);
    answers.push_back(std::move(answer));
    done.notify_all();
  });
  NestRequest big;
  for (int i = 0; i < 300; ++i) big.parts.push_back({std::to_string(i), {geometry::rectangle(0, 0, 9, 7)}, {}, {0, 90}});
  big.settings = {2000, 2000, 5, 1, {}};
  NestRequest small{{{"a", {geometry::rectangle(0, 0, 10, 10)}, {}, {}}}, {100, 100, 5, 0, {}}};
  std::atomic<int> progress_calls{0};
  channel.submit(nest_job(big, [&](double) { ++progress_calls; }));
  // Only this id, the last one submitted, may answer; the big request's answer must never arrive.
  std::uint64_t newest = channel.submit(nest_job(small, {}));
  std::unique_lock lock(mutex);
  ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(30), [&] { return !answers.empty(); }));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].id, newest);
  ASSERT_TRUE(answers[0].result);
  // The answer is JSON: the layout sits under "res" and the time taken under "ms".
  EXPECT_EQ((*answers[0].result)["res"]["sheets"][0]["items"][0]["id"], "a");
  EXPECT_TRUE((*answers[0].result)["ms"].is_number());
}

TEST(NestJob, ANewerRequestStopsATighterSearchAtOnce) {
  workers::ThreadPool pool(1);
  std::promise<workers::JobAnswer> answer;
  workers::JobChannel channel(pool, [&](workers::JobAnswer a) { answer.set_value(std::move(a)); });
  NestRequest tighter;
  for (int i = 0; i < 20; ++i) tighter.parts.push_back({std::to_string(i), {geometry::rectangle(0, 0, 9 + i, 7)}, {}, {0, 90}});
  tighter.settings = {200, 200, 5, 1, {}};
  tighter.tighter_ms = kMaxTighterMs;  // a minute: only the stop ends it within the wait below
  std::promise<void> searching;
  std::atomic<bool> started{false};
  // Progress is reported from inside the search, so the first call means the tighter search is
  // running when the newer request comes.
  channel.submit(nest_job(tighter, [&](double) {
    if (!started.exchange(true)) searching.set_value();
  }));
  searching.get_future().wait();
  std::uint64_t newest = channel.submit(nest_job({{{"a", {geometry::rectangle(0, 0, 10, 10)}, {}, {}}}, {100, 100, 5, 0, {}}}, {}));
  auto got = answer.get_future();
  ASSERT_EQ(got.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(got.get().id, newest);
}

TEST(NestJob, ARequestThatCannotBeNestedFailsWithItsSentence) {
  workers::ThreadPool pool(1);
  std::promise<workers::JobAnswer> answer;
  workers::JobChannel channel(pool, [&](workers::JobAnswer a) { answer.set_value(std::move(a)); });
  // An empty list with a NaN sheet width fails with no result and this exact sentence as the
  // error.
  channel.submit(nest_job({{}, {NAN, 100, 0, 0, {}}}, {}));
  workers::JobAnswer got = answer.get_future().get();
  EXPECT_FALSE(got.result);
  EXPECT_EQ(got.error, "Use finite numbers for the sheet size, margin, gap and cell of a nesting.");
}

}  // namespace
}  // namespace corvane::nesting
