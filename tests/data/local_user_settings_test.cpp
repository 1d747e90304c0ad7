/*
 * Checks how user settings reach a file store and come back, including when the stored bytes can't
 * be decoded, and the two pieces of logic beside them: the delayed write and the timing of the
 * review prompt. The storage tests share one cycle: Read gives a settings object that knows its
 * file name, the test changes members, Save writes them, and a second Read shows what was kept.
 * Those tests expect no cfg.dat at their start. The review table needs no file, as it passes in
 * the current time itself.
 */
#include "data/local_user_settings.h"

#include <gtest/gtest.h>

#include "data/binary_serializer.h"
#include "data/file_store.h"
#include "platform/core/log.h"
#include "tests/data/store_fixture.h"

namespace kestrova::player::lisquet {
namespace {

using data::FileStore;
using UserSettingsTest = data::testing::StoreTest;

TEST_F(UserSettingsTest, FirstStartGivesTheDefaults) {
  auto settings = LocalUserSettings::Read("cfg.dat");
  ASSERT_NE(settings, nullptr);
  EXPECT_FLOAT_EQ(settings->mainVolume, 1.0f);
  EXPECT_FLOAT_EQ(settings->textBackgroundAlpha, 0.6f);
  EXPECT_FLOAT_EQ(settings->autoModeSpeed, 0.5f);
  EXPECT_TRUE(settings->textAnimation);
  EXPECT_FALSE(settings->language.has_value());
  EXPECT_EQ(settings->lastAskedForReviewTime, 0);
  EXPECT_FALSE(settings->userReviewedAsPerfect);
  // The name is set even though no file was found, which lets a later Save create it.
  EXPECT_EQ(settings->fileName(), "cfg.dat");
}

TEST_F(UserSettingsTest, WrittenAndReadBackWithTheSevenStoredMembers) {
  auto settings = LocalUserSettings::Read("cfg.dat");
  // Each value differs from its default, so a member left out of the write or the read would come
  // back as the default and fail below.
  settings->mainVolume = 0.25f;
  settings->textBackgroundAlpha = 0.0f;
  settings->autoModeSpeed = 1.0f;
  settings->textAnimation = false;
  settings->language = "日本語";
  settings->lastAskedForReviewTime = 1700000000;
  settings->userReviewedAsPerfect = true;
  ASSERT_TRUE(settings->Save());

  auto again = LocalUserSettings::Read("cfg.dat");
  EXPECT_FLOAT_EQ(again->mainVolume, 0.25f);
  EXPECT_FLOAT_EQ(again->textBackgroundAlpha, 0.0f);
  EXPECT_FLOAT_EQ(again->autoModeSpeed, 1.0f);
  EXPECT_FALSE(again->textAnimation);
  EXPECT_EQ(again->language, "日本語");
  EXPECT_EQ(again->lastAskedForReviewTime, 1700000000);
  EXPECT_TRUE(again->userReviewedAsPerfect);

  auto plain = FileStore::Read("cfg.dat");
  ASSERT_TRUE(plain.has_value());
  auto root = data::BinarySerializer::DeserializeUntyped(*plain);
  ASSERT_TRUE(root && root->Is<records::Value::Record>());
  const auto& record = root->As<records::Value::Record>();
  EXPECT_EQ(record.type, "Kestrova.Player.Lisquet.LocalUserSettings");
  // Sorted copy, so the check covers which members are stored and not their order. The file name
  // is not among them.
  std::vector<std::string> names = record.names;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"autoModeSpeed", "language", "lastAskedForReviewTime", "mainVolume",
                                             "textAnimation", "textBackgroundAlpha", "userReviewedAsPerfect"}));
}

TEST_F(UserSettingsTest, UndecodableFileGivesDefaultsAndIsKeptAside) {
  // This is the first write of cfg.dat, so there is no earlier copy to fall back on and Read has
  // to give defaults.
  ASSERT_TRUE(FileStore::SaveText("cfg.dat", "garbage"));
  platform::LogCapture log;
  auto settings = LocalUserSettings::Read("cfg.dat");
  EXPECT_FLOAT_EQ(settings->mainVolume, 1.0f);
  EXPECT_EQ(FileStore::ReadText("cfg.dat.corrupt"), "garbage");
  EXPECT_TRUE(log.Contains("Unable to load user settings cfg.dat"));
  settings->mainVolume = 0.5f;
  ASSERT_TRUE(settings->Save());
  EXPECT_FLOAT_EQ(LocalUserSettings::Read("cfg.dat")->mainVolume, 0.5f);
}

TEST_F(UserSettingsTest, UndecodableFileFallsBackToItsBackupAndTheNextWriteKeepsIt) {
  auto good = LocalUserSettings::Read("cfg.dat");
  good->mainVolume = 0.5f;
  good->language = "Deutsch";
  ASSERT_TRUE(good->Save());
  // Writing over an existing file moves the old content to cfg.dat.backup, which is how the good
  // settings get there.
  ASSERT_TRUE(FileStore::SaveText("cfg.dat", "garbage"));  // well framed, no settings record; good copy = backup

  platform::LogCapture log;
  auto read = LocalUserSettings::Read("cfg.dat");
  EXPECT_FLOAT_EQ(read->mainVolume, 0.5f);
  EXPECT_EQ(read->language, "Deutsch");
  EXPECT_EQ(FileStore::ReadText("cfg.dat.corrupt"), "garbage");
  EXPECT_TRUE(log.Contains("read from its backup"));

  // The next write must not rotate the garbage over the good copy.
  read->autoModeSpeed = 1.0f;
  ASSERT_TRUE(read->Save());
  auto backup = FileStore::ReadImpl("cfg.dat.backup", false);
  ASSERT_TRUE(backup.has_value());
  auto decoded = data::BinarySerializer::DeserializeRecord<LocalUserSettings>(*backup);
  ASSERT_NE(decoded, nullptr) << "the backup is no longer a settings record";
  EXPECT_EQ(decoded->language, "Deutsch");
  EXPECT_FLOAT_EQ(LocalUserSettings::Read("cfg.dat")->autoModeSpeed, 1.0f);
}

TEST_F(UserSettingsTest, SaveWithoutANameFails) {
  LocalUserSettings settings;
  EXPECT_FALSE(settings.Save());
  // Read still returns an object for a path that leads out of the directory; the refusal shows up
  // as a failed Save.
  auto refused = LocalUserSettings::Read("../cfg.dat");
  EXPECT_FALSE(refused->Save());
}

TEST_F(UserSettingsTest, DelayedWriteSavesOnceAfterTheLastChange) {
  auto settings = LocalUserSettings::Read("cfg.dat");
  SettingsSaveDelay delay;
  struct Step {
    float dt;
    bool change;
    float volume;
    bool saves;
  };
  // Three slider moves within a second, then one write a second after the third.
  std::vector<Step> steps = {
      {0.0f, true, 0.9f, false}, {0.4f, true, 0.8f, false}, {0.4f, true, 0.7f, false},
      {0.5f, false, 0, false},   {0.4f, false, 0, false},   {0.2f, false, 0, true},
      {2.0f, false, 0, false},
  };
  int writes = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    // Time passes before the step's change is made, so a change restarts the wait from zero. After
    // the third move the ticks add up to 0.5, 0.9 and 1.1 seconds, and only the last passes one
    // second. Counted from the first move, the 0.5 step would already be at 1.3 and save too
    // early.
    if (steps[i].dt > 0) {
      bool saved = delay.Tick(steps[i].dt, *settings);
      EXPECT_EQ(saved, steps[i].saves);
      writes += saved;
    }
    if (steps[i].change) {
      settings->mainVolume = steps[i].volume;
      delay.Changed();
    }
  }
  EXPECT_EQ(writes, 1);
  EXPECT_FLOAT_EQ(LocalUserSettings::Read("cfg.dat")->mainVolume, 0.7f);
}

TEST(ReviewCheckTest, Table) {
  struct Case {
    const char* what;
    int32_t last;
    int64_t now;
    bool perfect;
    bool show;
    bool perfectAfter;
  };
  const int64_t t = 1700000000;
  // Both limits are tested at their edge: 604800 seconds (7 days) is already enough to ask again,
  // while a perfect rating survives 5443200 seconds (63 days) and is dropped one second later,
  // which makes the prompt show again.
  std::vector<Case> cases = {
      {"first check after installation", 0, t, false, true, false},
      {"six days later", int32_t(t), t + 6 * 86400, false, false, false},
      {"exactly seven days later", int32_t(t), t + 604800, false, true, false},
      {"seven days, already rated perfect", int32_t(t), t + 604800, true, false, true},
      {"63 days exactly keeps the rating", int32_t(t), t + 5443200, true, false, true},
      {"past 63 days the rating is forgotten", int32_t(t), t + 5443201, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LocalUserSettings settings;
    settings.lastAskedForReviewTime = c.last;
    settings.userReviewedAsPerfect = c.perfect;
    EXPECT_EQ(settings.CheckReview(c.now), c.show);
    EXPECT_EQ(settings.userReviewedAsPerfect, c.perfectAfter);
    // The time moves forward even when the prompt isn't shown, so a check after six days starts a
    // new seven-day wait.
    EXPECT_EQ(settings.lastAskedForReviewTime, c.now);
  }
  LocalUserSettings settings;
  // A score of 4 leaves the flag unset; 5 sets it.
  settings.ReviewScored(4);
  EXPECT_FALSE(settings.userReviewedAsPerfect);
  settings.ReviewScored(5);
  EXPECT_TRUE(settings.userReviewedAsPerfect);
}

}  // namespace
}  // namespace kestrova::player::lisquet
