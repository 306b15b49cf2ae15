// The session in a real system keyring (gnome-keyring in a private session bus, started by
// run_keyring_test.sh): stored as compact JSON, loaded at start, and gone after a refused session.
#include <gtest/gtest.h>

#include "account/tokens.h"
#include "host/platform/linux/secret_store.h"
#include "host/tests/online_harness.h"

namespace corvane::host::testing {
namespace {

TEST(Keyring, WritesReadsAndErasesTheOneEntry) {
  KeyringCredentialStore store;
  ASSERT_EQ(store.write(R"({"access":"a","refresh":"r","access_exp":1})"), CredentialStatus::ok);
  ASSERT_EQ(store.write(R"({"access":"b","refresh":"s","access_exp":2})"), CredentialStatus::ok);
  std::string secret;
  EXPECT_EQ(store.read(secret), CredentialStatus::ok);
  EXPECT_EQ(secret, R"({"access":"b","refresh":"s","access_exp":2})");
  EXPECT_EQ(store.erase(), CredentialStatus::ok);
  EXPECT_EQ(store.read(secret), CredentialStatus::missing);
}

TEST(Keyring, ASignedInSessionSurvivesARestartAndARefusedOneIsDeleted) {
  TemporaryFolder root;
  KeyringCredentialStore keyring;
  {
    OnlineHarness online(root.path(), {}, &keyring);
    ASSERT_TRUE(online.sign_in().contains("ok"));
    std::string secret;
    ASSERT_EQ(keyring.read(secret), CredentialStatus::ok);
    EXPECT_TRUE(account::tokens_from_secret(secret).has_value()) << secret;
  }
  OnlineHarness restarted(root.path(), {}, &keyring);
  EXPECT_EQ(restarted.ok("app_info")["signedIn"], true);  // loaded from the keyring at start
  // This service never issued those tokens: the request and the refresh are refused.
  EXPECT_EQ(restarted.error("me")["kind"], "unauthorized");
  EXPECT_EQ(restarted.ok("app_info")["signedIn"], false);
  std::string secret;
  EXPECT_EQ(keyring.read(secret), CredentialStatus::missing);
}

}  // namespace
}  // namespace corvane::host::testing
