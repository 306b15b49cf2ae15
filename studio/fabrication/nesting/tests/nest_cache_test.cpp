/*
 * Tests the nesting cache and the nest command with square parts. The cache tests cover the cache
 * key and cost, hits, eviction of the oldest entries, queuing of slow requests and of failed ones,
 * and stored results. The command tests cover hits, item placement, error messages and a JSON
 * round trip of a result.
 */
#include "studio/fabrication/nesting/nest_cache.h"

#include <gtest/gtest.h>

#include "studio/document/commands/command_table.h"
#include "studio/document/geometry/shapes.h"
#include "studio/fabrication/nesting/nest_json.h"
#include "studio/fabrication/nesting/nesting_commands.h"

namespace corvane::nesting {
namespace {

std::vector<NestPart> squares(int count, double side = 20) {
  std::vector<NestPart> parts;
  // Each square has id i, one rectangle at the origin, no holes and no angles, which means angle 0
  // only.
  for (int i = 0; i < count; ++i) parts.push_back({std::to_string(i), {geometry::rectangle(0, 0, side, side)}, {}, {}});
  return parts;
}

TEST(HashNumbers, RunsTwoLanesOverTheDoubleWords) {
  // 0.0 has both words 0: A = 2166136261 * 16777619 mod 2^32, B = 16777619 * 1540483477 mod 2^32.
  std::uint32_t a = 2166136261u * 16777619u;
  // The expected string joins these two 32-bit products, each written in base 36 with lowercase
  // letters.
  std::uint32_t b = 16777619u * 1540483477u;
  auto base36 = [](std::uint32_t v) {
    std::string s;
    do s.insert(s.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36]), v /= 36;
    while (v);
    return s;
  };
  EXPECT_EQ(hash_numbers({0.0}), base36(a) + "." + base36(b));
  // The order of the numbers changes the hash.
  EXPECT_NE(hash_numbers({1.0, 2.0}), hash_numbers({2.0, 1.0}));
  // With no numbers the two lanes keep their starting values.
  EXPECT_EQ(hash_numbers({}), base36(2166136261u) + "." + base36(16777619u));
}

TEST(NestKey, EndsWithTheLengthOfTheJoinedIds) {
  auto parts = squares(3);  // "0|1|2"
  std::string key = nest_key(parts, {600, 400, 5, 0, {}});
  // "0|1|2" has 5 characters, so the key from its first colon on is ":5".
  EXPECT_EQ(key.substr(key.find(':')), ":5");
  // Giving a cell makes a different key from leaving it unset.
  EXPECT_NE(key, nest_key(parts, {600, 400, 5, 0, 1}));
}

TEST(NestCost, CountsSheetAreaAnglesAndPoints) {
  auto parts = squares(2);
  parts[1].angles = {0, 90};
  // The sheet counts 100 for 100 x 100, matching 90000 for 3000 x 3000 below; each square adds 104
  // per angle, so the part with two angles counts twice.
  EXPECT_DOUBLE_EQ(nest_cost(parts, {100, 100, 0, 0, {}}), 100 + 104 + 2 * 104);
}

TEST(NestCache, RepeatedRequestIsAnsweredFromTheCache) {
  NestCache cache;
  auto parts = squares(3);
  NestSpec settings{200, 200, 5, 0, {}};
  auto first = cache.nest(parts, settings);
  ASSERT_TRUE(first);
  EXPECT_EQ(cache.runs(), 1u);
  auto second = cache.nest(parts, settings);
  ASSERT_TRUE(second);
  // Same parts and settings: no second run.
  EXPECT_EQ(cache.runs(), 1u);
  EXPECT_EQ(to_json(*first), to_json(*second));
  // A different gap is a different key, so it runs again.
  settings.gap = 1;
  cache.nest(parts, settings);
  EXPECT_EQ(cache.runs(), 2u);
}

TEST(NestCache, KeepsTheNewest64Entries) {
  NestCache cache;
  auto parts = squares(1);
  // 65 distinct widths, 100 to 164, one more than the cache keeps.
  for (int i = 0; i < 65; ++i) cache.nest(parts, {100.0 + i, 100, 0, 0, {}});
  EXPECT_EQ(cache.size(), 64u);
  std::uint64_t runs = cache.runs();
  cache.nest(parts, {164, 100, 0, 0, {}});  // newest: still there
  EXPECT_EQ(cache.runs(), runs);
  cache.nest(parts, {100, 100, 0, 0, {}});  // oldest: dropped
  EXPECT_EQ(cache.runs(), runs + 1);
}

TEST(NestCache, SlowRequestsGoToTheQueueAndFailedOnesStayQueued) {
  NestCache cache;
  auto parts = squares(400);
  NestSpec settings{3000, 3000, 5, 0, {}};  // cost 90000 + 400 * 104 at 0.01 ms each: well above 30 ms
  std::vector<NestJob> jobs;
  auto answer = cache.capture_jobs([&](const NestJob& job) { jobs.push_back(job); },
                                   [&] { return cache.nest(parts, settings); });
  EXPECT_FALSE(answer);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].key, nest_key(parts, settings));
  // Queued but not run: no result yet.
  EXPECT_EQ(cache.runs(), 0u);

  // Cancelled: asked again under a queue, "not yet" at once and nothing queued.
  cache.mark_failed(jobs[0].key);
  jobs.clear();
  answer = cache.capture_jobs([&](const NestJob& job) { jobs.push_back(job); }, [&] { return cache.nest(parts, settings); });
  EXPECT_FALSE(answer);
  EXPECT_TRUE(jobs.empty());

  // Without a queue the request runs whatever its size and the failed set is not consulted.
  auto small = squares(2);
  NestSpec small_sheet{100, 100, 0, 0, {}};
  cache.mark_failed(nest_key(small, small_sheet));
  // Marked failed, yet answered because no queue is installed.
  EXPECT_TRUE(cache.nest(small, small_sheet));
}

TEST(NestCache, StoredResultIsAHitAndTheQueueIsRestoredAfterAThrow) {
  NestCache cache;
  auto parts = squares(2);
  NestSpec settings{100, 100, 0, 0, {}};
  NestJob job{nest_key(parts, settings), parts, settings};
  NestResult stored;
  stored.tooBig = {"marker"};
  cache.store(job, stored, 5);
  // Storing a timed result changes the rate from the default of 0.01 ms per cost unit.
  EXPECT_NE(cache.rate(), 0.01);
  auto hit = cache.nest(parts, settings);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->tooBig, stored.tooBig);

  int queued = 0;
  // The callback throws; capture_jobs must rethrow and still remove the queue it installed.
  EXPECT_THROW(cache.capture_jobs([&](const NestJob&) { ++queued; }, []() -> int { throw 1; }), int);
  auto big = squares(400);
  // Without a queue this large request runs directly instead of being queued.
  EXPECT_TRUE(cache.nest(big, {3000, 3000, 5, 0, {}})) << "no queue left installed after the throw";
  EXPECT_EQ(queued, 0);
}

TEST(NestCommand, AnswersResultOrOneSentence) {
  commands::CommandTable table;
  register_nesting_commands(table);
  Json ok = Json::parse(R"({"parts":[{"id":"a","outline":[[[0,0],[10,0],[10,10],[0,10]]]}],
                            "sheet":{"w":100,"h":100,"margin":5,"gap":0}})");
  // Calls share the caches: the same request again is answered from them, grid and tighter alike.
  Json tighter = ok;
  tighter["tighter"] = true;
  tighter["budgetMs"] = 50;
  for (const Json& request : {ok, tighter}) {
    for (bool again : {false, true}) {
      auto answer = table.call("nest", request);
      ASSERT_TRUE(std::holds_alternative<Json>(answer));
      const Json& got = std::get<Json>(answer);
      EXPECT_EQ(got["res"]["sheets"][0]["items"][0]["id"], "a");
      EXPECT_EQ(got["cached"], again) << request.dump();
    }
  }
  // "Nest tighter" puts the square on the margin; the grid leaves it 0.75 cell further in.
  auto grid = std::get<Json>(table.call("nest", ok))["res"]["sheets"][0]["items"][0];
  auto tight = std::get<Json>(table.call("nest", tighter))["res"]["sheets"][0]["items"][0];
  // Cell 1 on a 100 x 100 sheet gives growth 0.75, so gx is -0.75 and x = 5 + 0 - (-0.75) = 5.75.
  EXPECT_DOUBLE_EQ(grid["x"].get<double>(), 5.75);
  EXPECT_NEAR(tight["x"].get<double>(), 5, 0.001);
  EXPECT_NEAR(tight["y"].get<double>(), 5, 0.001);

  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {R"({"parts":[{"id":"a","outline":[[[0,0],[10,"x"],[10,10]]]}],"sheet":{"w":100,"h":100}})",
       "A part contains invalid geometry. Correct the design before cutting or nesting."},
      {R"({"parts":[{"id":"a","outline":[]},{"id":"a","outline":[]}],"sheet":{"w":100,"h":100}})",
       "The part id a is used twice."},
      {R"({"parts":[],"sheet":{"w":"wide","h":100}})",
       "Use finite numbers for the sheet size, margin, gap and cell of a nesting."},
      {R"({"parts":[],"sheet":{"w":100,"h":100},"tighter":"yes"})", "Nest tighter must be true or false."},
  };
  for (const Case& c : cases) {
    auto failed = table.call("nest", Json::parse(c.args));
    ASSERT_TRUE(std::holds_alternative<commands::CommandError>(failed)) << c.args;
    EXPECT_EQ(std::get<commands::CommandError>(failed).message, c.message);
  }
}

// The JSON writer and reader agree on a result, and a sheet without items, tooBig and empty is
// rejected with a message.
TEST(NestJson, ResultSurvivesARoundTrip) {
  NestResult result;
  result.sheets.push_back({600, 400, false, {{"0001", 90, 1.5, 2.25}}});
  result.tooBig = {"0002"};
  result.empty = {"0003"};
  auto back = nest_result_from_json(to_json(result));
  ASSERT_TRUE(std::holds_alternative<NestResult>(back));
  EXPECT_EQ(to_json(std::get<NestResult>(back)), to_json(result));
  EXPECT_TRUE(std::holds_alternative<std::string>(nest_result_from_json(Json::parse(R"({"sheets":[{"w":1}]})"))));
}

}  // namespace
}  // namespace corvane::nesting
