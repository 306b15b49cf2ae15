#pragma once
// The signed-in session: in memory behind one lock, and in the system keyring.
#include <mutex>
#include <optional>

#include "account/tokens.h"
#include "studio/document/commands/command_table.h"
#include "host/platform/platform.h"

namespace corvane::account {

// The in-memory session. `tokens` is read or replaced only while `mutex` is held; a token refresh
// holds it across its network round trip, so refreshes are single-flight.
struct Session {
  std::mutex mutex;
  std::optional<Tokens> tokens;

  bool signed_in() {
    std::lock_guard lock(mutex);
    return tokens.has_value();
  }
};

// The stored session, or nothing: a missing entry, an unavailable store and a secret that does not
// parse all mean "signed out", and nothing is reported.
std::optional<Tokens> load_stored_session(host::CredentialStore& store);

// Writes the session over the stored one; the "storage" CommandError when that failed.
std::optional<commands::CommandError> store_session(host::CredentialStore& store, const Tokens& tokens);

// Removes the stored session; failures are ignored.
void erase_stored_session(host::CredentialStore& store);

}  // namespace corvane::account
