// The scenes of the day-end result pages: each makes its page object.
#include "hd/DayEndResult.h"
#include "hd/ResultScenes.h"

namespace hd::Screen {

void SceneDayEndResultTitl::doCreateObj(QKRArchive* archive) {
  if (auto* page = new ObjDayEndResultTitl()) addObject(page, archive);
}

void SceneDayEndResultItem::doCreateObj(QKRArchive* archive) {
  if (auto* page = new ObjDayEndResultItem()) addObject(page, archive);
}

void SceneDayEndResultIncP::doCreateObj(QKRArchive* archive) {
  if (auto* page = new ObjDayEndResultIncP()) addObject(page, archive);
}

}  // namespace hd::Screen
