# Script mode: extracts MEMBERS from LIBC into OUT_DIR, renames every symbol
# they define to musl_<name> and archives them as libmusl_math.a.
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR}/obj)
execute_process(COMMAND ${AR} x ${LIBC} ${MEMBERS}
                WORKING_DIRECTORY ${OUT_DIR}/obj COMMAND_ERROR_IS_FATAL ANY)
set(map "")
foreach(member IN LISTS MEMBERS)
  execute_process(COMMAND ${NM} --defined-only -g ${OUT_DIR}/obj/${member}
                  OUTPUT_VARIABLE syms COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[0-9a-f]+ [A-Za-z] [^\n]+" lines "${syms}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" name "${line}")
    string(APPEND map "${name} musl_${name}\n")
  endforeach()
endforeach()
file(WRITE ${OUT_DIR}/rename.map "${map}")
set(renamed "")
foreach(member IN LISTS MEMBERS)
  string(REPLACE ".lo" ".o" out ${member})
  execute_process(COMMAND ${OBJCOPY} --redefine-syms=${OUT_DIR}/rename.map
                          ${OUT_DIR}/obj/${member} ${OUT_DIR}/obj/${out}
                  COMMAND_ERROR_IS_FATAL ANY)
  list(APPEND renamed ${OUT_DIR}/obj/${out})
endforeach()
execute_process(COMMAND ${AR} rcs ${OUT_DIR}/libmusl_math.a ${renamed}
                COMMAND_ERROR_IS_FATAL ANY)
