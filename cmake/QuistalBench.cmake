# An enemy benchmark program: `<target>.cpp` in the calling folder, built
# with the fixture writers the call names (tests/support/<writer>.cpp) and
# run against the game library.
function(quistal_enemy_bench target)
  add_executable(${target} ${target}.cpp)
  foreach(writer IN LISTS ARGN)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/${writer}.cpp)
  endforeach()
  target_link_libraries(${target} PRIVATE game)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/vesper ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES BUILD_RPATH "${QUISTAL_DEPS}/sdl3/lib")
  quistal_warnings(${target})
  quistal_deterministic(${target})
endfunction()
