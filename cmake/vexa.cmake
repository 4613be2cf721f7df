# Helpers that set warnings, sanitizers and labels once for every target.
include_guard(GLOBAL)

set(VEXA_SRC_DIR ${PROJECT_SOURCE_DIR}/src)

# The default preset builds at -O3, where GCC 12 reports false -Wrestrict (GCC PR 105329) when a
# one-character literal goes in front of a std::string temporary or is assigned into one, and a
# false -Wmaybe-uninitialized when a std::variant temporary of strings is moved into a vector.
# The code avoids the patterns instead of turning the warnings off: '/' + s, s.insert(i, 1, c),
# s = std::string("\r"), emplace_back.
function(vexa_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang accepts GCC 12's <expected> only with the concepts level it checks for.
    target_compile_options(${target} PRIVATE -D__cpp_concepts=202002L -Wno-macro-redefined)
  endif()
  if(VEXA_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=${VEXA_SANITIZE} -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=${VEXA_SANITIZE})
  endif()
  if(VEXA_FUZZ)
    # Every finding ends the run: a sanitizer that reports and goes on lets the fuzz test pass.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                             -fno-omit-frame-pointer -fno-sanitize-recover=all)
  endif()
  get_target_property(type ${target} TYPE)
  if((VEXA_SANITIZE OR VEXA_FUZZ) AND type STREQUAL "EXECUTABLE")
    target_sources(${target} PRIVATE ${VEXA_SRC_DIR}/base/sanitizer_defaults.cpp)
  endif()
endfunction()

# vexa_library(name SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One static library per folder under src/, named vexa_<name> (a folder's test helpers may be a
# second one). Its include root holds only its own folder, so a library sees the headers of the
# folders it declares in DEPS and no others: an include across an undeclared edge fails to
# compile.
function(vexa_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  file(RELATIVE_PATH folder ${VEXA_SRC_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(vexa_${name} STATIC ${ARG_SOURCES})
  vexa_include_root(vexa_${name} ${folder})
  target_link_libraries(vexa_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  vexa_target_options(vexa_${name})
  set_property(GLOBAL APPEND PROPERTY VEXA_LIBRARIES "vexa_${name}|${folder}")
endfunction()

# Writes every vexa_* library's folder and the libraries it links, one line each
# ("target folder dependency..."), for the layer check: a link reaches as far as an include.
function(vexa_write_links file)
  get_property(libraries GLOBAL PROPERTY VEXA_LIBRARIES)
  set(text "")
  foreach(entry ${libraries})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 target)
    list(GET parts 1 folder)
    get_target_property(links ${target} LINK_LIBRARIES)
    set(line "${target} ${folder}")
    foreach(link ${links})
      if(link MATCHES "^vexa_")
        string(APPEND line " ${link}")
      endif()
    endforeach()
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()

# Includes are written from src/ ("base/text.h"), so a folder's root is a folder of the build
# holding a link named like the source folder, pointing at it.
function(vexa_include_root target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${VEXA_SRC_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# vexa_test(name SOURCES ... [DEPS ...] [LABELS ...] [TIMEOUT s])
# A GoogleTest binary beside the code; each test case is registered with CTest.
function(vexa_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT VEXA_TESTS OR (VEXA_TEST_ONLY AND NOT name IN_LIST VEXA_TEST_ONLY))
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  vexa_target_options(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(props TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
endfunction()

# vexa_fuzz(name SOURCES ... [DEPS ...] CORPUS dir...)
# A libFuzzer target with a short CTest run under the label fuzz, in the fuzz build. In a build
# with tests, the same sources with fuzz_replay_main make <name>_replay, a CTest that runs the
# target's entry function over its corpus: what the fuzzer found is run by the code users get
# (and by the sanitize build, where any report fails it).
function(vexa_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;CORPUS" ${ARGN})
  if(NOT ARG_CORPUS)
    message(FATAL_ERROR "vexa_fuzz(${name}): a fuzz target needs a corpus to replay")
  endif()
  if(VEXA_TESTS AND NOT VEXA_FUZZ AND (NOT VEXA_TEST_ONLY OR ${name}_replay IN_LIST VEXA_TEST_ONLY))
    add_executable(${name}_replay ${ARG_SOURCES} ${VEXA_SRC_DIR}/base/testing/fuzz_replay_main.cpp)
    target_link_libraries(${name}_replay PRIVATE ${ARG_DEPS})
    vexa_target_options(${name}_replay)
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${ARG_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES TIMEOUT 600)
  endif()
  if(NOT VEXA_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  vexa_target_options(${name})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  set(seconds $ENV{VEXA_FUZZ_SECONDS})
  if(NOT seconds)
    set(seconds 30)
  endif()
  # New inputs go to a folder of the build; the corpus in the tree is read only.
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${work})
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${seconds} -timeout=10 -rss_limit_mb=2048
                                ${work} ${ARG_CORPUS})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

# vexa_bench(name SOURCES ... [DEPS ...])
# A benchmark program under bench/ printing "name value" lines; `ninja bench` builds them all.
# Its own code is built at -O2 whatever the build type, so its loops compare across builds.
function(vexa_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  # The sanitizers too: a sanitized library links only into a sanitized program.
  target_compile_options(${name} PRIVATE -O2)
  vexa_target_options(${name})
  add_dependencies(bench ${name})
endfunction()
