// <webgpu/webgpu.h> for third-party code that includes WebGPU under its
// usual name (Dear ImGui's WebGPU back end): the project's own declarations.
#pragma once

#include "vesper/webgpu/webgpu.h"
