// The general enemy effects' per-type size tables, by enemy type id.
#include <cstdint>

#include "efx/efxEnemyGeneral.h"

namespace efx::EnemyTables {

namespace {

// One value and the types that take it (0 ends the list).
struct Row {
  // The factor that find hands back for every type in this row.
  float value;
  // Slots not written in a table are zero-filled, and that zero ends the list. A row with all
  // twelve slots used has no zero and ends with the array, so a thirteenth id needs a second row
  // with the same value.
  std::int16_t types[12];
};

// Linear search in which the first match wins. The output is written on a hit and left alone on a
// miss, so a caller's default survives; size and hamonLimit depend on this.
bool find(const Row* rows, int count, int type, float* t) {
  // Zero is the list terminator and so can't be used as a type id.
  if (type <= 0) return false;
  for (int r = 0; r < count; ++r) {
    for (std::int16_t id : rows[r].types) {
      // Leaves the id loop alone; the search goes on with the next row.
      if (id == 0) break;
      if (id == type) {
        *t = rows[r].value;
        return true;
      }
    }
  }
  return false;
}

template <int N>
bool find(const Row (&rows)[N], int type, float* t) {
  // The row count comes from the array's type, so rows can be added to a table without keeping a
  // count in step.
  return find(rows, N, type, t);
}

// Dizzy stars.
const Row kPiyo[] = {
    {0.21f, {29}},
    {0.45f, {12, 13, 14}},
    {0.53f, {27}},
    {0.6f, {31}},
    {0.62f, {65}},
    {0.65f, {1, 44, 45, 59, 60, 61, 62, 76, 77, 93}},
    {0.75f, {58, 63}},
    {0.77f, {41}},
    {0.78f, {23, 32}},
    {0.8f, {38}},
    {0.85f, {79}},
    {0.88f, {24, 25}},
    {0.93f, {18}},
    {0.96f, {67}},
    {1.0f, {17}},
    {1.1f, {26}},
    {1.15f, {15}},
    {1.25f, {54, 70}},
    {1.3f, {57}},
    {1.35f, {55}},
    {1.4f, {75, 95, 96}},
    {1.45f, {78, 84, 97}},
    {1.55f, {40}},
    {1.75f, {2, 35, 42, 43}},
    {1.9f, {33, 72}},
    {2.15f, {53}},
    {2.45f, {71}},
};

// Death puff.
const Row kDead[] = {
    {0.55f, {77}},
    {0.6f, {12, 13, 14, 16}},
    {0.7f, {59, 60, 61, 62, 68, 93}},
    {0.75f, {27}},
    {0.8f, {31}},
    {0.85f, {1, 41, 44, 45, 76}},
    {0.9f, {23, 28, 32, 67, 79}},
    {0.94f, {9, 10, 11}},
    {0.95f, {38}},
    {1.0f, {17, 18, 24, 25, 63}},
    {1.3f, {26}},
    {1.35f, {58}},
    {1.45f, {15, 84}},
    {1.5f, {34, 54, 70, 75, 95, 96}},
    {1.6f, {78, 97}},
    {1.7f, {40}},
    {1.8f, {2, 33, 35, 42, 43}},
    {2.0f, {53}},
    {2.5f, {94}},
};

// Walking smoke, small and middle.
const Row kWalkSmall[] = {
    {1.0f, {1, 24, 25, 44, 45, 76}},
    {1.3f, {38, 59, 60, 61, 62, 93}},
    {1.5f, {41}},
    {1.6f, {75, 84, 95, 96}},
};
// Shares no type with kWalkSmall. walkSmoke asks the small table first, so an id put in both would
// never reach this one.
const Row kWalkMiddle[] = {
    {0.6f, {67}},
    {0.9f, {54}},
    {1.0f, {40, 78, 97, 99}},
    {1.25f, {53}},
    {1.35f, {94}},
    {1.4f, {2, 33, 35, 42, 43}},
};

// Enemy size: middle and small classes.
const Row kSizeMiddle[] = {
    {0.6f, {18, 24, 25}},
    {0.65f, {23, 28, 32, 36}},
    {0.7f, {17, 57}},
    {0.72f, {55}},
    {0.75f, {26, 99}},
    {0.8f, {54, 58, 75, 95, 96}},
    {0.85f, {15, 40, 78, 97}},
    {0.9f, {72, 84}},
    {0.92f, {2, 33, 35, 42, 43}},
    {1.0f, {3, 4, 5, 6, 7, 8}},
    {1.2f, {29, 71}},
    {1.25f, {53}},
    {1.45f, {94}},
};
// Shares no type with kSizeMiddle, which size searches first; an id in both would count as middle.
const Row kSizeSmall[] = {
    {0.9f, {77}},
    {1.0f, {12, 13, 14, 20, 21, 22, 31}},
    {1.1f, {16}},
    {1.2f, {27, 68}},
    {1.25f, {9, 10, 11}},
    {1.3f, {59, 60, 61, 62, 93}},
    {1.4f, {1, 41, 44, 45, 76, 79}},
    {1.5f, {37, 63}},
    {1.6f, {38}},
    {1.65f, {67}},
};

// Ripple size.
const Row kHamon[] = {
    {0.45f, {1, 12, 13, 14, 44, 45, 76}},
    {0.55f, {27}},
    {0.6f, {65, 68}},
    {0.65f, {31, 37}},
    {0.7f, {10, 11}},
    {0.75f, {9, 67}},
    {0.8f, {24, 25, 38}},
    {0.9f, {23, 28, 32, 63, 77}},
    {1.0f, {17, 18, 26, 41, 79}},
    {1.1f, {59, 60, 61, 62, 93}},
    {1.15f, {54}},
    {1.3f, {2, 33, 34, 35, 42, 43, 70, 75, 95, 96}},
    {1.35f, {40, 57, 78, 97}},
    {1.4f, {15, 58}},
    {1.5f, {55, 98, 99}},
    {1.8f, {84}},
    {1.85f, {53}},
    {2.0f, {29, 72}},
    {2.8f, {94}},
};

// Ripple depth limit (types 1 to 96; the rest 10000).
const Row kHamonLimit[] = {
    {12.0f, {12, 13, 14, 79}},
    {15.0f, {10, 11, 65}},
    {17.0f, {27}},
    {20.0f, {9, 31, 67, 68, 77}},
    {26.0f, {37}},
    {27.0f, {1, 28, 44, 45, 76}},
    {30.0f, {18, 26}},
    {34.0f, {24, 25}},
    {35.0f, {38}},
    {40.0f, {15, 17, 23, 32, 41, 63}},
    {45.0f, {59, 60, 61, 62, 93}},
    {50.0f, {55}},
    {55.0f, {75, 95, 96}},
    {60.0f, {54, 57}},
    {80.0f, {2, 29, 33, 35, 40, 42, 43}},
    {100.0f, {72}},
    {110.0f, {58}},
};

}  // namespace

// False means the type has no entry, and TEnemyPiyo::create then makes nothing.
bool piyo(int type, float* t) { return find(kPiyo, type, t); }

bool dead(int type, float* t) { return find(kDead, type, t); }

// Which table holds the type decides the variant. Type 67 misses the small table and is found in
// the middle one, giving variant 1 and 0.6. On a miss neither output is written.
bool walkSmoke(int type, int* variant, float* t) {
  if (find(kWalkSmall, type, t)) {
    *variant = 0;
    return true;
  }
  if (find(kWalkMiddle, type, t)) {
    *variant = 1;
    return true;
  }
  return false;
}

// Returns 1 for middle, 2 for small and 0 for neither, with the factor zeroed beforehand. Type 38
// gives 2 and 1.6; type 34 is in neither table and gives 0 with a factor of 0.
int size(int type, float* t) {
  *t = 0.0f;
  if (type < 1 || type > 99) return 0;
  if (find(kSizeMiddle, type, t)) return 1;
  if (find(kSizeSmall, type, t)) return 2;
  return 0;
}

// A miss makes TEnemyHamonChasePos::create fail, so an armed TEnemyHamon of that type shows no
// ripple.
bool hamon(int type, float* t) { return find(kHamon, type, t); }

float hamonLimit(int type) {
  float limit = 10000.0f;
  // The result of find is not needed, since a miss leaves the default. Type 27 gives 17, while
  // type 84 has no row and keeps 10000.
  if (type >= 1 && type <= 96) find(kHamonLimit, type, &limit);
  return limit;
}

}  // namespace efx::EnemyTables
