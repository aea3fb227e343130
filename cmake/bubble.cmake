# Shared build settings and helpers for the project's targets.

add_library(bubble_options INTERFACE)
target_compile_options(bubble_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(BUBBLE_WERROR)
  target_compile_options(bubble_options INTERFACE -Werror)
endif()
if(BUBBLE_DEV)
  target_compile_definitions(bubble_options INTERFACE BUBBLE_DEV=1)
endif()
target_compile_definitions(bubble_options INTERFACE
  BUBBLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
if(BUBBLE_SANITIZE)
  target_compile_options(bubble_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(bubble_options INTERFACE -fsanitize=address,undefined)
endif()

# bubble_library(NAME [DEPS ...]): a static library from the .cpp files of the calling folder.
# Headers are included by their path from the project root ("engine/base/log.h").
function(bubble_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC bubble_options ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE bubble_options ${ARG_DEPS})
  endif()
endfunction()

# bubble_test(NAME [DEPS ...]): a GoogleTest executable from the .cpp files of the calling folder.
function(bubble_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(STATUS "${name}: no test sources yet")
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE bubble_options ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;BUBBLE_RESOURCES=${PROJECT_SOURCE_DIR}/resources")
endfunction()

# bubble_bench(NAME SOURCE [DEPS ...]): a Google Benchmark program.
function(bubble_bench name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE bubble_options ${ARG_DEPS} benchmark::benchmark_main)
endfunction()
