// The factory's constructors of the built enemy families.
#include "Game/Baby.h"
#include "Game/BigTreasure.h"
#include "Game/BigFoot.h"
#include "Game/BlackMan.h"
#include "Game/Bomb.h"
#include "Game/BombSarai.h"
#include "Game/Catfish.h"
#include "Game/Damagumo.h"
#include "Game/DangoMushi.h"
#include "Game/Demon.h"
#include "Game/Egg.h"
#include "Game/ElecBug.h"
#include "Game/ElecHiba.h"
#include "Game/EnemyMgr.h"
#include "Game/FireVodizo.h"
#include "Game/Frog.h"
#include "Game/Ftank.h"
#include "Game/Fuefuki.h"
#include "Game/GasHiba.h"
#include "Game/Hana.h"
#include "Game/Hanachirashi.h"
#include "Game/Hiba.h"
#include "Game/Houdai.h"
#include "Game/Imomushi.h"
#include "Game/Jigumo.h"
#include "Game/Kabuto.h"
#include "Game/KingVodizo.h"
#include "Game/Kurage.h"
#include "Game/LeafVodizo.h"
#include "Game/Kovodizo.h"
#include "Game/KumaKovodizo.h"
#include "Game/KumaVodizo.h"
#include "Game/Mar.h"
#include "Game/MiniHoudai.h"
#include "Game/Miulin.h"
#include "Game/Nest.h"
#include "Game/OniKurage.h"
#include "Game/PanModoki.h"
#include "Game/Pelplant.h"
#include "Game/PlantsMgr.h"
#include "Game/Pom.h"
#include "Game/Otakara.h"
#include "Game/Queen.h"
#include "Game/Qurione.h"
#include "Game/Rock.h"
#include "Game/RuzozeKinds.h"
#include "Game/Sarai.h"
#include "Game/ShijimiChou.h"
#include "Game/SnakeCrow.h"
#include "Game/SnakeWhole.h"
#include "Game/Sokkuri.h"
#include "Game/Tadpole.h"
#include "Game/TamagoMushi.h"
#include "Game/Tobi.h"
#include "Game/Ujia.h"
#include "Game/Ujib.h"
#include "Game/Tyre.h"
#include "Game/UmiMushi.h"
#include "Game/Vodizo.h"
#include "Game/Wtank.h"

namespace Game {

namespace {

// Connects enemy types with the code that builds their managers. installFamilies gives setCreator
// a type number and the address of one instance of the make template for each family, so no
// manager is built while the list is being installed. A manager comes into being when its function
// is called with an object count and a model type. M therefore has to offer a constructor taking
// these two values and convert to EnemyMgrBase, which the compiler checks for each entry. The
// object comes from plain new, and the caller has to take it over.
template <class M>
EnemyMgrBase* make(int objects, std::uint8_t modelType) {
  return new M(objects, modelType);
}

}  // namespace

// To add a family, include its header and add one line here. The type and the manager in a line
// are not checked against each other: both are valid on their own, so a mismatched pair would
// still compile and build the wrong manager for that type.
void GeneralEnemyMgr::installFamilies() {
  // The one entry with its type written as a plain number; 0 is also the id of the Pelplant row in
  // the enemy table.
  setCreator(0, &make<Pelplant::Mgr>);
  // For this entry and the five after it the type constant sits in the nested Obj class, not
  // directly in the family's namespace or class.
  setCreator(Vodizo::Obj::kType, &make<Vodizo::Mgr>);
  setCreator(BlueVodizo::Obj::kType, &make<BlueVodizo::Mgr>);
  setCreator(YellowVodizo::Obj::kType, &make<YellowVodizo::Mgr>);
  setCreator(Kovodizo::Obj::kType, &make<Kovodizo::Mgr>);
  setCreator(BlueKovodizo::Obj::kType, &make<BlueKovodizo::Mgr>);
  setCreator(YellowKovodizo::Obj::kType, &make<YellowKovodizo::Mgr>);
  setCreator(KumaKovodizo::kType, &make<KumaKovodizo::Mgr>);
  setCreator(KumaVodizo::kType, &make<KumaVodizo::Mgr>);
  setCreator(LeafVodizo::kType, &make<LeafVodizo::Mgr>);
  setCreator(FireVodizo::kType, &make<FireVodizo::Mgr>);
  setCreator(Fuefuki::kType, &make<Fuefuki::Mgr>);
  setCreator(Imomushi::kType, &make<Imomushi::Mgr>);
  setCreator(Hana::kType, &make<Hana::Mgr>);
  setCreator(Sokkuri::kType, &make<Sokkuri::Mgr>);
  setCreator(Qurione::kType, &make<Qurione::Mgr>);
  // Registered under kManagerType because several enemy types share this manager. In the enemy
  // table the coloured rows, from BluePom to RandPom, name 82 as their parent, which is the id of
  // the Pom row, and getManagerType leads from a row without a manager of its own to that parent.
  setCreator(Pom::kManagerType, &make<Pom::Mgr>);
  setCreator(DangoMushi::kType, &make<DangoMushi::Mgr>);
  setCreator(Tyre::kType, &make<Tyre::Mgr>);
  setCreator(BlackMan::kEnemyType, &make<BlackMan::Mgr>);
  setCreator(Nest::kType, &make<Nest::Mgr>);
  setCreator(Jigumo::kType, &make<Jigumo::Mgr>);
  // Another shared manager: the UmiMushi and UmiMushiBlind rows of the enemy table both name 100,
  // the UmiMushiBase row, as their parent.
  setCreator(UmiMushi::kManagerType, &make<UmiMushi::Mgr>);
  setCreator(ShijimiChou::kType, &make<ShijimiChou::Mgr>);
  setCreator(TamagoMushi::kType, &make<TamagoMushi::Mgr>);
  setCreator(Demon::kType, &make<Demon::Mgr>);
  setCreator(Ruzozemushi::kType, &make<Ruzozemushi::Mgr>);
  // Wealthy and Fart have managers of their own, although their rows in the enemy table borrow
  // folders from Ruzoze.
  setCreator(Wealthy::kType, &make<Wealthy::Mgr>);
  setCreator(Fart::kType, &make<Fart::Mgr>);
  setCreator(Ftank::kType, &make<Ftank::Mgr>);
  setCreator(Wtank::kType, &make<Wtank::Mgr>);
  setCreator(Egg::kType, &make<Egg::Mgr>);
  // The Stone row of the enemy table names 19, the Rock row, as its parent, so getManagerType can
  // lead from a stone to this entry's family.
  setCreator(Rock::kType, &make<Rock::Mgr>);
  setCreator(Hiba::kType, &make<Hiba::Mgr>);
  setCreator(GasHiba::kType, &make<GasHiba::Mgr>);
  setCreator(ElecHiba::kType, &make<ElecHiba::Mgr>);
  setCreator(ElecBug::kType, &make<ElecBug::Mgr>);
  setCreator(Tadpole::kType, &make<Tadpole::Mgr>);
  setCreator(Catfish::kType, &make<Catfish::Mgr>);
  setCreator(Bomb::kType, &make<Bomb::Mgr>);
  setCreator(Frog::kType, &make<Frog::Mgr>);
  setCreator(MaroFrog::kType, &make<MaroFrog::Mgr>);
  setCreator(Sarai::kType, &make<Sarai::Mgr>);
  setCreator(Miulin::kType, &make<Miulin::Mgr>);
  setCreator(KingVodizo::kType, &make<KingVodizo::Mgr>);
  setCreator(PanModoki::kType, &make<PanModoki::Mgr>);
  setCreator(OoPanModoki::kType, &make<OoPanModoki::Mgr>);
  // The three Kabuto kinds are separate managers with separate types, not variants chosen inside
  // one manager.
  setCreator(GreenKabuto::kType, &make<GreenKabuto::Mgr>);
  setCreator(RedKabuto::kType, &make<RedKabuto::Mgr>);
  setCreator(FixKabuto::kType, &make<FixKabuto::Mgr>);
  setCreator(Tobi::kType, &make<Tobi::Mgr>);
  // Both entries take their type from MiniHoudai, kType for one and kFixedType for the other,
  // while the managers are two different classes. Swapping the constants would still compile.
  setCreator(MiniHoudai::kType, &make<NormMiniHoudai::Mgr>);
  setCreator(MiniHoudai::kFixedType, &make<FixMiniHoudai::Mgr>);
  setCreator(Hanachirashi::kType, &make<Hanachirashi::Mgr>);
  setCreator(Baby::kType, &make<Baby::Mgr>);
  setCreator(Queen::kType, &make<Queen::Mgr>);
  // Each of the five Otakara kinds has its own type and its own manager, so a sixth kind would
  // need its own entry as well.
  setCreator(FireOtakara::kType, &make<FireOtakara::Mgr>);
  setCreator(WaterOtakara::kType, &make<WaterOtakara::Mgr>);
  setCreator(GasOtakara::kType, &make<GasOtakara::Mgr>);
  setCreator(ElecOtakara::kType, &make<ElecOtakara::Mgr>);
  setCreator(BombOtakara::kType, &make<BombOtakara::Mgr>);
  setCreator(Ujia::kType, &make<Ujia::Mgr>);
  setCreator(Ujib::kType, &make<Ujib::Mgr>);
  setCreator(Tanpopo::kType, &make<Tanpopo::Mgr>);
  setCreator(Clover::kType, &make<Clover::Mgr>);
  setCreator(HikariKinoko::kType, &make<HikariKinoko::Mgr>);
  setCreator(Ooinu_s::kType, &make<Ooinu_s::Mgr>);
  setCreator(Ooinu_l::kType, &make<Ooinu_l::Mgr>);
  setCreator(Wakame_s::kType, &make<Wakame_s::Mgr>);
  setCreator(Wakame_l::kType, &make<Wakame_l::Mgr>);
  setCreator(Tukushi::kType, &make<Tukushi::Mgr>);
  setCreator(Watage::kType, &make<Watage::Mgr>);
  // Registration goes by number, so class names need not match the table's names. The table spells
  // its rows DaiodoRed and DaiodoGreen, and findIdByName finds them only under that spelling.
  setCreator(DiodeRed::kType, &make<DiodeRed::Mgr>);
  setCreator(DiodeGreen::kType, &make<DiodeGreen::Mgr>);
  // The table's row is spelled Magaret, which again matters for a search by name but not here.
  setCreator(Margaret::kType, &make<Margaret::Mgr>);
  setCreator(Nekojarashi::kType, &make<Nekojarashi::Mgr>);
  setCreator(Chiyogami::kType, &make<Chiyogami::Mgr>);
  setCreator(Zenmai::kType, &make<Zenmai::Mgr>);
  setCreator(KareOoinu_s::kType, &make<KareOoinu_s::Mgr>);
  setCreator(KareOoinu_l::kType, &make<KareOoinu_l::Mgr>);
  setCreator(Kurage::kType, &make<Kurage::Mgr>);
  setCreator(OniKurage::kType, &make<OniKurage::Mgr>);
  setCreator(SnakeCrow::kType, &make<SnakeCrow::Mgr>);
  setCreator(Mar::kType, &make<Mar::Mgr>);
  setCreator(BigFoot::kType, &make<BigFoot::Mgr>);
  setCreator(Damagumo::kType, &make<Damagumo::Mgr>);
  setCreator(BigTreasure::kType, &make<BigTreasure::Mgr>);
  setCreator(BombSarai::kType, &make<BombSarai::Mgr>);
  setCreator(Houdai::kType, &make<Houdai::Mgr>);
  setCreator(SnakeWhole::kType, &make<SnakeWhole::Mgr>);
}

}  // namespace Game
