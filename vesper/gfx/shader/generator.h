// File: gfx/shader/generator.h
//
// Internal state of the VX WGSL generator: the text pieces that the vertex
// and fragment halves fill while walking one shader config, and the error
// path. In normal use an error is fatal; in checking mode (records read
// from the pipeline cache) the first error is kept and generation goes on
// on bounded data, so a record can be refused before it reaches Dawn.
#pragma once

#include <fmt/format.h>

#include <iterator>
#include <string>

#include "gfx/shader/uniform_info.h"

namespace vesper::gfx::shader::detail {

struct Generator {
  Generator(const ShaderConfig& config, uint8_t alpha_mode, int32_t normal_location, bool checking);

  const ShaderConfig& config;
  UniformInfo info;
  uint8_t alphaMode;
  int32_t normalLocation;
  bool checking;
  std::string error;

  // The pieces of the module.
  std::string structs, uniformMembers, bindings, outputMembers, instanceParam;
  std::string vertexBody1, vertexBody2;
  std::string fragmentHead, fragmentBody, epilogue, outputStruct, returnType;
  uint32_t nextLocation = 0;
  bool hasNormalOutput = false;

  // Fatal "..." on "vesper::gfx::vx", or the kept error in checking mode.
  void fail(std::string message);

  template <typename... Args>
  void emit(std::string& piece, fmt::format_string<Args...> format, Args&&... args) {
    fmt::format_to(std::back_inserter(piece), format, static_cast<Args&&>(args)...);
  }
};

// The fixed function library at the top of every module.
const char* function_library();

void generate_uniform_members(Generator& g);
void generate_vertex(Generator& g);
void generate_fragment(Generator& g);

}  // namespace vesper::gfx::shader::detail
