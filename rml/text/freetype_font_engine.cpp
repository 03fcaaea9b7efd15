// FreeType faces with HarfBuzz shaping. A face file stays in memory; every
// weight of a variable face gets its own FT_Face instance, so switching
// weights never disturbs another run's state.
#include "rml/freetype_font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

#include <fmt/format.h>

namespace qstl::rml {
namespace {

constexpr FT_ULong kWght = FT_MAKE_TAG('w', 'g', 'h', 't');

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Decodes one UTF-8 code point at `i`; malformed bytes read as U+FFFD.
uint32_t decode_utf8(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  if (extra < 0) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
  size_t start = i++;
  for (int k = 0; k < extra; ++k, ++i) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      i = start + 1;
      return 0xFFFD;
    }
    cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  }
  return cp;
}

}  // namespace

struct FreeTypeFontEngine::Impl {
  struct Instance {
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    float size = -1;
  };
  struct Face {
    std::string family;
    std::vector<uint8_t> data;
    bool variable = false;
    float min_weight = 400, max_weight = 400, default_weight = 400;
    std::map<int, Instance> instances;  // by weight
  };

  FT_Library library = nullptr;
  std::vector<Face> faces;
  int fallback = -1;
  std::unordered_map<std::string, float> width_cache;
  // Rendered glyphs by face, weight, size and glyph (null: none renders):
  // a UI picture is painted anew whenever it is compared, with the same
  // glyphs each time.
  std::map<std::tuple<int, int, float, uint32_t>, std::optional<GlyphBitmap>> glyph_cache;

  ~Impl() {
    for (Face& f : faces) {
      for (auto& [w, inst] : f.instances) {
        if (inst.font != nullptr) hb_font_destroy(inst.font);
        if (inst.face != nullptr) FT_Done_Face(inst.face);
      }
    }
    if (library != nullptr) FT_Done_FreeType(library);
  }

  int find_face(const std::string& families) {
    size_t start = 0;
    while (start <= families.size()) {
      size_t comma = families.find(',', start);
      std::string name = families.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      for (size_t i = 0; i < faces.size(); ++i) {
        if (faces[i].family == name) return static_cast<int>(i);
      }
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return fallback >= 0 ? fallback : (faces.empty() ? -1 : 0);
  }

  Instance* instance(int index, int weight, float size) {
    if (index < 0 || index >= static_cast<int>(faces.size())) return nullptr;
    Face& f = faces[static_cast<size_t>(index)];
    int w = f.variable ? static_cast<int>(std::clamp(static_cast<float>(weight), f.min_weight, f.max_weight)) : 400;
    Instance& inst = f.instances[w];
    if (inst.face == nullptr) {
      if (FT_New_Memory_Face(library, f.data.data(), static_cast<FT_Long>(f.data.size()), 0, &inst.face) != 0) {
        inst.face = nullptr;
        return nullptr;
      }
      if (f.variable) {
        FT_MM_Var* mm = nullptr;
        if (FT_Get_MM_Var(inst.face, &mm) == 0) {
          std::vector<FT_Fixed> coords(mm->num_axis);
          for (FT_UInt a = 0; a < mm->num_axis; ++a) {
            coords[a] = mm->axis[a].tag == kWght ? static_cast<FT_Fixed>(w) * 65536 : mm->axis[a].def;
          }
          FT_Set_Var_Design_Coordinates(inst.face, mm->num_axis, coords.data());
          FT_Done_MM_Var(library, mm);
        }
      }
      inst.font = hb_ft_font_create_referenced(inst.face);
    }
    if (inst.size != size) {
      FT_Set_Char_Size(inst.face, 0, static_cast<FT_F26Dot6>(std::lround(std::max(size, 1.0f) * 64.0f)), 72, 72);
      hb_ft_font_changed(inst.font);
      inst.size = size;
    }
    return &inst;
  }

  bool has_char(int index, uint32_t cp) {
    Instance* inst = instance(index, 400, 16);
    return inst != nullptr && FT_Get_Char_Index(inst->face, cp) != 0;
  }
};

FreeTypeFontEngine::FreeTypeFontEngine() : impl_(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&impl_->library) != 0) impl_->library = nullptr;
}

FreeTypeFontEngine::~FreeTypeFontEngine() = default;

int FreeTypeFontEngine::face_count() const { return static_cast<int>(impl_->faces.size()); }

bool FreeTypeFontEngine::LoadFace(const std::string& path, const std::string& family, bool fallback,
                                  std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error != nullptr) *error = fmt::format("font '{}' could not be opened", path);
    return false;
  }
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string inner;
  if (!LoadFaceFromMemory(std::move(data), family, fallback, &inner)) {
    if (error != nullptr) *error = fmt::format("font '{}': {}", path, inner);
    return false;
  }
  return true;
}

bool FreeTypeFontEngine::LoadFaceFromMemory(std::vector<uint8_t> data, const std::string& family, bool fallback,
                                            std::string* error) {
  if (impl_->library == nullptr) {
    if (error != nullptr) *error = "FreeType did not start";
    return false;
  }
  Impl::Face face;
  face.family = lower(family);
  face.data = std::move(data);
  FT_Face probe = nullptr;
  if (face.data.empty() ||
      FT_New_Memory_Face(impl_->library, face.data.data(), static_cast<FT_Long>(face.data.size()), 0, &probe) != 0) {
    if (error != nullptr) *error = "not a font file FreeType reads";
    return false;
  }
  if (!FT_IS_SCALABLE(probe)) {
    FT_Done_Face(probe);
    if (error != nullptr) *error = "not a scalable font";
    return false;
  }
  FT_MM_Var* mm = nullptr;
  if (FT_HAS_MULTIPLE_MASTERS(probe) && FT_Get_MM_Var(probe, &mm) == 0) {
    for (FT_UInt a = 0; a < mm->num_axis; ++a) {
      if (mm->axis[a].tag != kWght) continue;
      face.variable = true;
      face.min_weight = static_cast<float>(mm->axis[a].minimum) / 65536.0f;
      face.max_weight = static_cast<float>(mm->axis[a].maximum) / 65536.0f;
      face.default_weight = static_cast<float>(mm->axis[a].def) / 65536.0f;
    }
    FT_Done_MM_Var(impl_->library, mm);
  }
  FT_Done_Face(probe);
  impl_->faces.push_back(std::move(face));
  if (fallback && impl_->fallback < 0) impl_->fallback = static_cast<int>(impl_->faces.size()) - 1;
  impl_->width_cache.clear();
  return true;
}

std::pair<float, float> FreeTypeFontEngine::weight_range(int face) const {
  if (face < 0 || face >= face_count()) return {400, 400};
  const Impl::Face& f = impl_->faces[static_cast<size_t>(face)];
  return {f.min_weight, f.max_weight};
}

FontMetrics FreeTypeFontEngine::metrics(const FontKey& key) {
  Impl::Instance* inst = impl_->instance(impl_->find_face(key.family), key.weight, key.size);
  if (inst == nullptr) return {0.8f * key.size, 0.2f * key.size, 0.0f};
  const FT_Size_Metrics& m = inst->face->size->metrics;
  float ascent = static_cast<float>(m.ascender) / 64.0f;
  float descent = -static_cast<float>(m.descender) / 64.0f;
  float height = static_cast<float>(m.height) / 64.0f;
  return {ascent, descent, std::max(0.0f, height - ascent - descent)};
}

std::vector<ShapedGlyph> FreeTypeFontEngine::shape(const FontKey& key, std::string_view text) {
  std::vector<ShapedGlyph> out;
  int primary = impl_->find_face(key.family);
  if (primary < 0 || text.empty()) return out;
  // Split the run where the primary face lacks a code point and the
  // fallback face has it.
  struct Segment {
    size_t begin, end;
    int face;
  };
  std::vector<Segment> segments;
  for (size_t i = 0; i < text.size();) {
    size_t start = i;
    uint32_t cp = decode_utf8(text, i);
    int face = primary;
    if (impl_->fallback >= 0 && impl_->fallback != primary && !impl_->has_char(primary, cp) &&
        impl_->has_char(impl_->fallback, cp)) {
      face = impl_->fallback;
    }
    if (!segments.empty() && segments.back().face == face) segments.back().end = i;
    else segments.push_back({start, i, face});
  }
  float pen = 0;
  hb_buffer_t* buffer = hb_buffer_create();
  for (const Segment& seg : segments) {
    Impl::Instance* inst = impl_->instance(seg.face, key.weight, key.size);
    if (inst == nullptr) continue;
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(seg.begin),
                       static_cast<int>(seg.end - seg.begin));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(inst->font, buffer, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned g = 0; g < count; ++g) {
      ShapedGlyph sg;
      sg.glyph = info[g].codepoint;
      sg.face = seg.face;
      sg.x = pen + static_cast<float>(pos[g].x_offset) / 64.0f;
      sg.y_offset = static_cast<float>(pos[g].y_offset) / 64.0f;
      sg.advance = static_cast<float>(pos[g].x_advance) / 64.0f;
      sg.cluster = info[g].cluster;
      pen += sg.advance;
      out.push_back(sg);
    }
  }
  hb_buffer_destroy(buffer);
  return out;
}

float FreeTypeFontEngine::measure(const FontKey& key, std::string_view text) {
  std::string cache_key = fmt::format("{}|{}|{}|{}", key.family, key.weight, key.size, text);
  if (auto it = impl_->width_cache.find(cache_key); it != impl_->width_cache.end()) return it->second;
  float width = 0;
  for (const ShapedGlyph& g : shape(key, text)) width += g.advance;
  if (impl_->width_cache.size() > 65536) impl_->width_cache.clear();
  impl_->width_cache.emplace(std::move(cache_key), width);
  return width;
}

bool FreeTypeFontEngine::render_glyph(const FontKey& key, int face, uint32_t glyph, GlyphBitmap& out) {
  auto cache_key = std::make_tuple(face, key.weight, key.size, glyph);
  if (auto it = impl_->glyph_cache.find(cache_key); it != impl_->glyph_cache.end()) {
    if (!it->second) return false;
    out = *it->second;
    return true;
  }
  if (impl_->glyph_cache.size() > 8192) impl_->glyph_cache.clear();
  std::optional<GlyphBitmap>& cached = impl_->glyph_cache[cache_key];
  if (!render_glyph_uncached(key, face, glyph, out)) return false;
  cached = out;
  return true;
}

bool FreeTypeFontEngine::render_glyph_uncached(const FontKey& key, int face, uint32_t glyph, GlyphBitmap& out) {
  Impl::Instance* inst = impl_->instance(face, key.weight, key.size);
  if (inst == nullptr) return false;
  if (FT_Load_Glyph(inst->face, glyph, FT_LOAD_RENDER) != 0) return false;
  FT_GlyphSlot slot = inst->face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.alpha.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    std::copy(row, row + out.width, out.alpha.begin() + static_cast<ptrdiff_t>(y) * out.width);
  }
  return true;
}

}  // namespace qstl::rml
