// A play session over the real in-game UI, dialog stacks and text table: the
// end menus on the in-game dialog layer, the restart question on the menu
// layer, the network error on the loading layer, each with the dialogs the
// layouts build.

#include "shop/play_session_adapters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "services/localized_text.h"
#include "platform/core/screen.h"
#include "dialogs/dialog_layout.h"
#include "shop/game_modal_ui.h"
#include "dialogs/modal_message.h"
#include "story_ui/game_ui.h"
#include "story_ui/game_ui_layout.h"
#include "tests/story_ui/support/play_session_fakes.h"

namespace kestrova::player::ui {
namespace {

// One dialog layer: a stack with every dialog the layout builds.
struct Layer {
  // Members are initialised in declaration order, so root must stay first, then stack, and dialogs
  // last, because it is handed the pointers made before it.
  explicit Layer(const char* name)
      : root(platform::SceneObject::Create(name)),
        stack(root->AddComponent<ModalUI>()),
        message(BuildMessageDialog(root)),
        confirm(BuildConfirmDialog(root)),
        chapterEnd(BuildChapterEndDialog(root)),
        gameEnd(BuildGameEndDialog(root)),
        dialogs(stack, confirm, chapterEnd, gameEnd) {
    // The message dialog reaches the stack through this field; the other three go through the
    // ModalDialogs constructor.
    stack->_messageDialog = message;
  }
  bool Shows(platform::Behaviour* dialog) const {
    return root->activeInHierarchy() && dialog->sceneObject()->activeInHierarchy();
  }
  platform::SceneObject* root;
  ModalUI* stack;
  ModalMessage* message;
  ModalConfirm* confirm;
  ModalChapterEnd* chapterEnd;
  ModalGameEnd* gameEnd;
  ModalDialogs dialogs;
};

// Sends the session's confirm questions to a real dialog stack, while everything else stays with
// the recording FakeMenu.
class MenuOnStack : public testsupport::FakeMenu {
 public:
  MenuOnStack(testsupport::CallLog* log, IGameModal* dialogs) : FakeMenu(log), dialogs(dialogs) {}
  IGameModal* dialogs;
  void ShowConfirm(const std::string& title, const std::string& message, std::function<void(bool)> answer) override {
    // The ui:: qualifier is needed: inside this class the plain name finds the member, which hides
    // the free function.
    ui::ShowConfirm(*dialogs, title, message, std::move(answer));
  }
};

class PlaySessionDialogs : public ::testing::Test {
 protected:
  PlaySessionDialogs() {
    LocalizedText::Reset();
    LocalizedText::SetI18N({{"RESTART_EPISODE", "Read again?"},
                            {"RESTART_CONFIRM_MESSAGE", "The chapter starts over."},
                            {"NETWORK_DEFAULT_ERROR", "Could not reach the server."},
                            {"NETWORK_TIMEOUT", "The server took too long."}});
    platform::Screen::SetSize(720, 1280);
    game = BuildGameModal(BuildGameUI());
    gameUI = std::make_unique<GameUI>();
    session = std::make_unique<PlaySession>(nullptr, gameUI.get());
    drama = testsupport::MakeDrama(1, 2);
    fakes.save.save->episodeId = "ep1";
    fakes.save.save->chapterId = "ep1_ch1";
    menu.logCounters = false;
    PlaySessionServices services = fakes.Services();
    services.menu = &menu;
    services.text = &text;
    // Ordinary questions go to the menu layer through the services, while request errors go to the
    // loading layer through the last argument. The tests tell the two paths apart by which stack
    // is raised.
    session->Init(
        drama, nullptr, [this] { log.Add("A.playFromSave"); }, services, nullptr,
        NetworkErrorAction(&loading.dialogs));
    world.Step();  // the dialogs start and hide themselves
    // Drops whatever the setup logged, so the expected strings start with the test's own first
    // step.
    log.lines.clear();
  }
  ~PlaySessionDialogs() override {
    // The session holds a raw pointer to gameUI, so it goes first. Both are gone before the text
    // table is reset.
    session.reset();
    gameUI.reset();
    LocalizedText::Reset();
  }
  bool GameShows(platform::Behaviour* dialog) const {
    return game->sceneObject()->activeInHierarchy() && dialog->sceneObject()->activeInHierarchy();
  }

  // Declaration order matters here. The world comes before the layers, which create scene objects
  // as they are constructed; log comes before fakes and menu, which keep its address; menus comes
  // before menu, which points at its dialogs.
  platform::World world;
  testsupport::CallLog log;
  Layer menus{"MenuModal"}, loading{"LoadingModal"};
  GameModalUI* game = nullptr;
  std::unique_ptr<GameUI> gameUI;
  testsupport::PlaySessionFakes fakes{&log};
  MenuOnStack menu{&log, &menus.dialogs};
  LocalizedTextSource text;
  std::unique_ptr<PlaySession> session;
  std::shared_ptr<drama::DramaData> drama;
};

TEST_F(PlaySessionDialogs, RestartFromTheChapterEndThroughBothStacks) {
  session->listener()->OnChapterEnd(std::string("end"));
  // The fake service holds requests until Run, so the end menu appears only after this call.
  fakes.service.Run();
  ASSERT_TRUE(GameShows(game->_chapterEnd.get()));
  EXPECT_TRUE(game->_chapterEnd->_restartFree->activeSelf());  // first chapter of its episode
  EXPECT_FALSE(menu.back());  // the end menu ignores the back key

  game->_chapterEnd->OnRestart();
  ASSERT_TRUE(menus.Shows(menus.confirm));
  EXPECT_EQ(menus.confirm->_caption->text(), "Read again?");
  EXPECT_EQ(menus.confirm->_message->text(), "The chapter starts over.");
  menus.confirm->OnCancel();
  EXPECT_FALSE(menus.stack->HasModals());
  EXPECT_TRUE(GameShows(game->_chapterEnd.get()));
  // Cancelling sends no request and leaves the end menu up, so restart can be pressed again below.
  EXPECT_TRUE(fakes.service.pending.empty());

  game->_chapterEnd->OnRestart();
  menus.confirm->OnOK();
  menus.confirm->OnOK();  // closed: a second press reaches nobody
  EXPECT_FALSE(menus.stack->HasModals());
  fakes.service.Run();
  EXPECT_FALSE(game->HasModals());
  EXPECT_FALSE(game->sceneObject()->activeSelf());
  // S.restart appears once although restart was pressed twice, because the first try was
  // cancelled. A.playFromSave comes last: playing begins only after the restart was answered and
  // the chapter replaced.
  EXPECT_EQ(log.Take(),
            "M.buttons:1 P.command:end H:1 S.endChapter:ep1_ch1 H:0 M.bonus:0,2 M.buttons:0 H:1 S.restart H:0 "
            "P.replace:ep1_ch1 A.playFromSave");
}

TEST_F(PlaySessionDialogs, GameEndShowsItsSeasonButtonOnlyBeforeTheLastEpisode) {
  // The second chapter is the last one of the last episode, so the same OnChapterEnd event leads
  // to the game-end dialog instead of the chapter-end one.
  fakes.save.save->chapterId = "ep1_ch2";
  session->listener()->OnChapterEnd(std::string("end"));
  fakes.service.Run();
  ASSERT_TRUE(GameShows(game->_gameEnd.get()));
  EXPECT_FALSE(game->_gameEnd->_selectSeason->activeSelf());  // ep1 is the drama's last episode
  EXPECT_FALSE(game->BackTopmost());
}

TEST_F(PlaySessionDialogs, NetworkErrorsShowLocalisedTextsAndCloseOnce) {
  struct Case {
    const char* message;
    const char* shown;
    bool logged;
  } cases[] = {
      {"NETWORK_TIMEOUT", "The server took too long.", false},
      {"curl: (7) Failed to connect", "Could not reach the server.", true},
  };
  // The first message is a key in the text table, so its text is shown and nothing is logged. The
  // second is no key: the player sees the NETWORK_DEFAULT_ERROR text and the raw message goes to
  // the log.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    platform::LogCapture capture;
    fakes.service.failWith = c.message;
    session->listener()->OnJumpToChapter(std::string("j"), std::string("ep1_ch2"));
    fakes.service.Run();
    ASSERT_TRUE(loading.Shows(loading.message));
    EXPECT_EQ(loading.message->_message->text(), c.shown);
    // Network errors carry no title, and the caption object is switched off.
    EXPECT_FALSE(loading.message->_caption->sceneObject()->activeSelf());
    EXPECT_EQ(capture.Contains(c.message), c.logged);
    loading.message->OnOK();
    EXPECT_FALSE(loading.stack->HasModals());
  }

  // A failed chapter-end report asks whether to retry (or go back to the menus).
  fakes.service.failWith = "NETWORK_TIMEOUT";
  // Unlike a failed jump, a failed report raises the confirm dialog on the menu layer and leaves
  // the loading layer empty.
  session->listener()->OnChapterEnd(std::string("end"));
  fakes.service.Run();
  ASSERT_TRUE(menus.Shows(menus.confirm));
  EXPECT_FALSE(loading.stack->HasModals());
  // The failure setting stays until it is reset; without this the retry below would fail as well.
  fakes.service.failWith.reset();
  log.lines.clear();
  menus.confirm->OnOK();
  fakes.service.Run();
  // The retry sends the same report again, still for ep1_ch1: the failed jumps to ep1_ch2 did not
  // move the save.
  EXPECT_EQ(log.Take(), "H:1 S.endChapter:ep1_ch1 H:0 M.bonus:0,2");
  EXPECT_TRUE(GameShows(game->_chapterEnd.get()));
}

TEST_F(PlaySessionDialogs, YesNoAnswersOnceAndTheBackKeySaysNo) {
  std::vector<std::string> heard;
  // The inner lambda copies what, since that parameter is gone once record returns; heard lives on
  // in the test body and is taken by reference.
  auto record = [&](const char* what) { return [&heard, what] { heard.push_back(what); }; };
  IGameModal& dialogs = menus.dialogs;
  dialogs.ShowYesNoModal("Stay?", "Really", record("yes"), record("no"));
  dialogs.ShowMessage("", "Above", record("ok"));
  EXPECT_TRUE(menus.Shows(menus.message));
  // Going back on a message counts as its OK, so "ok" is heard first, and the covered question is
  // shown again.
  EXPECT_TRUE(dialogs.BackTopmost());  // the message went back
  EXPECT_TRUE(menus.Shows(menus.confirm));
  EXPECT_EQ(menus.confirm->_caption->text(), "Stay?");
  EXPECT_TRUE(dialogs.BackTopmost());  // the question answered no
  // The question has already been answered, so this late press adds no "yes".
  menus.confirm->OnOK();
  EXPECT_EQ(heard, (std::vector<std::string>{"ok", "no"}));
  EXPECT_FALSE(dialogs.HasModals());

  // The in-game stack's dialogs answer the device back key first.
  gameUI->ShowYesNoModal("Stay?", "Really", record("yes"), record("no"));
  EXPECT_TRUE(menu.back());
  EXPECT_EQ(heard.back(), "no");
  EXPECT_FALSE(game->HasModals());
}

TEST_F(PlaySessionDialogs, MissingDialogsAreLoggedAndRaiseNoLayer) {
  // A real stack with no dialogs: each call logs its own error, and the null callbacks are
  // accepted.
  ModalDialogs bare(menus.stack, nullptr, nullptr, nullptr);
  platform::LogCapture capture;
  bare.ShowYesNoModal("t", "question", nullptr, nullptr);
  bare.ShowChapterEnd(true, nullptr, nullptr, nullptr);
  bare.ShowGameEnd(nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(game->HasModals());
  EXPECT_TRUE(capture.Contains("no yes/no dialog, not shown: question"));
  EXPECT_TRUE(capture.Contains("no chapter-end dialog"));
  EXPECT_TRUE(capture.Contains("no game-end dialog"));

  // Without a stack, ShowMessage logs the lost text, BackTopmost reports false and CloseAll simply
  // returns.
  ModalDialogs none(nullptr, nullptr, nullptr, nullptr);
  none.ShowMessage("", "lost", nullptr);
  EXPECT_FALSE(none.BackTopmost());
  none.CloseAll();
  EXPECT_TRUE(capture.Contains("no dialog stack, not shown: lost"));
}

TEST(LocalizedTextSource, TableTextOrTheKey) {
  LocalizedText::Reset();
  LocalizedTextSource text;
  EXPECT_EQ(text.GetText("RESTART_EPISODE"), "RESTART_EPISODE");
  // The source created before this call sees the new table, so texts are looked up on each GetText
  // and not kept from construction.
  LocalizedText::SetI18N({{"RESTART_EPISODE", "Read again?"}});
  EXPECT_EQ(text.GetText("RESTART_EPISODE"), "Read again?");
  EXPECT_EQ(text.GetText("MISSING"), "MISSING");
  LocalizedText::Reset();
}

}  // namespace
}  // namespace kestrova::player::ui
