# musl's math routines as a static library whose symbols carry a "musl_"
# prefix, so game code can call musl_sin() and friends next to the
# platform's own sin(). Built from Debian's musl-dev archive at build time.

set(MUSL_LIBC /usr/lib/x86_64-linux-musl/libc.a CACHE FILEPATH "musl's libc.a")
if(NOT EXISTS ${MUSL_LIBC})
  message(FATAL_ERROR "musl's libc.a not found at ${MUSL_LIBC} (install musl-dev)")
endif()

# The routines the game uses and every archive member they pull in.
set(MUSL_MATH_MEMBERS
    __cos __cosdf __math_invalid __math_invalidf __math_oflow __math_oflowf
    __math_uflow __math_uflowf __math_xflow __math_xflowf __rem_pio2
    __rem_pio2_large __rem_pio2f __sin __sindf __tan __tandf acos acosf asin
    asinf atan atan2 atan2f atanf cos cosf exp2f_data exp_data expf fabs fabsf
    floor hypotf log10 pow pow_data powf powf_data scalbn sin sinf sqrt sqrtf
    tan tanf)

set(musl_dir ${CMAKE_BINARY_DIR}/musl_math)
set(musl_lib ${musl_dir}/libmusl_math.a)
list(TRANSFORM MUSL_MATH_MEMBERS APPEND ".lo" OUTPUT_VARIABLE musl_objects)
add_custom_command(
  OUTPUT ${musl_lib}
  COMMAND ${CMAKE_COMMAND} -DLIBC=${MUSL_LIBC} -DOUT_DIR=${musl_dir}
          "-DMEMBERS=${musl_objects}" -DAR=${CMAKE_AR} -DOBJCOPY=${CMAKE_OBJCOPY}
          -DNM=${CMAKE_NM} -P ${CMAKE_SOURCE_DIR}/cmake/build_musl_math.cmake
  DEPENDS ${MUSL_LIBC} ${CMAKE_SOURCE_DIR}/cmake/build_musl_math.cmake
  COMMENT "Extracting musl's math routines"
  VERBATIM)
add_custom_target(musl_math_archive DEPENDS ${musl_lib})
add_library(musl_math STATIC IMPORTED GLOBAL)
set_target_properties(musl_math PROPERTIES IMPORTED_LOCATION ${musl_lib})
add_dependencies(musl_math musl_math_archive)
