/*
 * Keeps one session secret in the desktop keyring through libsecret's synchronous API. The item is
 * found by the "service" and "user" attributes under a fixed schema. read, write and erase each
 * map any GError to a CredentialStatus through status_of, which also frees the error.
 */
#include "host/platform/linux/secret_store.h"

#include <libsecret/secret.h>

namespace corvane::host {
namespace {

const SecretSchema* session_schema() {
  // The static is initialised once on first use, and the attribute list ends with the nullptr
  // sentinel that libsecret requires.
  static const SecretSchema schema = {
      "app.corvane.desktop.Session",
      SECRET_SCHEMA_NONE,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// No keyring daemon, no session bus, a locked keyring the user will not open: the store is not there.
CredentialStatus status_of(GError* error) {
  if (error == nullptr) return CredentialStatus::ok;
  // D-Bus and I/O errors, or a keyring that stays locked, count as unavailable. Every other error
  // counts as failed.
  const bool unavailable = error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR ||
                           (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED);
  g_error_free(error);
  return unavailable ? CredentialStatus::unavailable : CredentialStatus::failed;
}

}  // namespace

CredentialStatus KeyringCredentialStore::read(std::string& secret) {
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(session_schema(), nullptr, &error, "service", service_.c_str(), "user",
                                             user_.c_str(), nullptr);
  if (error != nullptr) return status_of(error);
  // A null result without an error means no matching item exists.
  if (found == nullptr) return CredentialStatus::missing;
  // The output string is written only on success and is left untouched in every other case.
  secret = found;
  secret_password_free(found);
  return CredentialStatus::ok;
}

CredentialStatus KeyringCredentialStore::write(std::string_view secret) {
  GError* error = nullptr;
  const std::string text(secret);
  const std::string label = "Corvane session";
  // The item goes to the default collection under a fixed label. Storing again with the same
  // attributes replaces the old item rather than adding a second one.
  const gboolean stored = secret_password_store_sync(session_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                     text.c_str(), nullptr, &error, "service", service_.c_str(), "user",
                                                     user_.c_str(), nullptr);
  if (error != nullptr) return status_of(error);
  // A false result with no error set is still reported as failed.
  return stored ? CredentialStatus::ok : CredentialStatus::failed;
}

CredentialStatus KeyringCredentialStore::erase() {
  GError* error = nullptr;
  // The boolean that says whether an item was removed is ignored, so erasing when nothing is
  // stored still reports ok.
  secret_password_clear_sync(session_schema(), nullptr, &error, "service", service_.c_str(), "user", user_.c_str(), nullptr);
  return status_of(error);
}

}  // namespace corvane::host
