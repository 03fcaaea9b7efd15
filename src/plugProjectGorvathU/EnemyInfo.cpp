// The enemy type table and its lookups.
#include "Game/EnemyInfo.h"

#include <cctype>

namespace Game {

// name, id, parent, per placement, flags, folders (model, animation,
// animation list, texture, parameters, collision, petrification),
// companion id and count, category, generator name.
const EnemyInfo gEnemyInfo[EnemyTypeID::kRowCount] = {
    {"Pelplant", 0, -1, 1, 0x007, "Pelplant", "Pelplant", "Pelplant", "Pelplant", "Pelplant", "Pelplant", "Pelplant", -1, 0, 4, "ペレット草"},
    {"Kovodizo", 1, -1, 1, 0x117, "", "", "", "", "", "", "", -1, 0, 1, "赤コチャッピー"},
    {"BlueKovodizo", 44, -1, 1, 0x117, "Kovodizo", "Kovodizo", "Kovodizo", "", "", "Kovodizo", "Kovodizo", -1, 0, 1, "青コチャッピー"},
    {"YellowKovodizo", 45, -1, 1, 0x117, "Kovodizo", "Kovodizo", "Kovodizo", "", "", "Kovodizo", "Kovodizo", -1, 0, 1, "黄コチャッピー"},
    {"KumaKovodizo", 76, -1, 1, 0x117, "", "Kovodizo", "Kovodizo", "", "", "Kovodizo", "", -1, 0, 1, "クマコチャッピー"},
    {"Vodizo", 2, -1, 1, 0x097, "", "", "", "", "", "", "", -1, 0, 2, "赤チャッピー"},
    {"BlueVodizo", 42, -1, 1, 0x097, "Vodizo", "Vodizo", "Vodizo", "", "", "Vodizo", "Vodizo", -1, 0, 2, "青チャッピー"},
    {"YellowVodizo", 43, -1, 1, 0x097, "Vodizo", "Vodizo", "Vodizo", "", "", "Vodizo", "Vodizo", -1, 0, 2, "黄チャッピー"},
    {"Pom", 82, -1, 1, 0x001, "Pom", "Pom", "Pom", "Pom", "Pom", "Pom", "Pom", -1, 0, 4, "未登録"},
    {"BluePom", 3, 82, 1, 0x006, "Pom", "Pom", "Pom", "Pom", "Pom", "Pom", "Pom", -1, 0, 4, "青ポンガシ草"},
    {"RedPom", 4, 82, 1, 0x006, "Pom", "Pom", "Pom", "Pom", "Pom", "Pom", "Pom", -1, 0, 4, "赤ポンガシ草"},
    {"YellowPom", 5, 82, 1, 0x006, "Pom", "Pom", "Pom", "Pom", "Pom", "Pom", "Pom", -1, 0, 4, "黄ポンガシ草"},
    {"BlackPom", 6, 82, 1, 0x006, "Pom", "Pom", "Pom", "Pom", "Pom", "Pom", "Pom", -1, 0, 4, "黒ポンガシ草"},
    {"WhitePom", 7, 82, 1, 0x006, "Pom", "Pom", "Pom", "Pom", "Pom", "Pom", "Pom", -1, 0, 4, "白ポンガシ草"},
    {"RandPom", 8, 82, 1, 0x006, "Pom", "Pom", "Pom", "Pom", "Pom", "Pom", "Pom", -1, 0, 4, "ポポガシ草"},
    {"Ruzoze", 9, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 4, "コガネ"},
    {"Wealthy", 10, -1, 1, 0x007, "Ruzoze", "Ruzoze", "Ruzoze", "", "", "Ruzoze", "Ruzoze", -1, 0, 4, "オオガネモチ"},
    {"Fart", 11, -1, 1, 0x007, "Ruzoze", "Ruzoze", "Ruzoze", "", "", "Ruzoze", "Ruzoze", -1, 0, 4, "ババコガネ"},
    {"Frog", 17, -1, 1, 0x097, "", "", "", "", "", "", "", -1, 0, 2, "イモガエル"},
    {"MaroFrog", 18, -1, 1, 0x097, "", "", "", "", "", "", "", -1, 0, 2, "マロガエル"},
    {"UjiA", 12, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 0, "ウジンコ♀"},
    {"UjiB", 13, -1, 1, 0x117, "", "UjiA", "", "", "", "", "", -1, 0, 0, "ウジンコ♂"},
    {"Armor", 15, -1, 1, 0x097, "", "", "", "", "", "", "", -1, 0, 2, "ヨロイムシ"},
    {"Tobi", 14, -1, 1, 0x117, "", "", "", "", "", "", "", -1, 0, 0, "トビンコ"},
    {"Imomushi", 65, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 0, "イモムシ"},
    {"Qurione", 16, -1, 1, 0x007, "", "", "", "", "", "", "", 37, 1, 4, "クリオネジェネレータ"},
    {"Rock", 19, -1, 1, 0x207, "", "", "", "", "", "", "", -1, 0, 4, "落石ジェネレータ"},
    {"Stone", 74, 19, 1, 0x206, "Rock", "Rock", "Rock", "Rock", "Rock", "Rock", "Rock", -1, 0, 4, "未登録"},
    {"Kabuto", 75, -1, 1, 0x097, "", "", "", "", "", "", "", 74, 5, 1, "グリーンカブト幼虫"},
    {"Rkabuto", 95, -1, 1, 0x097, "Kabuto", "Kabuto", "Kabuto", "", "", "Kabuto", "Kabuto", 74, 5, 1, "レッドカブト幼虫"},
    {"Fkabuto", 96, -1, 1, 0x097, "Kabuto", "Kabuto", "Kabuto", "", "", "Kabuto", "Kabuto", 74, 5, 1, "固定カブト幼虫"},
    {"Hiba", 20, -1, 1, 0x207, "", "", "", "", "", "", "", -1, 0, 4, "ヒバ"},
    {"GasHiba", 21, -1, 1, 0x207, "", "", "", "", "", "", "", -1, 0, 4, "ガスヒバ"},
    {"ElecHiba", 22, -1, 2, 0x207, "", "", "", "", "", "", "", -1, 0, 4, "電撃ヒバジェネレータ"},
    {"Sarai", 23, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 2, "サライムシ"},
    {"Demon", 32, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 2, "オニサライ"},
    {"BombSarai", 58, -1, 1, 0x007, "", "", "", "", "", "", "", 36, 2, 2, "バクダンサライ"},
    {"Tank", 24, -1, 1, 0x097, "", "", "", "", "", "", "", -1, 0, 2, "ブタドックリ"},
    {"Wtank", 25, -1, 1, 0x097, "Tank", "Tank", "Tank", "", "", "Tank", "Tank", -1, 0, 2, "ミズブタドックリ"},
    {"Catfish", 26, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 1, "ナマズ"},
    {"Tadpole", 27, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 0, "オタマ"},
    {"ElecBug", 28, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 1, "デンキムシ"},
    {"Mar", 29, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 2, "フウセンドックリ"},
    {"Hanachirashi", 55, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 2, "フウセンハナチラシ"},
    {"Kurage", 57, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 1, "クラゲドックリ"},
    {"OniKurage", 72, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 2, "オニクラゲ"},
    {"Queen", 30, -1, 1, 0x007, "", "", "", "", "", "", "", 31, 50, 7, "クイーンチャッピー"},
    {"Baby", 31, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 0, "ベビーチャッピー"},
    {"FireVodizo", 33, -1, 1, 0x097, "", "", "", "", "", "", "", -1, 0, 2, "ヤキチャッピー"},
    {"Hana", 84, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 2, "ハナドックリ"},
    {"KumaVodizo", 35, -1, 1, 0x097, "", "Vodizo", "", "", "", "", "", -1, 0, 2, "クマチャッピー"},
    {"LeafVodizo", 67, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 2, "ハッパチャッピー"},
    {"SnakeCrow", 34, -1, 1, 0x037, "", "", "", "", "", "", "", -1, 0, 7, "ヘビガラス"},
    {"SnakeWhole", 70, -1, 1, 0x037, "", "", "", "", "", "", "", -1, 0, 7, "ヘビガラス全身"},
    {"Bomb", 36, -1, 1, 0x207, "", "", "", "", "", "", "", -1, 0, 4, "バクダン"},
    {"Egg", 37, -1, 1, 0x207, "", "", "", "", "", "", "", 68, 10, 4, "ハテナタマゴ"},
    {"PanModoki", 38, -1, 1, 0x007, "", "", "", "", "", "", "", 83, 1, 4, "パンモドキ"},
    {"OoPanModoki", 40, -1, 1, 0x007, "", "", "", "", "", "", "", 83, 1, 4, "大パンモドキ"},
    {"PanHouse", 83, -1, 1, 0x207, "", "", "", "", "", "", "", -1, 0, 4, "未登録"},
    {"Fuefuki", 41, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 2, "フエフキ"},
    {"Tanpopo", 46, -1, 1, 0x007, "", "", "", "", "", "", "", 77, 5, 4, "タンポポ"},
    {"Watage", 81, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 4, "わたげ"},
    {"Clover", 47, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 4, "クローバー"},
    {"HikariKinoko", 48, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 4, "ヒカリキノコ"},
    {"Ooinu_s", 49, -1, 1, 0x207, "", "", "", "", "", "", "", -1, 0, 4, "おおいぬふぐり（小）"},
    {"KareOoinu_s", 91, -1, 1, 0x207, "", "", "", "", "", "", "", -1, 0, 4, "枯れおおいぬふぐり（小）"},
    {"Ooinu_l", 50, -1, 1, 0x007, "", "", "", "", "", "", "", 77, 5, 4, "おおいぬふぐり（大）"},
    {"KareOoinu_l", 92, -1, 1, 0x207, "", "", "", "", "", "", "", -1, 0, 4, "枯れおおいぬふぐり（大）"},
    {"Wakame_s", 51, -1, 1, 0x207, "", "", "", "", "", "", "", -1, 0, 4, "若芽（小）"},
    {"Wakame_l", 52, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 4, "若芽（大）"},
    {"Tukushi", 80, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 4, "つくし"},
    {"DaiodoRed", 85, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 4, "赤ダイオード"},
    {"DaiodoGreen", 86, -1, 1, 0x207, "", "", "", "", "", "", "", -1, 0, 4, "青ダイオード"},
    {"Magaret", 87, -1, 1, 0x007, "", "", "", "", "", "", "", 77, 5, 4, "マーガレット"},
    {"Nekojarashi", 88, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 4, "ねこじゃらし"},
    {"Chiyogami", 89, -1, 1, 0x207, "", "", "", "", "", "", "", -1, 0, 4, "千代紙"},
    {"Zenmai", 90, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 4, "ぜんまい"},
    {"KingVodizo", 53, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 7, "キングチャッピー"},
    {"Miulin", 54, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 2, "ミウリン"},
    {"Damagumo", 56, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 7, "ダマグモ"},
    {"BigFoot", 69, -1, 1, 0x007, "", "", "", "", "", "", "", 68, 30, 7, "オオアシダマグモ"},
    {"Houdai", 66, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 7, "ホウダイダマグモ"},
    {"FireOtakara", 59, -1, 1, 0x007, "", "", "Otakara", "", "", "Otakara", "Otakara", -1, 0, 1, "火オタカラムシ"},
    {"WaterOtakara", 60, -1, 1, 0x007, "FireOtakara", "FireOtakara", "Otakara", "", "", "Otakara", "Otakara", -1, 0, 1, "水オタカラムシ"},
    {"GasOtakara", 61, -1, 1, 0x007, "FireOtakara", "FireOtakara", "Otakara", "", "", "Otakara", "Otakara", -1, 0, 1, "ガスオタカラムシ"},
    {"ElecOtakara", 62, -1, 1, 0x007, "FireOtakara", "FireOtakara", "Otakara", "", "", "Otakara", "Otakara", -1, 0, 1, "電気オタカラムシ"},
    {"Jigumo", 63, -1, 1, 0x007, "", "", "", "", "", "", "", 83, 1, 2, "ジグモ"},
    {"TamagoMushi", 68, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 0, "タマゴムシ"},
    {"UmiMushiBase", 100, -1, 1, 0x001, "UmiMushi", "UmiMushi", "UmiMushi", "UmiMushi", "UmiMushi", "UmiMushi", "UmiMushi", -1, 0, 7, "未登録"},
    {"UmiMushi", 71, 100, 1, 0x006, "UmiMushi", "UmiMushi", "UmiMushi", "UmiMushi", "UmiMushi", "UmiMushi", "UmiMushi", -1, 0, 7, "ウミムシ"},
    {"UmiMushiBlind", 101, 100, 1, 0x006, "UmiMushi", "UmiMushi", "UmiMushi", "UmiMushi", "UmiMushi", "UmiMushi", "UmiMushi", -1, 0, 2, "目なしウミムシ"},
    {"BigTreasure", 73, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 8, "オオオタカラムシ"},
    {"ShijimiChou", 77, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 4, "シジミ蝶"},
    {"MiniHoudai", 78, -1, 1, 0x097, "", "", "", "", "", "", "", -1, 0, 1, "チビホウダイ"},
    {"FminiHoudai", 97, -1, 1, 0x097, "MiniHoudai", "MiniHoudai", "MiniHoudai", "", "", "MiniHoudai", "MiniHoudai", -1, 0, 1, "固定チビホウダイ"},
    {"Sokkuri", 79, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 0, "ソックリ"},
    {"BombOtakara", 93, -1, 1, 0x007, "FireOtakara", "FireOtakara", "Otakara", "", "", "Otakara", "Otakara", 36, 1, 1, "爆弾オタカラムシ"},
    {"BlackMan", 99, -1, 1, 0x007, "", "", "", "", "", "", "", 98, 1, 7, "黒い人"},
    {"Tyre", 98, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 4, "黒い人タイヤ"},
    {"DangoMushi", 94, -1, 1, 0x007, "", "", "", "", "", "", "", -1, 0, 7, "ダンゴムシ"},
};

namespace EnemyInfoFunc {

namespace {

// Compares two names letter by letter without regard to case. Neither pointer may be null;
// findIdByName checks its argument before coming here, and the table's names are literals.
bool sameIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    // std::tolower is defined only for EOF and values that fit an unsigned char. Where char is
    // signed, a byte above 127 would be negative without the cast.
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  }
  // The loop stops at the end of the shorter name, so this test tells a full match from a mere
  // beginning. For "Tank" and "Tanks" it compares the terminator with 's' and gives false; for
  // "tank" and "Tank" both are at the terminator and it gives true.
  return *a == *b;
}

}  // namespace

// Searches row by row, because the table is not ordered by id: the third row has id 44, so an id
// must not be used as an index. One shared bit between the row's flags and the mask is enough.
// BluePom, id 3 with flags 0x006, is found with mask 0x002 or 0x003 but not with 0x001, and a mask
// of 0 finds nothing. The result points into the constant table, so it stays valid and must not be
// freed.
const EnemyInfo* findInfoById(int id, int mask) {
  for (const EnemyInfo& info : gEnemyInfo) {
    if (info.mId == id && (info.mFlags & mask) != 0) return &info;
  }
  return nullptr;
}

// Null means either that the id has no row or that the mask shuts its row out; the caller cannot
// tell which and has to be ready for it. The name is the first column, the same one findIdByName
// searches, so a name returned here leads back to its id under the same mask.
const char* getEnemyName(int id, int mask) {
  const EnemyInfo* info = findInfoById(id, mask);
  return info != nullptr ? info->mName : nullptr;
}

const char* getAnimSoundFolder(int id, int mask) {
  // Answers for these four ids before the table is consulted, so the mask has no effect on them.
  // BombOtakara has id 93, lies outside the range and takes the normal way through its row.
  if (id >= 59 && id <= 62) return "Otakara";
  // The table has no rows for 39 and 64, so without this step both would end in null. They borrow
  // row 83, PanHouse, and it is that row's flags, 0x207, that the mask is then tested against.
  if (id == 39 || id == 64) id = 83;
  const EnemyInfo* info = findInfoById(id, mask);
  if (info == nullptr) return nullptr;
  // Reached only with a valid row; folderOr is given the row along with its animation folder.
  return folderOr(*info, info->mAnimFolder);
}

// Gives the table's figure for one placement: 2 for ElecHiba and 1 for the other rows. Since no
// row holds 0, a result of 0 means that the id is unknown or shut out by the mask. A caller that
// multiplies by it then reserves nothing.
int getPlacementCount(int id, int mask) {
  const EnemyInfo* info = findInfoById(id, mask);
  return info != nullptr ? info->mPlacementCount : 0;
}

// The reverse of getEnemyName, with case ignored: "rock" gives 19. Failure is -1, for a null name
// as well as an unknown one. Callers must compare with -1 and not test for zero, because 0 is a
// real id, that of Pelplant.
int findIdByName(const char* name, int mask) {
  if (name == nullptr) return -1;
  for (const EnemyInfo& info : gEnemyInfo) {
    // The flags are tested first, which spares the letter comparison for rows the mask excludes.
    // Such a row is passed over even if its name fits: "Stone" has flags 0x206, so a search with
    // mask 0x001 gives -1.
    if ((info.mFlags & mask) != 0 && sameIgnoringCase(info.mName, name)) return info.mId;
  }
  return -1;
}

// Tells which type's manager looks after an enemy. The result is meant as a type for the factory's
// list, where shared families are entered under their manager's type. Ids 39 and 64 are not
// redirected here as they are in getAnimSoundFolder; having no rows, they give -1.
int getManagerType(int id) {
  const EnemyInfo* info = findInfoById(id, EnemyInfoFlag::kAllMask);
  if (info == nullptr) return -1;
  // A row with kOwnManager answers with its own id, any other with its parent column, which holds
  // 82 for BluePom and 19 for Stone. One step is enough, because the rows used as parents, 19, 82
  // and 100, have no parent themselves. A new row without the flag needs a parent, or its -1 would
  // look like an unknown id.
  return (info->mFlags & EnemyInfoFlag::kOwnManager) != 0 ? id : info->mParentId;
}

// Does not return null, unlike getEnemyName, so the text can be shown without a check. Each row of
// the table carries a generator name, and an unknown id gets a fixed text instead.
const char* getGeneratorName(int id) {
  // These two ids have no rows, so their names are given here; otherwise both would get the text
  // for an unknown id.
  if (id == 39) return "パンモドキ巣";
  if (id == 64) return "ジグモ巣";
  const EnemyInfo* info = findInfoById(id, EnemyInfoFlag::kAllMask);
  // The fallback text also stands in the rows of Pom, Stone, PanHouse and UmiMushiBase. It
  // therefore does not prove that an id is missing from the table; findInfoById does that.
  return info != nullptr ? info->mGeneratorName : "未登録";
}

}  // namespace EnemyInfoFunc

}  // namespace Game
