# Copies the source tree's build files and sources to SCRATCH, makes the engine
# link the app, configures it and checks that configuring refuses it.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/src)
file(GLOB entries RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(entry IN LISTS entries)
  if(entry MATCHES "^(build|\\.git|tests|bench|fuzz|examples)$")
    continue()
  endif()
  file(COPY ${SOURCE}/${entry} DESTINATION ${SCRATCH}/src)
endforeach()

file(APPEND ${SCRATCH}/src/engine/CMakeLists.txt "\ntarget_link_libraries(kestrova_engine PUBLIC kestrova_app)\n")

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SCRATCH}/src -B ${SCRATCH}/build -G ${GENERATOR}
    -DKESTROVA_BUILD_TESTS=OFF -DKESTROVA_BUILD_BENCH=OFF
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${SCRATCH})

if(result EQUAL 0)
  message(FATAL_ERROR "configuring with kestrova_engine -> kestrova_app succeeded; the layer check missed it")
endif()
if(NOT err MATCHES "Layer order broken" OR NOT err MATCHES "kestrova_engine \\(engine\\) links kestrova_app \\(app\\)")
  message(FATAL_ERROR "configuring failed, but not with the layer message:\n${err}")
endif()
message(STATUS "upward link refused as expected")
