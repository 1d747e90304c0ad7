# Helpers shared by every folder's CMakeLists.txt.

# Warnings for our own code only; third-party headers come in as SYSTEM. They
# stop the build only where asked (the presets CI uses), so a newer compiler's
# new warning never stops a user's build.
option(KESTROVA_WERROR "Treat warnings in our own code as errors" OFF)

# Ninja pools sized from the machine's memory, however many jobs the build was
# given: units of the targets that take the most memory to compile (marked with
# kestrova_heavy below; their largest units take about 1.1 GB with g++ -O2 -g,
# the rest is headroom for other compilers and flags) run one per 3 GB at a
# time, links one per 2 GB.
cmake_host_system_information(RESULT KESTROVA_MEMORY_MB QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR KESTROVA_HEAVY_JOBS "${KESTROVA_MEMORY_MB} / 3072")
math(EXPR KESTROVA_LINK_JOBS "${KESTROVA_MEMORY_MB} / 2048")
foreach(pool KESTROVA_HEAVY_JOBS KESTROVA_LINK_JOBS)
  if(${pool} LESS 1)
    set(${pool} 1)
  endif()
endforeach()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS
  kestrova_heavy=${KESTROVA_HEAVY_JOBS} kestrova_link=${KESTROVA_LINK_JOBS})
set(CMAKE_JOB_POOL_LINK kestrova_link)

# Compiles a target's units in the kestrova_heavy pool.
function(kestrova_heavy target)
  set_property(TARGET ${target} PROPERTY JOB_POOL_COMPILE kestrova_heavy)
endfunction()

# kestrova_precompile(<target> [CLANG_ONLY] HEADERS <headers>... USERS <regex>)
# Precompiles the headers for the target's units whose text matches the
# regex (units that include them, directly or through a header of their
# own); the other units compile as before. For headers that take most of a
# unit's time to parse. Only a speed-up: a unit left out compiles the headers
# itself. CLANG_ONLY: g++ 12 reports false -Warray-bounds from std::string's
# operator+ (a system header) in units that read a precompiled header, which
# would stop the -Werror builds; targets whose units concatenate strings
# freely precompile under clang only.
function(kestrova_precompile target)
  cmake_parse_arguments(ARG "CLANG_ONLY" "USERS" "HEADERS" ${ARGN})
  if(ARG_CLANG_ONLY AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(users "")
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE ${source})
      set(source ${dir}/${source})
    endif()
    file(READ ${source} text)
    if(text MATCHES "${ARG_USERS}")
      list(APPEND users ${source})
    else()
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  if(users)
    target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
  endif()
endfunction()

# Unity builds: a target's units compiled a batch at a time, so the headers
# they share are parsed and their inline code generated once per batch, not
# once per unit. Cuts a cold build's compile time by half; a change to one unit
# recompiles its batch. Test folders are batched too (kestrova_tests); with the
# option off every unit compiles on its own.
option(KESTROVA_UNITY "Compile the libraries that allow it in batches of units" ON)

# kestrova_unity(<target> [BATCH <units>] [SKIP <sources>...])
# Batches the target's units (8 a batch unless told) when KESTROVA_UNITY is on.
# SKIP: units that compile on their own, as they define a helper of the same
# name as another unit's (anonymous namespaces do not part units in a batch).
function(kestrova_unity target)
  cmake_parse_arguments(ARG "" "BATCH" "SKIP" ${ARGN})
  if(NOT KESTROVA_UNITY)
    return()
  endif()
  if(NOT ARG_BATCH)
    set(ARG_BATCH 8)
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH})
  # g++ takes a unit's class with a member of an anonymous-namespace type for
  # one in a header once the unit is included into a batch.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  if(ARG_SKIP)
    set_source_files_properties(${ARG_SKIP} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

function(kestrova_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KESTROVA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# kestrova_library(<folder> [UNITY] [UNITY_BATCH <units>] [UNITY_SKIP <sources>...]
#                  [DEPS <targets>...])
# Builds kestrova_<folder> from every .cpp in the calling folder (not recursing).
# UNITY: in batches of units (kestrova_unity).
function(kestrova_library folder)
  cmake_parse_arguments(ARG "UNITY" "UNITY_BATCH" "DEPS;PRIVATE_DEPS;SOURCES;UNITY_SKIP" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(kestrova_${folder} STATIC ${sources})
  target_include_directories(kestrova_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(kestrova_${folder} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  kestrova_warnings(kestrova_${folder})
  if(ARG_UNITY)
    kestrova_unity(kestrova_${folder} BATCH ${ARG_UNITY_BATCH} SKIP ${ARG_UNITY_SKIP})
  endif()
endfunction()

# kestrova_tests(<folder> [QUICK] [SLOW] [OWN_PRECOMPILE] [UNITY_BATCH <units>]
#                [UNITY_SKIP <sources>...] [DEPS <targets>...])
# One GoogleTest binary per folder, from every .cpp in tests/<folder>, labelled
# <folder>; QUICK labels them "quick" too: the smoke set CI runs in the g++ build.
# SLOW: its tests take seconds each; a parallel run starts them first, so the
# run does not end waiting on one started last.
# Under clang the units that include gtest read it precompiled (its parse is a
# third of a small test unit's compile; g++ 12 gives false warnings in units
# that read one, see kestrova_precompile), unless OWN_PRECOMPILE: the folder
# precompiles its own headers with it.
# Its units compile in batches (kestrova_unity), so file-local helpers of one
# folder's test files need names of their own. UNITY_BATCH and UNITY_SKIP keep
# every batch under 1 GB to compile: folders whose units take 0.5-0.9 GB each
# batch fewer, and a unit near 1 GB compiles alone.
function(kestrova_tests folder)
  cmake_parse_arguments(ARG "QUICK;SLOW;OWN_PRECOMPILE" "UNITY_BATCH" "DEPS;UNITY_SKIP" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(test_${folder} ${sources})
  target_link_libraries(test_${folder} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_include_directories(test_${folder} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(test_${folder} PRIVATE
    KESTROVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KESTROVA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  kestrova_warnings(test_${folder})
  kestrova_unity(test_${folder} BATCH ${ARG_UNITY_BATCH} SKIP ${ARG_UNITY_SKIP})
  if(NOT ARG_OWN_PRECOMPILE)
    kestrova_precompile(test_${folder} CLANG_ONLY HEADERS <gtest/gtest.h> USERS "#include <gtest/gtest\\.h>")
  endif()
  set(cost 0)
  if(ARG_SLOW)
    set(cost 100)
  endif()
  gtest_discover_tests(test_${folder}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    PROPERTIES LABELS ${folder} COST ${cost})
  if(ARG_QUICK)
    # Discovery writes its properties out flattened, so a second label is set
    # afterwards, on the list of tests it found.
    set(quick ${CMAKE_CURRENT_BINARY_DIR}/test_${folder}_quick.cmake)
    file(WRITE ${quick} "foreach(t IN LISTS test_${folder}_TESTS)\n"
      "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${folder};quick\")\nendforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${quick})
  endif()
endfunction()

# The layer of a folder: its place in KESTROVA_FOLDERS, platform facilities
# counted in their own order beneath the platform umbrella.
set(KESTROVA_PLATFORM_FACILITIES core gfx text ui net audio video native)

function(kestrova_layer_of dir out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  string(REGEX MATCH "^[^/]+" top "${rel}")
  list(FIND KESTROVA_FOLDERS "${top}" index)
  if(index LESS 0)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  list(LENGTH KESTROVA_PLATFORM_FACILITIES facilities)
  math(EXPR layer "(${index} + 1) * (${facilities} + 1)")
  if(top STREQUAL "platform")
    string(REGEX MATCH "^platform/([^/]+)" sub "${rel}")
    if(sub)
      list(FIND KESTROVA_PLATFORM_FACILITIES "${CMAKE_MATCH_1}" facility)
      math(EXPR layer "${facility}")
    else()
      math(EXPR layer "${facilities}")
    endif()
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

function(kestrova_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    kestrova_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Fails configuring when a library or program in a source folder links a
# kestrova_ library of its own layer or above, unless the pair is listed in
# KESTROVA_LAYER_EXCEPTIONS.
function(kestrova_check_layers)
  set(problems "")
  foreach(folder IN LISTS KESTROVA_FOLDERS)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt)
      continue()
    endif()
    kestrova_collect_targets(${PROJECT_SOURCE_DIR}/${folder} targets)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "UTILITY")
        continue()
      endif()
      get_target_property(from_dir ${target} SOURCE_DIR)
      kestrova_layer_of(${from_dir} from_layer)
      file(RELATIVE_PATH from_rel ${PROJECT_SOURCE_DIR} ${from_dir})
      string(REGEX MATCH "^[^/]+" from_top "${from_rel}")
      get_target_property(links ${target} LINK_LIBRARIES)
      if(NOT links)
        continue()
      endif()
      foreach(link IN LISTS links)
        if(NOT link MATCHES "^kestrova_" OR NOT TARGET ${link} OR link STREQUAL target)
          continue()
        endif()
        get_target_property(to_dir ${link} SOURCE_DIR)
        kestrova_layer_of(${to_dir} to_layer)
        if(to_layer STREQUAL "")
          continue()
        endif()
        file(RELATIVE_PATH to_rel ${PROJECT_SOURCE_DIR} ${to_dir})
        string(REGEX MATCH "^[^/]+" to_top "${to_rel}")
        # Programs and tools may link their own folder's library.
        if(NOT type MATCHES "LIBRARY$" AND from_rel STREQUAL to_rel)
          continue()
        endif()
        if(to_layer GREATER_EQUAL from_layer)
          if("${from_top}:${to_top}" IN_LIST KESTROVA_LAYER_EXCEPTIONS)
            continue()
          endif()
          string(APPEND problems "\n  ${target} (${from_rel}) links ${link} (${to_rel}), which is not below it")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "Layer order broken: a folder links upward or sideways.${problems}\n"
      "Link only folders listed before it in KESTROVA_FOLDERS (CMakeLists.txt).")
  endif()
endfunction()
