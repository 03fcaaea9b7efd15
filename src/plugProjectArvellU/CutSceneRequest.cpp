// Cut scenes asked for by world objects.
#include "Game/CutSceneRequest.h"

#include "Game/Creature.h"
#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/SingleGameSection.h"
#include "Game/VsGameSection.h"

namespace Game {

std::vector<std::string>& cutSceneRequests() {
  static std::vector<std::string> names;
  return names;
}

namespace {

// A request's scene placed and aimed, its actor the player's target.
MoviePlayArg sceneAt(const char* name, const Vector3f& position, float angle, Creature* actor) {
  MoviePlayArg arg;
  arg.mFolder = name;
  arg.mPosition = position;
  arg.mAngle = angle;
  if (actor != nullptr) moviePlayer->mTargetCreature = actor;
  return arg;
}

}  // namespace

void requestCutScene(const char* name, const Vector3f& position, float angle, Creature* actor, Creature* extra) {
  cutSceneRequests().push_back(name);
  if (moviePlayer == nullptr) return;
  MoviePlayArg arg = sceneAt(name, position, angle, actor);
  // In the scene before it is asked for, so that one the disc does not
  // hold lets it go again.
  if (extra != nullptr) extra->movie_begin(false);
  if (moviePlayer->play(arg) == 1) MoviePlayer::endMissing(arg);
}

bool requestSectionCutScene(const char* name, const Vector3f& position, float angle, Creature* actor) {
  cutSceneRequests().push_back(name);
  if (moviePlayer == nullptr) return false;
  MoviePlayArg arg = sceneAt(name, position, angle, actor);
  BaseGameSection* section = gameSystem != nullptr ? gameSystem->mSection : nullptr;
  if (auto* story = dynamic_cast<SingleGameSection*>(section)) {
    arg.mLoadDoneCallback = &story->mMovieStartDelegate;
    arg.mDoneCallback = &story->mMovieDoneDelegate;
    return story->playMovie(arg) != 1;
  }
  if (auto* versus = dynamic_cast<VsGameSection*>(section)) {
    arg.mLoadDoneCallback = &versus->mMovieStartDelegate;
    arg.mDoneCallback = &versus->mMovieDoneDelegate;
  }
  if (moviePlayer->play(arg) != 1) return true;
  MoviePlayer::endMissing(arg);
  return false;
}

}  // namespace Game
