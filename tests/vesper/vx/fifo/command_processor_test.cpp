// The decode loop: consumption, draw-done stops, bounded reads,
// unrecognised opcodes and subcommands, indexed XF loads.
#include "vx/fifo/command_processor.h"

#include <gtest/gtest.h>

#include <cstring>

#include "decode_fixture.h"

namespace vesper::vx {
namespace {

using cmd::StreamBuilder;
using test::DecodeTest;

// Feeds hand-built streams to the decode loop through its two entry points. command_processor()
// packs the consumed byte count into the low 32 bits and the draw-done flag into bit 32, and
// malformed input is fatal there. decode_commands() returns the same facts as a structure with an
// optional error, which the fixture's run helpers use. Effects are checked in the emulated state
// and in the captured log.
class CommandProcessorTest : public DecodeTest {};

TEST_F(CommandProcessorTest, EmptyStretchConsumesNothing) {
  EXPECT_EQ(cmd::command_processor(nullptr, 0), 0u);
}

// The low three bits of an opcode byte do not select the command, so 0 to 7 all act as a NOP: 8 +
// 100 bytes are consumed.
TEST_F(CommandProcessorTest, NopsAndLowOpcodeBitsAreConsumedWhole) {
  StreamBuilder s;
  for (uint8_t op = 0; op < 8; ++op) s.u8(op);
  for (int i = 0; i < 100; ++i) s.nop();
  EXPECT_EQ(cmd::command_processor(s.data(), s.size()), s.size());
}

TEST_F(CommandProcessorTest, DrawDoneStopsRightAfterTheToken) {
  StreamBuilder s;
  s.nop().bp(BP_REG_DRAW_DONE_ID, 0).nop().nop();
  // One NOP plus a five-byte register write makes 6; the two trailing NOPs stay for the next run.
  EXPECT_EQ(cmd::command_processor(s.data(), s.size()), (1ull << 32) | 6);
  StreamBuilder last;
  last.nop().bp(BP_REG_DRAW_DONE_ID, 0);
  // The flag must be set even when no bytes follow the token, so a full consumed count cannot
  // stand in for it.
  EXPECT_EQ(cmd::command_processor(last.data(), last.size()), (1ull << 32) | last.size());
}

TEST_F(CommandProcessorTest, TruncatedCommandsAreReportedNotReadPast) {
  struct Row {
    const char* why;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  // Offsets count from the start of the stream. In the XF row the count field 1 means two words,
  // so 8 bytes are needed after the five-byte header and only 4 remain.
  const Row rows[] = {
      {"call with 7 of 8 operand bytes", {0x40, 1, 2, 3, 4, 5, 6, 7},
       "Reader overrun: need 8 bytes at offset 1, have 7"},
      {"CP write without its value", {0x08, 0x50, 0, 0},
       "Reader overrun: need 4 bytes at offset 2, have 2"},
      {"XF header promising 2 words, 1 present", {0x10, 0x00, 0x01, 0x10, 0x09, 0, 0, 0, 1},
       "Reader overrun: need 8 bytes at offset 5, have 4"},
      {"BP write cut after the opcode", {0x61}, "Reader overrun: need 4 bytes at offset 1, have 0"},
      {"escape without subcommand", {0x50, 0x00},
       "Reader overrun: need 2 bytes at offset 1, have 1"},
      {"texture object cut short", {0x50, 0x00, 0x30, 0x00, 0, 0},
       "Reader overrun: need 8 bytes at offset 4, have 2"},
  };
  for (const Row& row : rows) {
    const cmd::RunResult r = cmd::decode_commands(row.bytes.data(), static_cast<uint32_t>(row.bytes.size()));
    ASSERT_TRUE(r.error.has_value()) << row.why;
    EXPECT_STREQ(r.error->module, "vesper::reader") << row.why;
    EXPECT_EQ(r.error->message, row.message) << row.why;
  }
}

TEST_F(CommandProcessorTest, UnrecognisedOpcodeIsDumpedAndRefused) {
  const uint8_t bytes[] = {0x00, 0x00, 0x1B, 0x00, 0x00, 0x00};
  const cmd::RunResult r = cmd::decode_commands(bytes, sizeof bytes);
  ASSERT_TRUE(r.error.has_value());
  // The position includes the two NOPs already decoded, and the dump brackets the offending byte.
  EXPECT_EQ(r.error->message, "command_processor: unknown opcode 0x1B at pos 2");
  EXPECT_TRUE(logged("  hex dump (pos 0-5): 00 00[1b] 00 00 00"));
  for (uint8_t op : {0x18, 0x58, 0x68, 0x70, 0x78}) {
    EXPECT_TRUE(cmd::decode_commands(&op, 1).error.has_value()) << int(op);
  }
}

// The length of an unknown payload cannot be known, so only the opcode and the two-byte subcommand
// are consumed and decoding resumes right behind them.
TEST_F(CommandProcessorTest, UnrecognisedSubcommandLeavesItsPayloadAsCommands) {
  StreamBuilder s;
  s.escape(0x0025).bp(BP_REG_Z_MODE_ID, 0x17);
  run_ok(s);
  EXPECT_TRUE(logged("Unknown Vesper subcommand: 0025"));
  // 0x17 is test bit 1, function 3 << 1 and update bit 0x10.
  EXPECT_EQ(state().depth_func, 3u);  // the BP write after it was decoded
}

TEST_F(CommandProcessorTest, NestedDisplayListCallIsSkipped) {
  StreamBuilder s;
  // The address 0x1234 is never followed; the call's eight operand bytes are consumed so that the
  // next command stays aligned.
  s.u8(0x40).u32(0x1234).u32(0x20).bp(BP_REG_Z_MODE_ID, 1);
  run_ok(s);
  EXPECT_TRUE(logged("Ignoring nested VX_CMD_CALL_DL"));
  EXPECT_EQ(state().depth_test, 1);
}

// Six words are sent with a count field of 5. The first is half the viewport width, so 160 decodes
// to 320.
TEST_F(CommandProcessorTest, XfHeaderCountCarriesCountPlusOneWords) {
  StreamBuilder s;
  s.xf_floats(0x101A, {160, -120, 16777215, 340 + 160, 340 + 120, 16777215});
  ASSERT_EQ(s.size(), 5u + 24u);
  run_ok(s);
  EXPECT_FLOAT_EQ(state().game_viewport[2], 320);
  StreamBuilder zero;
  zero.xf(0x0000, {0x3F800000});  // one word for address 0
  ASSERT_EQ(zero.size(), 9u);
  run_ok(zero);
  EXPECT_FLOAT_EQ(state().pos_nrm_mtx[0].pos[0], 1.0f);
}

TEST_F(CommandProcessorTest, IndexedLoadReadsStrideTimesIndex) {
  // Array 12 (VX_POS_MTX_ARRAY) of 192 bytes: 4 matrices of 48 bytes.
  std::vector<float> host(48);
  // Each float equals its own index, so the loaded values reveal where the read began.
  for (size_t i = 0; i < host.size(); ++i) host[i] = static_cast<float>(i);
  StreamBuilder s;
  s.array_base(12, reinterpret_cast<uintptr_t>(host.data()), 192, true);
  s.cp(CP_REG_ARRAYSTRIDE_ID + 12, 48);
  // Index 3 times stride 48 is byte 144, or float 36. XF address 0x00C is 12 words in, the start
  // of position matrix 1.
  s.indexed_load(VX_CMD_LOAD_INDX_A, 3, 12, 0x00C);
  run_ok(s);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(state().pos_nrm_mtx[1].pos[i], 36.0f + i) << i;
}

TEST_F(CommandProcessorTest, IndexedLoadSwapsBigEndianArrays) {
  const uint8_t big_endian_one[4] = {0x3F, 0x80, 0x00, 0x00};
  StreamBuilder s;
  // The last argument false marks the data as big-endian, so 3F 80 00 00 must be swapped on a
  // little-endian host to read as 1.0. No stride is set because index 0 does not depend on it.
  s.array_base(13, reinterpret_cast<uintptr_t>(big_endian_one), 4, false);
  s.indexed_load(VX_CMD_LOAD_INDX_B, 0, 1, 0x400);
  run_ok(s);
  EXPECT_EQ(state().pos_nrm_mtx[0].nrm[0], 1.0f);
}

// The load starts inside the array but ends at 144 + 48 = 192, past its 160 bytes. The message
// gives the attribute number, 9 above the CP array number 12.
TEST_F(CommandProcessorTest, IndexedLoadOutsideItsArrayIsRefused) {
  std::vector<uint8_t> host(160);
  StreamBuilder outside;
  outside.array_base(12, reinterpret_cast<uintptr_t>(host.data()), 160, true);
  outside.cp(CP_REG_ARRAYSTRIDE_ID + 12, 48);
  outside.indexed_load(VX_CMD_LOAD_INDX_A, 3, 12, 0);
  cmd::RunResult r = run(outside);
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->message, "indexed XF load outside array 21: offset=144, size=48, array size=160");

  // Array 24 never received a base address in this test, so the load is refused before there is
  // memory to read.
  StreamBuilder unmapped;
  unmapped.indexed_load(VX_CMD_LOAD_INDX_D, 0, 1, 0x600);
  r = run(unmapped);
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->message, "indexed XF load from unmapped array 24");
}

TEST_F(CommandProcessorTest, PackedFormIsFatalOnMalformedStreams) {
  // The capturing callback only stores lines in memory, whereas EXPECT_DEATH matches what the
  // child process writes to stderr.
  set_log_callback(nullptr);
  const uint8_t bytes[] = {0x78};
  EXPECT_DEATH(cmd::command_processor(bytes, 1), "unknown opcode 0x78 at pos 0");
}

}  // namespace
}  // namespace vesper::vx
