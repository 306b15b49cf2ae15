#pragma once
// The session in the system keyring (the Secret Service, through libsecret): one item of the
// application identifier "app.corvane.desktop", user name "session". Never a plain file.
#include <string>

#include "host/platform/platform.h"

namespace corvane::host {

class KeyringCredentialStore final : public CredentialStore {
 public:
  explicit KeyringCredentialStore(std::string service = "app.corvane.desktop", std::string user = "session")
      : service_(std::move(service)), user_(std::move(user)) {}
  CredentialStatus read(std::string& secret) override;
  CredentialStatus write(std::string_view secret) override;
  CredentialStatus erase() override;

 private:
  std::string service_;
  std::string user_;
};

}  // namespace corvane::host
