// File: Quarto/Q3D/Q3DMaterialLayout.cpp
//
// The MAT3 and MAT2 material-block layouts.
#include "Q3D/Q3DMaterialLayout.h"

namespace {

// Constant tables that let the same reading code handle both block versions. Each layout gives the
// header and entry sizes, the places of the sub-table offsets, the element sizes and the entry's
// field offsets, and points to a list of its indexed fields. The lists repeat offsets from the
// layouts, so a change has to be made in both. Mode and the konst selectors are absent from the
// lists because they are plain values, not indices.
constexpr Q3DMatField kMat3Fields[] = {
    {1, 1, 1, kMatCull},       {2, 1, 1, kMatChanNum},      {3, 1, 1, kMatTexGenNum},
    {4, 1, 1, kMatTevStageNum}, {5, 1, 1, kMatZCompLoc},    {6, 1, 1, kMatZMode},
    {7, 1, 1, kMatDither},     {8, 2, 2, kMatColor},        {12, 4, 2, kMatChan},
    {20, 2, 2, kMatAmbColor},  {40, 8, 2, kMatTexCoord},    {72, 8, 2, kMatTexMtx},
    {132, 8, 2, kMatTexNo},    {148, 4, 2, kMatTevKColor},  {188, 16, 2, kMatTevOrder},
    {220, 4, 2, kMatTevColor}, {228, 16, 2, kMatTevStage},  {260, 16, 2, kMatSwapMode},
    {292, 4, 2, kMatSwapTable}, {324, 1, 2, kMatFog},       {326, 1, 2, kMatAlphaComp},
    {328, 1, 2, kMatBlend},    {330, 1, 2, kMatNBTScale},
};

// Without ambient colours, the fields from the texgens on lie 20 bytes lower than in MAT3, such as
// 20 against 40.
constexpr Q3DMatField kMat2Fields[] = {
    {1, 1, 1, kMatCull},       {2, 1, 1, kMatChanNum},      {3, 1, 1, kMatTexGenNum},
    {4, 1, 1, kMatTevStageNum}, {5, 1, 1, kMatZCompLoc},    {6, 1, 1, kMatZMode},
    {7, 1, 1, kMatDither},     {8, 2, 2, kMatColor},        {12, 4, 2, kMatChan},
    {20, 8, 2, kMatTexCoord},  {52, 8, 2, kMatTexMtx},      {112, 8, 2, kMatTexNo},
    {128, 4, 2, kMatTevKColor}, {168, 16, 2, kMatTevOrder}, {200, 4, 2, kMatTevColor},
    {208, 16, 2, kMatTevStage}, {240, 16, 2, kMatSwapMode}, {272, 4, 2, kMatSwapTable},
    {304, 1, 2, kMatFog},      {306, 1, 2, kMatAlphaComp},  {308, 1, 2, kMatBlend},
    {310, 1, 2, kMatNBTScale},
};

// Element sizes, in Q3DMatTable order.
#define Q3D_MAT_ELEMENTS {4, 4, 1, 8, 4, 1, 4, 100, 2, 4, 8, 4, 1, 20, 4, 4, 44, 8, 4, 4, 1, 1, 16}

}  // namespace

// Values are positional and must follow the struct's member order. The sizes end just after the
// last field: 128 + 4 = 132 for the header, 330 + 2 = 332 for an entry.
const Q3DMaterialLayout kQ3DMat3Layout = {
    132,
    332,
    {28, 32, 36, 40, 44, 52, 56, 64, 72, 76, 80, 84, 88, 92, 96, 100, 104, 108, 112, 116, 120,
     124, 128},
    Q3D_MAT_ELEMENTS,
    0, 1, 2, 3, 4, 5, 6, 7,
    8, 12, 20, 40, 72, 132, 148, 156, 172, 188, 220, 228, 260, 292, 324, 326, 328, 330,
    kMat3Fields,
    sizeof(kMat3Fields) / sizeof(kMat3Fields[0]),
};

// Both ambient offsets are 0 for "none", so ambient colours must not be read through this layout.
const Q3DMaterialLayout kQ3DMat2Layout = {
    120,
    312,
    {24, 28, 32, 36, 0, 40, 44, 52, 60, 64, 68, 72, 76, 80, 84, 88, 92, 96, 100, 104, 108, 112,
     116},
    Q3D_MAT_ELEMENTS,
    0, 1, 2, 3, 4, 5, 6, 7,
    8, 12, 0, 20, 52, 112, 128, 136, 152, 168, 200, 208, 240, 272, 304, 306, 308, 310,
    kMat2Fields,
    sizeof(kMat2Fields) / sizeof(kMat2Fields[0]),
};

#undef Q3D_MAT_ELEMENTS
