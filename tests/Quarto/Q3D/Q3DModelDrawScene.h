// File: tests/Quarto/Q3D/Q3DModelDrawScene.h
//
// Draws the fixture model through the kit the way a model draw does: the
// 3D default state, the material's display list built from its blocks
// and called, the shape's vertex set-up, matrix-index registers, indexed
// matrix load and display list. The model view places the triangle
// (0, 0), (1, 0), (0, 1) at screen (100, 100), (300, 100), (100, 300) of
// a 640 x 528 orthographic screen.
#pragma once

#include <cstdint>

#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "vesper/vx/transform.h"

namespace q3d_test {

constexpr float kScreenWidth = 640.0f, kScreenHeight = 528.0f;

// The triangle's model view (drawn by index from the draw-matrix array)
// and normal matrix.
inline Q3DMtx34 gDrawMtx[1] = {{{200, 0, 0, 100}, {0, 200, 0, 100}, {0, 0, 1, -0.5f}}};
inline Q3DMtx33 gNrmMtx[1] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
inline Q3DMtx34* gDrawMtxViews[1] = {gDrawMtx};
inline Q3DMtx33* gNrmMtxViews[1] = {gNrmMtx};

inline void drawModel(Q3DModelData* data) {
  const float ortho[4][4] = {{2 / kScreenWidth, 0, 0, -1},
                             {0, -2 / kScreenHeight, 0, 1},
                             {0, 0, -1, -1},
                             {0, 0, 0, 1}};
  q3dSys.initDrawState();
  vesper::vx::set_projection(ortho, 1);
  vesper::vx::set_viewport(0, 0, kScreenWidth, kScreenHeight, 0, 1);
  q3dSys.mModelData = data;
  q3dSys.mTexture = data->getMaterialTable().getTexture();

  Q3DMaterial* material = data->getMaterialTable().getMaterialNodePointer(0);
  Q3DShape* shape = material->mShape;
  static Q3DDisplayListObj list;
  list.allocSingle(material->countDisplayListSize());
  material->makeDisplayListInto(&list);
  material->calc(gDrawMtx[0]);
  material->load();
  list.callDL();

  shape->mDrawMtx = gDrawMtxViews;
  shape->mNrmMtx = gNrmMtxViews;
  const Q3DVertexData& v = data->getVertexData();
  q3dShapeState.reset();
  q3dShapeState.mVtxPos = v.mVtxPosArray;
  q3dShapeState.mVtxNrm = v.mVtxNrmArray;
  q3dShapeState.mVtxColor = v.mVtxColorArray[0];
  shape->draw();
  q3dSys.mModelData = nullptr;
}

}  // namespace q3d_test
