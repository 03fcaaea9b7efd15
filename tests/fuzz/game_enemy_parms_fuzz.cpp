// Fuzz target: "enemyParm.txt" as a family reads it: the creature block, the
// enemy block, then a family block (the probe's, "VodizoParms" of the Vodizo
// kinds and the FireVodizo, the Kovodizo's,
// the pellet plant's, the tyre's, the BlackMan's, the Jigumo's, the UmiMushi's,
// the ShijimiChou's, the TamagoMushi's, the Egg's, the Ruzoze's, the Rock's,
// the bomb rock's, the Tank's, the frogs', the KingVodizo's, the Miulin's, the
// PanModoki thieves', the Pom's, the DangoMushi's, the Qurione's, the
// MiniHoudai's, the Kabuto's, the KumaKovodizo cubs', the KumaVodizo's and its
// LeafVodizo kind's, the Fuefuki's, the Sokkuri's, the worms', the Armor's, the
// fire and gas vents', the Sarai's, the BombSarai's, the Houdai's, the
// Imomushi's, the electric gate's, the electric beetle's, the Kurage's, the
// OniKurage's, the SnakeCrow's, the Mar's, the BigFoot's, the Hanachirashi's,
// the Baby's, the Queen's and the treasure runners'),
// or none (the plants' plain block), from text of any shape (unknown ids,
// sizes that disagree with the entry, missing "_eof", cut numbers,
// comments and braces anywhere).
// Reading stops at the end of the data and never loops; every entry keeps
// a value of its own kind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/game_input_heap.h"
#include "Game/Armor.h"
#include "Game/Baby.h"
#include "Game/BlackMan.h"
#include "Game/Bomb.h"
#include "Game/BigTreasure.h"
#include "Game/BombSarai.h"
#include "Game/BigFoot.h"
#include "Game/Damagumo.h"
#include "Game/DangoMushi.h"
#include "Game/Egg.h"
#include "Game/ElecBug.h"
#include "Game/ElecHiba.h"
#include "Game/EnemyParmsBase.h"
#include "Game/Frog.h"
#include "Game/Fuefuki.h"
#include "Game/GasHiba.h"
#include "Game/Hanachirashi.h"
#include "Game/Hiba.h"
#include "Game/Houdai.h"
#include "Game/Imomushi.h"
#include "Game/Jigumo.h"
#include "Game/Kabuto.h"
#include "Game/KovodizoBase.h"
#include "Game/KumaKovodizo.h"
#include "Game/KumaVodizo.h"
#include "Game/LegSystem.h"
#include "Game/Kurage.h"
#include "Game/MiniHoudai.h"
#include "Game/KingVodizo.h"
#include "Game/Mar.h"
#include "Game/Miulin.h"
#include "Game/OniKurage.h"
#include "Game/PanModoki.h"
#include "Game/Pelplant.h"
#include "Game/Pom.h"
#include "Game/Qurione.h"
#include "Game/Otakara.h"
#include "Game/Queen.h"
#include "Game/Rock.h"
#include "Game/SnakeCrow.h"
#include "Game/Ruzoze.h"
#include "Game/Sarai.h"
#include "Game/ShijimiChou.h"
#include "Game/SnakeWhole.h"
#include "Game/Sokkuri.h"
#include "Game/Tadpole.h"
#include "Game/TamagoMushi.h"
#include "Game/Tank.h"
#include "Game/Tobi.h"
#include "Game/Ujia.h"
#include "Game/Ujib.h"
#include "Game/Tyre.h"
#include "Game/UmiMushi.h"
#include "Game/VodizoBase.h"
#include "plugProjectGorvathU/EnemyProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(1u << 20);
  std::vector<uint8_t> bytes(data, data + size);
  auto* parms = new Probe::Parms();
  parms->readText(bytes.data(), static_cast<int>(bytes.size()));
  // The shake-off threshold reads the integer entries as they came.
  auto* enemy = new Probe::Obj();
  enemy->mParms = parms;
  enemy->mStuckCount = static_cast<int>(parms->mGeneral.mShakeStuck2());
  enemy->mInstantDamage = parms->mGeneral.mLife();
  enemy->isShakeOffTime(true);
  delete enemy;
  delete parms;
  // The families' own third blocks read the same way.
  auto* vodizo = new Game::VodizoBase::Parms();
  vodizo->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete vodizo;
  auto* kovodizo = new Game::KovodizoBase::Parms();
  kovodizo->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete kovodizo;
  auto* plant = new Game::Pelplant::Parms();
  plant->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete plant;
  auto* tyre = new Game::Tyre::Parms();
  tyre->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete tyre;
  auto* man = new Game::BlackMan::Parms();
  man->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete man;
  auto* spider = new Game::Jigumo::Parms();
  spider->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete spider;
  auto* umi = new Game::UmiMushi::Parms();
  umi->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete umi;
  auto* chou = new Game::ShijimiChou::Parms();
  chou->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete chou;
  auto* tamago = new Game::TamagoMushi::Parms();
  tamago->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete tamago;
  auto* egg = new Game::Egg::Parms();
  egg->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete egg;
  auto* ruzoze = new Game::Ruzoze::Parms();
  ruzoze->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete ruzoze;
  auto* rock = new Game::Rock::Parms();
  rock->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete rock;
  auto* bomb = new Game::Bomb::Parms();
  bomb->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete bomb;
  auto* frog = new Game::Frog::Parms();
  frog->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete frog;
  auto* kingVodizo = new Game::KingVodizo::Parms();
  kingVodizo->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete kingVodizo;
  auto* miulin = new Game::Miulin::Parms();
  miulin->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete miulin;
  auto* thief = new Game::PanModokiBase::Parms();
  thief->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete thief;
  auto* houdai = new Game::MiniHoudai::Parms();
  houdai->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete houdai;
  auto* kabuto = new Game::Kabuto::Parms();
  kabuto->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete kabuto;
  auto* cub = new Game::KumaKovodizo::Parms();
  cub->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete cub;
  auto* bear = new Game::KumaVodizo::Parms();
  bear->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete bear;
  auto* whistler = new Game::Fuefuki::Parms();
  whistler->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete whistler;
  auto* sokkuri = new Game::Sokkuri::Parms();
  sokkuri->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete sokkuri;
  auto* armor = new Game::Armor::Parms();
  armor->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete armor;
  auto* tobi = new Game::Tobi::Parms();
  tobi->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete tobi;
  auto* qurione = new Game::Qurione::Parms();
  qurione->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete qurione;
  auto* ujia = new Game::Ujia::Parms();
  ujia->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete ujia;
  auto* ujib = new Game::Ujib::Parms();
  ujib->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete ujib;
  auto* pom = new Game::Pom::Parms();
  pom->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete pom;
  auto* dango = new Game::DangoMushi::Parms();
  dango->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete dango;
  auto* hiba = new Game::Hiba::Parms();
  hiba->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete hiba;
  auto* gas = new Game::GasHiba::Parms();
  gas->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete gas;
  auto* sarai = new Game::Sarai::Parms();
  sarai->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete sarai;
  auto* bombSarai = new Game::BombSarai::Parms();
  bombSarai->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete bombSarai;
  auto* gunWalker = new Game::Houdai::Parms();
  gunWalker->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete gunWalker;
  auto* caterpillar = new Game::Imomushi::Parms();
  caterpillar->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete caterpillar;
  auto* gate = new Game::ElecHiba::Parms();
  gate->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete gate;
  auto* beetle = new Game::ElecBug::Parms();
  beetle->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete beetle;
  // The tadpole's block.
  auto* tadpole = new Game::Tadpole::Parms();
  tadpole->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete tadpole;
  auto* hana = new Game::Hanachirashi::Parms();
  hana->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete hana;
  auto* baby = new Game::Baby::Parms();
  baby->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete baby;
  auto* queen = new Game::Queen::Parms();
  queen->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete queen;
  auto* otakara = new Game::OtakaraBase::Parms();
  otakara->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete otakara;
  auto* plants = new Game::EnemyParmsBase();
  plants->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete plants;
  auto* kurage = new Game::Kurage::Parms();
  kurage->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete kurage;
  auto* oniKurage = new Game::OniKurage::Parms();
  oniKurage->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete oniKurage;
  auto* snakeCrow = new Game::SnakeCrow::Parms();
  snakeCrow->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete snakeCrow;
  auto* mar = new Game::Mar::Parms();
  mar->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete mar;
  auto* bigFoot = new Game::BigFoot::Parms();
  bigFoot->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete bigFoot;
  // The Damagumo's block fills the walker's record; a step taken with it
  // comes to its end or its cap in a bounded number of frames.
  auto* dama = new Game::Damagumo::Parms();
  dama->readText(bytes.data(), static_cast<int>(bytes.size()));
  auto* walker = new Game::LegSystemParms();
  const Game::Damagumo::Parms::ProperParms& dp = dama->mProperParms;
  walker->mBaseSpeed = dp.mBaseSpeed();
  walker->mRiseAccel = dp.mRiseAccel();
  walker->mFallAccel = dp.mFallAccel();
  walker->mMaxSpeed = dp.mMaxSpeed();
  walker->mMinSpeed = dp.mMinSpeed();
  walker->mLiftHeight = dp.mLift();
  walker->mMaxStride = dama->mGeneral.mSpeed();
  walker->mMaxTurn = dama->mGeneral.mMaxTurnAngle();
  auto* leg = new Game::LegSystem::Leg();
  leg->mActive = true;
  leg->mParms = walker;
  Vector3f target(50.0f, 0.0f, 50.0f);
  leg->startStep(target);
  for (int i = 0; i < 2000 && !leg->mLanded; ++i) leg->update();
  delete leg;
  delete walker;
  delete dama;
  auto* big = new Game::BigTreasure::Parms();
  big->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete big;
  auto* snake = new Game::SnakeWhole::Parms();
  snake->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete snake;
  auto* tank = new Game::Tank::Parms();
  tank->readText(bytes.data(), static_cast<int>(bytes.size()));
  delete tank;
  return 0;
}
