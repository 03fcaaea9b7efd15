// Replacement image loading: decoder choice, separate mip files, format
// support and block alignment, previews, and virtual reads.
#include "gfx/texture/replace/image_loading.h"

#include <gtest/gtest.h>

#include "vesper/gfx/texture/replace/png_builder.h"
#include "vesper/gfx/texture/replace/replace_fixture.h"

namespace vesper::texture {
namespace {

class ImageLoading : public test::ReplaceTest {
 protected:
  LoadRequest file(const std::filesystem::path& path) {
    LoadRequest r;
    r.id = 1;
    r.kind = kKindFile;
    r.file_path = path;
    return r;
  }
  // Sizes are rounded up to whole 4 x 4 blocks of 8 bytes: 102 x 60 gives 26 * 15 * 8 = 3120
  // bytes. The file is therefore complete at sizes that are not aligned, and its refusal below
  // comes from the alignment check and not from missing data.
  static std::vector<uint8_t> bc1_dds(uint32_t w, uint32_t h) {
    test::DdsSpec s;
    s.width = w;
    s.height = h;
    s.pf_flags = 0x4;
    s.fourcc = test::fourcc("DXT1");
    return test::dds_bytes(s, std::vector<uint8_t>(size_t{(w + 3) / 4} * ((h + 3) / 4) * 8));
  }
};

TEST_F(ImageLoading, DecoderByExtension) {
  test::PngSpec s;
  s.width = s.height = 4;
  s.samples.assign(16, 1);
  const auto png = test::png_bytes(s);
  // The two PNG names differ in case from ".png" and from each other, so the extension must be
  // compared without regard to case.
  EXPECT_TRUE(load_file_image(file(write("ROCK.PNG", png))).has_value());
  EXPECT_TRUE(load_file_image(file(write("rock.Png", png))).has_value());
  // The last extension here is ".bak", and the DDS content loads. PNG content under the same kind
  // of name fails, which shows that the name picks the decoder and the content does not.
  EXPECT_TRUE(load_file_image(file(write("rock.dds.bak", rgba_dds(4, 4, 1)))).has_value());
  EXPECT_FALSE(load_file_image(file(write("rock2.dds.bak", png))).has_value());
  EXPECT_EQ(log_.messages("vesper::texture").back(),
            "texture_replacement: failed to load texture " + (dir_ / "rock2.dds.bak").string());
}

TEST_F(ImageLoading, SeparateMipFiles) {
  const auto base = write("base.dds", rgba_dds(16, 8, 1));
  write("base_mip1.dds", rgba_dds(8, 4, 2));
  write("base_mip2.dds", rgba_dds(8, 4, 3));  // should be 4 x 2
  // This file has the right size for level 3, but the search ends at the wrong level 2, so it is
  // not used: a chain cannot have a gap.
  write("base_mip3.dds", rgba_dds(2, 1, 4));
  const auto image = load_file_image(file(base));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->mip_count, 2u);
  EXPECT_EQ(image->pixels.size(), (16u * 8 + 8 * 4) * 4);
  // Level 1 starts right after the 16 * 8 * 4 = 512 bytes of level 0, and its file was filled with
  // 2.
  EXPECT_EQ(image->pixels[16 * 8 * 4], 2);
  // The whole log is compared, so neither the accepted level 1 nor the unused level 3 may add a
  // line.
  EXPECT_EQ(log_.messages("vesper::texture"),
            std::vector<std::string>{"texture_replacement: expected 4x2 for mip " +
                                     (dir_ / "base_mip2.dds").string() + ", got 8x4"});

  // A base that carries its own chain ignores mip files.
  const auto chained = write("chain.dds", rgba_dds(16, 8, 1, 3));
  write("chain_mip1.dds", rgba_dds(8, 4, 2));
  EXPECT_EQ(load_file_image(file(chained))->mip_count, 3u);

  // A mip file holding more levels gives only its first.
  const auto multi = write("multi.dds", rgba_dds(16, 16, 1));
  // The file declares 8, 4, 2 and 1, yet the result grows by just the 8 x 8 level: (256 + 64) * 4
  // = 1280 bytes.
  write("multi_mip1.dds", rgba_dds(8, 8, 2, 4));
  const auto m = load_file_image(file(multi));
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->mip_count, 2u);
  EXPECT_EQ(m->pixels.size(), (16u * 16 + 8 * 8) * 4);
}

TEST_F(ImageLoading, FormatSupportAndAlignment) {
  // The capabilities are shared state consulted at load time, so the same file is refused and then
  // accepted once the flag changes. Set them before the load they should affect.
  gpu::state().caps.bc_compression = false;
  const auto bc1 = write("bc1.dds", bc1_dds(8, 8));
  EXPECT_FALSE(load_file_image(file(bc1)).has_value());
  EXPECT_EQ(log_.messages("vesper::texture").back(),
            "texture_replacement: failed to load texture " + bc1.string() +
                " due to unsupported format: 44");
  gpu::state().caps.bc_compression = true;
  EXPECT_TRUE(load_file_image(file(bc1)).has_value());
  // 60 is a multiple of 4 but 102 is not; one unaligned side is enough for refusal. The same size
  // in RGBA loads below, since that format has no blocks.
  const auto odd = write("odd.dds", bc1_dds(102, 60));
  EXPECT_FALSE(load_file_image(file(odd)).has_value());
  EXPECT_EQ(log_.messages("vesper::texture").back(),
            "texture_replacement: failed to load texture " + odd.string() +
                " because 102x60 is not aligned to 4x4 texel blocks for format 44");
  EXPECT_TRUE(load_file_image(file(write("odd_rgba.dds", rgba_dds(102, 60, 1)))).has_value());
  // A zero side is refused even for a format without blocks, although 0 divides evenly by any
  // block size.
  EXPECT_FALSE(check_block_alignment(WGPUTextureFormat_RGBA8Unorm, 0, 16, "zero"));
  // No ASTC on this device model: refused by format.
  gpu::state().caps.astc_compression = false;
  EXPECT_FALSE(format_usable(WGPUTextureFormat_ASTC4x4Unorm));
}

TEST_F(ImageLoading, Previews) {
  const auto small = load_preview(file(write("s.dds", rgba_dds(64, 64, 1))));
  ASSERT_TRUE(small.has_value());
  EXPECT_TRUE(small->second);
  // The preview limit is 64: the 256 and 128 levels are dropped, seven of nine remain, and the
  // false flag says that the full image is still to be loaded.
  const auto big = load_preview(file(write("b.dds", rgba_dds(256, 256, 1, 9))));
  ASSERT_TRUE(big.has_value());
  EXPECT_FALSE(big->second);
  EXPECT_EQ(big->first.width, 64u);
  EXPECT_EQ(big->first.mip_count, 7u);
  // Without a level of 64 or less there is no preview at all.
  EXPECT_FALSE(load_preview(file(write("one.dds", rgba_dds(256, 256, 1)))).has_value());
  EXPECT_FALSE(load_preview(file(write("p.png", {}))).has_value());
}

// A set of files in memory behind the virtual read callback; the user pointer carries the object
// into the static function. Calls are counted before the lookup, so misses and throws count too.
struct Reader {
  std::map<std::string, std::vector<uint8_t>> files;
  int calls = 0;
  static bool read(void* user, const char* path, std::vector<uint8_t>& out) {
    auto* self = static_cast<Reader*>(user);
    ++self->calls;
    if (std::string(path) == "packs/throw.dds") throw std::runtime_error("boom");
    const auto it = self->files.find(path);
    if (it == self->files.end()) return false;
    out = it->second;
    return true;
  }
};

TEST_F(ImageLoading, VirtualReads) {
  Reader reader;
  reader.files["packs/rock.dds"] = rgba_dds(8, 8, 1);
  reader.files["packs/rock_mip1.dds"] = rgba_dds(4, 4, 2);
  LoadRequest r;
  r.kind = kKindVirtual;
  r.read = Reader::read;
  r.user = &reader;
  r.read_state = std::make_shared<VirtualReadState>();
  r.virtual_path = "packs/rock.dds";
  const auto image = load_virtual_image(r);
  ASSERT_TRUE(image.has_value());
  // Level 1 was found beside the base by its name, and the first failed read, for level 2, ended
  // the search without an error.
  EXPECT_EQ(image->mip_count, 2u);
  EXPECT_EQ(reader.calls, 3);  // base, mip 1, missing mip 2

  r.virtual_path = "packs/throw.dds";
  EXPECT_FALSE(load_virtual_image(r).has_value());
  const auto lines = log_.messages("vesper::texture");
  // The successful load above logged nothing, not even for the missing level 2, so both lines
  // belong to the throwing read.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "texture_replacement: virtual read callback threw for packs/throw.dds");

  // A closed state refuses at once.
  r.read_state->closed = true;
  r.virtual_path = "packs/rock.dds";
  std::vector<uint8_t> out;
  EXPECT_FALSE(invoke_virtual_read(r.read_state, r.read, r.user, r.virtual_path, out));
  // Three reads for the first load and one that threw. The refused call did not reach the
  // callback.
  EXPECT_EQ(reader.calls, 4);
}

}  // namespace
}  // namespace vesper::texture
