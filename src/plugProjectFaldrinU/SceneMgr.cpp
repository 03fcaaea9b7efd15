// The sound scenes.
#include "TSSystem/SceneMgr.h"

namespace TSM {

Scene::~Scene() = default;

SceneMgr::SceneMgr() = default;

SceneMgr::~SceneMgr() = default;

Scene* SceneMgr::startScene(int kind) {
  mSectionScene = Scene();
  mSectionScene.mKind = kind;
  mHasScene = true;
  return &mSectionScene;
}

ObjMgr* ObjMgr::sInstance = nullptr;

ObjMgr::~ObjMgr() {
  if (sInstance == this) sInstance = nullptr;
}

}  // namespace TSM
