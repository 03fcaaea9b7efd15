# Dawn (WebGPU) from the prebuilt libwebgpu_wrapper.so that scripts/setup
# unpacks into the dependency cache. The file has no SONAME, so the linker
# records its bare name and finds it through the build rpath. The project
# declares the C interface itself (vesper/include/vesper/webgpu/webgpu.h).
set(QUISTAL_DAWN_DIR "${QUISTAL_DEPS}/dawn" CACHE PATH "Folder holding libwebgpu_wrapper.so")
set(QUISTAL_DAWN_LIBRARY "${QUISTAL_DAWN_DIR}/libwebgpu_wrapper.so")
if(NOT EXISTS "${QUISTAL_DAWN_LIBRARY}")
  message(FATAL_ERROR "Dawn not found at ${QUISTAL_DAWN_LIBRARY}; run scripts/setup")
endif()

add_library(dawn SHARED IMPORTED GLOBAL)
set_target_properties(dawn PROPERTIES
  IMPORTED_LOCATION "${QUISTAL_DAWN_LIBRARY}"
  IMPORTED_NO_SONAME TRUE)

# Every executable that links Dawn finds it in the cache while it runs from
# the build tree.
list(APPEND CMAKE_BUILD_RPATH "${QUISTAL_DAWN_DIR}")
