/*
 * Implements the command table: a sorted map from name to handler and allowed callers. Calling a
 * command checks the name, then the caller, then that the arguments form an object, and only then
 * runs the handler. Handlers read their arguments through Args, whose getters throw
 * ArgumentProblem on a missing key or a wrong type. call catches that and any other exception, so
 * every call answers with exactly one CommandOutcome, which to_envelope turns into JSON.
 */
#include "studio/document/commands/command_table.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace corvane::commands {
namespace {

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

// Optional fields are written only when set, after kind and message, matching the order the header
// gives. A status of 0 is still written, because only absence omits a field.
Json to_json(const CommandError& error) {
  Json json = Json::object();
  json["kind"] = error.kind;
  json["message"] = error.message;
  if (error.status) json["status"] = *error.status;
  if (error.retryAfter) json["retryAfter"] = *error.retryAfter;
  if (error.minimumVersion) json["minimumVersion"] = *error.minimumVersion;
  return json;
}

// Exactly one of ok, error or failure is set. The last branch needs no check because PlainFailure
// is the variant's only remaining alternative.
Json to_envelope(const CommandOutcome& outcome) {
  Json envelope = Json::object();
  if (const Json* result = std::get_if<Json>(&outcome)) {
    envelope["ok"] = *result;
  } else if (const CommandError* error = std::get_if<CommandError>(&outcome)) {
    envelope["error"] = to_json(*error);
  } else {
    envelope["failure"] = std::get<PlainFailure>(outcome).text;
  }
  return envelope;
}

// Only a reference to the argument object is kept, so an Args must not outlive it; call builds one
// for each handler run, inside its own scope.
Args::Args(std::string_view command, const Json& object) : command_(command), object_(object) {}

// Every getter comes here first, so a missing key is reported before any type check, e.g. invalid
// args "path" for command "echo_path": missing required key "path".
const Json& Args::require(std::string_view key) const {
  const auto found = object_.find(key);
  if (found == object_.end())
    throw ArgumentProblem{"invalid args " + in_quotes(key) + " for command " + in_quotes(command_) + ": missing required key " +
                          in_quotes(key) + "."};
  return *found;
}

namespace {
// Never returns: the getters rely on the throw to leave without a value, as integer does, whose
// last statement is this call.
[[noreturn]] void wrong_type(std::string_view command, std::string_view key, std::string_view expected) {
  throw ArgumentProblem{"invalid args " + in_quotes(key) + " for command " + in_quotes(command) + ": expected " +
                        std::string(expected) + "."};
}
}  // namespace

bool Args::boolean(std::string_view key) const {
  const Json& value = require(key);
  if (!value.is_boolean()) wrong_type(command_, key, "a boolean");
  return value.get<bool>();
}

// Accepts signed integers, unsigned integers and floats holding a whole value: 4.0 gives 4, while
// 4.5 falls through to the type error. Floats must also lie within ±9.2e18.
std::int64_t Args::integer(std::string_view key) const {
  const Json& value = require(key);
  // An unsigned value past the signed range stands for "as large as can be", not a negative number.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())
    return std::numeric_limits<std::int64_t>::max();
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (number == static_cast<double>(static_cast<std::int64_t>(number)) && number > -9.2e18 && number < 9.2e18)
      return static_cast<std::int64_t>(number);
  }
  wrong_type(command_, key, "an integer");
}

double Args::number(std::string_view key) const {
  const Json& value = require(key);
  if (!value.is_number()) wrong_type(command_, key, "a number");
  return value.get<double>();
}

std::string Args::text(std::string_view key) const {
  const Json& value = require(key);
  if (!value.is_string()) wrong_type(command_, key, "a text");
  return value.get<std::string>();
}

std::optional<std::string> Args::text_or_null(std::string_view key) const {
  const Json& value = require(key);
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) wrong_type(command_, key, "a text or null");
  return value.get<std::string>();
}

const Json& Args::object(std::string_view key) const {
  const Json& value = require(key);
  if (!value.is_object()) wrong_type(command_, key, "an object");
  return value;
}

const Json& Args::value(std::string_view key) const { return require(key); }

bool Args::has(std::string_view key) const { return object_.contains(key); }

void CommandTable::add(std::string name, CommandHandler handler, Callers callers) {
  // The check comes before emplace, so the first handler stays registered when this throws.
  if (entries_.contains(name)) throw std::logic_error("command registered twice: " + name);
  entries_.emplace(std::move(name), Entry{std::move(handler), callers});
}

CommandOutcome CommandTable::call(std::string_view name, const Json& args, std::string_view caller) const {
  const auto found = entries_.find(name);
  if (found == entries_.end()) return PlainFailure{"Unknown command " + in_quotes(name) + "."};
  const Entry& entry = found->second;
  // "main" reaches every command and "splash" reaches only main_and_splash entries; any other
  // label, such as "web", is refused.
  const bool allowed = caller == "main" || (caller == "splash" && entry.callers == Callers::main_and_splash);
  if (!allowed) return PlainFailure{"The command " + in_quotes(name) + " is not allowed here."};
  // Checked before Args is built, so a non-object such as an array fails with a message naming the
  // command but no key.
  if (!args.is_object()) return PlainFailure{"invalid args for command " + in_quotes(name) + ": expected an object."};
  try {
    return entry.handler(Args(name, args));
  } catch (const ArgumentProblem& problem) {
    // The text already names the key and the command, so it is passed on as it stands.
    return PlainFailure{problem.text};
  } catch (...) {
    // A fault in a handler must not take the studio down; the user sees one plain sentence.
    return PlainFailure{"Something went wrong."};
  }
}

bool CommandTable::contains(std::string_view name) const { return entries_.find(name) != entries_.end(); }

// std::map orders its keys, so the names come out sorted.
std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : entries_) names.push_back(name);
  return names;
}

}  // namespace corvane::commands
