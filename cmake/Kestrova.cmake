# Helpers shared by every folder's CMakeLists.txt.

# Warnings for our own code only; third-party headers come in as SYSTEM.
function(kestrova_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# kestrova_library(<folder> [DEPS <targets>...])
# Builds kestrova_<folder> from every .cpp in the calling folder (not recursing).
function(kestrova_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(kestrova_${folder} STATIC ${sources})
  target_include_directories(kestrova_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(kestrova_${folder} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  kestrova_warnings(kestrova_${folder})
endfunction()

# kestrova_tests(<folder> [DEPS <targets>...])
# One GoogleTest binary per folder, from every .cpp in tests/<folder>, labelled <folder>.
function(kestrova_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(test_${folder} ${sources})
  target_link_libraries(test_${folder} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_include_directories(test_${folder} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(test_${folder} PRIVATE
    KESTROVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KESTROVA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  kestrova_warnings(test_${folder})
  gtest_discover_tests(test_${folder}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    PROPERTIES LABELS ${folder})
endfunction()
