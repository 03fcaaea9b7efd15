# Compiler flag sets shared by every target.

# Warnings for the project's own code.
function(quistal_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  # g++ 12 at -O3 (the Release builds of the benchmarks) reports overlapping
  # copies inside std::string's own concatenation that cannot happen (its
  # bug 105651).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Wno-restrict>)
  endif()
endfunction()

# Game and kit code must compute bit-identical results on every machine:
# signed plain char, wrapping signed overflow, no contraction of floating
# point into fused operations, zeroed locals and no fast-math shortcuts.
set(QUISTAL_DETERMINISM_FLAGS -fsigned-char -fwrapv -ffp-contract=off -fno-fast-math)
# Zeroed locals: g++ takes the flag as it is; clang 14 (used only for the
# fuzzing builds) wants it acknowledged as experimental.
list(APPEND QUISTAL_DETERMINISM_FLAGS -ftrivial-auto-var-init=zero)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
  list(APPEND QUISTAL_DETERMINISM_FLAGS
       -enable-trivial-auto-var-init-zero-knowing-it-will-be-removed-from-clang)
endif()

function(quistal_deterministic target)
  target_compile_options(${target} PRIVATE ${QUISTAL_DETERMINISM_FLAGS})
endfunction()

# The tree is position-independent; without this flag every exported
# function could be replaced at load time, so small helpers called across
# files of one library are never inlined.
add_compile_options(-fno-semantic-interposition)

if(QUISTAL_SANITIZE)
  # -O1 and line tables only: the sanitizer tree builds in about half the
  # time, and reports still name files and lines.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -O1 -g1)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer builds (scripts/tsan-texture-replace) instrument the
# whole tree for data races; not combinable with QUISTAL_SANITIZE.
if(QUISTAL_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Fuzzing builds instrument every library for coverage, so that libFuzzer
# is guided by the code a target calls and not only by the target itself.
if(QUISTAL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
