#pragma once
// The one command table: every command of the host and of the engine is a name mapped to a handler
// that takes one JSON object and answers exactly once with a result, a CommandError, or (for
// arguments that cannot be read) a plain text.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "studio/document/json.h"

namespace corvane::commands {

// The only failure shape of commands a user sees: `message` is one sentence shown as it stands.
struct CommandError {
  std::string kind;
  std::string message;
  std::optional<int> status;                  // HTTP status of a failed server answer, 0..65535
  std::optional<std::int64_t> retryAfter;     // seconds, only with kind "rate_limited"
  std::optional<std::string> minimumVersion;  // only with kind "update_required"
};

// Fields in the order kind, message, status, retryAfter, minimumVersion; absent ones omitted.
Json to_json(const CommandError& error);

// A failure that is not a CommandError: arguments that cannot be read, an unknown command. The page's
// command wrapper turns it into {kind: "server", message: text}.
struct PlainFailure {
  std::string text;
};

using CommandOutcome = std::variant<Json, CommandError, PlainFailure>;

// What crosses a transport: {"ok": result} | {"error": CommandError} | {"failure": "text"}.
Json to_envelope(const CommandOutcome& outcome);

// Typed access to a command's argument object. A missing key or a wrong type throws
// ArgumentProblem, which the table turns into a PlainFailure before the handler's body runs on.
class Args {
 public:
  Args(std::string_view command, const Json& object);

  bool boolean(std::string_view key) const;
  std::int64_t integer(std::string_view key) const;
  double number(std::string_view key) const;
  std::string text(std::string_view key) const;
  std::optional<std::string> text_or_null(std::string_view key) const;
  const Json& object(std::string_view key) const;
  const Json& value(std::string_view key) const;  // any JSON value, the key must be present
  bool has(std::string_view key) const;
  const Json& all() const { return object_; }

 private:
  const Json& require(std::string_view key) const;
  std::string command_;
  const Json& object_;
};

struct ArgumentProblem {
  std::string text;
};

// Which views may call a command: the studio's main window always; the splash only where allowed.
enum class Callers { main_only, main_and_splash };

using CommandHandler = std::function<CommandOutcome(const Args& args)>;

class CommandTable {
 public:
  // Registering a name twice replaces nothing: it is a programming error and throws.
  void add(std::string name, CommandHandler handler, Callers callers = Callers::main_only);

  // Runs one command for the view labelled caller ("main", "splash"). Never throws: an exception
  // escaping a handler becomes the plain failure "Something went wrong.".
  CommandOutcome call(std::string_view name, const Json& args, std::string_view caller = "main") const;

  bool contains(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  struct Entry {
    CommandHandler handler;
    Callers callers;
  };
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace corvane::commands
