# Compiler flag sets shared by every target.

# Warnings for the project's own code.
function(quistal_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Game and kit code must compute bit-identical results on every machine:
# signed plain char, wrapping signed overflow, no contraction of floating
# point into fused operations, zeroed locals and no fast-math shortcuts.
set(QUISTAL_DETERMINISM_FLAGS
    -fsigned-char -fwrapv -ffp-contract=off -ftrivial-auto-var-init=zero
    -fno-fast-math)

function(quistal_deterministic target)
  target_compile_options(${target} PRIVATE ${QUISTAL_DETERMINISM_FLAGS})
endfunction()

if(QUISTAL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
