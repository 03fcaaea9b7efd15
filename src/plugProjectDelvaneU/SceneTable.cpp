// The scene table of the game's 2D screens and the table scenes.
#include "Screen/TableScene.h"

#include "Delvane/Scenes.h"
#include "Game/Navi.h"
#include "cw/DispMembers.h"
#include "cw/HudScenes.h"

namespace Screen {

namespace {
using cw::Screen::makeId;
// Owner tags for the rows below. Owner and member together don't name a single scene: the game
// over and the down screens share one pair, and so do the contena screens. The type number in the
// first column is the only key that tells all rows apart, so a new row needs a number of its own.
constexpr std::uint32_t kCW = cw::Screen::kOwnerCW;
// Made by the same makeId as the member tags, and constexpr, so the whole table is built at
// compile time and needs no setup before the first lookup.
constexpr std::uint32_t kDL = makeId("DLDL");
constexpr std::uint32_t kHD = makeId("HD");

// Type, owner, member, archive, keeps saved scene infos, object name.
constexpr SceneEntry kSceneTable[] = {
    {10000, kCW, makeId("OUND"), "res_ground.szs", false, "ground screen"},
    {10001, kCW, makeId("CAVE"), "res_cave.szs", false, "cave screen"},
    {10002, kCW, makeId("VS"), "res_vs.szs", false, "vs screen"},
    {10003, kCW, makeId("LOOR"), "", false, "floor screen"},
    {10004, kCW, makeId("TENA"), "res_contena.szs", true, "contena screen"},
    {10005, kCW, makeId("TENA"), "res_contena.szs", true, "contena screen"},
    {10006, kCW, makeId("TENA"), "res_contena.szs", true, "contena screen"},
    {10007, kCW, makeId("TENA"), "res_contena.szs", true, "contena screen"},
    {10008, kCW, makeId("TENA"), "res_contena.szs", true, "contena screen"},
    {10009, kCW, makeId("MENU"), "res_ufo.szs", true, "ufo menu screen"},
    {10010, kCW, makeId("AUSE"), "res_s_menu_pause.szs", true, "SMenuPause screen"},
    {10011, kCW, makeId("SE_D"), "res_s_menu_pause_doukutu.szs", true, "SMenuPauseDoukutu screen"},
    {10012, kCW, makeId("ITEM"), "res_s_menu_item.szs", true, "SMenuItem screen"},
    {10013, kCW, makeId("_MAP"), "res_s_menu_map.szs", true, "SMenuMap screen"},
    {10014, kCW, makeId("URSE"), "", false, "course name screen"},
    {10015, kCW, makeId("DEMO"), "res_ana_demo.szs", true, "ana demo screen"},
    {10016, kCW, makeId("KETU"), "res_ana_demo.szs", true, "ana demo screen"},
    {10017, kCW, makeId("MORE"), "res_ana_demo.szs", true, "ana demo screen"},
    {10018, kCW, makeId("NTEI"), "res_kantei.szs", true, "kantei screen"},
    {10019, kCW, makeId("ITEM"), "res_special_item.szs", true, "special item screen"},
    {10020, kCW, makeId("AL2P"), "res_challenge_2p.szs", false, "challenge 2p screen"},
    {10021, kCW, makeId("SAVE"), "", false, "save screen"},
    {10022, kCW, makeId("LMSG"), "res_final_message.szs", true, "final message screen"},
    {10023, kCW, makeId("AL1P"), "res_challenge_1p.szs", false, "challenge 1p screen"},
    {10024, kCW, makeId("S_VS"), "res_s_menu_pause_VS.szs", true, "SMenuPauseVS screen"},
    {10025, kCW, makeId("Win0"), "res_world_map_info_window0.szs", false, "WorldMapInfoWindow0 screen"},
    {10026, kCW, makeId("Win1"), "res_world_map_info_window1.szs", false, "WorldMapInfoWindow1 screen"},
    {10027, kCW, makeId("CONT"), "res_s_menu_controller.szs", true, "SMenuCont screen"},
    {10029, kDL, makeId("NDCD"), "res_ground.szs", false, "DayEndCount"},
    {10030, kDL, makeId("RYUP"), "res_ground.szs", false, "HurryUp2D"},
    {10031, kDL, makeId("ER2D"), "res_gameover.szs", false, "GameOver"},
    {10032, kDL, makeId("ER2D"), "res_veskdown.szs", true, "VeskDown"},
    {10033, kDL, makeId("ER2D"), "gameover_tobin.szs", true, "VornDown"},
    {10034, kDL, makeId("ER2D"), "res_presidentdown.szs", true, "PresidentDown"},
    {10035, kDL, makeId("ER2D"), "res_tuffletdown.szs", false, "TuffletDown"},
    {10036, kDL, makeId("NEMY"), "res_enemyZukan.szs", false, "EnemyZukan"},
    {10037, kDL, makeId("ITEM"), "res_itemZukan.szs", false, "ItemZukan"},
    {10038, kDL, makeId("HISC"), "res_hiscore.szs", false, "HiScore"},
    {10039, kDL, makeId("LECT"), "res_challengeSelect.szs", false, "ChallengeSelect"},
    {10040, kDL, makeId("SULT"), "", false, "ChallengeResult"},
    {10041, kDL, makeId("LECT"), "res_vsSelect.szs", false, "VsSelect"},
    {20000, kHD, makeId("RSLT"), "", false, "cave result"},
    {20001, kHD, makeId("Y_GO"), "ready_go.szs", true, "ready go"},
    {20002, kHD, makeId("_FLR"), "final_floor.szs", true, "final floor"},
    {20003, kHD, makeId("ITEM"), "result_item.szs", false, "day end result item"},
    {20004, kHD, makeId("INCP"), "result_fuetaheta.szs", false, "day end result incp"},
    {20005, kHD, makeId("MAIL"), "", false, "day end result mail"},
    {20006, kHD, makeId("RSLT"), "", false, "final result"},
    {20007, kHD, makeId("DEPT"), "", true, "pay dept"},
    {20008, kHD, makeId("LOSE"), "win_lose.szs", false, "win lose"},
    {20009, kHD, makeId("_RSN"), "win_lose_reason.szs", false, "win lose reason"},
    {20010, kHD, makeId("TITL"), "result_title_new.szs", false, "day end result title"},
};
}  // namespace

// Searches from the top and stops at the first match, so the order of the rows doesn't matter as
// long as no type appears twice. The numbers have gaps: 10029 finds the DayEndCount row, while
// 10028 runs through the whole table and gives null. Callers must therefore be ready for null.
const SceneEntry* findSceneEntry(std::uint32_t type) {
  for (const SceneEntry& entry : kSceneTable) {
    // Points into the constant table itself, not to a copy. It stays valid for the whole run and
    // must not be freed.
    if (entry.mType == type) return &entry;
  }
  return nullptr;
}

// Chosen by the scene's type alone; the graphics argument isn't used. The five types that answer
// false are the ground, cave and vs screens and the two challenge screens. Everything else goes on
// drawing, so the floor screen, 10003, returns true, and a row added to the table does too unless
// its number is also listed here.
bool TableScene::drawDuringMovie(Graphics&) {
  // These are the table's type numbers written out, so renumbering a row means changing its case
  // as well.
  switch (mEntry.mType) {
    case 10000:
    case 10001:
    case 10002:
    case 10020:
    case 10023: return false;
    default: return true;
  }
}

// The object is made first and then handed over with the scene's archive.
void TableScene::doCreateObj(QKRArchive* archive) {
  mObject = makeObject();
  // A null from makeObject leaves the scene without an object and isn't treated as an error here.
  if (mObject != nullptr) addObject(mObject, archive);
}

}  // namespace Screen

namespace Delvane {

// False only when a navi manager exists and counts no one alive. With one navi down and one still
// up the count is 1 and the history is kept.
bool TGameOverSceneBase::keepHistory() {
  // The null test comes first, so a missing manager gives true without the count being asked for.
  return Game::naviMgr == nullptr || Game::naviMgr->countAliveNavis() > 0;
}

}  // namespace Delvane
