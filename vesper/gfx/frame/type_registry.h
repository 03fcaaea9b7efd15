// The registries of custom draw types and encoder task types: the
// extension point for layers that put their own WebGPU work into a frame.
// A type handle holds the slot index in its low 32 bits and the slot's
// generation in its high 32 bits; 0 is never valid. Any thread (one mutex
// for both registries).
#pragma once

#include <cstdint>
#include <optional>

#include "gfx/frame/frame_packet.h"

namespace vesper::gfx {

struct EncoderContext {
  WGPUDevice device = nullptr;
  WGPUQueue queue = nullptr;
  WGPUBuffer vertex_buffer = nullptr, index_buffer = nullptr, uniform_buffer = nullptr,
             storage_buffer = nullptr;
};
struct DrawContext {
  EncoderContext encoder;
  RenderTargetLayout layout;
};
struct CompletionContext {
  WGPUDevice device = nullptr;
  WGPUQueue queue = nullptr;
};

using CustomDrawFunction = void (*)(const DrawContext* context, WGPURenderPassEncoder pass,
                                    const void* payload, uint32_t size, void* user_data);
using EncoderTaskFunction = void (*)(const EncoderContext* context, WGPUCommandEncoder encoder,
                                     const void* payload, uint32_t size, void* user_data);
using CompletionFunction = void (*)(const CompletionContext* context, const void* payload,
                                    uint32_t size, void* user_data);

struct DrawTypeDescriptor {
  const char* name = nullptr;
  CustomDrawFunction draw = nullptr;
  void* user_data = nullptr;
};
struct EncoderTaskTypeDescriptor {
  const char* name = nullptr;
  EncoderTaskFunction execute = nullptr;
  void* user_data = nullptr;
  CompletionFunction completion = nullptr;
};

struct DrawType {
  CustomDrawFunction draw = nullptr;
  void* user_data = nullptr;
};
struct EncoderTaskType {
  EncoderTaskFunction execute = nullptr;
  void* user_data = nullptr;
  CompletionFunction completion = nullptr;
};

uint64_t register_draw_type(const DrawTypeDescriptor& descriptor);
void unregister_draw_type(uint64_t handle);
uint64_t register_encoder_task_type(const EncoderTaskTypeDescriptor& descriptor);
void unregister_encoder_task_type(uint64_t handle);
std::optional<DrawType> find_draw_type(uint64_t handle);
std::optional<EncoderTaskType> find_encoder_task_type(uint64_t handle);
// Empties both registries and their free lists.
void clear_type_registries();

}  // namespace vesper::gfx
