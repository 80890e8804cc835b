# Shared build settings: warnings, sanitizers, the system libraries every module finds the same way.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)

add_library(pellara_warnings INTERFACE)
target_compile_options(pellara_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual -Wformat=2)
# CI turns warnings into errors on both compilers; off by default, so a newer compiler's new warning does not stop
# someone else's build.
option(PELLARA_WERROR "Treat compiler warnings as errors" OFF)
if(PELLARA_WERROR)
  target_compile_options(pellara_warnings INTERFACE -Werror)
endif()
target_compile_definitions(pellara_warnings INTERFACE GLM_FORCE_RADIANS GLM_ENABLE_EXPERIMENTAL)
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  target_compile_definitions(pellara_warnings INTERFACE PELLARA_DEBUG_BUILD=1)
endif()

if(PELLARA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz targets (tests/fuzz) on libFuzzer: every module is instrumented for it (clang only).
option(PELLARA_LIBFUZZER "Build the fuzz targets on libFuzzer (clang)" OFF)
if(PELLARA_LIBFUZZER)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# pellara_module(NAME folder-name SOURCES ... DEPS ...): one static library per module folder.
function(pellara_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE pellara_warnings ${M_PRIVATE_DEPS})
endfunction()

# pellara_gl_leak_options(TARGET): a program that opens an OpenGL context gets no leak check in sanitizer builds.
function(pellara_gl_leak_options target)
  if(PELLARA_SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/support/gl_leak_options.cpp)
  endif()
endfunction()

# pellara_test(NAME [GL] SOURCES ... DEPS ...): one GoogleTest executable, discovered by CTest. GL marks tests
# that open an OpenGL context: the system's GL drivers leak a few bytes we cannot free, so the leak check is off
# for them (the other sanitizer checks stay on).
function(pellara_test name)
  cmake_parse_arguments(T "GL" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main pellara_warnings)
  target_compile_definitions(${name} PRIVATE PELLARA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PELLARA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(T_GL)
    pellara_gl_leak_options(${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
endfunction()

# pellara_generate_assets(TARGET TOOL DATA FOLDER COMMENT): the build runs TOOL DATA <build>/generated/FOLDER when
# the data file or the tool changes. The generated files never go into the source tree: the test
# GeneratedAssets.<FOLDER>MatchTheCommittedOnes compares them with assets/FOLDER, and the target
# pellara_update_assets copies them there on purpose (tools/assetcheck).
function(pellara_generate_assets target tool data folder comment)
  set(outdir ${PROJECT_BINARY_DIR}/generated/${folder})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  # A fresh folder each run, so a file the generator no longer writes does not linger there.
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${outdir}
    COMMAND ${tool} ${data} ${outdir}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${tool} ${data}
    COMMENT ${comment}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
  set_property(GLOBAL APPEND PROPERTY PELLARA_GENERATED_FOLDERS ${folder})
  set_property(GLOBAL APPEND PROPERTY PELLARA_GENERATOR_TARGETS ${target})
endfunction()
