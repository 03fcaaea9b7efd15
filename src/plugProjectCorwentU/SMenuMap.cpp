// The radar map page of the pause-menu ring.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Game/Cave/RandMapMgr.h"
#include "Game/Navi.h"
#include "Game/Radar.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "Quarto/QUtility/QUTImageCheck.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "Screen/screenMgr.h"
#include "sysVTU/System.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/vertex_format.h"
#include "cw/CaveNames.h"
#include "cw/HudScreens.h"
#include "cw/MessageCallback.h"
#include "cw/SMenuPages.h"
#include "cw/ScreenCounters.h"
#include "cw/ScreenSound.h"
#include "cw/ScreenTags.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/LoadResource.h"

namespace cw::newScreen {

namespace {
// Builds a map picture with icons as its children, lets the pad scroll and zoom it, and draws it
// clipped to a window in the page layout. The scene mounts the image archive of the current area;
// in caves the picture comes from the floor's radar texture instead. Input changes only mOffsetX,
// mOffsetY and mZoom, which transform() turns into pane positions, scales and angles before the
// screens are updated and drawn. The map's size must be known before any world position is
// projected, and the icon templates are hidden only after they have been copied.
constexpr const char* kFile = "cwObjSMenuMap";
constexpr const char* kSceneFile = "cwSceneSMenuMap";
constexpr float kDegrees = 180.0f / kPi;
constexpr float kIconScale = 0.7f, kCursorFactor = 1.5f;
constexpr float kStickFactor = 1.8f, kDeadZone = 0.1f;
constexpr float kMapOffsetX = 22.0f, kMapOffsetY = 12.0f;

// The template pane of each radar kind (kinds 16 to 19 get no icon).
constexpr const char* kTemplates[ObjSMenuMap::kKinds] = {
    "oniyon_r", "oniyon_b", "oniyon_y", "tuff_r",   "tuff__b",  "tuff_y",   "tuff_bl",  "tuff_w",
    "tuff_fr",  "tuff_me",  "kanketu",  "cave",     "pot",      "vorn_bs",  "vesk_bs",  "ufo",
    "takar_bs", "takar_bs", "takar_bs", "cave",     "comp_c",   "cave"};

// Accepts the result of a new expression directly, null included. On failure the screen is deleted
// here, so the caller must keep only the returned pointer.
template <typename Screen>
Screen* loadInto(Screen* screen, const char* layout, std::uint32_t options, QKRArchive* archive) {
  if (screen == nullptr || !screen->set(layout, options, archive)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    QKRDelete(screen);
    return nullptr;
  }
  return screen;
}

void drawScreen(T2DScreen::Mgr* screen, Graphics& graphics) {
  if (screen == nullptr) return;
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  screen->draw(graphics, ortho);
}

void setPaneVisible(T2DScreen::Mgr* screen, const char* tag, bool visible) {
  if (Q2DPane* pane = cw::Screen::tagSearch(screen, Q2DTag(tag))) pane->setVisible(visible);
}

void movePane(T2DScreen::Mgr* screen, const char* tag, float dx, float dy) {
  if (Q2DPane* pane = cw::Screen::tagSearch(screen, Q2DTag(tag))) pane->moveBy(dx, dy);
}

bool isPicture(const Q2DPane* pane) { return pane != nullptr && pane->getTypeId() == Q2DPicture::kTypeId; }

// A copy of the template centred at (u, v) under `parent`.
Q2DPane* copyAt(Q2DPane* source, Q2DPane* parent, float u, float v, std::uint64_t tag) {
  if (!isPicture(source)) return nullptr;
  return cw::Screen::makeCopyPicture(static_cast<Q2DPicture*>(source), parent, u, v, tag);
}
}  // namespace

// Area 0 and every number outside 1 to 3 share the default path.
const char* SMenuMap::getMapImagePath(int area) {
  switch (area) {
    case 1: return "/new_screen/cmn/res_map_image_forest.szs";
    case 2: return "/new_screen/cmn/res_map_image_yakushima.szs";
    case 3: return "/new_screen/cmn/res_map_image_last.szs";
    default: return "/new_screen/cmn/res_map_image_tutorial.szs";
  }
}

// The id text stays empty when there is no record at all, which tells that case from a record of
// the wrong kind in the message.
void SMenuMap::prepareLoad() {
  cw::Screen::DispMemberBase* member = getDispMember();
  if (member == nullptr || !member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberSMenuAll::kMember)) {
    char id[5] = {};
    if (member != nullptr) cw::Screen::DispMemberBase::idText(member->getMemberID(), id);
    Sys::panic(kSceneFile, __LINE__, "DispMember ERR! (%s)\n", id);
  }
}

void SMenuMap::onArchiveLoaded() {
  // The page archive's heap group is current: the map images' node and
  // its archive are freed with the scene.
  cw::Screen::DispMemberSMenuAll defaults;
  const cw::Screen::DispMemberSMenuMap* record =
      cw::Screen::DispMemberSMenuAll::findPage<cw::Screen::DispMemberSMenuMap>(getDispMember(), &defaults);
  LoadResource::Request request(getMapImagePath(record->mAreaNumber));
  LoadResource::Node* node =
      LoadResource::gLoadResourceMgr != nullptr ? LoadResource::gLoadResourceMgr->mountArchive(request) : nullptr;
  if (node == nullptr) {
    Sys::panic(kSceneFile, __LINE__, "node is NULL!!\n");
    return;
  }
  if (node->mArchive == nullptr) {
    Sys::panic(kSceneFile, __LINE__, "arc is NULL!!\n");
    return;
  }
  mMapImages = node->mArchive;
}

void SMenuMap::doCreateObj(QKRArchive* archive) {
  SceneSMenuBase::doCreateObj(archive);
  setColorBG(0, 0, 0, 220);
}

void ObjSMenuMap::onCreate(QKRArchive* archive) {
  mRecord = cw::Screen::DispMemberSMenuAll::findPage<cw::Screen::DispMemberSMenuMap>(getDispMember(), &mDefaults);
  // The counters watch the record's values after its equipment flags.
  auto* screen = new (4) cw::Screen::MapCounter(reinterpret_cast<const std::uint32_t*>(mRecord->mNestCount));
  mScreen = loadInto(screen, "s_menu_map_l.blo", kLoadOptions, archive);
  if (mScreen == nullptr) return;
  mAnims = new cw::Screen::AnimGroup(3);
  if (mAnims != nullptr) {
    for (const char* name : {"s_menu_map_l.btk", "s_menu_map_l_02.btk", "s_menu_map_l_03.btk"}) {
      mAnims->addScreenAnim(archive, mScreen, name, 1.0f);
    }
  }
  mScreen->setup(archive);
  mWindow = cw::Screen::tagSearch(mScreen, Q2DTag("map_cent"));
  mCompass = cw::Screen::tagSearch(mScreen, Q2DTag("Ncompas"));
  // mZoomRef keeps the starting zoom, against which transform() measures the fading of the labels.
  mZoom = mZoomRef = kInitialZoom;
  mAngle = 0.0f;
  if (mRecord->mRadarAvailable == 1 && Game::naviMgr != nullptr) {
    Game::Navi* active = Game::naviMgr->getActiveNavi();
    if (active != nullptr && active->mCamera != nullptr) {
      const Vector3f view = active->mCamera->getViewVector();
      // A view along -z gives 0 degrees and one along +x gives 90. Without the radar, or without a
      // captain's camera, the angle stays 0.
      mAngle = atan2ByTable(view.x, -view.z) * kDegrees;
    }
  }
  setupMap(archive);
  if (Q2DPane* title = cw::Screen::tagSearch(mScreen, Q2DTag("Tmapti"))) {
    // The id stays 0 for an area number outside 0 to 4.
    std::uint64_t id = 0;
    if (caveMap()) {
      id = cw::Screen::setTagDigit(Q2DTag(cw::Screen::getCaveInfo(mRecord->mCaveId).mName), 1, 3);
    } else if (mRecord->mAreaNumber >= 0 && mRecord->mAreaNumber <= 4) {
      id = cw::Screen::setTagDigit(Q2DTag("8390_03"), 4, mRecord->mAreaNumber);
    }
    title->setUserInfo(id);
  }
  // Comes after setupMap(), so the cave labels appended to the icons there are already part of
  // this screen.
  if (mIconScreenA != nullptr) cw::Screen::setCallBackMessage(mIconScreenA);
  setupPanels();
  setupPage(archive, mScreen);
}

// Any early return leaves the page without a usable map; transform() and onDraw() test the
// pointers they need. The order below is strict: texture, then size, then centre, then icons,
// since project() reads mTextureW and mTextureH.
void ObjSMenuMap::setupMap(QKRArchive* archive) {
  mIconScreenA = loadInto(new (4) T2DScreen::Mgr_tuning(), "map_icon.blo", 0x40000, archive);
  // The same layout is loaded twice because screen A is drawn through the window mask, while
  // screen B is drawn unmasked for the compass.
  mIconScreenB = loadInto(new (4) T2DScreen::Mgr_tuning(), "map_icon.blo", 0x40000, archive);
  if (mIconScreenA == nullptr || mIconScreenB == nullptr || mWindow == nullptr) return;
  mRoot = cw::Screen::tagSearch(mIconScreenA, Q2DTag("ROOT"));
  if (mRoot == nullptr || !isPicture(mWindow)) return;
  mMap = cw::Screen::makeCopyPicture(static_cast<Q2DPicture*>(mWindow), mRoot, 0.0f, 0.0f, Q2DTag("new_map"));
  // The window pane is hidden but still needed: its size, corners and matrix place and clip the
  // map.
  mWindow->hide();
  if (mMap == nullptr) return;
  static_cast<Q2DPicture*>(mMap)->setBlackWhiteColors(0x00003200, 0xD2DCFFFF);
  if (caveMap()) {
    takeCaveMap();
  } else {
    // The result is not needed: if the area's image is refused, the copied picture keeps the
    // layout's texture, and the size below is taken from that.
    takeAreaMap();
  }
  // The map's size from its texture's header.
  const QUTTexture* texture = static_cast<Q2DPicture*>(mMap)->getTexture(0);
  mTextureW = texture != nullptr ? static_cast<float>(texture->getWidth()) : mWindow->getWidth();
  mTextureH = texture != nullptr ? static_cast<float>(texture->getHeight()) : mWindow->getHeight();
  mWindowW = mWindow->getWidth();
  mWindowH = mWindow->getHeight();
  mMap->resize(mTextureW, mTextureH);
  // The offset is the negated map point to be shown at the centre, so a texture 512 wide starts at
  // -256.
  mOffsetX = -mTextureW / 2.0f;
  mOffsetY = -mTextureH / 2.0f;
  // With the radar the active captain's place is the centre.
  Game::Navi* active = mRecord->mRadarAvailable != 0 && Game::naviMgr != nullptr ? Game::naviMgr->getActiveNavi()
                                                                                  : nullptr;
  auto* rooms = dynamic_cast<Game::Cave::GeneratedRandMapMgr*>(Game::Cave::randMapMgr);
  if (active != nullptr && !caveMap()) {
    float u = 0.0f, v = 0.0f;
    project(active->getPosition().x, active->getPosition().z, &u, &v);
    mOffsetX = -u;
    mOffsetY = -v;
  } else if (active != nullptr && rooms != nullptr) {
    float u = 0.0f, v = 0.0f;
    rooms->worldToRadar(active->getPosition(), u, v);
    // The subtracted 0.2 and 0.6 are the same shifts that project() applies in caves, so the
    // centre and the icons agree.
    mOffsetX = -(u - 0.2f);
    mOffsetY = -(v - 0.6f);
  }
  // The blue tufflets' icons take their own colours from the template.
  if (Q2DPane* blue = cw::Screen::tagSearch(mIconScreenA, Q2DTag(kTemplates[4])); isPicture(blue)) {
    static_cast<Q2DPicture*>(blue)->setBlackWhiteColors(0x00FFFF00, 0x0080FFFF);
  }
  // The points have to be added before buildIcons() walks the list.
  if (mRecord->mRadarAvailable == 0 && Game::Radar::mgr != nullptr) Game::Radar::mgr->addDebugPoints();
  buildIcons(Game::Radar::mgr != nullptr ? Game::Radar::mgr->getUsedPoints() : nullptr);
  // Only the copies are drawn: the templates leave both icon screens.
  for (Q2DPane* screenPane : {static_cast<Q2DPane*>(mIconScreenA), static_cast<Q2DPane*>(mIconScreenB)}) {
    for (const char* tag : kTemplates) {
      if (Q2DPane* pane = screenPane->findByTag(Q2DTag(tag))) pane->hide();
    }
  }
  for (const char* tag : {"vesk_l", "vorn_l", "takara_l"}) {
    if (Q2DPane* pane = mIconScreenB->findByTag(Q2DTag(tag))) pane->hide();
  }
}

// Returns false and leaves the picture as it was when the area lies outside 0 to 3, the archive or
// image is missing, or the header check fails.
bool ObjSMenuMap::takeAreaMap() {
  static constexpr const char* kAreaMaps[4] = {"map_tutorial.bti", "map_forest.bti", "map_yakushima.bti",
                                                "map_last.bti"};
  if (!isPicture(mMap) || mMapImages == nullptr || mRecord->mAreaNumber < 0 || mRecord->mAreaNumber > 3) {
    return false;
  }
  const char* name = kAreaMaps[mRecord->mAreaNumber];
  const void* image = QKRArchive::findTypedResource(0x54494D47, name, mMapImages);
  if (image == nullptr) return false;
  // The header is checked against the size stored in the archive before the picture takes the
  // image, so a cut-off texture is not used.
  const std::int32_t size = mMapImages->dataSize(image);
  if (size <= 0 || !QUTImageFits(image, static_cast<std::uint32_t>(size))) {
    QUTReport("%s: texture header refused\n", name);
    return false;
  }
  static_cast<Q2DPicture*>(mMap)->replaceTexture(image, 0);
  return true;
}

void ObjSMenuMap::takeCaveMap() {
  auto* rooms = dynamic_cast<Game::Cave::GeneratedRandMapMgr*>(Game::Cave::randMapMgr);
  if (rooms == nullptr) {
    Sys::panic(kFile, __LINE__, "SMenuMap : randMapMgr is not found!!!\n");
    return;
  }
  // The floor paints its image during the next frame's drawing.
  rooms->requestRadarRedraw();
  // Makes the first onDraw() fetch the texture once more, after the floor has painted it. The
  // current texture is shown at once all the same, because setupMap() reads the map's size
  // straight after this call.
  mRefreshMap = 1;
  showCaveTexture(rooms->getRadarTexture());
}

void ObjSMenuMap::showCaveTexture(QUTTexture* texture) {
  mCaveTexture = texture;
  if (texture == nullptr || !isPicture(mMap)) return;
  auto* map = static_cast<Q2DPicture*>(mMap);
  // Without this test a second call with the same texture would insert it again and then remove
  // the old entry for nothing.
  if (map->getTextureCount() > 0 && map->getTexture(0) == texture) return;
  // In place of the layout's picture.
  if (map->insertTexture(texture, 0, 1.0f) && map->getTextureCount() > 1) map->removeTexture(std::uint8_t{1});
}

// Turns a world position into map texture units. In a cave, x = 1000 gives 47 - 0.2 = 46.8. In
// area 0 with a texture 512 wide it gives 58 + 256 + 24.5 = 338.5; area 3 adds a further 1400 *
// 512 / 4705.6, about 152.3.
void ObjSMenuMap::project(float x, float z, float* u, float* v) const {
  if (caveMap()) {
    *u = 0.047f * x - 0.2f;
    *v = 0.047f * z - 0.6f;
    return;
  }
  const float c = mRecord->mAreaNumber == 3 ? 1400.0f * mTextureW / 4705.6f : 0.0f;
  *u = 0.058f * x + mTextureW / 2.0f + 24.5f + c;
  *v = 0.058f * z + mTextureH / 2.0f - 8.85f;
}

// Runs before buildIcons() raises mIconCount, so the tag is made from the index of the icon that
// carries the label. When the labels are used up, the icon remains without one.
void ObjSMenuMap::addLabel(Q2DPane* icon, std::uint32_t caveId) {
  if (mLabelCount >= kMaxLabels) {
    Sys::panic(kFile, __LINE__, "cave name number is overflow!!\n");
    return;
  }
  const std::uint64_t tag = cw::Screen::makeTwoDigitTag(Q2DTag("caveTx00"), mIconCount % 100);
  // Centred both ways (binding 0, 0) in 24 x 24 glyphs.
  auto* label = new (4) Q2DTextBox(tag, Q2DBox{30.0f, 0.0f, 40.0f, 10.0f}, nullptr, "", 0, 0, 0);
  if (label == nullptr) return;
  label->setFontSize(kLabelFontSize, kLabelFontSize);
  label->setUserInfo(cw::Screen::setTagDigit(Q2DTag(cw::Screen::getCaveInfo(caveId).mName), 1, 3));
  // As a child of the icon the label follows its place and takes part in its scaling and
  // counter-rotation.
  icon->appendChild(label);
  mLabels[mLabelCount++] = label;
}

// Index 0 and 1 match the captains' numbers in naviMgr. The place is set once here; transform()
// later changes only scale, facing and alpha. Either pane may come back null and is tested
// wherever it is used.
void ObjSMenuMap::placeCaptain(int index, float u, float v) {
  const char* const edges[2] = {"vesk_l", "vorn_l"};
  const char* const cursors[2] = {"vesk_bs", "vorn_bs"};
  const char* const edgeTags[2] = {"ie_Vesk", "ie_Vorn"};
  const char* const cursorTags[2] = {"ic_Vesk", "ic_Vorn"};
  mEdges[index] = copyAt(mIconScreenA->findByTag(Q2DTag(edges[index])), mMap, u, v, Q2DTag(edgeTags[index]));
  mCursors[index] = copyAt(mIconScreenA->findByTag(Q2DTag(cursors[index])), mMap, u, v, Q2DTag(cursorTags[index]));
}

void ObjSMenuMap::buildIcons(const void* first) {
  if (mMap == nullptr) return;
  for (auto* point = static_cast<const Game::Radar::Point*>(first); point != nullptr;
       point = static_cast<const Game::Radar::Point*>(point->getNext())) {
    // Leaving the loop here still lets the captains be reordered below, whereas an unknown kind
    // returns from the method and skips that step.
    if (mIconCount >= kMaxIcons) break;
    const int kind = point->mKind;
    if (kind < 0 || kind > Game::Radar::kLastKind) {
      Sys::panic(kFile, __LINE__, "Radar type ERR!! (%d)\n", kind);
      return;
    }
    float z = 0.0f, x = 0.0f;
    // The call fills z first and x second, while project() takes x first.
    point->getPosition(z, x);
    float u = 0.0f, v = 0.0f;
    project(x, z, &u, &v);
    if (kind >= Game::Radar::kTreasure && kind <= Game::Radar::kCaveNew) continue;
    if (kind == Game::Radar::kOtherCaptain || kind == Game::Radar::kFirstCaptain) {
      const int index = kind == Game::Radar::kFirstCaptain ? 0 : 1;
      Game::Navi* captain = Game::naviMgr != nullptr ? Game::naviMgr->getAt(index) : nullptr;
      if (captain != nullptr && captain->isAlive()) placeCaptain(index, u, v);
      continue;
    }
    Q2DPane* source = cw::Screen::tagSearch(mIconScreenA, Q2DTag(kTemplates[kind]));
    // Five characters, three digits and the terminator fill the nine bytes.
    char tagText[9] = {};
    std::snprintf(tagText, sizeof tagText, "icon_%03d", mIconCount);
    Q2DPane* icon = copyAt(source, mMap, u, v, Q2DTag(tagText));
    // The count is not raised for a failed copy, so mIcons has no gaps and transform() can use its
    // entries without a null test.
    if (icon == nullptr) continue;
    mIcons[mIconCount] = icon;
    if (kind == Game::Radar::kCaveEntered || kind == Game::Radar::kCaveComplete) {
      addLabel(icon, static_cast<std::uint32_t>(point->mParameter));
    }
    ++mIconCount;
  }
  // The active captain's cursor lies above the other's.
  if (mRecord->mRadarAvailable != 0 && Game::naviMgr != nullptr) {
    const Game::Navi* active = Game::naviMgr->getActiveNavi();
    const int top = active != nullptr && active == Game::naviMgr->getAt(1) ? 1 : 0;
    // Removing and appending a pane makes it the last child, and later children are drawn on top.
    // With the second captain active the order is 0, then 1, each with the edge below the cursor,
    // and both lie above the ordinary icons.
    for (int index : {1 - top, top}) {
      for (Q2DPane* pane : {mEdges[index], mCursors[index]}) {
        if (pane == nullptr) continue;
        mMap->removeChild(pane);
        mMap->appendChild(pane);
      }
    }
  }
}

// The step comes from the stick's length, capped at 1, and the signs of x and y choose the
// directions. Full stick at zoom 1 moves 5.5 * 1.8 = 9.9 units outdoors and 3.6 in a cave; at zoom
// 2 it is half of that.
void ObjSMenuMap::scrollBy(float x, float y) {
  const float length = std::sqrt(x * x + y * y);
  float m = (length > 1.0f ? 1.0f : length) * kStickFactor;
  if (m < kDeadZone) m = 0.0f;
  const float speed = caveMap() ? 2.0f : 5.5f;
  const float s = speed / mZoom * m;
  const float a = mAngle / kDegrees;
  // The step is turned by the map's angle so that right stays right on the screen. At 0 degrees a
  // push to the right lowers mOffsetX, at 90 degrees it lowers mOffsetY instead.
  const float c = cosByTable(a), sn = sinByTable(a);
  // Each move, across and along, plays the scroll sound.
  if (x > 0.1f) {
    mOffsetX -= s * c, mOffsetY -= s * sn;
    cw::Screen::screenSound.mapScroll();
  } else if (x < -0.1f) {
    mOffsetX += s * c, mOffsetY += s * sn;
    cw::Screen::screenSound.mapScroll();
  }
  if (y > 0.1f) {
    mOffsetX += s * -sn, mOffsetY += s * c;
    cw::Screen::screenSound.mapScroll();
  } else if (y < -0.1f) {
    mOffsetX += s * sn, mOffsetY -= s * c;
    cw::Screen::screenSound.mapScroll();
  }
  // The negated offset is the map point at the centre, so these limits keep that point within the
  // texture, from 0 to its full width and height.
  if (mOffsetX < -mTextureW) mOffsetX = -mTextureW;
  if (mOffsetX > 0.0f) mOffsetX = 0.0f;
  if (mOffsetY < -mTextureH) mOffsetY = -mTextureH;
  if (mOffsetY > 0.0f) mOffsetY = 0.0f;
}

// Works by a factor per call, so the speed feels even at every zoom. The sound plays for as long
// as the stick is past 0.4, also when the zoom already stands at its limit.
void ObjSMenuMap::zoomBy(float stickY) {
  if (stickY > 0.4f) {
    mZoom *= 1.03f;
    if (mZoom > kMaxZoom) mZoom = kMaxZoom;
    cw::Screen::screenSound.play(4104);
  } else if (stickY < -0.4f) {
    mZoom *= 0.97f;
    if (mZoom < kMinZoom) mZoom = kMinZoom;
    cw::Screen::screenSound.play(4105);
  }
}

void ObjSMenuMap::transform() {
  mBlinkClock += frameTime();
  if (mBlinkClock > 1.0f) mBlinkClock = 0.0f;
  // The second wave runs half a period behind the first, so one captain's cursor brightens while
  // the other's fades.
  const float s1 = sinByTable(kTwoPi * mBlinkClock), s2 = sinByTable(kTwoPi * mBlinkClock + kPi);
  // Labels are opaque from the starting zoom upwards and fade to nothing at 0.5. With a reference
  // of 1.0, a zoom of 0.75 gives 0.5 * 255, cut to 127. Below 0.5 the value turns negative and is
  // raised to 0.
  mLabelAlpha = mZoom >= mZoomRef ? 255 : static_cast<int>((1.0f - (mZoomRef - mZoom) / (mZoomRef - 0.5f)) * 255.0f);
  if (mLabelAlpha < 0) mLabelAlpha = 0;
  for (int i = 0; i < mLabelCount; ++i) mLabels[i]->setAlpha(static_cast<std::uint8_t>(mLabelAlpha));
  if (mMap == nullptr) return;
  const float e = caveMap() ? mZoom * 2.0f : mZoom;
  mMap->setBasePosition(4);
  mMap->setScale(e, e);
  // The pivot is the map point at the centre, so turning the map does not shift it. For mOffsetX =
  // -338.5 the pivot is 338.5 and the pane moves to -316.5, which puts that point at 22,
  // kMapOffsetX.
  mMap->rotateAbout(-mOffsetX, -mOffsetY, 'z', mAngle);
  mMap->moveTo(mOffsetX + kMapOffsetX, mOffsetY + kMapOffsetY);
  for (int i = 0; i < mIconCount; ++i) {
    // Icons are children of the map, so its scale and angle are cancelled here: at e = 2 the icon
    // gets 0.35 and appears at 0.7, upright.
    mIcons[i]->setScale(kIconScale / e, kIconScale / e);
    mIcons[i]->rotate(360.0f - mAngle);
  }
  for (int index = 0; index < 2; ++index) {
    Game::Navi* captain = Game::naviMgr != nullptr ? Game::naviMgr->getAt(index) : nullptr;
    const float facing = captain != nullptr ? captain->getFaceDir() * kDegrees + 45.0f : 45.0f;
    const float wave = index == 0 ? s1 : s2;
    // The wave runs from -1 to 1, which gives an alpha between 102 and 255, so a cursor never
    // vanishes.
    const auto alpha = static_cast<std::uint8_t>(((wave + 1.0f) * 0.5f * 0.6f + 0.4f) * 255.0f);
    for (Q2DPane* pane : {mCursors[index], mEdges[index]}) {
      if (pane == nullptr) continue;
      pane->setBasePosition(4);
      pane->setScale(kIconScale / e * kCursorFactor, kIconScale / e * kCursorFactor);
      // The map's angle is not taken off here, unlike for the icons, so the cursor turns with the
      // map and keeps pointing along the captain's facing on it.
      pane->rotate(facing);
      pane->setAlpha(alpha);
    }
  }
  if (mCompass != nullptr) mCompass->rotate(mAngle);
}

// Runs once per page: it only hides the panes of missing colours and does not show them again, and
// the move of Ntairetu is relative, so a second run would shift it by another -50.
void ObjSMenuMap::setupPanels() {
  // Red, yellow, blue, white, purple.
  const char* const nestPanes[5][2] = {
      {"Npk01", "Npk06"}, {"Npk02", "Npk07"}, {"Npk03", "Npk08"}, {"Npk04", "Npk09"}, {"Npk05", "Npk10"}};
  const std::uint8_t* nests = mRecord->mNestExists;
  bool any = false;
  for (int k = 0; k < 5; ++k) {
    any = any || nests[k] != 0;
    if (nests[k] != 0) continue;
    setPaneVisible(mScreen, nestPanes[k][0], false);
    setPaneVisible(mScreen, nestPanes[k][1], false);
    switch (k) {
      case 0: mScreen->setVisibleRed(false); break;
      case 1: mScreen->setVisibleYellow(false); break;
      case 2: mScreen->setVisibleBlue(false); break;
      case 3: mScreen->setVisibleWhite(false); break;
      default: mScreen->setVisibleBlack(false); break;
    }
  }
  // With none of the five colours present, the remaining row and its counter go as well.
  if (!any) {
    setPaneVisible(mScreen, "Npk11", false);
    mScreen->setVisibleFree(false);
  }
  // The rocket belongs to white and purple. One of its two pictures is shown, depending on whether
  // the pause record's money counts as paid.
  if (nests[3] == 1 || nests[4] == 1) {
    const cw::Screen::DispMemberSMenuPause* pause =
        cw::Screen::DispMemberSMenuAll::findPage<cw::Screen::DispMemberSMenuPause>(getDispMember(), &mDefaults);
    const bool unpaid = !cw::Screen::isMoneyPaid(pause->mMoneyPaid);
    setPaneVisible(mScreen, "Nrocket", true);
    setPaneVisible(mScreen, "Nrock_1", unpaid);
    setPaneVisible(mScreen, "Nrock_2", !unpaid);
  } else {
    setPaneVisible(mScreen, "Nrocket", false);
    movePane(mScreen, "Ntairetu", 0.0f, -50.0f);
  }
  for (const char* tag : {"Nonyn_1", "Nonyn_2", "Nonyn_3", "Nonyn_4"}) setPaneVisible(mScreen, tag, false);
  if (nests[0] == 1) {
    const bool yellow = nests[1] == 1, blue = nests[2] == 1;
    // Exactly one picture is shown, and only when red is present: red alone gives 1, with yellow
    // 2, with blue 3, with both 4.
    setPaneVisible(mScreen, yellow && blue ? "Nonyn_4" : blue ? "Nonyn_3" : yellow ? "Nonyn_2" : "Nonyn_1", true);
  }
  setPaneVisible(mScreen, "Ntai_1", nests[2] == 1);
  setPaneVisible(mScreen, "Ntai_2", nests[1] == 1);
}

bool ObjSMenuMap::onStart(const ::Screen::StartSceneArg* arg) {
  return startRingPage(arg, mAnims, "6051_00", "6052_00");
}

// Scroll and zoom come before updateScreens(), so the same frame shows them. The base method comes
// last and only decides whether the page is left.
bool ObjSMenuMap::updateMain() {
  const Controller* pad = mOwner != nullptr && mOwner->mOwner != nullptr ? mOwner->mOwner->mController : nullptr;
  if (pad != nullptr) {
    // The cross when pressed (right over left, down over up), else the stick.
    const std::uint32_t held = pad->mButton.mButton;
    float x = pad->mMainStick.mX, y = pad->mMainStick.mY;
    // A pressed cross replaces the stick on both axes: holding right while the stick points up
    // gives x = 1 and y = 0.
    if ((held & 0x000F) != 0) {
      x = (held & 0x2) != 0 ? 1.0f : (held & 0x1) != 0 ? -1.0f : 0.0f;
      y = (held & 0x4) != 0 ? -1.0f : (held & 0x8) != 0 ? 1.0f : 0.0f;
    }
    scrollBy(x, y);
    zoomBy(pad->mSubStick.mY);
  }
  updateScreens();
  return ObjSMenuBase::updateMain();
}

// The second argument tells the next page its side: 0 lets it slide in from the left, as this page
// leaves to the right.
void ObjSMenuMap::goToLeftPage() { changePage(10012, 0); }

void ObjSMenuMap::goToRightPage() { changePage(mRecord->mInCave != 0 ? 10011 : 10010, 1); }

void ObjSMenuMap::updateScreens() {
  updateArrows();
  setSizeScale(1.0f, 0.92f);
  if (mAnims != nullptr) mAnims->update();
  // The panes are set before the screens are updated, and onDraw() then reads the matrices of the
  // window and the compass, so this order must hold.
  transform();
  if (mScreen == nullptr) return;
  mScreen->mTuneOffsetX = mSlideOffset - 15.2f;
  mScreen->mTuneOffsetY = -15.2f;
  mScreen->animateAll();
  mScreen->update();
  if (mIconScreenA != nullptr) mIconScreenA->update();
}

// Needs a window that is not null and the projection already set by the caller. Colour and alpha
// writing are off while the two quads are drawn and must be on again before the map follows.
void ObjSMenuMap::maskWindow() const {
  namespace vx = vesper::vx;
  // Depth only, compare always and written: z 0.999 over the whole
  // screen, then z -0.999 over the window's drawn corners. In the 2D
  // projection the icons (z 0) lie in front of the window's depth and
  // behind the rest of the screen's.
  vx::set_color_update(false);
  vx::set_alpha_update(false);
  vx::set_z_mode(true, 7, true);
  // The depths are fractions, so positions are sent as floats; the 16-bit format is put back for
  // the drawing that comes after.
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  // Corners 3 and 2 are swapped because a quad needs its vertices in order round the edge; in
  // plain order its sides would cross.
  const Q2DPoint3 c[4] = {mWindow->getGlobalCorner(0), mWindow->getGlobalCorner(1), mWindow->getGlobalCorner(3),
                          mWindow->getGlobalCorner(2)};
  const float screen[4][2] = {{0.0f, 0.0f}, {640.0f, 0.0f}, {640.0f, 480.0f}, {0.0f, 480.0f}};
  VXBegin(VX_QUADS, 0, 4);
  for (const auto& p : screen) {
    vx::position3f32(p[0], p[1], 0.999f);
    vx::color1u32(0xFFFFFFFFu);
  }
  VXEnd();
  VXBegin(VX_QUADS, 0, 4);
  for (const Q2DPoint3& p : c) {
    vx::position3f32(p.x, p.y, -0.999f);
    vx::color1u32(0xFFFFFFFFu);
  }
  VXEnd();
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_S16, 0);
  vx::set_color_update(true);
  vx::set_alpha_update(true);
}

void ObjSMenuMap::onDraw(Graphics& graphics) {
  drawScreen(mScreen, graphics);
  if (mRefreshMap != 0) {
    // The floor has painted its image by now.
    mRefreshMap = 0;
    if (auto* rooms = dynamic_cast<Game::Cave::GeneratedRandMapMgr*>(Game::Cave::randMapMgr)) {
      // Done once per request, as the flag has just been cleared. It comes before the map is
      // drawn, so this frame already uses the painted texture.
      showCaveTexture(rooms->getRadarTexture());
    }
  }
  if (mIconScreenA != nullptr && mRoot != nullptr && mWindow != nullptr) {
    // The port's set-up turns the depth test off: the mask and its test
    // come after it.
    Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
    ortho.setPort();
    maskWindow();
    // The root takes the window's matrix, so map positions count from the window's origin and
    // follow the page as it slides.
    mRoot->setGlobalMtx(mWindow->getGlobalMtx());
    // The map and its icons show only where they pass the less-than test
    // against the mask: inside the window.
    vesper::vx::set_z_comp_loc(true);
    vesper::vx::set_z_mode(true, 1, false);
    mIconScreenA->draw(graphics, ortho);
    // The depth test is switched off again so that the compass and the arrows are not clipped by
    // the mask.
    vesper::vx::set_z_mode(false, 3, false);
    vesper::vx::set_z_comp_loc(false);
  }
  if (mIconScreenB != nullptr && mCompass != nullptr) {
    // The drawn compass belongs to screen B and borrows the matrix of the layout's own pane, which
    // carries the angle set in transform().
    if (Q2DPane* compass = mIconScreenB->findByTag(Q2DTag("compass"))) compass->setGlobalMtx(mCompass->getGlobalMtx());
    drawScreen(mIconScreenB, graphics);
  }
  drawArrows(graphics);
}

}  // namespace cw::newScreen
