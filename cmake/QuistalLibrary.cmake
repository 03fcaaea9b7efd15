# quistal_add_library(NAME <target> DIR <folder> [EXCLUDE <regex>...]
#                     [PUBLIC_INCLUDE <dir>...] [DEPS <target>...]
#                     [PRIVATE_DEPS <target>...] [DETERMINISTIC])
#
# One library per top folder: every .cpp below DIR is a source (new files are
# picked up at the next build), except those matching an EXCLUDE pattern.
# The folder itself is the private include path, so private headers stay
# private; PUBLIC_INCLUDE lists what callers may include.
function(quistal_add_library)
  cmake_parse_arguments(ARG "DETERMINISTIC" "NAME;DIR"
                        "EXCLUDE;PUBLIC_INCLUDE;DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${ARG_DIR}/*.cpp ${CMAKE_SOURCE_DIR}/${ARG_DIR}/*.c)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/${ARG_DIR})
  foreach(dir IN LISTS ARG_PUBLIC_INCLUDE)
    target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/${dir})
  endforeach()
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  quistal_warnings(${ARG_NAME})
  if(ARG_DETERMINISTIC)
    quistal_deterministic(${ARG_NAME})
  endif()
endfunction()
