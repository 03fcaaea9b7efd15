# Script mode: fails when one of the ARCHIVES (the libraries built for
# bit-identical results) calls a math routine of the platform's library
# instead of musl's musl_ form. The routines listed round differently from
# one library or CPU to the next; sqrt, fabs, floor and the like are exact
# and may come from anywhere.
cmake_minimum_required(VERSION 3.20)
set(routines
    sin cos tan sincos asin acos atan atan2 sinh cosh tanh asinh acosh atanh
    exp exp2 exp10 expm1 log log2 log10 log1p pow hypot cbrt erf erfc tgamma
    lgamma)
set(names "")
foreach(routine IN LISTS routines)
  list(APPEND names ${routine} ${routine}f ${routine}l)
endforeach()
set(found "")
foreach(archive IN LISTS ARCHIVES)
  execute_process(COMMAND ${NM} --undefined-only --format=posix ${archive}
                  OUTPUT_VARIABLE syms COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[^\n]+" lines "${syms}")
  set(member "")
  foreach(line IN LISTS lines)
    if(line MATCHES "\\[(.+)\\]:$")
      set(member "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([^ ]+) U")
      set(name "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "^__(.*)_finite$" "\\1" plain "${name}")
      if(plain IN_LIST names)
        get_filename_component(lib ${archive} NAME)
        list(APPEND found "${lib}(${member}): ${name}")
      endif()
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "platform math routines called where musl's must be:\n  ${text}")
endif()
