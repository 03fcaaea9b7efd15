// The replacement folder scan: which files register and in what order,
// the dump folder left out, folder links followed without looping, and
// entries whose status cannot be read logged instead of thrown.
#include <gtest/gtest.h>
#include <unistd.h>

#include "vesper/gfx/texture/replace/png_builder.h"
#include "vesper/gfx/texture/replace/replace_fixture.h"

namespace vesper::texture {
namespace {

class ScanTest : public test::ReplaceTest {
 protected:
  // Which file a key resolves to: the label of its loaded texture.
  std::string winner_label(const ReplacementKey& key) {
    const LookupResult first = lookup_by_key(gfx::TexObj{}, key);
    if (first.texture) return first.texture->label;
    EXPECT_TRUE(wait_for_completions(first.registration_id, 1, 10000));
    pump();
    const LookupResult r = lookup_by_key(gfx::TexObj{}, key);
    return r.texture ? r.texture->label : "<none>";
  }
  std::vector<uint8_t> dds8() { return rgba_dds(8, 8, 0xFFFFFFFF); }
  static std::vector<uint8_t> png8() {
    test::PngSpec s;
    s.width = s.height = 8;
    s.samples.assign(64, 9);
    return test::png_bytes(s);
  }
};

const ReplacementKey kKey{0xAB, 0, 8, 8, 14, false};

TEST_F(ScanTest, OrderAndFiltering) {
  const auto root = dir_ / "packs";
  write("packs/a/tex1_8x8_ab_14.png", png8());
  write("packs/B/tex1_8x8_ab_14.dds", dds8());
  write("packs/tex1_8x8_cd_14.dds", dds8());
  write("packs/tex1_8x8_cd_14.png", dds8());
  write("packs/tex1_8x8_ab_14_mip1.dds", dds8());
  write("packs/notes.txt", {});
  write("packs/tex1_8x8_ab_14.DDS.bak", dds8());
  write("packs/TEX1_8x8_ef_14.dds", dds8());
  const std::vector<RegistrationHandle> handles = scan_directory(root, 0);
  ASSERT_EQ(handles.size(), 2u);
  // a/ sorts before B/ ignoring case; the DDS before the PNG of one name.
  EXPECT_EQ(winner_label(kKey), "TextureReplacement tex1_8x8_ab_14.png");
  const auto lines = log_.messages("vesper::texture");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Loaded 2 texture replacement registrations from " + root.string());
  EXPECT_EQ(registry_stats().registrations, 2u);

  // The registered files are exactly a/…png and the root's …cd_14.dds.
  const ReplacementKey cd{0xCD, 0, 8, 8, 14, false};
  EXPECT_EQ(winner_label(cd), "TextureReplacement tex1_8x8_cd_14.dds");
}

TEST_F(ScanTest, SubfolderBeforeRootFileOfTheSameKey) {
  write("packs/tex1_8x8_ab_14.dds", rgba_dds(8, 8, 1));
  write("packs/a_first/tex1_8x8_ab_14.png", png8());
  const auto handles = scan_directory(dir_ / "packs", 0);
  ASSERT_EQ(handles.size(), 1u);
  // "a_first" sorts before "tex1_…": the subfolder's file is registered.
  EXPECT_EQ(winner_label(kKey), "TextureReplacement tex1_8x8_ab_14.png");
  unregister_all(handles);
  const auto again = scan_directory(dir_ / "packs", 0);
  ASSERT_EQ(again.size(), 1u);
}

TEST_F(ScanTest, EmptyAndMissingRootsAndLoadDirectory) {
  const auto root = dir_ / "new" / "folder";
  EXPECT_TRUE(scan_directory(root, 0).empty());
  EXPECT_TRUE(std::filesystem::is_directory(root));
  EXPECT_EQ(log_.messages("vesper::texture").back(),
            "Loaded 0 texture replacement registrations from " + root.string());
  EXPECT_TRUE(scan_directory({}, 0).empty());

  write("new/folder/tex1_8x8_ab_14.dds", dds8());
  std::vector<RegistrationHandle> handles;
  load_directory(root, handles, 0);
  load_directory(root, handles, 0);
  EXPECT_EQ(handles.size(), 1u);
  EXPECT_EQ(registry_stats().registrations, 1u);
}

TEST_F(ScanTest, DumpFolderIsLeftOut) {
  set_dumps(true);
  const auto root = dir_ / "config";
  write("config/texture_dumps/tex1_8x8_ab_14.dds", dds8());
  write("config/TEXTURE_DUMPS/x/tex1_8x8_cd_14.dds", dds8());
  write("config/mine/tex1_8x8_ef_14.dds", dds8());
  const auto handles = scan_directory(root, 0);
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(handles[0].key.key.texture_hash, 0xEFu);
}

TEST_F(ScanTest, LinkLoopsEndAndBrokenEntriesAreLogged) {
  const auto root = dir_ / "packs";
  write("packs/sub/tex1_8x8_ab_14.dds", dds8());
  // sub/loop points back at the root; sub/self at itself (status fails
  // with too many levels of links); sub/gone at nothing.
  std::filesystem::create_directory_symlink(root, root / "sub" / "loop");
  std::filesystem::create_symlink(root / "sub" / "self", root / "sub" / "self");
  std::filesystem::create_symlink(root / "nowhere", root / "sub" / "gone");
  // A second route to the same folder is followed once.
  std::filesystem::create_directory_symlink(root / "sub", root / "alias");
  std::vector<RegistrationHandle> handles;
  EXPECT_NO_THROW(handles = scan_directory(root, 0));
  EXPECT_EQ(handles.size(), 1u);
  bool logged_self = false;
  for (const auto& line : log_.messages("vesper::texture")) {
    if (line.find("self") != std::string::npos) logged_self = true;
  }
  EXPECT_TRUE(logged_self);
}

TEST_F(ScanTest, DeepFoldersStopAtTheDepthCap) {
  std::filesystem::path deep = "packs";
  for (int i = 0; i < 40; ++i) deep /= "d";
  write(deep / "tex1_8x8_ab_14.dds", dds8());
  write("packs/d/tex1_8x8_cd_14.dds", dds8());
  const auto handles = scan_directory(dir_ / "packs", 0);
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(handles[0].key.key.texture_hash, 0xCDu);
}

}  // namespace
}  // namespace vesper::texture
