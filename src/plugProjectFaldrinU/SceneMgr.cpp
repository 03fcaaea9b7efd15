// The sound scenes.
#include "TSSystem/SceneMgr.h"

namespace TSM {

Scene::~Scene() = default;

SceneMgr::SceneMgr() = default;

SceneMgr::~SceneMgr() = default;

}  // namespace TSM
