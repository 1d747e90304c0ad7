/*
 * Runs UserIdentity against real settings, backup and key files in a temporary folder and checks
 * how an account is made, sealed, restored and remade. Constructing a UserIdentity stands for a
 * start of the app, and Restart between two of them drops the settings held in memory, so the
 * second sees just what reached the disk. Other tests drive the games services sign-in through a
 * fake and load ConfigStrings from JSON. Settings, file store, crash sink and configuration are
 * shared by the whole process, so the fixture resets them before and after each test.
 */
#include "api/user_identity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "api/config_strings.h"
#include "data/binary_serializer.h"
#include "data/file_store.h"
#include "data/local_records.h"
#include "platform/core/application.h"
#include "platform/native/crash_metadata.h"
#include "platform/native/games_services.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/native/protected_keys.h"
#include "platform/reset.h"
#include "platform/core/world.h"

namespace kestrova::api {
namespace {

// regex_match has to cover the whole text, so exactly 32 lower-case hex digits pass; 31 digits or
// a capital letter fail.
bool IsAccountValue(const std::string& text) { return std::regex_match(text, std::regex("[0-9a-f]{32}")); }

// A file that cannot be opened gives an empty text. The table test relies on this when it looks at
// the backup of a case that wrote none.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The members are public because the table cases reach them through an IdentityTest reference,
// which the derived test classes could not do with protected members.
class IdentityTest : public ::testing::Test {
 public:
  void SetUp() override {
    platform::ResetPlatformState();
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-identity-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
    // folder's name is known only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    data::FileStore::ResetForTesting();
    platform::Application::SetPersistentDataPath(folder.string());
    platform::Prefs::Open((folder / "prefs.json").string());
    ConfigStrings::Reset();
    // The test keeps its own pointer to the sink so that it can read the recorded keys later.
    crash = std::make_shared<platform::RecordingCrashSink>();
    platform::CrashMetadata::SetSink(crash);
  }
  // The table tests also call this between their cases, so it must leave a state from which SetUp
  // can run again.
  void TearDown() override {
    ConfigStrings::Reset();
    data::FileStore::ResetForTesting();
    platform::ResetPlatformState();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    std::filesystem::remove_all(folder, ec);
  }

  // The backup file as the identity wrote it.
  std::shared_ptr<data::UG> Backup() {
    auto bytes = data::FileStore::Read("ug");
    // Null means that there is no backup to read, so callers assert on the result before they use
    // its members.
    if (!bytes) return nullptr;
    return data::BinarySerializer::DeserializeRecord<data::UG>(*bytes);
  }
  // The password is stored exactly as given. A caller that wants a sealed one passes it through
  // SealPassword first; a plain one imitates an earlier backup.
  void WriteBackup(const std::string& u, const std::string& g) {
    data::EnsureLocalRecords();
    data::UG ug;
    ug.u = u;
    ug.g = g;
    data::WriteOptions options;
    options.compression = data::Compression::Deflate;
    ASSERT_TRUE(data::FileStore::Save("ug", *data::BinarySerializer::Serialize(ug, options)));
  }
  // Settings as a fresh run reads them from the file.
  void Restart() {
    // Values that were set but not saved are lost here, as they would be when the process ends.
    // The backup and the key file stay as they are.
    platform::Prefs::Reset();
    platform::Prefs::Open((folder / "prefs.json").string());
  }

  std::filesystem::path folder;
  std::shared_ptr<platform::RecordingCrashSink> crash;
};

TEST_F(IdentityTest, FirstStartMakesTheAccountAndBacksItUp) {
  UserIdentity identity;
  EXPECT_TRUE(IsAccountValue(identity.userName()));
  EXPECT_TRUE(IsAccountValue(identity.password()));
  EXPECT_NE(identity.userName(), identity.password());

  // Without the restart the checks below could pass on values that were never written to the file.
  Restart();
  EXPECT_EQ(platform::Prefs::GetString("uuid"), identity.userName());
  // The password is sealed at rest, in the settings and in the backup.
  const std::string storedGuid = platform::Prefs::GetString("guid");
  EXPECT_TRUE(platform::ProtectedKeys::IsSealed(storedGuid));
  EXPECT_EQ(Slurp(folder / "prefs.json").find(identity.password()), std::string::npos);
  // GetGUID opens the sealed text, so it returns the plain password although the raw "guid"
  // setting does not show it.
  EXPECT_EQ(DeviceIdStore::GetGUID(), identity.password());
  auto backup = Backup();
  ASSERT_TRUE(backup);
  EXPECT_EQ(backup->u, identity.userName());
  ASSERT_TRUE(backup->g);
  EXPECT_TRUE(platform::ProtectedKeys::IsSealed(*backup->g));
  EXPECT_EQ(DeviceIdStore::OpenPassword(*backup->g), identity.password());
  // The key file is the user's alone.
  const auto perms = std::filesystem::status(platform::ProtectedKeys::keyFile()).permissions();
  // A mode of 0600 leaves nothing under this mask, while 0640 would leave 040 and fail.
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);

  // A second start reads the same account.
  Restart();
  UserIdentity again;
  EXPECT_EQ(again.userName(), identity.userName());
  EXPECT_EQ(again.password(), identity.password());
}

// Each case arranges settings and backup, then starts once. A complete pair in the settings wins;
// otherwise the whole pair comes from the backup, and if that is unusable a new account is made.
// Name and password are not mixed: with only setU in the settings, the result is oldU with oldG.
TEST_F(IdentityTest, SettingsAndBackupDecideTheAccount) {
  const std::string oldU = "0123456789abcdef0123456789abcdef", oldG = "fedcba9876543210fedcba9876543210";
  const std::string setU = "11111111111111111111111111111111", setG = "22222222222222222222222222222222";
  struct Case {
    const char* name;
    std::function<void(IdentityTest&)> arrange;
    // When this and expectSet are both false, the case expects a newly made account.
    bool expectOld;   // the backup's values
    bool expectSet;   // the settings' values
    // Compared byte by byte, so even rewriting the same account would show. The case with an empty
    // password expects the file untouched although the account is new.
    bool backupKept;  // "ug" not rewritten
  };
  const Case cases[] = {
      {"settings lost, backup present", [&](IdentityTest& t) { t.WriteBackup(oldU, DeviceIdStore::SealPassword(oldG)); },
       true, false, true},
      {"backup with an earlier plain password", [&](IdentityTest& t) { t.WriteBackup(oldU, oldG); }, true, false, true},
      {"only the password lost",
       [&](IdentityTest& t) {
         platform::Prefs::SetString("uuid", setU);
         t.WriteBackup(oldU, DeviceIdStore::SealPassword(oldG));
       },
       true, false, true},
      {"settings win over the backup",
       [&](IdentityTest& t) {
         DeviceIdStore::Store(setU, setG);
         t.WriteBackup(oldU, DeviceIdStore::SealPassword(oldG));
       },
       false, true, true},
      {"earlier plain password in the settings",
       [&](IdentityTest&) {
         // Written straight into the settings, past DeviceIdStore, so that the password stays
         // unsealed as an earlier run left it.
         platform::Prefs::SetString("uuid", setU);
         platform::Prefs::SetString("guid", setG);
         ASSERT_TRUE(platform::Prefs::Save());
       },
       false, true, false},
      {"backup damaged, settings empty",
       [&](IdentityTest& t) {
         t.WriteBackup(oldU, oldG);
         t.WriteBackup(oldU, oldG);  // the backup copy too
         // Both copies are spoiled so that no readable file with oldU and oldG remains to restore
         // from.
         for (const char* name : {"ug", "ug.backup"}) {
           std::ofstream(t.folder / "usrdata" / name, std::ios::binary | std::ios::trunc) << "garbage";
         }
       },
       false, false, false},
      {"backup with an empty password", [&](IdentityTest& t) { t.WriteBackup(oldU, ""); }, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases run inside one test body, so each needs its own folder and cleared state;
    // otherwise the account of the case before would be found.
    TearDown();
    SetUp();
    c.arrange(*this);
    // Taken after the case is arranged and before the identity exists, because the constructor may
    // write the backup.
    const std::string backupBefore = Slurp(folder / "usrdata" / "ug");
    UserIdentity identity;
    if (c.expectOld) {
      EXPECT_EQ(identity.userName(), oldU);
      EXPECT_EQ(identity.password(), oldG);
    } else if (c.expectSet) {
      EXPECT_EQ(identity.userName(), setU);
      EXPECT_EQ(identity.password(), setG);
    } else {
      EXPECT_TRUE(IsAccountValue(identity.userName()));
      EXPECT_NE(identity.userName(), oldU);
      EXPECT_NE(identity.password(), oldG);
    }
    // The identity must have stored what it reports, so the pair is read again from the file.
    Restart();
    EXPECT_EQ(DeviceIdStore::GetUUID(), identity.userName());
    EXPECT_EQ(DeviceIdStore::GetGUID(), identity.password());
    if (c.backupKept) {
      EXPECT_EQ(Slurp(folder / "usrdata" / "ug"), backupBefore);
    } else {
      auto backup = Backup();
      ASSERT_TRUE(backup);
      EXPECT_EQ(backup->u, identity.userName());
      // A missing password becomes an empty text here, which makes the comparison fail instead of
      // dereferencing null.
      EXPECT_EQ(DeviceIdStore::OpenPassword(backup->g.value_or("")), identity.password());
    }
  }
}

TEST_F(IdentityTest, APasswordThatNoLongerOpensRemakesTheWholeAccount) {
  UserIdentity first;
  // Another key: the sealed settings value and backup no longer open.
  std::filesystem::remove(platform::ProtectedKeys::keyFile());
  Restart();
  // The sealed text is still in the settings but no longer opens, so the password reads as empty
  // and PasswordLost tells this apart from one that was never stored.
  EXPECT_EQ(DeviceIdStore::GetGUID(), "");
  EXPECT_TRUE(DeviceIdStore::PasswordLost());
  // The capture has to be in place before the identity is made, since the warning comes from its
  // constructor.
  platform::LogCapture log;
  UserIdentity second;
  EXPECT_TRUE(IsAccountValue(second.password()));
  EXPECT_NE(second.password(), first.password());
  // An old name with a new password would be an account no server knows.
  EXPECT_TRUE(IsAccountValue(second.userName()));
  EXPECT_NE(second.userName(), first.userName());
  EXPECT_EQ(DeviceIdStore::GetGUID(), second.password());
  EXPECT_EQ(DeviceIdStore::GetUUID(), second.userName());
  EXPECT_FALSE(DeviceIdStore::PasswordLost());
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "no longer opens"));
  // The log may tell that the account was remade but must not contain a name or password, old or
  // new.
  for (const auto& e : log.entries()) {
    for (const std::string& value : {first.userName(), first.password(), second.userName(), second.password()}) {
      EXPECT_EQ(e.text.find(value), std::string::npos);
    }
  }
  // The backup holds the new pair, so a later loss of the settings restores it.
  auto backup = Backup();
  ASSERT_TRUE(backup && backup->u);
  EXPECT_EQ(*backup->u, second.userName());
  Restart();
  // The third start shows that the new password was sealed with a key that still opens it.
  UserIdentity third;
  EXPECT_EQ(third.userName(), second.userName());
  EXPECT_EQ(third.password(), second.password());
}

// A key file that is gone or damaged: the files of the old account are kept
// aside, the log says why, the app learns that the account was lost, and the
// new password is sealed with a new key.
TEST_F(IdentityTest, ALostOrDamagedKeyFileKeepsTheOldAccountAsideAndSaysWhy) {
  struct Case {
    const char* name;
    // Runs after the first start has made its account, with the path of the key file then in use.
    std::function<void(const std::filesystem::path& key)> harm;
    const char* why;
  } cases[] = {
      {"gone", [](const std::filesystem::path& key) { std::filesystem::remove(key); }, "cannot open the key file"},
      {"damaged", [](const std::filesystem::path& key) { std::filesystem::resize_file(key, 7); },
       "the key file is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::string oldSealed;
    {
      // The first identity lives in its own scope and is gone before the key is harmed, as if that
      // run had ended.
      UserIdentity first;
      EXPECT_FALSE(first.accountLost());
      // The raw sealed text, not the password. It is looked for in the settings copy that was set
      // aside.
      oldSealed = platform::Prefs::GetString("guid", "");
    }
    const std::filesystem::path key = platform::ProtectedKeys::keyFile();
    c.harm(key);
    Restart();
    platform::LogCapture log;
    UserIdentity second;
    EXPECT_TRUE(second.accountLost());
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, c.why));
    // The old sealed password and backup are still on the disk, beside the new ones.
    std::vector<std::string> aside;
    // The search goes into subfolders because the settings lie in the folder itself and the backup
    // under "usrdata".
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.path().filename().string().find(".unreadable-") != std::string::npos)
        aside.push_back(entry.path().filename().string());
    std::sort(aside.begin(), aside.end());
    ASSERT_GE(aside.size(), 2u);
    bool keptPrefs = false;
    for (const std::string& name : aside) {
      // Searching backwards from position 0 can match only at the start, so this tests for a
      // prefix.
      if (name.rfind("prefs.json.unreadable-", 0) != 0) continue;
      std::ifstream in(folder / name);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      keptPrefs = text.find(oldSealed) != std::string::npos;
    }
    EXPECT_TRUE(keptPrefs);
    EXPECT_TRUE(platform::ProtectedKeys::IsSealed(platform::Prefs::GetString("guid", "")));
    EXPECT_FALSE(DeviceIdStore::PasswordLost());
    Restart();
    UserIdentity third;
    // The flag belongs to the start that lost the account; the next start finds a pair that opens
    // and reports no loss.
    EXPECT_FALSE(third.accountLost());
    EXPECT_EQ(third.password(), second.password());
  }
}

TEST_F(IdentityTest, GamesServicesSignIn) {
  struct Case {
    const char* name;
    platform::GamesUser user;
    // This makes the sign-in call itself fail, while signInSucceeds set to false lets it start and
    // then be refused. The two end in different marks.
    bool startFails;
    bool signInSucceeds;
    std::optional<std::string> id;
    // The value expected under the crash key "gpg". With a player id it is the first four
    // characters at most, so "abcdef" gives "abcd" and "ab" stays "ab"; without one it is a code
    // for the reason.
    const char* mark;
  };
  const Case cases[] = {
      {"no local player", {false, false, ""}, false, true, std::nullopt, "ln"},
      {"signed in already", {true, true, "abcdef"}, false, true, "abcdef", "abcd"},
      {"short player id", {true, true, "ab"}, false, true, "ab", "ab"},
      {"signs in", {true, false, ""}, false, true, "player-1", "play"},
      {"sign-in refused", {true, false, ""}, false, false, std::nullopt, "an"},
      {"sign-in cannot start", {true, false, ""}, true, true, std::nullopt, "ex"},
  };
  platform::World world;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The id and the fake must be set before the identity is made, because its constructor already
    // activates the services.
    ConfigStrings::Set(ConfigStrings::Id::GamesServicesId, std::string("games-app-1"));
    auto fake = std::make_shared<platform::FakeGamesServices>();
    fake->user = c.user;
    if (c.startFails) fake->authenticateStart = platform::Status::Fail("no sign-in");
    fake->authenticateSucceeds = c.signInSucceeds;
    platform::GamesServices::Set(fake);

    UserIdentity identity;
    EXPECT_EQ(fake->calls.front(), "Activate");
    // The mark before any sign-in; AuthGPG replaces it with the one for the outcome.
    EXPECT_EQ(crash->keys["gpg"], "pr");
    bool finished = false;
    std::optional<std::string> id;
    identity.AuthGPG([&](std::optional<std::string> got) {
      finished = true;
      id = got;
    });
    // The answer may come at once or some frames later. Three steps are the most allowed, and the
    // assertion below fails if none brought it.
    for (int i = 0; i < 3 && !finished; ++i) world.Step();
    ASSERT_TRUE(finished);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(crash->keys["gpg"], c.mark);
  }
}

TEST_F(IdentityTest, WithoutGamesServicesConfiguredNothingIsActivated) {
  auto fake = std::make_shared<platform::FakeGamesServices>();
  platform::GamesServices::Set(fake);
  // A missing id and an empty one both count as not configured.
  for (std::optional<std::string> config : {std::optional<std::string>(), std::optional<std::string>("")}) {
    ConfigStrings::Set(ConfigStrings::Id::GamesServicesId, config);
    UserIdentity identity;
    bool answered = false;
    identity.AuthGPG([&](std::optional<std::string> id) {
      answered = true;
      EXPECT_FALSE(id);
    });
    EXPECT_TRUE(answered);  // at once
  }
  EXPECT_TRUE(fake->calls.empty());
  // Uses count because operator[] would insert the key it looks for.
  EXPECT_EQ(crash->keys.count("gpg"), 0u);
}

// Runs without the fixture, so it resets the configuration itself at both ends to keep its values
// from other tests.
TEST(ConfigStringsTest, ValuesComeFromConfiguration) {
  ConfigStrings::Reset();
  EXPECT_EQ(ConfigStrings::GetOAuthClientId(), "2");
  EXPECT_EQ(ConfigStrings::GetApiUrl(), std::nullopt);
  ASSERT_TRUE(ConfigStrings::LoadJson(R"({"ApiUrl":"https://api.test/api","OAuthClientSecret":"","SocialAppId":"s"})"));
  EXPECT_EQ(ConfigStrings::GetApiUrl(), "https://api.test/api");
  EXPECT_EQ(ConfigStrings::GetOAuthClientSecret(), "");  // empty is not none
  EXPECT_EQ(ConfigStrings::GetSocialAppId(), "s");
  EXPECT_EQ(ConfigStrings::GetOAuthUrl(), std::nullopt);
  // A value of another type refuses the whole file, leaving every value as it was.
  EXPECT_FALSE(ConfigStrings::LoadJson(R"({"OAuthUrl":"https://x","ApiUrl":5})"));
  // OAuthUrl stands before the bad ApiUrl and is valid by itself, so it would be set here if
  // values were applied while the file is still being read.
  EXPECT_EQ(ConfigStrings::GetOAuthUrl(), std::nullopt);
  EXPECT_FALSE(ConfigStrings::LoadJson("[]"));
  EXPECT_FALSE(ConfigStrings::LoadFile("/nonexistent/config.json"));
  ConfigStrings::Reset();
  EXPECT_EQ(ConfigStrings::GetApiUrl(), std::nullopt);
}

}  // namespace
}  // namespace kestrova::api
