// The tuff manager: parameters, resources, births, the per-tick hooks,
// the leaf draw, the movie and team hiding, and storing tuffs away.
#include "Game/TuffMgr.h"

#include <cstring>

#include "Game/BaseItem.h"
#include "Game/BirthMgr.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/MoviePlayer.h"
#include "Game/PlayData.h"
#include "Game/TuffAI.h"
#include "Game/TuffEffectSet.h"
#include "Game/TuffContainer.h"
#include "Game/TuffState.h"
#include "Game/UpdateMgr.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "TSSystem/SysIF.h"
#include "qstl/dvd/dvd.h"
#include "qstl/game/navi_rules.h"
#include "qstl/game/nplayer.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ModelMgr.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/transform.h"

namespace Game {

// TuffMgr holds its tuffs in one slot array and runs each per-tick step by walking it and skipping
// the slots that isLive rejects. loadResources fills the parameters, the colour and leaf models
// and the model manager, which setupModel then draws on for a single tuff. Hiding works through
// flag bytes: the setters change bits, doAnimation and doEntry read them, and doEntry turns them
// into cleared bits of a tuff's mLod, which doSimpleDraw tests before it draws a leaf. The kill
// and save methods share one pattern: collect gathers matching tuffs into a local list, and a
// second loop counts them into a container, kills them, or does both.
TuffMgr* tuffMgr = nullptr;
// Shared by the whole class and read at each birth. Values other than 1 and 2 take the default
// branch there.
int TuffMgr::sBirthMode = 0;

namespace {

constexpr const char* kFile = "tuffMgr";
constexpr float kTwoPi = 6.2831855f;

// The viewport draw bits of a team with two captains.
// The split-view bits a hidden team's creatures leave: the opposing
// player's half with two captains.
std::uint8_t teamViewBits(int team) { return static_cast<std::uint8_t>(qstl::nplayer::ghost_hook(team)); }

// Dividing by 32768 keeps the result below 1 as long as rand() stays below 32768; a draw of 16384
// gives 0.5.
float random01() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

// loadResources puts each name into a tuff_model path, so these must match the archive's file
// names. The order is load order, not colour order, and the table below must be kept in step with
// it.
const char* const kColourModelNames[TuffMgr::kColourModels] = {
    "tuff_t2_blue", "tuff_t2_red", "tuff_t2_yellow", "tuff_t2_white", "tuff_t2_black", "tuff_kovodizo", "tuff_ninjin",
};
// The colour each loaded model serves, in load order.
const int kColourOfModel[TuffMgr::kColourModels] = {0, 1, 2, 4, 3, 5, 6};

// The position is the leaf kind that getLeafKind returns: 0 leaf, 1 bud, 2 flower, 3 red bud, 4
// red flower. Reordering the names means changing that method too.
const char* const kLeafModelNames[TuffMgr::kLeafModels] = {
    "happa_model/leaf.bmd", "happa_model/bud.bmd", "happa_model/flower.bmd", "happa_model/bud_red.bmd",
    "happa_model/flower_red.bmd",
};

// Every model the manager makes never rebuilds its display lists.
void lockModel(SysShape::Model* model) {
  // The model manager calls this through a function pointer, so a model without its inner model is
  // passed over here.
  if (model == nullptr || model->mModel == nullptr) return;
  // The material has to be calculated before the packets are locked, since locking keeps them as
  // they are at that moment.
  model->mModel->calcMaterial();
  model->mModel->lockMaterialPackets();
}

}  // namespace

// Each entry gives an id, a label and three numbers, the first lying within the other two, as 30
// lies between 0 and 300 for p062. The ids differ by letter case: p003 is 100 while P003 is a
// separate entry of 10. Labels are no key, because P010 and P011 share one, as do P018 and P019.
TuffParms::Parms::Parms()
    : Parameters("Tuff::Parms"),
      mp000(this, makeFourCharId("p000"), "歩く速度", 84.0f, 0.0f, 500.0f),
      mp001(this, makeFourCharId("p001"), "走る速度", 120.0f, 0.0f, 500.0f),
      mp054(this, makeFourCharId("p054"), "花タフスピード", 170.0f, 0.0f, 500.0f),
      mp065(this, makeFourCharId("p065"), "つぼみスピード", 140.0f, 0.0f, 500.0f),
      mp038(this, makeFourCharId("p038"), "タフ表示スケール", 1.0f, 0.1f, 10.0f),
      mp003(this, makeFourCharId("p003"), "標準ライフ", 100.0f, 0.0f, 1000.0f),
      mp010(this, makeFourCharId("p010"), "のっぽライフ", 150.0f, 0.0f, 1000.0f),
      mp011(this, makeFourCharId("p011"), "でぶライフ", 200.0f, 0.0f, 1000.0f),
      mp004(this, makeFourCharId("p004"), "青 攻撃力", 10.0f, 0.0f, 1000.0f),
      mp012(this, makeFourCharId("p012"), "赤 攻撃力", 15.0f, 0.0f, 1000.0f),
      mp013(this, makeFourCharId("p013"), "黄 攻撃力", 10.0f, 0.0f, 1000.0f),
      mP003(this, makeFourCharId("P003"), "黒　攻撃力", 10.0f, 1.0f, 30.0f),
      mP004(this, makeFourCharId("P004"), "白　攻撃力", 1.0f, 1.0f, 30.0f),
      mp005(this, makeFourCharId("p005"), "つぼみに必要なエネルギー数", 1, 1, 100),
      mp006(this, makeFourCharId("p006"), "花に必要なエネルギー数", 2, 1, 100),
      mp007(this, makeFourCharId("p007"), "ノーマルタフのスケール", 0.8f, 0.0f, 2.0f),
      mp008(this, makeFourCharId("p008"), "のっぽタフのスケール", 1.5f, 0.0f, 2.0f),
      mp009(this, makeFourCharId("p009"), "ふとっちょタフのスケール", 1.2f, 0.0f, 2.0f),
      mp014(this, makeFourCharId("p014"), "つぶれ総時間", 5.0f, 0.0f, 10.0f),
      mp015(this, makeFourCharId("p015"), "ぺったんこ時間", 3.0f, 0.0f, 10.0f),
      mp016(this, makeFourCharId("p016"), "波時間", 1.0f, 0.0f, 10.0f),
      mp037(this, makeFourCharId("p037"), "Wave Attac 攻撃範囲", 40.0f, 0.0f, 200.0f),
      mp017(this, makeFourCharId("p017"), "ASIBUMI 開始スピード", 5.0f, 0.0f, 500.0f),
      mp018(this, makeFourCharId("p018"), "WALK 開始スピード", 35.0f, 0.0f, 500.0f),
      mp019(this, makeFourCharId("p019"), "RUN 開始スピード", 70.0f, 0.0f, 500.0f),
      mp020(this, makeFourCharId("p020"), "ESCAPE 開始スピード", 160.0f, 0.0f, 500.0f),
      mp021(this, makeFourCharId("p021"), "WALK 再生フレーム数(min)", 30.0f, 0.0f, 300.0f),
      mp022(this, makeFourCharId("p022"), "WALK 再生フレーム数(max)", 60.0f, 0.0f, 300.0f),
      mp023(this, makeFourCharId("p023"), "RUN 再生フレーム数(min)", 30.0f, 0.0f, 300.0f),
      mp024(this, makeFourCharId("p024"), "RUN 再生フレーム数(max)", 60.0f, 0.0f, 300.0f),
      mp025(this, makeFourCharId("p025"), "ESCAPE 再生フレーム数(min)", 30.0f, 0.0f, 300.0f),
      mp026(this, makeFourCharId("p026"), "ESCAPE 再生フレーム数(max)", 60.0f, 0.0f, 300.0f),
      mp027(this, makeFourCharId("p027"), "当たりサイズ(min)", 6.0f, 0.0f, 100.0f),
      mp034(this, makeFourCharId("p034"), "当たりサイズ(max)", 10.0f, 0.0f, 100.0f),
      mp028(this, makeFourCharId("p028"), "重さの逆数", 100.0f, 0.0f, 2000.0f),
      mp039(this, makeFourCharId("p039"), "地面当たりサイズ", 8.0f, 0.0f, 100.0f),
      mp029(this, makeFourCharId("p029"), "white 距離", 600.0f, 0.0f, 10000.0f),
      mp030(this, makeFourCharId("p030"), "gray 距離", 1000.0f, 0.0f, 10000.0f),
      mp031(this, makeFourCharId("p031"), "迷子時間", 10.0f, 0.0f, 1000.0f),
      mp032(this, makeFourCharId("p032"), "white 距離(Free)", 200.0f, 0.0f, 10000.0f),
      mp033(this, makeFourCharId("p033"), "gray 距離(Free)", 800.0f, 0.0f, 10000.0f),
      mp035(this, makeFourCharId("p035"), "壁を押し始める時間(Dynamic)", 0.6f, 0.0f, 10.0f),
      mp036(this, makeFourCharId("p036"), "壁を押し始める時間(Static)", 0.6f, 0.0f, 10.0f),
      mp040(this, makeFourCharId("p040"), "フリーになるまでの時間", 15.0f, 1.0f, 1080.0f),
      mp041(this, makeFourCharId("p041"), "敵のサーチエリア", 60.0f, 1.0f, 1000.0f),
      mp042(this, makeFourCharId("p042"), "Pelletのサーチエリア", 30.0f, 1.0f, 1000.0f),
      mP010(this, makeFourCharId("P010"), "農耕岩のサーチエリア", 30.0f, 1.0f, 1000.0f),
      mP011(this, makeFourCharId("P011"), "農耕岩のサーチエリア", 40.0f, 1.0f, 1000.0f),
      mP012(this, makeFourCharId("P012"), "橋のサーチエリア", 100.0f, 1.0f, 1000.0f),
      mP013(this, makeFourCharId("P013"), "壊す岩のサーチエリア", 30.0f, 1.0f, 1000.0f),
      mP014(this, makeFourCharId("P014"), "掘り出し物サーチエリア", 30.0f, 1.0f, 1000.0f),
      mP015(this, makeFourCharId("P015"), "農耕植物のサーチエリア", 30.0f, 1.0f, 1000.0f),
      mp043(this, makeFourCharId("p043"), "はじかれて起きるまでの最長時間", 0.7f, 0.0f, 10.0f),
      mp074(this, makeFourCharId("p074"), "はじかれて起きるまでの最小時間", 0.7f, 0.0f, 10.0f),
      mp044(this, makeFourCharId("p044"), "leaf->bud    の時間（秒）", 10.0f, 1.0f, 1000.0f),
      mp045(this, makeFourCharId("p045"), "bud->flower  の時間（秒）", 10.0f, 1.0f, 1000.0f),
      mp046(this, makeFourCharId("p046"), "flower->seed の時間（秒）", 10.0f, 1.0f, 1000.0f),
      mp047(this, makeFourCharId("p047"), "seed->leaf   の時間（秒）", 10.0f, 1.0f, 1000.0f),
      mp048(this, makeFourCharId("p048"), "花タフ重力率", 0.01f, 0.0f, 1.0f),
      mp049(this, makeFourCharId("p049"), "taneupTime（秒）", 1.0f, 0.0f, 300.0f),
      mp050(this, makeFourCharId("p050"), "hatugaTime（秒）", 1.0f, 0.0f, 300.0f),
      mp051(this, makeFourCharId("p051"), "growupTime（秒）", 4.0f, 0.0f, 300.0f),
      mp052(this, makeFourCharId("p052"), "kareTime（秒）", 4.0f, 0.0f, 300.0f),
      mp053(this, makeFourCharId("p053"), "rebirthTime（秒）", 1.0f, 0.0f, 300.0f),
      mp055(this, makeFourCharId("p055"), "火に包まれて死ぬまでの時間", 3.0f, 0.0f, 30.0f),
      mp056(this, makeFourCharId("p056"), "花タフが種として再生する確率", 0.8f, 0.0f, 1.0f),
      mp057(this, makeFourCharId("p057"), "爆発までの時間", 2.0f, 0.0f, 60.0f),
      mp058(this, makeFourCharId("p058"), "爆弾効果範囲", 50.0f, 0.0f, 1000.0f),
      mp059(this, makeFourCharId("p059"), "爆弾ダメージ量 水門", 200.0f, 0.0f, 1000.0f),
      mp075(this, makeFourCharId("p075"), "爆弾ダメージ Vesk", 10.0f, 0.0f, 1000.0f),
      mp076(this, makeFourCharId("p076"), "爆弾ダメージ Teki", 120.0f, 0.0f, 1000.0f),
      mp077(this, makeFourCharId("p077"), "爆弾ダメージ Tuff", 765.0f, 0.0f, 1000.0f),
      mp060(this, makeFourCharId("p060"), "日没生き残り範囲", 200.0f, 0.0f, 5000.0f),
      mp061(this, makeFourCharId("p061"), "隊列起動距離", 250.0f, 0.0f, 5000.0f),
      mp062(this, makeFourCharId("p062"), "おぼれフレーム数", 30, 0, 300),
      mp063(this, makeFourCharId("p063"), "おぼれフレーム数（ばらつき）", 10, 0, 300),
      mp064(this, makeFourCharId("p064"), "壁押しあきらめ時間", 5.0f, 1.0f, 120.0f),
      mp066(this, makeFourCharId("p066"), "BOMB サーチ距離", 300.0f, 0.0f, 1000.0f),
      mp067(this, makeFourCharId("p067"), "BOMB throw Min", 110.0f, 0.0f, 1000.0f),
      mp068(this, makeFourCharId("p068"), "BOMB throw Max", 160.0f, 0.0f, 1000.0f),
      mp069(this, makeFourCharId("p069"), "BOMB 置き逃げ時間", 1.5f, 0.0f, 60.0f),
      mp070(this, makeFourCharId("p070"), "BOMB 投げスピード", 150.0f, 0.0f, 1000.0f),
      mp071(this, makeFourCharId("p071"), "BOMB 警告範囲", 300.0f, 0.0f, 1000.0f),
      mp072(this, makeFourCharId("p072"), "BOMB 間、タイム", 0.65f, 0.0f, 10.0f),
      mp073(this, makeFourCharId("p073"), "BOMB セット距離", 50.0f, 0.0f, 1000.0f),
      mP000(this, makeFourCharId("P000"), "新色のスケール", 1.2f, 0.5f, 2.0f),
      mP001(this, makeFourCharId("P001"), "白スピード倍率", 2.0f, 1.0f, 3.0f),
      mP002(this, makeFourCharId("P002"), "黒スピード倍率", 0.6f, 0.1f, 3.0f),
      mP005(this, makeFourCharId("P005"), "黒　運搬能力", 0.5f, 0.0f, 5.0f),
      mP006(this, makeFourCharId("P006"), "白　運搬能力", 1.5f, 0.0f, 5.0f),
      mP020(this, makeFourCharId("P020"), "つぼみ|運搬ボーナス", 0.5f, 0.0f, 2.0f),
      mP021(this, makeFourCharId("P021"), "はな|運搬ボーナス", 1.0f, 0.0f, 2.0f),
      mP018(this, makeFourCharId("P018"), "運搬 MAX FACTOR", 0.7f, 0.0f, 2.0f),
      mP019(this, makeFourCharId("P019"), "運搬 MAX FACTOR", 0.35f, 0.0f, 2.0f),
      mP007(this, makeFourCharId("P007"), "ドーピング持続時間", 30.0f, 0.0f, 200.0f),
      mP008(this, makeFourCharId("P008"), "ドーピングタフ 攻撃", 25.0f, 0.0f, 100.0f),
      mP009(this, makeFourCharId("P009"), "ドーピングタフ スピード", 190.0f, 0.0f, 220.0f),
      mP016(this, makeFourCharId("P016"), "クラゲ消化時間", 16.0f, 0.0f, 120.0f),
      mP017(this, makeFourCharId("P017"), "ドシン半径", 60.0f, 0.0f, 1000.0f),
      mP022(this, makeFourCharId("P022"), "黒ヒップアタックダメージ", 100.0f, 0.0f, 1000.0f) {}

TuffParms::TuffParms() = default;

// Both reads consume the same stream, so the base parameters must come first in the file and the
// tuff ones after them. Swapping the calls would feed each block the other's text.
void TuffParms::read(Stream& stream) {
  FakeTuffParms::read(stream);
  mTuffParms.read(stream);
}

// ---- Construction and resources ----

TuffMgr::TuffMgr() {
  mDopedCount = 0;
  mTeamHideFlags = 0;
  mMovieStopFlags = 0;
  mParms = new TuffParms();
  // These three values replace the base class defaults. They are set here, before loadResources
  // reads the parameter file, so they still apply when that file can't be loaded.
  mParms->mProperty.mFriction.mValue = 0.1f;
  mParms->mProperty.mFaceDirAdjust.mValue = 0.8f;
  mParms->mProperty.mAccel.mValue = 0.14f;
  mUpdateMgr = new UpdateMgr(kUpdateSlots);
}

TuffMgr::~TuffMgr() {
  // The global is cleared only when it points at this manager, so destroying one manager does not
  // unhook another that has taken its place.
  if (tuffMgr == this) tuffMgr = nullptr;
  // The tuffs go first, because they hold pointers to the parameters and to models that the model
  // manager made, and both are deleted just below.
  alloc(0);
  delete mModelMgr;
  delete mUpdateMgr;
  delete mParms;
  // The archive would otherwise stay mounted in the system heap after the
  // section that made the manager; the title's resident mount stays.
  if (mArchive != nullptr && mOwnsArchive) mArchive->dismount();
}

// Fresh slots have no usable index until resetIndices runs, and setupModel passes that index to
// the model manager. Code that reallocates the array should therefore come through here.
void TuffMgr::allocTuffs(int n) {
  alloc(n);
  resetIndices();
}

void TuffMgr::releaseTuffs() {
  for (int i = 0; i < mMax; ++i) {
    // Each live tuff has to leave the update manager while its slot still exists, since the array
    // is given up right after this loop.
    if (isLive(i)) mArray[i].mTuffUpdateContext.exit();
  }
  allocTuffs(0);
  // The doped count and the movie stop go with the tuffs they described. The team hiding flags are
  // left as they were, unlike in resetMgr.
  mDopedCount = 0;
  mMovieStopFlags = 0;
}

void TuffMgr::resetIndices() {
  // A tuff's index equals its slot number, which gives every tuff in the array a different one.
  for (int i = 0; i < mMax; ++i) mArray[i].mMgrIndex = i;
}

// Needs to run before setupModel can hand out models. A missing parameter file leaves the
// constructor's values in place, while a missing archive panics and, should that return, ends the
// load with no models and no new model manager.
void TuffMgr::loadResources(int viewCount) {
  std::uint32_t size = 0;
  if (void* file = QKRDvdRipper::loadToMainRam(kParmsPath, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size)) {
    RamStream stream(file, static_cast<int>(size));
    // Text mode must be chosen before the read, as it decides how the stream's bytes are parsed.
    stream.setTextMode();
    mParms->read(stream);
    QKRHeap::freeFromAnyHeap(file);
  }

  const std::int32_t entry = qstl::dvd::path_to_entry(kArchivePath);
  // This has to be asked before the mount below, which would otherwise find itself. Ownership is
  // claimed when the path has no disc entry or nothing was mounted for it yet, and the destructor
  // dismounts only an archive that is owned.
  mOwnsArchive = entry < 0 || QKRArchive::findMounted(static_cast<std::uint32_t>(entry), QKRHeap::getSystemHeap()) == nullptr;
  mArchive = QKRArchive::mount(kArchivePath, QKRArchive::kMountMem, QKRHeap::getSystemHeap(), 1);
  if (mArchive == nullptr) {
    Sys::panic(kFile, __LINE__, "tuffs.szs not found !\n");
    return;
  }

  char path[128];
  for (int i = 0; i < kColourModels; ++i) {
    std::snprintf(path, sizeof path, "tuff_model/%s.bmd", kColourModelNames[i]);
    void* file = mArchive->loadByPath(path);
    // A missing file counts as 0 bytes, which skips the loader and leaves a null entry in the
    // model table.
    const std::int32_t bytes = file != nullptr ? mArchive->dataSize(file) : 0;
    Q3DModelData* data = bytes > 0 ? Q3DModelLoader::loadModel(file, static_cast<std::uint32_t>(bytes), 0x60010) : nullptr;
    if (data != nullptr) {
      data->allocSharedDisplayLists(0x40000);
      data->makeSharedDisplayLists();
    }
    // The load position is translated to a colour here: the fourth name, the white one, goes to
    // slot 4, and the fifth, the black one, to slot 3. The others keep their own position.
    mColourModels[kColourOfModel[i]] = data;
  }
  for (int i = 0; i < kLeafModels; ++i) {
    void* file = mArchive->loadByPath(kLeafModelNames[i]);
    const std::int32_t bytes = file != nullptr ? mArchive->dataSize(file) : 0;
    const std::uint32_t flags = i == 0 ? 0x20000000u : 0x240000u;
    Q3DModelData* data = bytes > 0 ? Q3DModelLoader::loadModel(file, static_cast<std::uint32_t>(bytes), flags) : nullptr;
    if (data != nullptr) {
      data->allocSharedDisplayLists(0x40000);
      static const float kIdentity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
      // Leaf models are never instanced, so their materials are worked out here once, with an
      // identity matrix, before the shared display lists that doSimpleDraw loads are built.
      data->calcJointMaterials(0, kIdentity);
      data->makeSharedDisplayLists();
    }
    mLeafModels[i] = data;
  }

  // Comes last because the model manager is given the colour table filled above.
  createModelMgr(viewCount);
}

void TuffMgr::createModelMgr(int viewCount) {
  if (sys != nullptr) sys->heapStatusBegin("tufflet-ModelMgr");
  // The previous manager is freed before the new one is made, so a second call does not need room
  // for both.
  delete mModelMgr;
  mModelMgr = new ModelMgr(kColourModels, mColourModels, kCapacity, 0x20000, static_cast<std::uint32_t>(viewCount),
                           &lockModel);
  if (sys != nullptr) sys->heapStatusEnd("tufflet-ModelMgr");
}

// The tuff's colour and index must be set beforehand, because they select the model. The
// parameters are shared with every other tuff set up here and stay owned by the manager, so a
// change to them reaches all of those at once.
void TuffMgr::setupModel(Tuff* tuff) {
  if (mModelMgr != nullptr) tuff->mModel = mModelMgr->createModel(tuff->mColourKind, tuff->mMgrIndex);
  tuff->mParms = mParms;
}

// ---- Births ----

Tuff* TuffMgr::birth() {
  // The children of the tuffhead manager count against the same limit as active tuffs. With 60
  // active and 5 heads, 65 is compared with kCapacity.
  const int heads = ItemTuffhead::mgr != nullptr ? ItemTuffhead::mgr->getChildCount() : 0;
  const bool room = mActiveCount + heads < kCapacity;
  switch (sBirthMode) {
    case 1:
      // Mode 1 skips the room test and relies on plainBirth alone.
      return plainBirth();
    case 2: {
      if (room) {
        // A null from plainBirth does not end mode 2; it falls through to the replacement search,
        // just as a full field does.
        if (Tuff* tuff = plainBirth()) return tuff;
      }
      for (int i = 0; i < mMax; ++i) {
        if (!isLive(i)) continue;
        Tuff& tuff = mArray[i];
        // Mode 2 makes room by giving up one living kovodizo tuff that is following an enemy. The
        // first in slot order is taken, and with none the birth fails.
        if (tuff.mColourKind == Tuff::kKovodizo && tuff.Creature::isAlive() && tuff.isFollowingEnemy()) {
          TuffKillArg arg(1);
          tuff.kill(&arg);
          // The kill comes first so that the new tuff can use what it gives back. The room test is
          // not repeated.
          return plainBirth();
        }
      }
      return nullptr;
    }
    default:
      return room ? plainBirth() : nullptr;
  }
}

int TuffMgr::getColourWeight(int colour) {
  // Seven colours exist, 0 to 6. A higher number panics and, if that returns, weighs 1.
  if (colour > 6) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return 1;
  }
  // One black tuff weighs as much as ten of any other colour.
  return colour == Tuff::kBlack ? 10 : 1;
}

int TuffMgr::getLeafKind(Tuff& tuff) {
  // -1 equals no leaf model index, so a doped tuff is left out of every batch in doSimpleDraw.
  if (tuff.isDoped()) return -1;
  // White and black tuffs use the red bud and flower. A white tuff with mHappa 1 gives 3, a blue
  // one gives 1, and with mHappa 0 both give 0.
  const bool redLeaves = tuff.mColourKind == Tuff::kWhite || tuff.mColourKind == Tuff::kBlack;
  if (tuff.mHappa == 1) return redLeaves ? 3 : 1;
  if (tuff.mHappa == 2) return redLeaves ? 4 : 2;
  return 0;
}

// ---- The per-tick hooks ----

void TuffMgr::doAnimation() {
  // Runs once per tick ahead of the tuffs, even while a movie holds them still.
  mUpdateMgr->update();
  const bool movieStop = (mMovieStopFlags & 1) != 0;
  for (int i = 0; i < mMax; ++i) {
    if (!isLive(i)) continue;
    Tuff& tuff = mArray[i];
    // During a movie stop, tuffs outside the movie get neither their update nor their animation.
    // doSimulation makes no such test.
    if (movieStop && !tuff.isInMovie()) continue;
    // The old direction must be saved before update, which may turn the tuff.
    tuff.mOldFaceDir = tuff.mFaceDir;
    tuff.update();
    // The update can end the tuff and release its slot, so the slot is checked again before it is
    // animated.
    if (isLive(i)) tuff.doAnimation();
  }
  const bool moviePlays = moviePlayer != nullptr && moviePlayer->mState != 0;
  // The sound is requested once per tick however many tuffs are doped, and only during active play
  // with no movie running.
  if (mDopedCount > 0 && gameSystem != nullptr && gameSystem->isFlag(GameSystem::kPlayActive) && !moviePlays) {
    TSSystem::playSystemSe(4209, 0);
  }
}

void TuffMgr::doEntry() {
  const bool movieStop = (mMovieStopFlags & 1) != 0;
  const bool versus = gameSystem != nullptr && gameSystem->isVersusMode();
  for (int i = 0; i < mMax; ++i) {
    if (!isLive(i)) continue;
    Tuff& tuff = mArray[i];
    // Clears 0x04, 0x10 and 0x20. doSimpleDraw needs 0x04 plus the bit of its viewport, so the
    // leaf vanishes together with the body.
    if (movieStop && !tuff.isInMovie()) tuff.mLod &= static_cast<std::uint8_t>(~0x34);
    if (versus) {
      // The pairing is crossed: bit 1 hides blue using the view bits of team 1, and bit 2 hides
      // red using those of team 0. Outside versus mode these flags have no effect.
      if (tuff.mColourKind == Tuff::kBlue && (mTeamHideFlags & 1) != 0) {
        tuff.mLod &= static_cast<std::uint8_t>(~teamViewBits(1));
      }
      if (tuff.mColourKind == Tuff::kRed && (mTeamHideFlags & 2) != 0) {
        tuff.mLod &= static_cast<std::uint8_t>(~teamViewBits(0));
      }
    }
    // The mLod bits must be cleared before this call so that the entry already sees them.
    tuff.doEntry();
  }
}

void TuffMgr::doSetView(int viewportNo) {
  for (int i = 0; i < mMax; ++i) {
    if (isLive(i)) mArray[i].doSetView(viewportNo);
  }
}

void TuffMgr::doViewCalc() {
  for (int i = 0; i < mMax; ++i) {
    if (isLive(i)) mArray[i].doViewCalc();
  }
}

void TuffMgr::doSimulation(float dt) {
  for (int i = 0; i < mMax; ++i) {
    if (isLive(i)) mArray[i].doSimulation(dt);
  }
}

void TuffMgr::doDirectDraw(Graphics& graphics) {
  for (int i = 0; i < mMax; ++i) {
    if (isLive(i)) mArray[i].doDirectDraw(graphics);
  }
}

void TuffMgr::doSimpleDraw(Viewport* viewport) {
  if (viewport == nullptr || mArray == nullptr) return;
  const Matrix34* view = viewport->getMatrix(true);
  if (view == nullptr) return;
  // Viewport 0 gives 0x10 and viewport 1 gives 0x20, the seen bits that doEntry may have cleared.
  const std::uint8_t seenHere = static_cast<std::uint8_t>(0x10 << viewport->mIndex);
  // One batch per leaf model: its materials and shapes loaded once, then
  // drawn at every seen tuff's leaf joint.
  for (int kind = 0; kind < kLeafModels; ++kind) {
    Q3DModelData* data = mLeafModels[kind];
    // A model that failed to load is null, and one without joints has no joint 0 to ask for.
    if (data == nullptr || data->getJointTree().getJointNum() == 0) continue;
    Q3DJoint* joint = data->getJointTree().getJointNodePointer(0);
    if (joint == nullptr) continue;
    // The leaf model's state once: its flags and its own vertex arrays
    // (no instance of it exists), with the vertex commands loaded afresh.
    data->makeCurrentUninstanced();
    // Only the materials attached to the root joint are drawn, so a leaf model must keep its
    // meshes there.
    for (Q3DMaterial* material = joint->getMesh(); material != nullptr; material = material->mNext) {
      if (material->mShape == nullptr) continue;
      // Material and shape state is loaded outside the tuff loop, so each tuff costs only a matrix
      // and a draw. Anything in the loop that changed this state would spoil the tuffs after it.
      material->loadSharedDL();
      material->mShape->loadDrawSetup();
      for (int i = 0; i < mMax; ++i) {
        if (!isLive(i)) continue;
        Tuff& tuff = mArray[i];
        if ((tuff.mLod & 0x04) == 0 || (tuff.mLod & seenHere) == 0 || tuff.mLeafTipJoint == nullptr) continue;
        // The whole array is walked for every kind and material, and this test leaves each tuff to
        // the single batch that matches its leaf.
        if (getLeafKind(tuff) != kind) continue;
        const Matrix34* leaf = tuff.mLeafTipJoint->getWorldMatrix();
        if (leaf == nullptr) continue;
        float matrix[3][4];
        // View times joint takes the leaf straight from model space to view space. The product
        // goes into matrix slot 0, replacing the previous tuff's.
        vesper::mtx::concat(view->mMatrix, leaf->mMatrix, matrix);
        vesper::vx::load_pos_mtx_imm(matrix, 0);
        material->mShape->simpleDrawCache();
      }
    }
  }
}

void TuffMgr::resetMgr() {
  // The base reset deals with the slots; the counts and flags below belong to this class and need
  // clearing separately.
  MonoObjectMgr<Tuff>::resetMgr();
  mDopedCount = 0;
  mTeamHideFlags = 0;
  mMovieStopFlags = 0;
}

// ---- Movies and teams ----

void TuffMgr::setMovieDraw(bool show) {
  // Only bit 0 changes here. It lasts until the next call or a reset, and doAnimation and doEntry
  // act on it each tick.
  if (show) {
    mMovieStopFlags &= static_cast<std::uint8_t>(~1);
  } else {
    mMovieStopFlags |= 1;
  }
  for (int i = 0; i < mMax; ++i) {
    // Tuffs in the movie keep their effects. Effects are switched once, at the time of the call,
    // while the flag is tested again every tick.
    if (!isLive(i) || mArray[i].isInMovie()) continue;
    if (show) {
      mArray[i].mEffectSet->restore();
    } else {
      mArray[i].mEffectSet->suspend();
    }
  }
}

void TuffMgr::setTeamHidden(int which, bool visible) {
  // Team 0 maps to bit 1 and every other value to bit 2, matching the blue and red tests in
  // doEntry.
  const std::uint8_t bit = which == 0 ? 1 : 2;
  if (visible) {
    mTeamHideFlags &= static_cast<std::uint8_t>(~bit);
  } else {
    mTeamHideFlags |= bit;
  }
}

// ---- Scattering and storing ----

void TuffMgr::landAll() {
  for (int i = 0; i < mMax; ++i) {
    if (!isLive(i)) continue;
    Tuff& tuff = mArray[i];
    Vector3f at = tuff.getPosition();
    // Without a map the tuff keeps its own height.
    if (mapMgr != nullptr) at.y = mapMgr->getHeight(at);
    tuff.setPosition(at, false);
    // Both velocities are cleared so that no earlier motion carries the tuff away from where it
    // was put down.
    tuff.mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    tuff.mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  }
}

void TuffMgr::scatterAround(const Vector3f& centre, float radius, Condition<Tuff>* condition) {
  for (int i = 0; i < mMax; ++i) {
    if (!isLive(i)) continue;
    Tuff& tuff = mArray[i];
    // A null condition accepts every living tuff.
    if (!tuff.Creature::isAlive() || (condition != nullptr && !condition->satisfy(&tuff))) continue;
    const float angle = kTwoPi * random01();
    // The distance is drawn evenly along the radius, not over the area, so tuffs end up denser
    // near the centre. With radius 100, draws of 0.25 and 0.5 give a quarter turn and 50 units,
    // which is centre.x + 50.
    const float distance = radius * random01();
    Vector3f at(centre.x + sinByTable(angle) * distance, centre.y, centre.z + cosByTable(angle) * distance);
    if (mapMgr != nullptr) at.y = mapMgr->getHeight(at);
    tuff.setPosition(at, false);
  }
}

// Fills out in slot order with living tuffs that accept approves, and returns how many. The
// caller's array must hold kCapacity pointers, where the loop stops. Collecting first keeps kills
// out of the array walk; the pointers hold only until the array is reallocated.
template <typename F>
int TuffMgr::collect(Tuff** out, F&& accept) {
  int n = 0;
  for (int i = 0; i < mMax && n < kCapacity; ++i) {
    if (!isLive(i) || !mArray[i].Creature::isAlive()) continue;
    if (accept(mArray[i])) out[n++] = &mArray[i];
  }
  return n;
}

// Adds one to the count for the tuff's colour and leaf stage and leaves the tuff itself alone, so
// storing the same tuff twice counts it twice.
void TuffMgr::store(TuffContainer& container, Tuff& tuff) { ++container.getCount(tuff.mColourKind, tuff.mHappa); }

void TuffMgr::killAllTuffs(int mode) {
  Tuff* list[kCapacity];
  const int n = collect(list, [mode](Tuff& tuff) {
    // Generated tuffs are neither stored nor killed here, in any mode.
    if (tuff.isGenerated()) return false;
    // Mode 1 also spares formation tuffs with the cave entry mark. These are the ones
    // caveSaveFormationTufflets picks, so they are not counted into this container as well.
    return !(mode == 1 && tuff.isInFormationAction() && (tuff.mMoveFlags & FakeTuff::kCaveEntryMark) != 0);
  });
  for (int i = 0; i < n; ++i) {
    // The tuff is counted before it is killed, because its colour and leaf stage are read from it.
    // Without play data it is killed uncounted.
    if (playData != nullptr) store(playData->mContainer, *list[i]);
    TuffKillArg arg(0x10001);
    list[i]->kill(&arg);
  }
}

void TuffMgr::killLeftBehind(TuffContainer& lost) {
  // Emptied first, so that on return it holds only the tuffs lost in this call.
  lost.clear();
  const Matrix34* base = mapMgr != nullptr ? mapMgr->getDemoMatrix() : nullptr;
  Tuff* list[kCapacity];
  const int n = collect(list, [base](Tuff& tuff) {
    // Tuffs in formation and generated ones are never left behind, wherever they stand.
    if (tuff.isInFormationAction() || tuff.isGenerated()) return false;
    const Vector3f at = tuff.getPosition();
    if (base != nullptr) {
      // The reference point lies 33 units along the first axis of the demo matrix from its origin.
      // Without a map this test is skipped and only the nests can save a tuff.
      const Vector3f point = base->getColumn(3) + base->getColumn(0) * 33.0f;
      const float dx = at.x - point.x;
      const float dz = at.z - point.z;
      // Height is ignored here. Offsets of 300 and 200 give about 361, which is under 374, so that
      // tuff is spared.
      if (sqrtfSafe(dx * dx + dz * dz) < 374.0f) return false;
    }
    bool nearNest = false;
    if (ItemOnyon::mgr != nullptr) {
      ItemOnyon::mgr->forEach([&](Onyon& onyon) {
        // This distance does include height: 250 along the ground and 200 up make about 320, which
        // is too far. One nest in range is enough.
        if (length(onyon.getPosition() - at) < 300.0f) nearNest = true;
      });
    }
    return !nearNest;
  });
  for (int i = 0; i < n; ++i) {
    // Both death counters go up once for each lost tuff. The other kill methods here leave them
    // alone.
    DeathMgr::inc(1);
    DeathMgr::inc(7);
    store(lost, *list[i]);
    TuffKillArg arg(1);
    list[i]->kill(&arg);
  }
}

void TuffMgr::killAll() {
  Tuff* list[kCapacity];
  // Takes every living tuff, generated ones included, and stores nothing.
  const int n = collect(list, [](Tuff&) { return true; });
  for (int i = 0; i < n; ++i) {
    TuffKillArg arg(0x10001);
    list[i]->kill(&arg);
  }
}

// The container is not cleared, so the counts add to what it already holds. With kill false the
// tuffs live on, and a second call would count them again.
void TuffMgr::caveSaveFormationTufflets(bool kill) {
  Tuff* list[kCapacity];
  const int n = collect(list, [](Tuff& tuff) {
    return tuff.isInFormationAction() && (tuff.mMoveFlags & FakeTuff::kCaveEntryMark) != 0;
  });
  for (int i = 0; i < n; ++i) {
    if (playData != nullptr) store(playData->mCaveSaveData.mFormation, *list[i]);
    if (kill) {
      TuffKillArg arg(0x10001);
      list[i]->kill(&arg);
    }
  }
}

void TuffMgr::saveToCaveContainer(bool kill, bool onlyNotColour5) {
  Tuff* list[kCapacity];
  const int n = collect(list, [onlyNotColour5](Tuff& tuff) {
    // Other colours always qualify, whether or not they are in formation. A kovodizo tuff
    // qualifies only when the flag is off and a player owns it.
    return tuff.mColourKind != Tuff::kKovodizo || (!onlyNotColour5 && tuff.isPlayerOwned());
  });
  for (int i = 0; i < n; ++i) {
    // This is the same container that caveSaveFormationTufflets adds to, so a tuff that passes
    // through both while alive is counted twice.
    if (playData != nullptr) store(playData->mCaveSaveData.mFormation, *list[i]);
    if (kill) {
      TuffKillArg arg(0x10001);
      list[i]->kill(&arg);
    }
  }
}

// Takes a snapshot: the container is emptied and refilled, and no tuff is killed. Repeated calls
// therefore do not pile up. Kovodizo tuffs without a player owner are left out.
void TuffMgr::saveAllTufflets(TuffContainer& container) {
  container.clear();
  Tuff* list[kCapacity];
  const int n = collect(list, [](Tuff& tuff) { return tuff.mColourKind != Tuff::kKovodizo || tuff.isPlayerOwned(); });
  for (int i = 0; i < n; ++i) store(container, *list[i]);
}

}  // namespace Game
