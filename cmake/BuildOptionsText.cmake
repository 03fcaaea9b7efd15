# The text that describes how the game code is compiled, as the program's
# build identity hashes it: "<compiler> <version>|options=<flags>|defines=
# <definitions>|musl_math=ON|zero_init=ON". It is made from the very flags
# the game libraries get (the determinism set, the tree's compile options,
# the build type's flags and the include folders relative to the source
# tree), so a change to any of them changes the identity while a rebuild
# with the same settings keeps it. Written to a generated header that the
# identity and its test both read.
function(quistal_build_options_text out_dir)
  set(options ${QUISTAL_DETERMINISM_FLAGS})
  get_directory_property(tree_options DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_OPTIONS)
  list(APPEND options ${tree_options})
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}")
  list(APPEND options ${flags} -std=c++${CMAKE_CXX_STANDARD} -Isrc -Iinclude)
  list(JOIN options ";" options_text)
  # The game code's own definitions (it has none today) after the target
  # platform.
  set(defines "QSTL_PLATFORM=${CMAKE_SYSTEM_NAME}")
  get_target_property(game_defines game COMPILE_DEFINITIONS)
  if(game_defines)
    list(APPEND defines ${game_defines})
  endif()
  list(JOIN defines ";" defines_text)
  set(text "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}|options=${options_text}|defines=${defines_text}|musl_math=ON|zero_init=ON")
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(QUISTAL_BUILD_OPTIONS_TEXT "${text}")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/build_options_text.h.in ${out_dir}/qstl_build_options.h @ONLY)
endfunction()
