// Signed updates: minisign signatures made by Debian's minisign at test time, the manifest of the
// local web service, and installing only verified, newer programs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/online_services.h"
#include "host/tests/online_harness.h"
#include "host/updates/minisign.h"
#include "host/updates/updater.h"
#include "studio/document/model/base64.h"

namespace corvane::host::testing {
namespace {

// A minisign key pair in a folder, and signatures made with it.
class MinisignKeys {
 public:
  // Runs minisign to make a key pair: -G generates, -W sets no password, -f overwrites, and -p and
  // -s name the files. Output is silenced, and ok_ records whether the command exited with 0.
  explicit MinisignKeys(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder_);
    ok_ = run("minisign -G -W -f -p " + quoted(public_file()) + " -s " + quoted(secret_file()) + " >/dev/null 2>&1");
  }
  bool ok() const { return ok_; }
  fs::path public_file() const { return folder_ / "key.pub"; }
  fs::path secret_file() const { return folder_ / "key.sec"; }
  // The public key file holds an untrusted comment line followed by the Base64 key line.
  std::string public_text() const { return read_file(public_file()); }
  // The signature file's text for `file`, prehashed or legacy.
  std::string sign(const fs::path& file, bool legacy = false,
                   const std::string& comment = "corvane 9.0.0 linux-x86_64") const {
    // The signature is written beside the file as file.minisig. -l makes a legacy, non-prehashed
    // signature, -t sets the trusted comment and -x names the output, whose text is returned.
    const fs::path signature = file.string() + ".minisig";
    run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + quoted(secret_file()) + " -t " + quoted(comment) +
        " -m " + quoted(file) + " -x " + quoted(signature) + " >/dev/null 2>&1");
    return read_file(signature);
  }

 private:
  // Single quotes keep the shell from splitting paths that contain spaces.
  static std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }
  // std::system returns 0 when the shell command exits with 0.
  static bool run(const std::string& command) { return std::system(command.c_str()) == 0; }
  fs::path folder_;
  bool ok_ = false;
};

// Keys and signatures travel in Base64 in a build and in the manifest.
std::string base64_of(const std::string& text) { return model::base64_encode(text); }

class Updates : public ::testing::Test {
 protected:
  // Members, including both key pairs, are built before SetUp. A machine without minisign skips
  // the test here, before the keys' ok() is checked.
  void SetUp() override {
    if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "minisign is not installed";
    ASSERT_TRUE(keys.ok());
    ASSERT_TRUE(other_keys.ok());
    write_file(artifact, "#!/bin/sh\necho new corvane\n");
  }
  TemporaryFolder root;
  MinisignKeys keys{root.path() / "keys"};
  MinisignKeys other_keys{root.path() / "other-keys"};
  // The release file is a two-line shell script, written by SetUp.
  fs::path artifact = root.path() / "corvane-9.0.0";
};

// read_minisign_key takes the whole key file, its key line alone, or the file in Base64, and
// rejects other text. Prehashed and legacy signatures both verify with their own key, as text or
// in Base64, and fail with the other key or with changed bytes.
TEST_F(Updates, BothSignatureFormsVerifyWithTheRightKeyOnly) {
  const auto key = read_minisign_key(keys.public_text());
  const auto other = read_minisign_key(other_keys.public_text());
  ASSERT_TRUE(key && other);
  // The key as its file, its key line, and the file in Base64 (the form a build carries).
  const std::string key_line = keys.public_text().substr(keys.public_text().find('\n') + 1);
  EXPECT_TRUE(read_minisign_key(key_line).has_value());
  // 152 Base64 characters encode 112 to 114 bytes, the size of the key file minisign wrote.
  EXPECT_EQ(base64_of(keys.public_text()).size(), 152u);
  EXPECT_TRUE(read_minisign_key(base64_of(keys.public_text())).has_value());
  EXPECT_FALSE(read_minisign_key("not a key").has_value());

  const std::string bytes = read_file(artifact);
  for (const bool legacy : {false, true}) {
    const std::string signature = keys.sign(artifact, legacy);
    const SignatureCheck good = check_minisign(*key, signature, bytes);
    EXPECT_TRUE(good.verified) << good.problem;
    EXPECT_EQ(good.trusted_comment, "corvane 9.0.0 linux-x86_64");
    EXPECT_TRUE(check_minisign(*key, base64_of(signature), bytes).verified);
    EXPECT_FALSE(check_minisign(*other, signature, bytes).verified);
    EXPECT_FALSE(check_minisign(*key, signature, bytes + " ").verified);

    // Swapping the 13 characters "corvane 9.0.0" inside the trusted comment breaks verification,
    // and problem names the trusted comment. The signature therefore covers the comment as well as
    // the bytes.
    std::string changed_comment = signature;
    changed_comment.replace(changed_comment.find("corvane 9.0.0"), 13, "corvane 9.9.9");
    const SignatureCheck tampered = check_minisign(*key, changed_comment, bytes);
    EXPECT_FALSE(tampered.verified);
    EXPECT_NE(tampered.problem.find("trusted comment"), std::string::npos);
  }
}

// Versions compare by numeric component: "1.39.5" is not later than "1.39.46" because 5 is less
// than 46, and "2" beats "1.99.99". A leading v and a -beta suffix are accepted. Equal versions,
// and text such as "banana" or "1..2", are not later.
TEST(UpdateRules, VersionsAndMessages) {
  const std::tuple<const char*, const char*, bool> versions[] = {
      {"1.40.0", "1.39.46", true}, {"1.39.46", "1.39.46", false}, {"1.39.5", "1.39.46", false},
      {"2", "1.99.99", true},      {"v1.40.0", "1.39.46", true},   {"1.40.0-beta", "1.39.46", true},
      {"banana", "1.0.0", false},  {"1..2", "1.0.0", false}};
  for (const auto& [candidate, running, later] : versions) EXPECT_EQ(is_later_version(candidate, running), later) << candidate;

  const std::pair<const char*, const char*> messages[] = {
      {"signature verification failed", "The update could not be verified, so it was not installed. Your current version is unchanged."},
      {"the signature was made with another key id", "The update could not be verified, so it was not installed. Your current version is unchanged."},
      {"network download failed", "Corvane found the update, but could not download it. Check your connection and try again, or open the official download page."},
      {"invalid manifest: no version", "The update information was not valid, so nothing was installed."},
      {"disk full", "The update failed. Your current version is unchanged. Try again later."}};
  // Verification and key id failures share one message. Download, manifest and anything
  // unrecognised, such as "disk full", each get their own.
  for (const auto& [failure, message] : messages) EXPECT_EQ(update_failure_message(failure), message) << failure;
}

// The manifest has a single linux-x86_64 entry whose download URL lies under the service's
// /downloads path, named by version.
Json manifest(const std::string& base, const std::string& version, const std::string& signature) {
  return Json{{"version", version},
              {"notes", "Faster nesting."},
              {"pub_date", "2026-12-01T00:00:00Z"},
              {"platforms", {{"linux-x86_64", {{"url", base + "/downloads/corvane-" + version}, {"signature", signature}}}}}};
}

TEST_F(Updates, AVerifiedNewerReleaseReplacesTheProgramWithExactlyItsBytes) {
  local_service::LocalService service;
  ASSERT_TRUE(service.start());
  const std::string bytes = read_file(artifact);
  service.set_update(manifest(service.base(), "9.0.0", base64_of(keys.sign(artifact))).dump(), "/downloads/corvane-9.0.0", bytes);

  const fs::path program = root.path() / "bin" / "corvane";
  write_file(program, "old program");
  // Client and settings both report 1.39.46, which yields the check path
  // /api/desktop/update/linux/x86_64/1.39.46.
  account::ServiceClient client({service.base(), "1.39.46"});
  UpdateSettings settings{keys.public_text(), "1.39.46", "linux", "x86_64", program, root.path() / "private"};
  Updater updater(client, settings);

  auto checked = updater.check();
  // check yields an optional Release, or an error string that the assertion prints. nullopt means
  // nothing newer.
  ASSERT_TRUE(std::holds_alternative<std::optional<Release>>(checked)) << std::get<std::string>(checked);
  const auto release = std::get<std::optional<Release>>(checked);
  ASSERT_TRUE(release.has_value());
  EXPECT_EQ(service.observed().update_requests, std::vector<std::string>{"/api/desktop/update/linux/x86_64/1.39.46"});

  std::uint64_t done = 0;
  // The first callback gets the total size when it is known; the second gets each chunk length.
  // The chunk lengths must sum to the artifact's size.
  Updater::Progress progress{[](std::optional<std::uint64_t>) {}, [&done](std::size_t length) { done += length; }};
  auto downloaded = updater.download(*release, progress);
  ASSERT_TRUE(std::holds_alternative<VerifiedDownload>(downloaded)) << std::get<std::string>(downloaded);
  EXPECT_EQ(done, bytes.size());
  // nullopt means success. The program then holds exactly the artifact's bytes and is
  // owner-executable, and the private folder is owner-only.
  EXPECT_EQ(updater.install(*release, std::get<VerifiedDownload>(downloaded)), std::nullopt);
  EXPECT_EQ(read_file(program), bytes);
  EXPECT_TRUE((fs::status(program).permissions() & fs::perms::owner_exec) != fs::perms::none);
  EXPECT_EQ(fs::status(root.path() / "private").permissions() & fs::perms::all, fs::perms::owner_all);

  // An older or equal release is never installed, even with a valid signature.
  Release older = *release;
  older.version = "1.39.46";
  // install checks the version itself, so an equal release is refused even with a verified
  // download.
  EXPECT_TRUE(updater.install(older, std::get<VerifiedDownload>(downloaded)).has_value());
  // With only a manifest, check finds nothing newer than 1.39.46.
  service.set_update(manifest(service.base(), "1.39.46", base64_of(keys.sign(artifact))).dump());
  EXPECT_EQ(std::get<std::optional<Release>>(updater.check()), std::nullopt);
}

// The host trusts keys, but the release is signed with other_keys. check still reports available,
// but install ends in error: the program's write time is unchanged and no restart timer is
// waiting.
TEST_F(Updates, AReleaseSignedWithAnotherKeyIsNotInstalled) {
  TemporaryFolder host_root;
  OnlineHarness online(host_root.path(), base64_of(keys.public_text()));
  online.service.set_update(manifest(online.service.base(), "9.0.0", base64_of(other_keys.sign(artifact))).dump(),
                            "/downloads/corvane-9.0.0", read_file(artifact));
  // The program path comes from the host's own updater settings.
  const fs::path program = online.host->state().online->updater.settings().program;
  const auto before = fs::last_write_time(program);

  EXPECT_EQ(online.ok("update_check")["phase"], "available");
  EXPECT_EQ(online.ok("update_check")["info"]["version"], "9.0.0");
  const Json failed = online.ok("update_install");
  EXPECT_EQ(failed["phase"], "error");
  EXPECT_EQ(failed["message"], "The update could not be verified, so it was not installed. Your current version is unchanged.");
  EXPECT_EQ(failed["info"]["version"], "9.0.0");
  EXPECT_EQ(fs::last_write_time(program), before);
  EXPECT_TRUE(online.timers.waiting.empty());  // no restart
}

// Each trusted comment lacks something required: the right version, the right architecture, a
// platform, or any version. Every install fails even though each signature is otherwise valid.
TEST_F(Updates, AReleaseSignedForAnotherVersionOrSystemIsNotInstalled) {
  const char* comments[] = {"corvane 8.0.0 linux-x86_64", "corvane 9.0.0 linux-aarch64", "corvane 9.0.0", "corvane update"};
  int ran = 0;
  for (const char* comment : comments) {
    TemporaryFolder host_root;
    OnlineHarness online(host_root.path(), base64_of(keys.public_text()));
    online.service.set_update(manifest(online.service.base(), "9.0.0", base64_of(keys.sign(artifact, false, comment))).dump(),
                              "/downloads/corvane-9.0.0", read_file(artifact));
    const fs::path program = online.host->state().online->updater.settings().program;
    const auto before = fs::last_write_time(program);
    EXPECT_EQ(online.ok("update_check")["phase"], "available") << comment;
    const Json failed = online.ok("update_install");
    EXPECT_EQ(failed["phase"], "error") << comment;
    EXPECT_EQ(failed["message"], "The update could not be verified, so it was not installed. Your current version is unchanged.")
        << comment;
    EXPECT_EQ(fs::last_write_time(program), before) << comment;
    ++ran;
  }
  // ran shows the loop body completed for all four comments.
  EXPECT_EQ(ran, 4);
  // With default UpdateSettings, the expected comment names linux-x86_64.
  EXPECT_EQ(release_trusted_comment("9.0.0", UpdateSettings{}), "corvane 9.0.0 linux-x86_64");
}

// Without set_update, check reports none with an integer checkedAt, and install then does nothing.
// A manifest that is not JSON gives the manifest message.
TEST_F(Updates, NoNewerReleaseIsUpToDate) {
  TemporaryFolder host_root;
  OnlineHarness online(host_root.path(), base64_of(keys.public_text()));
  const Json none = online.ok("update_check");
  EXPECT_EQ(none["phase"], "none");
  EXPECT_TRUE(none["checkedAt"].is_number_integer());
  EXPECT_EQ(online.ok("update_install")["phase"], "none");  // nothing found: nothing to install
  online.service.set_update(std::string("{not json"));
  EXPECT_EQ(online.ok("update_check")["message"], "The update information was not valid, so nothing was installed.");
}

}  // namespace
}  // namespace corvane::host::testing
