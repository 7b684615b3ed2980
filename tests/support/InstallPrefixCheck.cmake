# Installs the build in BUILD_DIR under prefixes holding a character the desktop entry rules
# reserve: each install must fail and leave the prefix empty. Every reserved character is
# tried, each in a folder of its own named by its code (CMake's paths, lists and globs
# would read some of them, the file system takes them all).
set(root "${BUILD_DIR}/install-prefix-check")
file(REMOVE_RECURSE "${root}")
# Blank, tab, newline, " ' \ > < ~ | & ; $ * ? # ( ) ` and %.
set(reserved 32 9 10 34 39 92 62 60 126 124 38 59 36 42 63 35 40 41 96 37)
foreach(code IN LISTS reserved)
  string(ASCII ${code} char)
  set(folder "${root}/${code}")
  set(prefix "${folder}/k${char}9")
  execute_process(COMMAND mkdir -p -- "${prefix}" RESULT_VARIABLE made)
  file(GLOB made_here LIST_DIRECTORIES true "${folder}/*")
  if(NOT made EQUAL 0 OR NOT made_here)
    message(FATAL_ERROR "Could not make the prefix for character ${code}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # What is in the prefix, listed from its folder (the prefix may hold a glob's characters).
  file(GLOB left LIST_DIRECTORIES true "${folder}/*/*")
  if(result EQUAL 0)
    message(FATAL_ERROR "The install into a prefix holding character ${code} did not fail")
  endif()
  if(NOT err MATCHES "Install prefix not usable in a desktop entry")
    message(FATAL_ERROR "The install into a prefix holding character ${code} failed for another reason: ${err}")
  endif()
  if(left)
    message(FATAL_ERROR "The refused install into a prefix holding character ${code} left: ${left}")
  endif()
endforeach()
file(REMOVE_RECURSE "${root}")
message(STATUS "Every reserved prefix was refused with nothing installed")
