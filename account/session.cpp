#include "account/session.h"

namespace corvane::account {

std::optional<Tokens> load_stored_session(host::CredentialStore& store) {
  std::string secret;
  if (store.read(secret) != host::CredentialStatus::ok) return std::nullopt;
  return tokens_from_secret(secret);
}

std::optional<commands::CommandError> store_session(host::CredentialStore& store, const Tokens& tokens) {
  std::string secret;
  try {
    secret = to_secret(tokens);
  } catch (const Json::exception&) {  // tokens that are not valid UTF-8
    return commands::CommandError{"storage", "Could not store the session."};
  }
  switch (store.write(secret)) {
    case host::CredentialStatus::ok:
      return std::nullopt;
    case host::CredentialStatus::unavailable:
      return commands::CommandError{"storage", "The system keyring is not available."};
    case host::CredentialStatus::missing:
    case host::CredentialStatus::failed:
      break;
  }
  return commands::CommandError{"storage", "Could not save your session in the system keyring."};
}

void erase_stored_session(host::CredentialStore& store) { store.erase(); }

}  // namespace corvane::account
