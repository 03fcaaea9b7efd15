# Dear ImGui from the unpacked source package in the dependency cache, with
# its SDL3 platform back end, its SDL renderer and WebGPU (Dawn flavour)
# renderer back ends and FreeType font rasterisation. The WebGPU back end
# includes <webgpu/webgpu.h>; the project's own declarations answer it.
set(QUISTAL_IMGUI_DIR "${QUISTAL_DEPS}/imgui" CACHE PATH "Dear ImGui source folder")
if(NOT EXISTS "${QUISTAL_IMGUI_DIR}/imgui.cpp")
  message(FATAL_ERROR "Dear ImGui sources not found in ${QUISTAL_IMGUI_DIR}; run scripts/setup")
endif()
find_package(Freetype REQUIRED)

add_library(imgui STATIC
  ${QUISTAL_IMGUI_DIR}/imgui.cpp
  ${QUISTAL_IMGUI_DIR}/imgui_draw.cpp
  ${QUISTAL_IMGUI_DIR}/imgui_tables.cpp
  ${QUISTAL_IMGUI_DIR}/imgui_widgets.cpp
  ${QUISTAL_IMGUI_DIR}/backends/imgui_impl_sdl3.cpp
  ${QUISTAL_IMGUI_DIR}/backends/imgui_impl_sdlrenderer3.cpp
  ${QUISTAL_IMGUI_DIR}/backends/imgui_impl_wgpu.cpp
  ${QUISTAL_IMGUI_DIR}/misc/freetype/imgui_freetype.cpp)
target_include_directories(imgui SYSTEM PUBLIC
  ${QUISTAL_IMGUI_DIR}
  ${QUISTAL_IMGUI_DIR}/backends
  ${QUISTAL_IMGUI_DIR}/misc/freetype
  ${CMAKE_SOURCE_DIR}/vesper/webgpu/include
  ${CMAKE_SOURCE_DIR}/vesper/include)
target_compile_definitions(imgui PUBLIC IMGUI_ENABLE_FREETYPE IMGUI_IMPL_WEBGPU_BACKEND_DAWN)
target_link_libraries(imgui PUBLIC SDL3::SDL3 Freetype::Freetype PRIVATE dawn)
